// Every call may fail: each scenario is replayed once per registry, security, file and shell call
// it makes, failing that call (tests/support/FaultReplay.h), and after every replay the program's
// promises are checked: nothing leaked, the user told what failed in the program's words with the
// system's reason, nothing lost (an import all or nothing, an export never leaving a partly
// written file where an earlier one stood, a failed save never reported as a success) and nothing
// outside the program's own keys and the chosen file changed.
#include <windows.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/Text.h"
#include "cli/CommandLine.h"
#include "shell/FolderProbe.h"
#include "store/DialogOptions.h"
#include "store/ElevatedChange.h"
#include "store/NavigationRoots.h"
#include "store/StartCounter.h"
#include "store/WindowsPlaces.h"
#include "store/RegExport.h"
#include "store/RegFileSyntax.h"
#include "store/RegImport.h"
#include "store/SettingsPlans.h"
#include "support/CaseName.h"
#include "support/ElevationStandIn.h"
#include "support/FaultInjection.h"
#include "support/FaultReplay.h"
#include "support/MainWindowHarness.h"
#include "support/NavigationKeys.h"
#include "support/OfficeKeys.h"
#include "support/PolicyKeys.h"
#include "support/RegistrySandbox.h"
#include "support/ScratchFile.h"
#include "ui/pages/Layout.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::test {
namespace {

using ui::HwndSetText;

constexpr wchar_t kPlainIcon[] = L"%SystemRoot%\\system32\\shell32.dll,3";

// Keys and values of nobody else's, beside and below the program's own.
constexpr wchar_t kForeignKey[] = L"Software\\Another Program";
constexpr wchar_t kExplorerPolicy[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

// Every place set: the bar's five slots as numbers and paths, two of the dialogs' switches, the
// Office places switched on with places in every version; and others' values around them.
void PlantEveryPlace(RegistrySandbox& sandbox) {
    sandbox.DeleteKey(L"Software");
    sandbox.PlantDword(kBar, L"Place0", 5);
    sandbox.PlantString(kBar, L"Place1", L"C:\\Projects\\");
    sandbox.PlantDword(kBar, L"Place2", 17);
    sandbox.PlantString(kBar, L"Place3", L"%USERPROFILE%\\Music\\", REG_EXPAND_SZ);
    sandbox.PlantDword(kBar, L"Place4", 0);
    sandbox.PlantDword(kComdlg32, L"NoPlacesBar", 1);
    sandbox.PlantDword(kComdlg32, L"NoBackButton", 1);
    sandbox.PlantString(kComdlg32, L"Foreign", L"kept");
    sandbox.PlantDword(kExplorerPolicy, L"NoDrives", 4);
    sandbox.PlantString(kForeignKey, L"Kept", L"yes");
    for (const wchar_t* version : kVersions) {
        sandbox.PlantDword(PlacesKey(version), L"ItemSize", 0);
        PlantPlace(sandbox, version, 0, L"Docs", L"C:\\Docs");
        PlantPlace(sandbox, version, 3, L"Share", L"\\\\server\\share");
        sandbox.PlantString(PlacesKey(version) + L"\\StandardPlaces\\Desktop", L"Show", L"1");
    }
}

std::wstring Reason(const Replay& replay) {
    return SystemErrorText(replay.error.code);
}

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

// A failed read answered "not found" tells the program that the value or key is absent: it may
// then do what it does for an absent one, and say nothing.
bool AbsenceReported(const std::string& function, DWORD error) {
    static const std::set<std::string> reads = {
        "RegOpenKeyExW",    "RegQueryValueExW",   "RegEnumKeyExW",   "RegEnumValueW",
        "RegQueryInfoKeyW", "GetFileAttributesW", "RegDeleteValueW", "RegDeleteKeyW"};
    return error == ERROR_FILE_NOT_FOUND && reads.contains(function);
}

bool AbsenceReported(const Replay& replay) {
    return AbsenceReported(replay.function, replay.error.code);
}

// The names of the files in the folder.
std::set<std::wstring> FilesIn(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.insert(found.cFileName);
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

// A folder of the test's own, so that a temporary file left beside the target shows.
class ScratchFolder {
public:
    ScratchFolder() {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"lumendock-faults-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path_.c_str(), nullptr);
        Empty();
    }
    ~ScratchFolder() {
        Empty();
        RemoveDirectoryW(path_.c_str());
    }
    void Empty() const {
        for (const std::wstring& name : FilesIn(path_)) {
            DeleteFileW((path_ + L"\\" + name).c_str());
        }
    }
    std::wstring File(const wchar_t* name) const { return path_ + L"\\" + name; }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

// Everything but the program's own keys (and the shell's record of its folders).
RegistryTree Others(const RegistryTree& whole) {
    RegistryTree tree = WithoutShellFolders(
        WithoutStartCounter(Without(Without(whole, L"Software\\Microsoft\\Office"), kComdlg32)));
    const auto foreign = whole.values.find({kComdlg32, L"Foreign"});
    if (foreign != whole.values.end()) {
        tree.values.insert(*foreign);
    }
    return tree;
}

// What the user was told, whatever reported it.
struct Outcome {
    std::optional<std::wstring> message;
    RegistryTree registry;
};

class FaultReplayTest : public SandboxTest {
protected:
    void Replays(const Scenario& scenario) {
        const ReplayFigures figures = ReplayEveryCall(scenario);
        EXPECT_GT(figures.calls, 0u) << "the scenario makes no call that can fail";
    }

    // The earlier export that a failed one must leave as it was.
    const std::string earlier_ =
        Utf16File(L"Windows Registry Editor Version 5.00\r\n\r\n; earlier\r\n");
    ScratchFolder folder_;
};

// ---------------------------------------------------------------------------------------------
// The harness itself

// A function the program starts to import later must not escape the replays unnoticed.
TEST(FaultInjection, EveryRegistrySecurityFileAndShellImportHasAStandIn) {
    const FaultInjector faults;
    EXPECT_EQ(FaultInjector::Unpatched(), std::vector<std::string>{});
    const std::vector<std::string> patched = faults.Patched();
    for (const char* needed :
         {"RegOpenKeyExW", "RegSetValueExW", "CreateFileW", "WriteFile", "MoveFileExW",
          "OpenProcessToken", "GetTokenInformation", "ConvertSidToStringSidW",
          "ConvertStringSidToSidW", "ShellExecuteExW", "GetModuleFileNameW", "GetTempPathW",
          "GetTempFileNameW", "MsgWaitForMultipleObjects", "GetExitCodeProcess"}) {
        EXPECT_NE(std::find(patched.begin(), patched.end(), needed), patched.end()) << needed;
    }
}

TEST_F(SandboxTest, AnArmedCallFailsWithItsErrorAndTheOthersGoThrough) {
    sandbox.PlantDword(kBar, L"Place0", 5);
    FaultInjector faults;
    faults.Arm(2, ERROR_NOT_ENOUGH_QUOTA);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kBar, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 0;
    DWORD cbValue = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, L"Place0", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                               &cbValue),
              ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_EQ(RegQueryValueExW(key, L"Place0", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                               &cbValue),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 5u);
    RegCloseKey(key);  // left alone: not counted
    EXPECT_EQ(GetFileAttributesW(L"Z:\\no such folder"), INVALID_FILE_ATTRIBUTES);
    faults.Disarm();
    EXPECT_EQ(faults.Calls(), 4u);
    EXPECT_EQ(faults.FailedFunction(), "RegQueryValueExW");
    EXPECT_EQ(faults.Trace(), (std::vector<std::string>{"RegOpenKeyExW", "RegQueryValueExW",
                                                        "RegQueryValueExW", "GetFileAttributesW"}));
}

// A second injector would take the first one's stand-ins for the system's functions, which
// would then call themselves; and its end would take the first one's away.
TEST_F(SandboxTest, ASecondInjectorWhileOneLivesIsRefused) {
    sandbox.PlantDword(kBar, L"Place0", 5);
    FaultInjector faults;
    EXPECT_NONFATAL_FAILURE({ const FaultInjector second; }, "A second FaultInjector");
    faults.Arm(1, ERROR_NOT_ENOUGH_QUOTA);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kBar, 0, KEY_READ, &key), ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kBar, 0, KEY_READ, &key), ERROR_SUCCESS);
    faults.Disarm();
    RegCloseKey(key);
    EXPECT_EQ(faults.Calls(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Export

// The export over an earlier one, with the disk reported full at each write in turn (and every
// other call failed in the replays below): the earlier file stays byte for byte, and nothing is
// left beside it.
TEST_F(FaultReplayTest, ADiskFullAtEachWriteLeavesTheEarlierExportAsItWas) {
    PlantEveryPlace(sandbox);
    const std::wstring target = folder_.File(L"settings.reg");
    FaultInjector faults;
    int writes = 0;
    for (uint64_t failAt = 1;; ++failAt) {
        SCOPED_TRACE("the disk full at call " + std::to_string(failAt));
        folder_.Empty();
        WriteFileBytes(target, earlier_);
        faults.Arm(0, 0);
        ExportSettingsFile(HKEY_CURRENT_USER, target);
        const std::vector<std::string> trace = faults.Trace();
        faults.Disarm();
        if (failAt > trace.size()) {
            break;
        }
        if (trace[failAt - 1] != "WriteFile") {
            continue;
        }
        ++writes;
        folder_.Empty();
        WriteFileBytes(target, earlier_);
        faults.Arm(failAt, ERROR_DISK_FULL);
        try {
            ExportSettingsFile(HKEY_CURRENT_USER, target);
            ADD_FAILURE() << "a full disk went unreported";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(),
                      L"Cannot write " + target + L": " + SystemErrorText(ERROR_DISK_FULL));
        }
        faults.Disarm();
        EXPECT_TRUE(ReadFileBytes(target) == earlier_) << "the earlier export was lost";
        EXPECT_EQ(FilesIn(folder_.Path()), std::set<std::wstring>{L"settings.reg"});
    }
    EXPECT_GE(writes, 1);
}

TEST_F(FaultReplayTest, Export) {
    const std::wstring target = folder_.File(L"settings.reg");
    std::string clean;
    std::optional<std::wstring> message;
    RegistryTree before;
    Replays({.name = "Export",
             .arrange =
                 [&] {
                     PlantEveryPlace(sandbox);
                     folder_.Empty();
                     WriteFileBytes(target, earlier_);
                     before = sandbox.Snapshot();
                     message.reset();
                 },
             .act =
                 [&] {
                     try {
                         ExportSettingsFile(HKEY_CURRENT_USER, target);
                     } catch (const Exception& e) {
                         message = e.Message();
                     }
                 },
             .check =
                 [&](const Replay& replay) {
                     EXPECT_EQ(sandbox.Snapshot(), before);
                     EXPECT_EQ(FilesIn(folder_.Path()), std::set<std::wstring>{L"settings.reg"})
                         << "a temporary file left beside the target";
                     if (!replay.Failed()) {
                         ASSERT_FALSE(message) << Utf8FromWide(*message);
                         clean = ReadFileBytes(target);
                     } else if (message) {
                         EXPECT_TRUE(Contains(*message, Reason(replay))) << Utf8FromWide(*message);
                         EXPECT_TRUE(ReadFileBytes(target) == earlier_)
                             << "the earlier export was lost";
                     } else if (!AbsenceReported(replay)) {
                         EXPECT_TRUE(ReadFileBytes(target) == clean)
                             << "a wrong export went unreported";
                     }
                 }});
}

// ---------------------------------------------------------------------------------------------
// Import

// A file that changes everything the program owns: the bar replaced, a switch set and one
// removed, Office's switch removed, a place removed, a place written where there was none.
std::wstring ImportText(const wchar_t* header) {
    const std::wstring bar = kComdlg32Line;
    const std::wstring office =
        L"HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Common\\Open Find\\Places";
    const std::wstring office12 =
        L"HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\12.0\\Common\\Open Find\\Places";
    return std::wstring(header) + L"\r\n\r\n[-" + bar + L"\\PlacesBar]\r\n\r\n[" + bar +
           L"\\PlacesBar]\r\n\"Place0\"=dword:00000011\r\n\"Place1\"=\"D:\\\\New\\\\\"\r\n"
           L"\r\n[" +
           bar +
           L"]\r\n\"NoPlacesBar\"=-\r\n\"NoFileMru\"=dword:00000001\r\n"
           L"\r\n[" +
           office +
           L"]\r\n\"ItemSize\"=-\r\n"
           L"\r\n[-" +
           office +
           L"\\UserDefinedPlaces\\Place3]\r\n"
           L"\r\n[" +
           office12 +
           L"\\UserDefinedPlaces\\Place2]\r\n\"Name\"=\"New\"\r\n"
           L"\"Path\"=\"D:\\\\New\"\r\n";
}

struct ImportCase {
    const char* what;
    std::string bytes;
};
void PrintTo(const ImportCase& c, std::ostream* os) {
    *os << c.what;
}

const ImportCase kImportCases[] = {
    {"Import of a UTF-16 file", Utf16File(ImportText(L"Windows Registry Editor Version 5.00"))},
    {"Import of a REGEDIT4 file", Utf8FromWide(ImportText(L"REGEDIT4"))},
};

class ImportReplay : public FaultReplayTest, public ::testing::WithParamInterface<ImportCase> {
protected:
    // The file imported over every place set; what the import said lands in message_.
    Scenario Import(const char* name, std::function<void(const Replay&)> check) {
        return Scenario{.name = name,
                        .arrange =
                            [this] {
                                PlantEveryPlace(sandbox);
                                folder_.Empty();
                                WriteFileBytes(file_, GetParam().bytes);
                                before_ = sandbox.Snapshot();
                                message_.reset();
                            },
                        .act =
                            [this] {
                                try {
                                    ImportSettingsFile(HKEY_CURRENT_USER, file_);
                                } catch (const Exception& e) {
                                    message_ = e.Message();
                                }
                            },
                        .check = std::move(check)};
    }

    const std::wstring file_ = folder_.File(L"import.reg");
    RegistryTree before_;
    std::optional<std::wstring> message_;
};

TEST_P(ImportReplay, LeavesTheRegistryAsItWasOrFullyImported) {
    const ImportCase& c = GetParam();
    const std::wstring& file = file_;
    const RegistryTree& before = before_;
    const std::optional<std::wstring>& message = message_;
    RegistryTree imported;
    Replays(Import(c.what, [&](const Replay& replay) {
        EXPECT_TRUE(ReadFileBytes(file) == c.bytes) << "the imported file changed";
        if (!replay.Failed()) {
            ASSERT_FALSE(message) << Utf8FromWide(*message);
            imported = sandbox.Snapshot();
            ASSERT_NE(imported, before);
        } else if (message) {
            EXPECT_TRUE(Contains(*message, Reason(replay))) << Utf8FromWide(*message);
            EXPECT_EQ(sandbox.Snapshot(), before) << "a failed import changed the registry";
        } else if (!AbsenceReported(replay)) {
            EXPECT_EQ(sandbox.Snapshot(), imported) << "an import went wrong unreported";
        }
    }));
}

// The import's undo, with a failure in each of its steps: the registry comes back as it was, or
// the user is told it did not.
TEST_P(ImportReplay, AFailureWhileUndoingIsReported) {
    const ImportCase& c = GetParam();
    const RegistryTree& before = before_;
    const std::optional<std::wstring>& message = message_;
    const std::string name = std::string(c.what) + ", undone";
    const Scenario scenario = Import(name.c_str(), [&](const Replay& replay) {
        if (!replay.Failed()) {
            return;  // the run that finds the last change
        }
        ASSERT_TRUE(message) << "a refused change went unreported";
        EXPECT_TRUE(Contains(*message, Reason(replay))) << Utf8FromWide(*message);
        if (sandbox.Snapshot() != before &&
            !AbsenceReported(replay.thenFunction, replay.thenError.code)) {
            EXPECT_TRUE(Contains(*message, L"The registry is left partly changed:"))
                << "an undo that failed went unreported: " << Utf8FromWide(*message);
        }
    });
    const ReplayFigures figures = ReplayEveryUndoCall(
        scenario, {"RegSetValueExW", "RegDeleteValueW", "RegDeleteKeyW", "RegCreateKeyExW"});
    EXPECT_GT(figures.calls, 0u) << "the undo makes no call";
}

INSTANTIATE_TEST_SUITE_P(Files, ImportReplay, ::testing::ValuesIn(kImportCases), CaseName());

// The registry accessor's own words, which the pages' boxes show as they stand. They name the
// value but not yet the system's reason: that is still to be added (see the README).
constexpr const wchar_t* kAccessorTexts[] = {L"Failed to set data for '",
                                             L"Failed to get data for '",
                                             L"Invalid data type for '", L"Error Opening Key : "};

bool GivesReason(const std::wstring& text, const Replay& replay) {
    if (Contains(text, Reason(replay))) {
        return true;
    }
    for (const wchar_t* words : kAccessorTexts) {
        if (Contains(text, words)) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The command line

struct CommandCase {
    const char* what;
    std::vector<std::wstring> args;  // FILE stands for the scratch file
};
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.what;
}

const CommandCase kCommandCases[] = {
    {"export", {L"/export", L"FILE"}},
    {"import", {L"/import", L"FILE"}},
    {"reset all", {L"/reset", L"all"}},
};

// A command run in this process over a scratch file: its exit code and what it wrote.
class CommandReplayTest : public FaultReplayTest {
protected:
    // The command over bytes in the scratch file (FILE in args stands for it), run after plant
    // has put the registry in its starting state.
    Scenario Command(const char* name, std::vector<std::wstring> args, std::string bytes,
                     std::function<void()> plant, std::function<void(const Replay&)> check) {
        std::replace(args.begin(), args.end(), std::wstring(L"FILE"), file_);
        return Scenario{.name = name,
                        .arrange =
                            [this, bytes = std::move(bytes), plant = std::move(plant)] {
                                plant();
                                folder_.Empty();
                                WriteFileBytes(file_, bytes);
                                before_ = sandbox.Snapshot();
                                out_.clear();
                                err_.clear();
                            },
                        .act =
                            [this, args = std::move(args)] {
                                Registry registry;
                                code_ = cli::RunCommandLine(args, registry, out_, err_);
                            },
                        .check = std::move(check)};
    }

    // After a replay that failed a call: an exit 0 only with the work done as when nothing failed
    // (or with the registry's "not found" taken for an absence), otherwise exit 1, nothing on
    // the output and the registry as before. True when it exited 1.
    bool ExitedOneChangingNothing(const Replay& replay, const RegistryTree& now,
                                  const RegistryTree& clean) {
        if (code_ == cli::kDone) {
            EXPECT_EQ(err_, L"");
            if (!AbsenceReported(replay)) {
                EXPECT_EQ(now, clean) << "the command went wrong and exited 0";
            }
            return false;
        }
        EXPECT_EQ(code_, cli::kFailed);
        EXPECT_EQ(out_, L"");
        EXPECT_EQ(now, before_) << "a failed command changed the registry: " << Utf8FromWide(err_);
        return true;
    }

    const std::wstring file_ = folder_.File(L"settings.reg");
    RegistryTree before_;
    int code_ = -1;
    std::wstring out_;
    std::wstring err_;
};

class CommandLineReplay : public CommandReplayTest,
                          public ::testing::WithParamInterface<CommandCase> {};

// Exit 1 with the message on the error stream, or the same as when nothing failed; the file and
// the registry as the command's own promises say.
TEST_P(CommandLineReplay, ExitsOneWithTheReasonOrDoesItsWork) {
    const CommandCase& c = GetParam();
    const std::wstring& file = file_;
    const std::string fileBytes =
        c.args[0] == L"/import" ? Utf16File(ImportText(L"Windows Registry Editor Version 5.00"))
                                : earlier_;
    const RegistryTree& before = before_;
    const int& code = code_;
    const std::wstring& out = out_;
    const std::wstring& err = err_;
    RegistryTree clean;
    std::string cleanFile;
    Replays(Command(
        c.what, c.args, fileBytes, [this] { PlantEveryPlace(sandbox); },
        [&](const Replay& replay) {
            const RegistryTree now = sandbox.Snapshot();
            const std::string nowFile = ReadFileBytes(file);
            EXPECT_EQ(FilesIn(folder_.Path()), std::set<std::wstring>{L"settings.reg"});
            // Others' keys and values are never touched.
            EXPECT_EQ(Without(Without(now, L"Software\\Microsoft\\Office"), kComdlg32),
                      Without(Without(before, L"Software\\Microsoft\\Office"), kComdlg32));
            EXPECT_EQ(now.values.at({kComdlg32, L"Foreign"}), TextValue(L"kept"));
            if (!replay.Failed()) {
                ASSERT_EQ(code, cli::kDone) << Utf8FromWide(err);
                clean = now;
                cleanFile = nowFile;
                return;
            }
            if (code == cli::kDone) {
                EXPECT_EQ(err, L"");
                if (!AbsenceReported(replay)) {
                    EXPECT_EQ(now, clean) << "the command went wrong and exited 0";
                    EXPECT_TRUE(nowFile == cleanFile) << "the command went wrong and exited 0";
                }
                return;
            }
            EXPECT_EQ(code, cli::kFailed);
            if (c.args[0] != L"/reset") {
                EXPECT_EQ(out, L"");  // a reset says which of its parts it did restore
            }
            if (!AbsenceReported(replay)) {
                EXPECT_TRUE(GivesReason(err, replay)) << Utf8FromWide(err);
            }
            if (c.args[0] == L"/export") {
                EXPECT_TRUE(nowFile == fileBytes) << "the earlier export was lost";
            }
            if (c.args[0] == L"/import") {
                EXPECT_EQ(now, before) << "a failed import changed the registry";
            }
        }));
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandLineReplay, ::testing::ValuesIn(kCommandCases),
                         CaseName());

// ---------------------------------------------------------------------------------------------
// The navigation pane's roots on the command line

// Roots in slots 0 and 1, in both views; the file moves slot 1's, removes slot 0's and adds one in
// slot 3.
NavigationRoots RootsBefore() {
    NavigationRoots roots;
    roots[0] = NavigationRoot{L"Documents", L"%SystemRoot%\\system32\\imageres.dll,-112",
                              L"%USERPROFILE%\\Documents", 0x42};
    roots[1] = NavigationRoot{L"Projects", kPlainIcon, L"D:\\Projects", 0x43};
    return roots;
}

NavigationRoots RootsInTheFile() {
    NavigationRoots roots;
    roots[1] = NavigationRoot{L"Projects", kPlainIcon, L"E:\\Projects", 0x43};
    roots[3] = NavigationRoot{L"Team", kPlainIcon, L"\\\\server\\team", 0x45};
    return roots;
}

// Every place set, the roots of RootsBefore, and another program's root beside them.
void PlantEveryPlaceAndRoots(RegistrySandbox& sandbox) {
    PlantEveryPlace(sandbox);
    ApplySettingsPlan(HKEY_CURRENT_USER, NavigationRootsPlan(RootsBefore(), true));
    const std::wstring foreign = L"{04271989-C4D2-4B1D-9E0B-7E32B1A1B0C1}";
    sandbox.PlantString(std::wstring(kClasses) + L"\\" + foreign + L"\\InProcServer32", L"",
                        L"C:\\Cloud\\ext.dll");
    sandbox.PlantString(std::wstring(kNameSpace) + L"\\" + foreign, L"", L"Cloud");
    sandbox.PlantDword(kNewStartPanel, foreign, 1);
}

const CommandCase kRootsCommandCases[] = {
    {"reset navigation", {L"/reset", L"navigation"}},
    {"import of a file with roots", {L"/import", L"FILE"}},
};

class RootsCommandReplay : public CommandReplayTest,
                           public ::testing::WithParamInterface<CommandCase> {};

// All or nothing: the roots as they were or as asked, the failure told with its reason, and
// nothing but the program's roots touched (another program's root among what stays).
TEST_P(RootsCommandReplay, LeavesTheRootsAsTheyWereOrAsAsked) {
    const CommandCase& c = GetParam();
    const std::string fileBytes = Utf16File(std::wstring(kRegeditHeader) + L"\r\n" +
                                            PlanSections(NavigationRootsPlan(RootsInTheFile(), true)));
    const std::wstring& file = file_;
    const RegistryTree& before = before_;
    const int& code = code_;
    const std::wstring& err = err_;
    RegistryTree clean;
    Replays(Command(
        c.what, c.args, fileBytes, [this] { PlantEveryPlaceAndRoots(sandbox); },
        [&](const Replay& replay) {
            const RegistryTree now = sandbox.Snapshot();
            EXPECT_EQ(RootsPart(now, false), RootsPart(before, false));
            EXPECT_TRUE(ReadFileBytes(file) == fileBytes) << "the file changed";
            EXPECT_EQ(FilesIn(folder_.Path()), std::set<std::wstring>{L"settings.reg"});
            if (!replay.Failed()) {
                ASSERT_EQ(code, cli::kDone) << Utf8FromWide(err);
                EXPECT_NE(now, before);
                clean = now;
                return;
            }
            if (ExitedOneChangingNothing(replay, now, clean) && !AbsenceReported(replay)) {
                EXPECT_TRUE(GivesReason(err, replay)) << Utf8FromWide(err);
            }
        }));
}

INSTANTIATE_TEST_SUITE_P(Commands, RootsCommandReplay, ::testing::ValuesIn(kRootsCommandCases),
                         CaseName());

// ---------------------------------------------------------------------------------------------
// The policy keys read-only, as Windows has them for a standard user

constexpr wchar_t kPolicies[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies";
constexpr wchar_t kGroupPolicyKeyWords[] =
    L" is a Group Policy key, which only administrators may change: ";

// Every place set, and then Policies, comdlg32 and PlacesBar read-only.
void PlantEveryPlaceReadOnly(RegistrySandbox& sandbox) {
    for (const wchar_t* key : {kPolicies, kComdlg32, kBar}) {
        if (sandbox.KeyExists(key)) {
            sandbox.MakeWritable(key);
        }
    }
    PlantEveryPlace(sandbox);
    ProtectPolicyKeys(sandbox);
}

struct ProtectedCommandCase {
    const char* what;
    std::vector<std::wstring> args;  // FILE stands for the scratch file
    // FILE holds the settings as they stand with an Office place renamed since: its policy lines
    // change nothing, and it imports for a user who may not write them. Otherwise it holds
    // ImportText, which changes the policy values.
    bool exported;
    int code;  // when nothing fails
};
void PrintTo(const ProtectedCommandCase& c, std::ostream* os) {
    *os << c.what;
}

const ProtectedCommandCase kProtectedCommandCases[] = {
    {"import of policy values", {L"/import", L"FILE"}, false, cli::kFailed},
    {"import of an exported file", {L"/import", L"FILE"}, true, cli::kDone},
    {"reset windows", {L"/reset", L"windows"}, false, cli::kFailed},
};

class ProtectedCommandReplay : public CommandReplayTest,
                               public ::testing::WithParamInterface<ProtectedCommandCase> {};

// Exit 1 naming the key (or with the system's reason for what else failed), or the work done as
// when nothing fails; an import is never half applied, and nothing else changes.
TEST_P(ProtectedCommandReplay, ExitsOneNamingTheKeyOrDoesItsWork) {
    const ProtectedCommandCase& c = GetParam();
    std::string fileBytes = Utf16File(ImportText(L"Windows Registry Editor Version 5.00"));
    if (c.exported) {
        PlantEveryPlace(sandbox);
        fileBytes = EncodeUnicodeRegFile(ExportSettings(HKEY_CURRENT_USER));
    }
    const std::wstring& file = file_;
    const RegistryTree& before = before_;
    const int& code = code_;
    const std::wstring& err = err_;
    RegistryTree clean;
    const std::string name = std::string(c.what) + ", the policy keys read-only";
    const auto plant = [this] {
        PlantEveryPlaceReadOnly(sandbox);
        sandbox.PlantString(PlaceKey(L"9.0", 0), L"Name", L"Renamed");
    };
    Replays(Command(name.c_str(), c.args, fileBytes, plant, [&](const Replay& replay) {
        const RegistryTree now = sandbox.Snapshot();
        EXPECT_EQ(Others(now), Others(before));
        EXPECT_EQ(FilesIn(folder_.Path()), std::set<std::wstring>{L"settings.reg"});
        EXPECT_TRUE(ReadFileBytes(file) == fileBytes) << "the file changed";
        const bool named = Contains(err, kGroupPolicyKeyWords);
        if (!replay.Failed()) {
            ASSERT_EQ(code, c.code) << Utf8FromWide(err);
            EXPECT_EQ(named, c.code == cli::kFailed) << Utf8FromWide(err);
            EXPECT_EQ(now != before, c.code == cli::kDone);
            clean = now;
        }
        if (!ExitedOneChangingNothing(replay, now, clean)) {
            return;
        }
        if (named) {
            EXPECT_TRUE(Contains(err, L"Group Policy (/export-gpo)")) << Utf8FromWide(err);
        } else if (AbsenceReported(replay)) {
            EXPECT_NE(err, L"") << "a failure went unreported";
        } else {
            EXPECT_TRUE(GivesReason(err, replay)) << Utf8FromWide(err);
        }
    }));
}

INSTANTIATE_TEST_SUITE_P(Commands, ProtectedCommandReplay,
                         ::testing::ValuesIn(kProtectedCommandCases), CaseName());

// ---------------------------------------------------------------------------------------------
// The elevated step

// The asking user's hive as the elevated step sees it: a made-up user's branch below HKEY_USERS
// (Wine lets any process make one), gone when the test ends. A SID of its own: the elevated
// step's tests, which may run at the same time, make and remove theirs.
class OtherUsersHive {
public:
    static constexpr wchar_t kSid[] = L"S-1-5-21-1-2-3-1004";

    OtherUsersHive() {
        Remove();
        EXPECT_EQ(RegCreateKeyExW(HKEY_USERS, kSid, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  root_.put(), nullptr),
                  ERROR_SUCCESS);
    }
    ~OtherUsersHive() {
        root_.reset();
        Remove();
    }
    OtherUsersHive(const OtherUsersHive&) = delete;
    OtherUsersHive& operator=(const OtherUsersHive&) = delete;

    // A Software key holding the policy values to be changed and others' values beside them.
    void Plant() {
        RegDeleteTreeW(root_.get(), L"Software");
        RegDeleteKeyW(root_.get(), L"Software");
        Set(kComdlg32, L"NoBackButton", DwordValue(1));
        Set(kComdlg32, L"Foreign", TextValue(L"kept"));
        Set(kBar, L"Place0", DwordValue(17));
        Set(kExplorerPolicy, L"NoDrives", DwordValue(4));
        Set(kForeignKey, L"Kept", TextValue(L"yes"));
    }
    RegistryTree Snapshot() const { return SnapshotOf(root_.get()); }

private:
    void Set(const wchar_t* path, const wchar_t* name, const RegValue& value) {
        UniqueHKey key;
        EXPECT_EQ(RegCreateKeyExW(root_.get(), path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  key.put(), nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key.get(), name, 0, value.type, value.data.data(),
                                 static_cast<DWORD>(value.data.size())),
                  ERROR_SUCCESS);
    }
    static void Remove() {
        RegDeleteTreeW(HKEY_USERS, kSid);
        RegDeleteKeyW(HKEY_USERS, kSid);
    }

    UniqueHKey root_;
};

// `/apply-for SID FILE` run in this process, as the elevated instance runs it: the exit code says
// Applied, Refused (with its cause and the system's reason) or the registry's refusal; the user's
// branch is as it was or fully changed, and nothing lands anywhere else (this process's own
// HKEY_CURRENT_USER stands for the elevated account's).
TEST_F(FaultReplayTest, TheElevatedStep) {
    OtherUsersHive hive;
    const std::wstring file = folder_.File(L"request.reg");
    const std::array<WindowsPlace, kSlotCount> places = {
        {{5, L""}, {-1, L"D:\\Projects"}, {17, L""}, {-1, L"\\\\server\\share\\"}, {0, L""}}};
    SettingsPlan plan = DialogOptionsPlan({true, false, true});
    for (RegOperation& op : WindowsPlacesPlan(places)) {
        plan.push_back(std::move(op));
    }
    const ElevatedRequest listed(plan);
    const std::string request = listed.FileBytes();
    const std::vector<std::wstring> args = {L"/apply-for", OtherUsersHive::kSid, file};
    RegistryTree before;
    RegistryTree ownBefore;
    RegistryTree clean;
    DWORD code = 0;
    std::wstring out;
    std::wstring err;
    Replays({.name = "The elevated step",
             .arrange =
                 [&] {
                     hive.Plant();
                     PlantEveryPlace(sandbox);
                     folder_.Empty();
                     WriteFileBytes(file, request);
                     before = hive.Snapshot();
                     ownBefore = sandbox.Snapshot();
                     out.clear();
                     err.clear();
                 },
             .act =
                 [&] {
                     Registry registry;
                     code = static_cast<DWORD>(cli::RunCommandLine(args, registry, out, err));
                 },
             .check =
                 [&](const Replay& replay) {
                     const RegistryTree now = hive.Snapshot();
                     EXPECT_EQ(sandbox.Snapshot(), ownBefore) << "written into its own hive";
                     EXPECT_EQ(Others(now), Others(before));
                     EXPECT_TRUE(ReadFileBytes(file) == request) << "the request changed";
                     EXPECT_EQ(out, L"");
                     EXPECT_EQ(err, L"");
                     using enum ElevatedOutcome::Kind;
                     const ElevatedOutcome outcome = OutcomeOf(code);
                     if (!replay.Failed()) {
                         ASSERT_EQ(outcome.kind, Applied) << code;
                         ASSERT_NE(now, before);
                         clean = now;
                         return;
                     }
                     switch (outcome.kind) {
                         case Applied:
                             if (!AbsenceReported(replay)) {
                                 EXPECT_EQ(now, clean) << "a step that went wrong said applied";
                             }
                             break;
                         case Refused:
                             EXPECT_EQ(now, before) << "a refused request changed the hive";
                             // Each refusal a failed call brings names the call's reason.
                             EXPECT_TRUE(
                                 Contains(DescribeElevatedFailure(listed, outcome), Reason(replay)))
                                 << "exit code " << code << ": "
                                 << Utf8FromWide(DescribeElevatedFailure(listed, outcome));
                             break;
                         case RegistryRefused:
                             EXPECT_EQ(now, before) << "a refused write was not undone";
                             // What the asker then tells the user, from the exit code alone.
                             EXPECT_TRUE(
                                 Contains(DescribeElevatedFailure(listed, outcome), Reason(replay)))
                                 << "exit code " << code << ": "
                                 << Utf8FromWide(DescribeElevatedFailure(listed, outcome));
                             break;
                         case LeftPartlyChanged:
                             ADD_FAILURE() << "one failed call left the hive partly changed: "
                                           << "exit code " << code;
                             break;
                     }
                 }});
}

// ---------------------------------------------------------------------------------------------
// The folder checks

// A check that fails for another reason than the folder's absence cannot tell, and says so: it
// must not report an existing folder missing (the page would mark it so, the preview call it not
// found), nor fail the whole page.
TEST_F(FaultReplayTest, FolderChecks) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::vector<std::wstring> paths = {folder_.Path(), folder_.Path() + L"\\missing",
                                             std::wstring(temp)};
    std::vector<shell::FolderState> clean;
    std::vector<shell::FolderState> found;
    Replays({.name = "The folder checks",
             .arrange = [&] { found.clear(); },
             .act =
                 [&] {
                     for (const std::wstring& path : paths) {
                         found.push_back(shell::CheckFolder(path));
                     }
                 },
             .check =
                 [&](const Replay& replay) {
                     if (!replay.Failed()) {
                         clean = found;
                         return;
                     }
                     for (size_t i = 0; i < paths.size(); ++i) {
                         // Only "not found" says missing.
                         if (found[i] != clean[i] && !AbsenceReported(replay)) {
                             EXPECT_EQ(found[i], shell::FolderState::Unknown)
                                 << "a check that could not tell said otherwise: "
                                 << Utf8FromWide(paths[i]);
                         }
                     }
                 }});
}

// ---------------------------------------------------------------------------------------------
// The window

// Warnings, errors and the default error box; a failure is told in one of them, with the
// system's reason or in the accessor's words.
bool ToldWithReason(const std::vector<ShownMessage>& shown, const Replay& replay) {
    for (const ShownMessage& message : shown) {
        if (message.kind != MessageKind::Information && message.kind != MessageKind::Confirmation &&
            GivesReason(message.text, replay)) {
            return true;
        }
    }
    return false;
}

bool ToldOfAFailure(const std::vector<ShownMessage>& shown) {
    for (const ShownMessage& message : shown) {
        if (message.kind != MessageKind::Information && message.kind != MessageKind::Confirmation) {
            return true;
        }
    }
    return false;
}

std::string Texts(const std::vector<ShownMessage>& shown) {
    std::string text;
    for (const ShownMessage& message : shown) {
        text += "\n  " + Utf8FromWide(message.text);
    }
    return text;
}

class WindowReplayTest : public FaultReplayTest, public MainWindowRig {
protected:
    WindowReplayTest() {
        // The checks of folders run on threads of their own, which would make the calls' order
        // differ from run to run: they have their own replay above.
        folderCheck = [](const std::wstring&) { return shell::FolderState::Exists; };
        // A failed look at the policy keys' rights asks for approval: the elevated step, another
        // program whose calls no replay fails, then applies the change as this user may.
        elevation.fallback = ElevationStandIn::WithOwnRights();
    }
    void TearDown() override { form.reset(); }

    void Arrange() {
        PlantEveryPlace(sandbox);
        sandbox.PlantDword(StartCounter::kRegKey, L"Start Counter", 10);
        before_ = sandbox.Snapshot();
        dialogs.shown.clear();
    }
    void Open() {
        OpenWindow();
        dialogs.shown.clear();
    }
    void Close() { form.reset(); }

    // Changes on every page, so that a save that stops short shows in the registry; the page of
    // that tag shown.
    void Edit(int tag) {
        form->SetActivePage(tag);
        windows().CustomBox(2).SetChecked(true);
        windows().Folder(2).SetText(L"D:\\Work");
        HwndSetText(officeMade().NameEdit(1), L"Reports");
        officeMade().Folder(1).SetText(L"D:\\Reports");
        optionsMade().OptionBox(2).SetChecked(true);
        PumpMessages(form.get());
    }

    // A Save: success alone when nothing failed (what it saved is kept in saved); after a
    // failure, success only with the registry as then, otherwise the failure with its reason.
    // A view leaves out what may differ from run to run.
    void CheckSave(const Replay& replay, RegistryTree& saved,
                   RegistryTree (*view)(RegistryTree) = nullptr) {
        const auto seen = [&] {
            return view != nullptr ? view(sandbox.Snapshot()) : sandbox.Snapshot();
        };
        const ShownMessage success{MessageKind::Information,
                                   L"PlacesBar changes made successfully.", MessageButtons::Ok};
        if (!replay.Failed()) {
            ASSERT_EQ(dialogs.shown, std::vector<ShownMessage>{success});
            saved = seen();
        } else if (std::find(dialogs.shown.begin(), dialogs.shown.end(), success) !=
                   dialogs.shown.end()) {
            EXPECT_EQ(dialogs.shown.size(), 1u) << "success beside a failure";
            EXPECT_EQ(seen(), saved) << "a failed save reported success";
        } else {
            EXPECT_TRUE(ToldWithReason(dialogs.shown, replay)) << Texts(dialogs.shown);
        }
    }

    // Nothing of others' changed, and a failure shown names its reason.
    void CheckCommon(const Replay& replay) {
        EXPECT_EQ(Others(sandbox.Snapshot()), Others(before_));
        if (replay.Failed() && ToldOfAFailure(dialogs.shown)) {
            EXPECT_TRUE(ToldWithReason(dialogs.shown, replay)) << Texts(dialogs.shown);
        }
    }

    RegistryTree before_;
    ElevationStandIn elevation;
};

TEST_F(WindowReplayTest, StartUpWithEveryPlaceSet) {
    Replays({.name = "Start-up with every place set",
             .arrange = [&] { Arrange(); },
             .act = [&] { OpenWindow(); },
             .check =
                 [&](const Replay& replay) {
                     CheckCommon(replay);
                     if (!replay.Failed()) {
                         EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{})
                             << Texts(dialogs.shown);
                     }
                 },
             .window = true,
             .close = [&] { Close(); }});
}

struct PageCase {
    const char* what;
    int tag;
};
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.what;
}
const PageCase kPageCases[] = {{"Windows page", ui::kWindowsPageTag},
                               {"Office page", ui::kOfficePageTag},
                               {"Options page", ui::kOptionsPageTag}};

class PageReplay : public WindowReplayTest, public ::testing::WithParamInterface<PageCase> {};

// Every place that could be written is, every one that could not is named, and a save in which
// anything failed never reports success.
TEST_P(PageReplay, Save) {
    const std::string name = std::string("Save from the ") + GetParam().what;
    RegistryTree saved;
    Replays({.name = name.c_str(),
             .arrange = [&] { Arrange(); },
             .act = [&] { Click(form->ribbon().Button(ui::kIdSave)); },
             .check =
                 [&](const Replay& replay) {
                     CheckCommon(replay);
                     CheckSave(replay, saved);
                 },
             .window = true,
             .open =
                 [&] {
                     Open();
                     Edit(GetParam().tag);
                 },
             .close = [&] { Close(); }});
}

TEST_P(PageReplay, Defaults) {
    const std::string name = std::string("Defaults on the ") + GetParam().what;
    Replays({.name = name.c_str(),
             .arrange = [&] { Arrange(); },
             .act =
                 [&] {
                     dialogs.answers = {MessageResult::Yes};
                     Click(form->ribbon().Button(ui::kIdDefaults));
                 },
             .check = [&](const Replay& replay) { CheckCommon(replay); },
             .window = true,
             .open =
                 [&] {
                     Open();
                     form->SetActivePage(GetParam().tag);
                     PumpMessages(form.get());
                 },
             .close = [&] { Close(); }});
}

INSTANTIATE_TEST_SUITE_P(Pages, PageReplay, ::testing::ValuesIn(kPageCases), CaseName());

// The policy values below the Policies key.
RegistryTree PolicyValues(RegistryTree tree) {
    std::erase_if(tree.keys, [](const std::wstring& key) { return !key.starts_with(kPolicies); });
    std::erase_if(tree.values,
                  [](const auto& value) { return !value.first.first.starts_with(kPolicies); });
    return tree;
}

// The request files the program leaves in the user's temporary folder (and the temporary files
// written beside them), by name.
std::set<std::wstring> RequestFilesLeft() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    std::set<std::wstring> names = FilesIn(temp);
    std::erase_if(names, [](const std::wstring& name) {
        return !(name.size() > 3 && _wcsnicmp(name.c_str(), L"ldk", 3) == 0);
    });
    return names;
}

