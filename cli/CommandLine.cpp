#include "cli/CommandLine.h"

#include <windows.h>
#include <shellapi.h>

#include "Version.h"
#include "base/Errors.h"
#include "base/Handle.h"
#include "shell/NavigationPlaces.h"
#include "store/DialogOptions.h"
#include "store/ElevatedChange.h"
#include "store/GroupPolicyExport.h"
#include "store/NavigationRoots.h"
#include "store/OfficePlaces.h"
#include "store/PlanModel.h"
#include "store/PolicyRights.h"
#include "store/RegExport.h"
#include "store/RegImport.h"
#include "store/SettingsKeys.h"
#include "store/SettingsPlans.h"
#include "store/Slot.h"
#include "store/WindowsPlaces.h"

namespace lumendock::cli {

namespace {

constexpr wchar_t kUsage[] =
    L"Usage: Lumendock.exe [/export FILE | /import FILE | /export-gpo FOLDER |\n"
    L"                      /reset WHAT | /version | /?]\n"
    L"  /export FILE        writes the Places Bar, the file dialogs' switches, the Office\n"
    L"                      places and the navigation pane's roots to FILE as a .reg file\n"
    L"                      (regedit's format)\n"
    L"  /import FILE        applies such a file, all or nothing\n"
    L"  /export-gpo FOLDER  writes the user half of a Group Policy Object into FOLDER:\n"
    L"                      User\\Registry.pol (the Places Bar and the switches as policy) and\n"
    L"                      User\\Preferences\\Registry\\Registry.xml (the Office places and\n"
    L"                      the navigation pane's roots as preference items)\n"
    L"  /reset WHAT         restores the defaults of windows, office, options,\n"
    L"                      navigation (the navigation pane's roots) or all\n"
    L"  /version            shows the program's version\n"
    L"  /?, /help           shows this text\n"
    L"Without arguments the window opens. Exit codes: 0 done, 1 failed, 2 bad arguments.\n";

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(towlower(c));
    }
    return text;
}

// "export" for "/Export" or "-EXPORT"; empty for anything that is not an option.
std::wstring OptionName(const std::wstring& arg) {
    if (arg.size() < 2 || (arg.front() != L'/' && arg.front() != L'-')) {
        return {};
    }
    return Lower(arg.substr(1));
}

// Asked for reading only: a key this process may not write is still there. One the registry
// will not even show is no proof that it went, nor that it stayed.
bool KeyExists(Registry& registry, std::wstring_view path) {
    const std::wstring relative = RelativeKeyPath(path);
    UniqueHKey key;
    const LONG rc =
        RegOpenKeyExW(registry.RootKey(), relative.c_str(), 0, KEY_QUERY_VALUE, key.put());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
        throw RegistryError(L"Cannot read " + std::wstring(kCurrentUserRoot) + L'\\' + relative +
                                L": " + SystemErrorText(static_cast<unsigned long>(rc)),
                            rc);
    }
    return rc == ERROR_SUCCESS;
}

// The Group Policy keys the plan would change where this process may not write them, and the
// system's reason. The command line asks no approval: it says what would work.
struct Protection {
    std::vector<std::wstring> keys;
    LONG why = ERROR_SUCCESS;  // ERROR_SUCCESS: this process may write them
};

Protection ProtectionOf(HKEY root, const SettingsPlan& plan) {
    Protection found;
    if (!PlanTouchesPolicy(plan) || (found.why = PolicyKeysWriteError(root)) == ERROR_SUCCESS) {
        return found;
    }
    for (const wchar_t* key : {kComdlg32PolicyKey, kPlacesBarKey}) {
        const std::wstring path = RelativeKeyPath(key);
        SettingsPlan part;
        for (const RegOperation& op : plan) {
            if (SameRegistryName(op.key, path)) {
                part.push_back(op);
            }
        }
        if (!part.empty() && PlanWouldChange(root, part)) {
            found.keys.push_back(path);
        }
    }
    return found;
}

std::wstring ProtectionText(const Protection& found) {
    std::wstring text;
    for (const std::wstring& key : found.keys) {
        text += std::wstring(kCurrentUserRoot) + L'\\' + key +
                L" is a Group Policy key, which only administrators may change: " +
                SystemErrorText(static_cast<unsigned long>(found.why)) + L"\n";
    }
    return text +
           L"Run the command from an elevated prompt (it then changes the settings of the account "
           L"that runs it), or deploy the settings through Group Policy (/export-gpo).\n";
}

