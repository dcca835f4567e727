// Every call may fail: each scenario is replayed once per registry, file and shell call it makes,
// failing that call (tests/support/FaultReplay.h), and after every replay the program's promises
// are checked: nothing leaked, the user told what failed in the program's words with the
// system's reason, nothing lost (an import all or nothing, an export never leaving a partly
// written file where an earlier one stood, a failed save never reported as a success) and nothing
// outside the program's own keys and the chosen file changed.
#include <windows.h>

#include <algorithm>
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
#include "store/StartCounter.h"
#include "store/RegExport.h"
#include "store/RegFileSyntax.h"
#include "store/RegImport.h"
#include "support/CaseName.h"
#include "support/ElevationStandIn.h"
#include "support/FaultInjection.h"
#include "support/FaultReplay.h"
#include "support/MainWindowHarness.h"
#include "support/OfficeKeys.h"
#include "support/PolicyKeys.h"
#include "support/RegistrySandbox.h"
#include "support/ScratchFile.h"
#include "ui/pages/Layout.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::test {
namespace {

using ui::HwndSetText;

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
TEST(FaultInjection, EveryRegistryFileAndShellImportHasAStandIn) {
    const FaultInjector faults;
    EXPECT_EQ(FaultInjector::Unpatched(), std::vector<std::string>{});
    const std::vector<std::string> patched = faults.Patched();
    for (const char* needed :
         {"RegOpenKeyExW", "RegSetValueExW", "CreateFileW", "WriteFile", "MoveFileExW"}) {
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

class CommandLineReplay : public FaultReplayTest,
                          public ::testing::WithParamInterface<CommandCase> {};

// Exit 1 with the message on the error stream, or the same as when nothing failed; the file and
// the registry as the command's own promises say.
TEST_P(CommandLineReplay, ExitsOneWithTheReasonOrDoesItsWork) {
    const CommandCase& c = GetParam();
    const std::wstring file = folder_.File(L"settings.reg");
    const std::string fileBytes =
        c.args[0] == L"/import" ? Utf16File(ImportText(L"Windows Registry Editor Version 5.00"))
                                : earlier_;
    std::vector<std::wstring> args = c.args;
    for (std::wstring& arg : args) {
        if (arg == L"FILE") {
            arg = file;
        }
    }
    RegistryTree before;
    RegistryTree clean;
    std::string cleanFile;
    int code = -1;
    std::wstring out;
    std::wstring err;
    Replays({.name = c.what,
             .arrange =
                 [&] {
                     PlantEveryPlace(sandbox);
                     folder_.Empty();
                     WriteFileBytes(file, fileBytes);
                     before = sandbox.Snapshot();
                     out.clear();
                     err.clear();
                 },
             .act =
                 [&] {
                     Registry registry;
                     code = cli::RunCommandLine(args, registry, out, err);
                 },
             .check =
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
                             EXPECT_TRUE(nowFile == cleanFile)
                                 << "the command went wrong and exited 0";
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
                 }});
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandLineReplay, ::testing::ValuesIn(kCommandCases),
                         CaseName());

// ---------------------------------------------------------------------------------------------
// The folder checks

// A check that fails for another reason than the folder's absence cannot tell: it must not
// report an existing folder missing (the page would mark it so), nor fail the whole page.
TEST_F(FaultReplayTest, FolderChecks) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::vector<std::wstring> paths = {folder_.Path(), folder_.Path() + L"\\missing",
                                             std::wstring(temp)};
    std::vector<bool> clean;
    std::vector<bool> found;
    Replays({.name = "The folder checks",
             .arrange = [&] { found.clear(); },
             .act =
                 [&] {
                     for (const std::wstring& path : paths) {
                         found.push_back(shell::FolderExists(path));
                     }
                 },
             .check =
                 [&](const Replay& replay) {
                     if (!replay.Failed()) {
                         clean = found;
                         return;
                     }
                     for (size_t i = 0; i < paths.size(); ++i) {
                         // One that cannot tell counts as there; only "not found" says missing.
                         if (found[i] != clean[i] && !AbsenceReported(replay)) {
                             EXPECT_TRUE(found[i]) << "a check that could not tell said missing: "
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

class WindowReplayTest : public FaultReplayTest, public MainWindowRig {
protected:
    WindowReplayTest() {
        // The checks of folders run on threads of their own, which would make the calls' order
        // differ from run to run: they have their own replay above.
        folderCheck = [](const std::wstring&) { return true; };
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

class PageReplay : public WindowReplayTest, public ::testing::WithParamInterface<PageCase> {
protected:
    // Changes on every page, so that a save that stops short shows in the registry.
    void Edit() {
        form->SetActivePage(GetParam().tag);
        windows().CustomBox(2).SetChecked(true);
        windows().Folder(2).SetText(L"D:\\Work");
        HwndSetText(officeMade().NameEdit(1), L"Reports");
        officeMade().Folder(1).SetText(L"D:\\Reports");
        optionsMade().OptionBox(2).SetChecked(true);
        PumpMessages(form.get());
    }
};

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
                     const ShownMessage success{MessageKind::Information,
                                                L"PlacesBar changes made successfully.",
                                                MessageButtons::Ok};
                     if (!replay.Failed()) {
                         ASSERT_EQ(dialogs.shown, std::vector<ShownMessage>{success});
                         saved = sandbox.Snapshot();
                         return;
                     }
                     const bool succeeded = std::find(dialogs.shown.begin(), dialogs.shown.end(),
                                                      success) != dialogs.shown.end();
                     if (succeeded) {
                         EXPECT_EQ(dialogs.shown.size(), 1u) << "success beside a failure";
                         EXPECT_EQ(sandbox.Snapshot(), saved) << "a failed save reported success";
                     } else {
                         EXPECT_TRUE(ToldWithReason(dialogs.shown, replay)) << Texts(dialogs.shown);
                     }
                 },
             .window = true,
             .open =
                 [&] {
                     Open();
                     Edit();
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