// Save on the Windows page where the policy keys are read-only, the approval given (the elevated
// step stood in for, with an administrator's rights) and every call of the program's around it
// failed in turn: the asking user's own token, the request file written and removed, the start
// and the wait. The user is told, the request file never stays behind, the window takes input
// again, and the policy values are as they were or fully saved.
TEST_F(WindowReplayTest, SaveWithApprovalWhereThePolicyKeysAreReadOnly) {
    const ElevationStandIn::Reply ownRights = ElevationStandIn::WithOwnRights();
    elevation.fallback = ElevationStandIn::Ran([&](const ElevationStandIn::Call& call) {
        UnprotectPolicyKeys(sandbox);
        return ownRights.step(call);
    });
    std::set<std::wstring> filesBefore;
    bool enabled = false;
    RegistryTree saved;
    Replays({.name = "Save from the Windows page, the policy keys read-only",
             .arrange =
                 [&] {
                     PlantEveryPlaceReadOnly(sandbox);
                     sandbox.PlantDword(StartCounter::kRegKey, L"Start Counter", 10);
                     before_ = sandbox.Snapshot();
                     dialogs.shown.clear();
                     filesBefore = RequestFilesLeft();
                 },
             .act =
                 [&] {
                     Click(form->ribbon().Button(ui::kIdSave));
                     enabled = IsWindowEnabled(form->Handle()) != FALSE;
                 },
             .check =
                 [&](const Replay& replay) {
                     CheckCommon(replay);
                     EXPECT_TRUE(enabled) << "the window takes no input";
                     for (const std::wstring& name : RequestFilesLeft()) {
                         EXPECT_TRUE(filesBefore.contains(name))
                             << "left in the temporary folder: " << Utf8FromWide(name);
                     }
                     CheckSave(replay, saved);
                     const RegistryTree policy = PolicyValues(sandbox.Snapshot());
                     if (!replay.Failed()) {
                         ASSERT_NE(policy, PolicyValues(before_)) << "nothing was saved";
                         return;
                     }
                     EXPECT_TRUE(policy == PolicyValues(before_) || policy == PolicyValues(saved))
                         << "the policy values half saved:\n"
                         << policy;
                     if (policy != PolicyValues(before_)) {
                         for (const ShownMessage& message : dialogs.shown) {
                             EXPECT_FALSE(Contains(message.text, L"could not be asked for"))
                                 << "told that nothing was asked, though it was done";
                         }
                     }
                 },
             .window = true,
             .open =
                 [&] {
                     Open();
                     Edit(ui::kWindowsPageTag);
                 },
             .close = [&] { Close(); }});
}