// Applies the file all or nothing. Where the policy keys are closed to this process, lines for
// them that would change nothing (an exported file holds them all) are left out rather than
// refused by the registry.
int Import(const std::wstring& path, Registry& registry, std::wstring& out, std::wstring& err) {
    SettingsPlan plan = ReadSettingsFile(path);
    const Protection found = ProtectionOf(registry.RootKey(), plan);
    if (!found.keys.empty()) {
        err += path + L" was not imported: " + ProtectionText(found);
        return kFailed;
    }
    if (found.why != ERROR_SUCCESS) {
        std::erase_if(plan, [](const RegOperation& op) { return IsPolicyKey(op.key); });
    }
    ApplySettingsPlan(registry.RootKey(), plan);
    // Any settings file may hold roots (every export does).
    shell::NotifyShellOfNavigationChange();
    out += L"Imported the settings from " + path + L".\n";
    return kDone;
}

// What a reset left: all it was to remove gone, or not; then the system's reason for what the
// registry kept, where a call gave one (ERROR_SUCCESS when none did).
struct ResetOutcome {
    bool done = true;
    LONG why = ERROR_SUCCESS;
};

// Each reset does what the Defaults button does on its page, without asking, and names what the
// registry refused on the error stream.
ResetOutcome ResetWindows(Registry& registry, std::wstring&) {
    const LONG why = RestoreWindowsPlacesDefaults(registry);
    return {!KeyExists(registry, kPlacesBarKey), why};
}

ResetOutcome ResetOffice(Registry& registry, std::wstring&) {
    OfficePlacesStore store(registry);
    // The reason given is the last the registry gave on the way.
    LONG why = store.ResetOfficePlaces();
    const auto note = [&why](LONG rc) {
        if (rc != ERROR_SUCCESS) {
            why = rc;
        }
    };
    // The page's switch follows the registry and switches the places off when it was on; a
    // version whose key will not open counts as off.
    LONG unopened = ERROR_SUCCESS;
    const bool on = store.DetectOfficeSwitch(&unopened);
    note(unopened);
    if (on) {
        note(store.SwitchOfficePlacesOff());
    }
    for (const OfficeVersion& version : kOfficeVersions) {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (KeyExists(registry, OfficePlaceKey(version.key, SlotName(slot)))) {
                return {false, why};
            }
        }
    }
    unopened = ERROR_SUCCESS;
    const bool stillOn = store.DetectOfficeSwitch(&unopened);
    note(unopened);
    return {!stillOn, why};
}

ResetOutcome ResetOptions(Registry& registry, std::wstring&) {
    ResetOutcome outcome;
    outcome.done = RestoreDialogOptionsDefaults(registry, &outcome.why);
    return outcome;
}

// The program's roots removed all or nothing, checked inside the change: a root the registry kept
// takes the whole removal back. The registry's refusal, naming the key and why, goes to the error
// stream before the reset's own line.
ResetOutcome ResetNavigation(Registry& registry, std::wstring& err) {
    const HKEY root = registry.RootKey();
    try {
        if (!ApplySettingsPlanThen(root, NavigationRootsRemovalPlan(),
                                   [root] { return !AnyNavigationRootLeft(root); })) {
            return {false};
        }
    } catch (const Exception& e) {
        err += e.Message() + L'\n';
        return {false};
    }
    shell::NotifyShellOfNavigationChange();
    return {};
}

struct ResetTarget {
    const wchar_t* name;
    const wchar_t* what;
    ResetOutcome (*reset)(Registry&, std::wstring& err);
    SettingsPlan (*plan)();  // what the reset does to the policy keys; none for the Office places
};

constexpr ResetTarget kResetTargets[] = {
    {L"windows", L"the Windows places", ResetWindows, WindowsPlacesDefaultsPlan},
    {L"office", L"the Office places", ResetOffice, nullptr},
    {L"options", L"the file dialogs' switches", ResetOptions, DialogOptionsDefaultsPlan},
    {L"navigation", L"the navigation pane", ResetNavigation, nullptr},
};

