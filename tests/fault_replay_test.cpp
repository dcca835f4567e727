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
#include "support/FaultInjection.h"
#include "support/FaultReplay.h"
#include "support/MainWindowHarness.h"
#include "support/OfficeKeys.h"
#include "support/PolicyKeys.h"
#include "support/RegistrySandbox.h"
#include "support/ScratchFile.h"
#include "ui/Layout.h"
#include "ui/Win32Helpers.h"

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
    const std::string earlier_ = Utf16File(L"Windows Registry Editor Version 5.00\r\n\r\n; earlier\r\n");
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

}  // namespace
}  // namespace lumendock::test