// The navigation pane's roots from the Options page: Save with the switch turned on, with a place
// changed while it is on, with it turned off, and Defaults there. The roots are as they were or as
// the run without a failure left them, never half written; nothing but the program's roots and
// the policy values changes (another program's root among what stays); a failure is told with
// its reason, and a Save that failed never reports success.
struct RootsWindowCase {
    const char* what;
    bool rootsBefore;  // the roots of RootsBefore registered, so that the switch shows on
    void (*open)(MainWindowRig&);
    bool defaults;  // Defaults on the Options page instead of Save
};
void PrintTo(const RootsWindowCase& c, std::ostream* os) {
    *os << c.what;
}

void TurnTheSwitch(MainWindowRig& rig) {
    rig.form->SetActivePage(ui::kOptionsPageTag);
    rig.Click(rig.optionsMade().NavigationBox().Handle());
}

const RootsWindowCase kRootsWindowCases[] = {
    {"Save with the navigation pane's switch turned on", false, TurnTheSwitch, false},
    {"Save with a place changed, the navigation pane's switch on", true,
     [](MainWindowRig& rig) {
         rig.windows().CustomBox(2).SetChecked(true);
         rig.windows().Folder(2).SetText(L"D:\\Work");
     },
     false},
    {"Save with the navigation pane's switch turned off", true, TurnTheSwitch, false},
    {"Defaults on the Options page with roots", true,
     [](MainWindowRig& rig) { rig.form->SetActivePage(ui::kOptionsPageTag); }, true},
};