int Reset(const std::wstring& which, Registry& registry, std::wstring& out, std::wstring& err) {
    int code = kDone;
    bool known = false;
    for (const ResetTarget& target : kResetTargets) {
        if (which != target.name && which != L"all") {
            continue;
        }
        known = true;
        const Protection found =
            target.plan != nullptr ? ProtectionOf(registry.RootKey(), target.plan()) : Protection{};
        if (!found.keys.empty()) {
            err += L"The defaults of " + std::wstring(target.what) + L" could not be restored: " +
                   ProtectionText(found);
            code = kFailed;
            continue;
        }
        const ResetOutcome outcome = target.reset(registry, err);
        if (outcome.done) {
            out += L"Restored the defaults of " + std::wstring(target.what) + L".\n";
        } else {
            err += L"The defaults of " + std::wstring(target.what) +
                   L" could not be restored: the registry kept a value or key." +
                   (outcome.why != ERROR_SUCCESS
                        ? L" " + SystemErrorText(static_cast<unsigned long>(outcome.why))
                        : std::wstring()) +
                   L"\n";
            code = kFailed;
        }
    }
    if (!known) {
        err += L"/reset takes windows, office, options, navigation or all, not \"" + which +
               L"\".\n" + kUsage;
        return kBadArguments;
    }
    return code;
}

int BadArguments(std::wstring& err, const std::wstring& why) {
    err += why + L'\n' + kUsage;
    return kBadArguments;
}

}  // namespace

std::vector<std::wstring> ArgumentsOf(const wchar_t* commandLine) {
    std::vector<std::wstring> args;
    int cArgs = 0;
    const UniqueArgv argv(CommandLineToArgvW(commandLine, &cArgs));
    for (int i = 1; argv && i < cArgs; ++i) {
        args.emplace_back(argv.get()[i]);
    }
    return args;
}

int RunCommandLine(const std::vector<std::wstring>& args, Registry& registry, std::wstring& out,
                   std::wstring& err) {
    if (args.empty()) {
        return BadArguments(err, L"No option given.");
    }
    const std::wstring option = OptionName(args[0]);
    // The elevated step another instance of the program starts: no text, only the exit code.
    if (option == kApplyForOption) {
        return static_cast<int>(args.size() == 3
                                    ? ApplyForUser(args[1], args[2])
                                    : ExitCodeOf({.kind = ElevatedOutcome::Kind::Refused,
                                                  .cause = RefusalCause::BadArguments}));
    }
    const bool takesOne = option == L"export" || option == L"import" || option == L"export-gpo" ||
                          option == L"reset";
    const bool takesNone = option == L"?" || option == L"help" || option == L"version";
    if (takesNone) {
        if (args.size() != 1) {
            return BadArguments(err, L"/" + option + L" takes nothing after it.");
        }
        out += option == L"version" ? L"Lumendock " + std::wstring(kProductVersion) + L"\n"
                                    : std::wstring(kUsage);
        return kDone;
    }
    if (!takesOne) {
        return BadArguments(err, L"Unknown option: " + args[0]);
    }
    if (args.size() != 2) {
        return BadArguments(err, L"/" + option + L" takes exactly one argument.");
    }
    const std::wstring& operand = args[1];
    // The system would answer "Path not found" for a file, and put the Group Policy files below
    // the current drive's root.
    if (operand.empty() && option != L"reset") {
        return BadArguments(err, L"/" + option + L" takes a " +
                                     (option == L"export-gpo" ? L"folder" : L"file") +
                                     L", not an empty argument.");
    }
    try {
        if (option == L"reset") {
            return Reset(Lower(operand), registry, out, err);
        }
        if (option == L"export-gpo") {
            const GroupPolicyFiles files = ExportGroupPolicy(registry.RootKey(), operand);
            out += L"Exported the settings for Group Policy to " + files.policy + L" and " +
                   files.preferences + L".\n";
        } else if (option == L"export") {
            const std::vector<LeftOutValue> leftOut =
                ExportSettingsFile(registry.RootKey(), operand);
            out += L"Exported the settings to " + operand + L".\n";
            for (const LeftOutValue& value : leftOut) {
                err += L"Warning: " + LeftOutText(value) + L'\n';
            }
        } else {
            return Import(operand, registry, out, err);
        }
        return kDone;
    } catch (const Exception& e) {
        err += e.Message() + L'\n';
        return kFailed;
    }
}

}  // namespace lumendock::cli
