#include "cli/CommandLine.h"

#include <windows.h>
#include <shellapi.h>

#include "base/Errors.h"
#include "base/Handle.h"
#include "store/DialogOptions.h"
#include "store/GroupPolicyExport.h"
#include "store/OfficePlaces.h"
#include "store/RegExport.h"
#include "store/RegImport.h"
#include "store/SettingsKeys.h"
#include "store/Slot.h"
#include "store/WindowsPlaces.h"

namespace lumendock::cli {

namespace {

constexpr wchar_t kUsage[] =
    L"Usage: Lumendock.exe [/export FILE | /import FILE | /export-gpo FOLDER |\n"
    L"                      /reset WHAT | /?]\n"
    L"  /export FILE        writes the Places Bar, the file dialogs' switches and the Office\n"
    L"                      places to FILE as a .reg file (regedit's format)\n"
    L"  /import FILE        applies such a file, all or nothing\n"
    L"  /export-gpo FOLDER  writes the user half of a Group Policy Object into FOLDER:\n"
    L"                      User\\Registry.pol (the Places Bar and the switches as policy) and\n"
    L"                      User\\Preferences\\Registry\\Registry.xml (the Office places as\n"
    L"                      preference items)\n"
    L"  /reset WHAT         restores the defaults of windows, office, options or all\n"
    L"  /?, /help           shows this text\n"
    L"Without arguments the window opens. Exit codes: 0 done, 1 failed, 2 bad arguments.\n";

void FreeArgv(wchar_t** argv) { LocalFree(argv); }
using UniqueArgv = Owner<wchar_t**, &FreeArgv>;

// The stores' warnings go to the error stream; a question is answered No.
class TextDialogs : public Dialogs {
public:
    explicit TextDialogs(std::wstring& err) : err_(err) {}
    MessageResult Show(MessageKind, const std::wstring& text, MessageButtons buttons) override {
        err_ += text + L'\n';
        return buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Ok;
    }

private:
    std::wstring& err_;
};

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

bool KeyExists(Registry& registry, std::wstring_view path) {
    const bool exists = registry.OpenKey(path, false);
    registry.CloseKey();
    return exists;
}

// Each reset does what the Defaults button does on its page, without asking; false when the
// registry kept something it should have removed.
bool ResetWindows(Registry& registry, Dialogs& dialogs) {
    RestoreWindowsPlacesDefaults(registry, dialogs);
    return !KeyExists(registry, kPlacesBarKey);
}

bool ResetOffice(Registry& registry, Dialogs& dialogs) {
    RestoreOfficePlacesDefaults(registry, dialogs);
    OfficePlacesStore store(registry, dialogs);
    // The page's switch follows the registry and switches the places off when it was on.
    if (store.DetectOfficeSwitch()) {
        store.SwitchOfficePlacesOff();
    }
    for (const OfficeVersion& version : kOfficeVersions) {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (KeyExists(registry, OfficePlaceKey(version.key, SlotName(slot, dialogs)))) {
                return false;
            }
        }
    }
    return !store.DetectOfficeSwitch();
}

bool ResetOptions(Registry& registry, Dialogs&) { return RestoreDialogOptionsDefaults(registry); }

struct ResetTarget {
    const wchar_t* name;
    const wchar_t* what;
    bool (*reset)(Registry&, Dialogs&);
};

constexpr ResetTarget kResetTargets[] = {
    {L"windows", L"the Windows places", ResetWindows},
    {L"office", L"the Office places", ResetOffice},
    {L"options", L"the file dialogs' switches", ResetOptions},
};

int Reset(const std::wstring& which, Registry& registry, std::wstring& out, std::wstring& err) {
    TextDialogs dialogs(err);
    int code = kDone;
    bool known = false;
    for (const ResetTarget& target : kResetTargets) {
        if (which != target.name && which != L"all") {
            continue;
        }
        known = true;
        registry.ForgetLastError();
        if (target.reset(registry, dialogs)) {
            out += L"Restored the defaults of " + std::wstring(target.what) + L".\n";
        } else {
            const LONG why = registry.LastError();
            err += L"The defaults of " + std::wstring(target.what) +
                   L" could not be restored: the registry kept a value or key." +
                   (why != ERROR_SUCCESS ? L" " + SystemErrorText(static_cast<unsigned long>(why))
                                         : std::wstring()) +
                   L"\n";
            code = kFailed;
        }
    }
    if (!known) {
        err += L"/reset takes windows, office, options or all, not \"" + which + L"\".\n" + kUsage;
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
    const bool takesOne = option == L"export" || option == L"import" || option == L"export-gpo" ||
                          option == L"reset";
    if (option == L"?" || option == L"help") {
        if (args.size() != 1) {
            return BadArguments(err, L"/" + option + L" takes nothing after it.");
        }
        out += kUsage;
        return kDone;
    }
    if (!takesOne) {
        return BadArguments(err, L"Unknown option: " + args[0]);
    }
    if (args.size() != 2) {
        return BadArguments(err, L"/" + option + L" takes exactly one argument.");
    }
    const std::wstring& operand = args[1];
    if (option == L"export-gpo" && operand.empty()) {
        // It would put the files below the current drive's root.
        return BadArguments(err, L"/export-gpo takes a folder, not an empty argument.");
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
            ExportSettingsFile(registry.RootKey(), operand);
            out += L"Exported the settings to " + operand + L".\n";
        } else {
            ImportSettingsFile(registry.RootKey(), operand);
            out += L"Imported the settings from " + operand + L".\n";
        }
        return kDone;
    } catch (const Exception& e) {
        err += e.Message() + L'\n';
        return kFailed;
    }
}

}  // namespace lumendock::cli