// The tree without the roots' icon locations: Wine's shell gives a folder's icon location now with
// one index, now with another.
RegistryTree WithoutIcons(RegistryTree tree) {
    std::erase_if(tree.values,
                  [](const auto& value) { return value.first.first.ends_with(L"\\DefaultIcon"); });
    return tree;
}

// The shell's answers a root is built from: its folder, name, path and icon.
const std::set<std::string> kShellLookups = {
    "SHGetSpecialFolderLocation", "SHGetPathFromIDListW", "SHGetFileInfoW",
    "SHParseDisplayName",         "SHBindToParent",       "SHGetMalloc",
    "SHDefExtractIconW",          "ExtractIconExW"};

class RootsWindowReplay : public WindowReplayTest,
                          public ::testing::WithParamInterface<RootsWindowCase> {};

TEST_P(RootsWindowReplay, LeavesTheRootsAsTheyWereOrAsSaved) {
    const RootsWindowCase& c = GetParam();
    RegistryTree saved;
    RegistryTree done;
    Replays({.name = c.what,
             .arrange =
                 [&] {
                     PlantEveryPlace(sandbox);
                     if (c.rootsBefore) {
                         ApplySettingsPlan(HKEY_CURRENT_USER,
                                           NavigationRootsPlan(RootsBefore(), true));
                     }
                     // In both views, as 64-bit Windows has them.
                     PlantForeignRoot(sandbox);
                     sandbox.PlantDword(StartCounter::kRegKey, L"Start Counter", 10);
                     before_ = sandbox.Snapshot();
                     dialogs.shown.clear();
                 },
             .act =
                 [&] {
                     if (c.defaults) {
                         dialogs.answers = {MessageResult::Yes};
                     }
                     Click(form->ribbon().Button(c.defaults ? ui::kIdDefaults : ui::kIdSave));
                 },
             .check =
                 [&](const Replay& replay) {
                     const RegistryTree now = sandbox.Snapshot();
                     EXPECT_EQ(Others(RootsPart(now, false)), Others(RootsPart(before_, false)));
                     if (replay.Failed() && ToldOfAFailure(dialogs.shown)) {
                         EXPECT_TRUE(ToldWithReason(dialogs.shown, replay))
                             << Texts(dialogs.shown);
                     }
                     // A place the shell did not answer for while Save built the roots gets
                     // the root of what it did answer (none, or a plain icon): whole roots all
                     // the same. A key that a read said was absent is left as an absent one.
                     const bool shellAsked = kShellLookups.contains(replay.function);
                     const bool absent = AbsenceReported(replay);
                     if (!c.defaults && !shellAsked && !absent) {
                         CheckSave(replay, saved, WithoutIcons);
                     }
                     const RegistryTree ours = RootsPart(now, true);
                     if (!absent) {
                         const NavigationRoots read = ReadNavigationRoots(HKEY_CURRENT_USER);
                         EXPECT_EQ(ours, RootsPart(RootsTree(read), true)) << "a root half written";
                     }
                     if (!replay.Failed()) {
                         ASSERT_NE(ours, RootsPart(before_, true)) << "the roots did not change";
                         done = WithoutIcons(ours);
                         return;
                     }
                     EXPECT_TRUE(ours == RootsPart(before_, true) ||
                                 WithoutIcons(ours) == done || shellAsked || absent)
                         << "the roots neither as they were nor as saved:\n"
                         << ours;
                 },
             .window = true,
             .open =
                 [&] {
                     Open();
                     c.open(*this);
                     PumpMessages(form.get());
                 },
             .close = [&] { Close(); }});
}

INSTANTIATE_TEST_SUITE_P(Cases, RootsWindowReplay, ::testing::ValuesIn(kRootsWindowCases),
                         CaseName());

// The Options page shown for the first time makes its preview of the Places Bar, asking the
// shell for each place's name and icon.
TEST_F(WindowReplayTest, TheOptionsPagesPreview) {
    Replays({.name = "The Options page's preview",
             .arrange = [&] { Arrange(); },
             .act =
                 [&] {
                     form->SetActivePage(ui::kOptionsPageTag);
                     PumpMessages(form.get());
                 },
             .check = [&](const Replay& replay) { CheckCommon(replay); },
             .window = true,
             .open = [&] { Open(); },
             .close = [&] { Close(); }});
}

}  // namespace
}  // namespace lumendock::test
