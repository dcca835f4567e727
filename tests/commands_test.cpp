// The ribbon's commands in the real window under Wine: Save and Defaults on both pages with their
// failures, and the maker's links, against a private HKCU with the boxes and links recorded.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Version.h"
#include "base/Text.h"
#include "store/OfficePlaces.h"
#include "support/CaseName.h"
#include "support/ElevationStandIn.h"
#include "support/FakeExcel.h"
#include "support/MainWindowHarness.h"
#include "support/ModalDialog.h"
#include "support/OfficeKeys.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/pages/Layout.h"
#include "ui/frame/Links.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::test {
namespace {

using ui::HwndGetText;
using ui::HwndSetText;

constexpr wchar_t kBar[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32\\PlacesBar";
constexpr wchar_t kSaved[] = L"PlacesBar changes made successfully.";
constexpr int kDesktop = 0;
constexpr int kMyDocuments = 5;
constexpr int kMyComputer = 17;
constexpr int kNetHood = 19;
constexpr int kSharedDocuments = 46;  // CSIDL_COMMON_DOCUMENTS: no list offers it

// Boxes shown, with whether the hourglass showed at that moment.
class CommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        dialogs.onShow = [this](const ShownMessage&) {
            hourglassAtBox.push_back(form != nullptr && form->ShowsHourglass());
        };
    }
    void SetOfficeRow(int row, const wchar_t* name, const wchar_t* folder) {
        HwndSetText(officeMade().NameEdit(row), name);
        officeMade().Folder(row).SetText(folder);
    }
    void ClickCommand(int id) { Click(form->ribbon().Button(id)); }

    std::vector<bool> hourglassAtBox;
};

// ---------------------------------------------------------------------------------------------
// Save

// A fresh profile holds no Places Bar value (its dialogs show Windows' own places) and a number
// the lists lack may stand for a folder an administrator chose: a Save with nothing changed
// writes none of it, and is done all the same.
TEST_F(CommandsTest, SaveWithNothingChangedWritesNothingAndIsDone) {
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "a number the lists lack" : "no value");
        if (stored) {
            sandbox.PlantDword(kBar, L"Place3", kSharedDocuments);
        }
        OpenWindow();
        dialogs.shown.clear();
        hourglassAtBox.clear();
        const RegistryTree before = WithoutShellFolders(sandbox.Snapshot());
        ClickCommand(ui::kIdSave);
        EXPECT_EQ(WithoutShellFolders(sandbox.Snapshot()), before);
        EXPECT_EQ(dialogs.shown, (std::vector<ShownMessage>{
                                     {MessageKind::Information, kSaved, MessageButtons::Ok}}));
        EXPECT_EQ(hourglassAtBox, std::vector<bool>{false}) << "the cursor is back before the box";
        EXPECT_FALSE(form->ShowsHourglass());
        form.reset();
    }
}

TEST_F(CommandsTest, SaveWritesEveryRowOfBothPagesWhateverTheSwitchShows) {
    OpenWindow();
    ASSERT_FALSE(officeMade().Switch().Checked());
    SelectCsidl(0, kMyDocuments);
    windows().CustomBox(2).SetChecked(true);
    windows().Folder(2).SetText(L"D:\\Work");
    SelectCsidl(4, kNetHood);
    SetOfficeRow(0, L"  Docs ", L"E:\\Docs\\");
    SetOfficeRow(1, L"Half", L"");  // a half row writes nothing
    SetOfficeRow(3, L"Music", L"M:\\");
    ClickCommand(ui::kIdSave);

    EXPECT_EQ(sandbox.Read(kBar, L"Place0"), DwordValue(kMyDocuments));
    EXPECT_EQ(sandbox.Read(kBar, L"Place1"), DwordValue(kDesktop));
    EXPECT_EQ(sandbox.Read(kBar, L"Place2"), TextValue(L"D:\\Work\\"));
    EXPECT_EQ(sandbox.Read(kBar, L"Place4"), DwordValue(kNetHood));
    for (const wchar_t* version : kVersions) {
        SCOPED_TRACE(Utf8FromWide(version));
        EXPECT_EQ(sandbox.Read(PlaceKey(version, 0), L"Name"), TextValue(L"Docs"));
        EXPECT_EQ(sandbox.Read(PlaceKey(version, 0), L"Path"), TextValue(L"E:\\Docs"));
        EXPECT_FALSE(sandbox.KeyExists(PlaceKey(version, 1)));
        EXPECT_EQ(sandbox.Read(PlaceKey(version, 3), L"Path"), TextValue(L"M:"));
    }
    EXPECT_EQ(dialogs.shown,
              (std::vector<ShownMessage>{{MessageKind::Information, kSaved, MessageButtons::Ok}}));
}

TEST_F(CommandsTest, SaveOnAnOlderSystemWritesOnlyTheOfficeRows) {
    version = shell::WindowsVersion{VER_PLATFORM_WIN32_WINDOWS, 4, 10};  // Windows 98
    OpenWindow();
    SetOfficeRow(2, L"Old", L"C:\\Old");
    ClickCommand(ui::kIdSave);
    EXPECT_FALSE(sandbox.KeyExists(kBar));
    EXPECT_EQ(sandbox.Read(PlaceKey(L"12.0", 2), L"Name"), TextValue(L"Old"));
    EXPECT_EQ(dialogs.shown,
              (std::vector<ShownMessage>{{MessageKind::Information, kSaved, MessageButtons::Ok}}));
}

// A bar the registry will not create, below policy keys this process may write (so that no
// approval is asked for): the write is refused as it is made.
TEST_F(CommandsTest, RefusedWindowsWriteStopsTheSaveWithTwoBoxesAndNoSuccess) {
    sandbox.MakeUncreatable(kBar);
    OpenWindow();
    SelectCsidl(1, kMyDocuments);
    SetOfficeRow(0, L"Docs", L"E:\\Docs");
    ClickCommand(ui::kIdSave);

    const std::vector<ShownMessage> expected{
        {MessageKind::Warning,
         L"You do not have permisions to edit the registry.\r\nFailed to set data for 'Place0'",
         MessageButtons::Ok},
        {MessageKind::ApplicationError, L"Failed to set data for 'Place0'", MessageButtons::Ok},
    };
    EXPECT_EQ(dialogs.shown, expected);
    // The store's box shows during the work, the default box after the cursor came back.
    EXPECT_EQ(hourglassAtBox, (std::vector<bool>{true, false}));
    EXPECT_FALSE(form->ShowsHourglass());
    for (const wchar_t* version : kVersions) {
        SCOPED_TRACE(Utf8FromWide(version));
        EXPECT_FALSE(sandbox.KeyExists(PlaceKey(version, 0))) << "no Office row after a failure";
    }
}

TEST_F(CommandsTest, FailedOfficePlaceIsReportedInsteadOfSuccess) {
    sandbox.MakeReadOnly(PlaceKey(L"11.0", 1));
    OpenWindow();
    SelectCsidl(0, kMyDocuments);
    SetOfficeRow(1, L"Projects ", L"D:\\Projects");
    SetOfficeRow(3, L"Music", L"M:\\Music");
    ClickCommand(ui::kIdSave);

    OfficeWriteFailure failure;
    failure.slot = 1;
    failure.name = L"Projects";
    failure.version = kOfficeVersions[2];
    failure.error = ERROR_ACCESS_DENIED;
    ASSERT_EQ(dialogs.shown.size(), 1u) << ::testing::PrintToString(dialogs.shown);
    EXPECT_EQ(dialogs.shown[0],
              (ShownMessage{MessageKind::Warning, DescribeOfficeWriteFailure(failure),
                            MessageButtons::Ok}));
    EXPECT_NE(dialogs.shown[0].text.find(L"Office 2003 (11.0)"), std::wstring::npos);
    EXPECT_EQ(hourglassAtBox, std::vector<bool>{false});
    // Everything else was still written.
    EXPECT_EQ(sandbox.Read(kBar, L"Place0"), DwordValue(kMyDocuments));
    EXPECT_EQ(sandbox.Read(kBar, L"Place1"), DwordValue(kDesktop));
    EXPECT_EQ(sandbox.Read(PlaceKey(L"10.0", 1), L"Name"), TextValue(L"Projects"));
    for (const wchar_t* version : kVersions) {
        EXPECT_EQ(sandbox.Read(PlaceKey(version, 3), L"Name"), TextValue(L"Music"))
            << Utf8FromWide(version);
    }
}

// A switch that fails after an Office place failed: both are told, the Office report before the
// default error box, and neither is lost. The switches' key is read-only, so they go through the
// elevated step, which here meets a key that refuses even an administrator.
TEST_F(CommandsTest, FailedSwitchAfterAFailedOfficePlaceKeepsTheOfficeReport) {
    sandbox.MakeReadOnly(PlaceKey(L"11.0", 1));
    sandbox.MakeReadOnly(L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32");
    ElevationStandIn elevation;
    elevation.replies = {ElevationStandIn::WithOwnRights()};
    OpenWindow();
    SetOfficeRow(1, L"Projects", L"D:\\Projects");
    optionsMade().OptionBox(0).SetChecked(true);
    ClickCommand(ui::kIdSave);

    ASSERT_EQ(elevation.calls.size(), 1u);
    ASSERT_EQ(dialogs.shown.size(), 3u) << ::testing::PrintToString(dialogs.shown);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Warning);
    EXPECT_NE(dialogs.shown[0].text.find(L"'NoPlacesBar'"), std::wstring::npos);
    EXPECT_EQ(dialogs.shown[1].kind, MessageKind::Warning);
    EXPECT_NE(dialogs.shown[1].text.find(L"Office 2003 (11.0)"), std::wstring::npos);
    EXPECT_EQ(dialogs.shown[2].kind, MessageKind::ApplicationError);
    EXPECT_EQ(dialogs.shown[0].text, kRefusedWriteWarning + dialogs.shown[2].text);
    EXPECT_EQ(hourglassAtBox, (std::vector<bool>{true, false, false}))
        << "the switch warns while writing; the report and the error box after it";
}

// A number the lists lack stays through a Save that leaves its page alone, its row marked; the
// mark stands while the row shows the first entry in the number's place, and a Save of the page
// replaces the number with what the row shows.
struct UnlistedCase {
    const char* what;
    int32_t number;
};
void PrintTo(const UnlistedCase& c, std::ostream* os) {
    *os << c.what;
}
const UnlistedCase kUnlistedCases[] = {
    {"shared documents, which an administrator may set", kSharedDocuments},
    {"no folder at all", 99},
    {"negative", -2},
};

class UnlistedNumber : public CommandsTest, public ::testing::WithParamInterface<UnlistedCase> {
protected:
    bool MarkShown() { return windows().Folder(3).MarkShown(); }
};

TEST_P(UnlistedNumber, StaysThroughASaveOfAnotherPageAndIsMarked) {
    const int32_t number = GetParam().number;
    sandbox.PlantDword(kBar, L"Place3", static_cast<uint32_t>(number));
    OpenWindow();
    const std::wstring text = L"The stored value (" + std::to_wstring(number) +
                              L") is not one of the listed folders; Save replaces it.";
    ASSERT_TRUE(MarkShown());
    ui::FolderEdit& folder = windows().Folder(3);
    EXPECT_EQ(HwndGetText(folder.Mark()), text) << "what a screen reader reads";
    EXPECT_EQ(TipText(form->ribbon().Tooltips(), GetParent(folder.Mark()), folder.Mark()), text);
    // Where the missing folder's mark stands: beside the disabled edit, left of the button, as
    // high as the edit, and next after the edit in the order a reader walks.
    EXPECT_FALSE(folder.Enabled());
    RECT edit{};
    GetWindowRect(folder.Handle(), &edit);
    RECT mark{};
    GetWindowRect(folder.Mark(), &mark);
    RECT button{};
    GetWindowRect(folder.Button(), &button);
    EXPECT_LT(edit.right, mark.left);
    EXPECT_EQ(mark.right, button.left);
    EXPECT_EQ(mark.bottom - mark.top, edit.bottom - edit.top);
    EXPECT_EQ(mark.right - mark.left, edit.bottom - edit.top);
    EXPECT_EQ(GetWindow(folder.Handle(), GW_HWNDNEXT), folder.Mark());
    for (int row : {0, 1, 2, 4}) {
        EXPECT_FALSE(windows().Folder(row).MarkShown()) << "row " << row;
    }

    SetOfficeRow(0, L"Docs", L"E:\\Docs");
    ClickCommand(ui::kIdSave);
    EXPECT_EQ(sandbox.Read(kBar, L"Place3"), DwordValue(static_cast<uint32_t>(number)));
    EXPECT_FALSE(sandbox.Read(kBar, L"Place0").has_value());
    EXPECT_EQ(sandbox.Read(PlaceKey(L"12.0", 0), L"Name"), TextValue(L"Docs"));
    EXPECT_TRUE(MarkShown());

    // Another folder picked, or Custom: the row no longer shows the first entry in its place.
    SelectCsidl(3, kMyDocuments);
    EXPECT_FALSE(MarkShown());
    SelectCsidl(3, kDesktop);
    EXPECT_TRUE(MarkShown()) << "turned back";
    windows().CustomBox(3).SetChecked(true);
    EXPECT_FALSE(MarkShown());
    windows().CustomBox(3).SetChecked(false);
    EXPECT_TRUE(MarkShown());

    // A Save of the page writes the row as it shows: the number goes, and so does the mark.
    SelectCsidl(0, kMyComputer);
    ClickCommand(ui::kIdSave);
    EXPECT_EQ(sandbox.Read(kBar, L"Place3"), DwordValue(kDesktop));
    EXPECT_EQ(sandbox.Read(kBar, L"Place0"), DwordValue(kMyComputer));
    EXPECT_FALSE(MarkShown());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnlistedNumber, ::testing::ValuesIn(kUnlistedCases), CaseName());

// ---------------------------------------------------------------------------------------------
// Unsaved changes

const ShownMessage kAskToSave{MessageKind::Confirmation, L"Save the changes?",
                              MessageButtons::YesNoCancel};

// Stands in for the import's file picker: counts how often it is asked, and cancels.
class CountingFilePicker : public ui::SettingsFilePicker {
public:
    std::optional<std::wstring> PickExportFile(HWND) override { return std::nullopt; }
    std::optional<std::wstring> PickImportFile(HWND) override {
        ++asked;
        return std::nullopt;
    }
    int asked = 0;
};

// What drops the pages' unsaved changes; going on is the program's end, or the import's picker.
struct LeaveWay {
    const char* what;
    void (*leave)(MainWindowRig&);
    bool import;
};
const LeaveWay kLeaveWays[] = {
    {"exit", [](MainWindowRig& rig) { rig.Click(rig.form->ribbon().Button(ui::kIdExit)); },
     false},
    {"alt x",
     [](MainWindowRig& rig) {
         MSG msg{rig.windows().FolderList(2), WM_SYSKEYDOWN, 'X',
                 static_cast<LPARAM>(1u | (1u << 29)), 0, {}};
         if (!rig.form->PreTranslateMessage(msg)) {
             TranslateMessage(&msg);
             DispatchMessageW(&msg);
         }
         PumpMessages(rig.form.get());
     },
     false},
    {"close box", [](MainWindowRig& rig) { SendMessageW(rig.form->Handle(), WM_CLOSE, 0, 0); },
     false},
    {"alt f4",
     [](MainWindowRig& rig) { SendMessageW(rig.form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); },
     false},
    // From the application button's menu, as its command comes.
    {"import",
     [](MainWindowRig& rig) {
         SendMessageW(rig.form->Handle(), WM_COMMAND, ui::kIdImportSettings, 0);
     },
     true},
};

struct LeaveAnswer {
    const char* what;
    bool change;  // a Windows row changed first
    MessageResult answer;
    bool refused;  // the bar can be neither opened nor created: the save fails
    bool saved;
    bool goesOn;
};
const LeaveAnswer kLeaveAnswers[] = {
    {"nothing changed, nothing asked", false, MessageResult::No, false, false, true},
    {"yes saves and goes on", true, MessageResult::Yes, false, true, true},
    {"no goes on unsaved", true, MessageResult::No, false, false, true},
    {"cancel stays", true, MessageResult::Cancel, false, false, false},
    {"yes whose save fails stays", true, MessageResult::Yes, true, false, false},
};

class LeaveWithChanges
    : public CommandsTest,
      public ::testing::WithParamInterface<std::tuple<LeaveWay, LeaveAnswer>> {};

TEST_P(LeaveWithChanges, AsksAndDoesWhatTheAnswerSays) {
    const auto& [way, answer] = GetParam();
    CountingFilePicker files;
    settingsFiles = &files;
    if (answer.refused) {
        sandbox.MakeUncreatable(kBar);
    }
    OpenWindow();
    if (answer.change) {
        SelectCsidl(0, kMyDocuments);
    }
    dialogs.answers = {answer.answer};
    way.leave(*this);

    if (!answer.change) {
        EXPECT_TRUE(dialogs.shown.empty()) << ::testing::PrintToString(dialogs.shown);
    } else if (answer.refused) {
        // The save's own failure boxes, after the question.
        ASSERT_EQ(dialogs.shown.size(), 3u) << ::testing::PrintToString(dialogs.shown);
        EXPECT_EQ(dialogs.shown[0], kAskToSave);
        EXPECT_EQ(dialogs.shown[1].kind, MessageKind::Warning);
        EXPECT_EQ(dialogs.shown[2].kind, MessageKind::ApplicationError);
    } else {
        // After Yes no report of success: what was asked for goes on at once.
        EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{kAskToSave});
    }
    EXPECT_EQ(sandbox.Read(kBar, L"Place0"),
              answer.saved ? DwordValue(kMyDocuments) : std::optional<RegValue>());
    EXPECT_EQ(way.import ? files.asked : terminateCalls, answer.goesOn ? 1 : 0);
    EXPECT_EQ(way.import ? terminateCalls : files.asked, 0);
    if (answer.change) {
        EXPECT_EQ(SelectedCsidl(0), kMyDocuments) << "the row kept what the user chose";
        EXPECT_EQ(form->HasUnsavedChanges(), !answer.saved);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LeaveWithChanges,
                         ::testing::Combine(::testing::ValuesIn(kLeaveWays),
                                            ::testing::ValuesIn(kLeaveAnswers)),
                         CrossedCaseName());

// What counts as a change to ask about: what Save would write differently from what the page
// loaded. A change turned back by hand, or taken back by loading the page, is none; the Office
// switch is written at once.
struct ChangeCase {
    const char* what;
    std::function<void(CommandsTest&)> change;
    bool changed;
    std::function<void(CommandsTest&)> back;  // none: nothing to turn back
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.what;
}

class UnsavedChange : public CommandsTest, public ::testing::WithParamInterface<ChangeCase> {
public:
    void SetOfficeName(int row, const wchar_t* name) {
        HwndSetText(officeMade().NameEdit(row), name);
    }
    void ClickDefaults(int page) {
        form->SetActivePage(page);
        dialogs.answers = {MessageResult::Yes};
        ClickCommand(ui::kIdDefaults);
        dialogs.shown.clear();
    }
};

const ChangeCase kChangeCases[] = {
    {"a windows row's folder", [](CommandsTest& t) { t.SelectCsidl(2, kMyDocuments); }, true,
     [](CommandsTest& t) { t.SelectCsidl(2, kDesktop); }},
    {"custom", [](CommandsTest& t) { t.windows().CustomBox(1).SetChecked(true); }, true,
     [](CommandsTest& t) { t.windows().CustomBox(1).SetChecked(false); }},
    {"custom folder typed", [](CommandsTest& t) { t.windows().Folder(4).SetText(L"D:\\New"); },
     true, [](CommandsTest& t) { t.windows().Folder(4).SetText(L"D:\\Old\\"); }},
    // The answer tells the other pages as a change of the rows does, but changes nothing.
    {"a folder check's answer",
     [](CommandsTest& t) {
         for (int round = 0; round < 500 && t.windows().CheckedFolders().empty(); ++round) {
             PumpMessages(t.form.get());
             MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
         }
         ASSERT_EQ(t.windows().CheckedFolders().count(L"D:\\Old\\"), 1u) << "never answered";
     },
     false, nullptr},
    {"a folder typed while custom is off is not saved",
     [](CommandsTest& t) { t.windows().Folder(1).SetText(L"D:\\Unused"); }, false, nullptr},
    {"an office name",
     [](CommandsTest& t) { static_cast<UnsavedChange&>(t).SetOfficeName(1, L"Team"); }, true,
     [](CommandsTest& t) { static_cast<UnsavedChange&>(t).SetOfficeName(1, L""); }},
    {"an office folder", [](CommandsTest& t) { t.officeMade().Folder(0).SetText(L"T:\\"); }, true,
     [](CommandsTest& t) { t.officeMade().Folder(0).SetText(L"E:\\Docs"); }},
    {"the office switch is saved at once",
     [](CommandsTest& t) { t.Click(t.officeMade().Switch().Handle()); }, false, nullptr},
    {"an options switch", [](CommandsTest& t) { t.optionsMade().OptionBox(1).SetChecked(true); },
     true, [](CommandsTest& t) { t.optionsMade().OptionBox(1).SetChecked(false); }},
    {"a windows row taken back by defaults",
     [](CommandsTest& t) { t.SelectCsidl(0, kMyComputer); }, true,
     [](CommandsTest& t) { static_cast<UnsavedChange&>(t).ClickDefaults(ui::kWindowsPageTag); }},
    {"office rows taken back by defaults",
     [](CommandsTest& t) { t.officeMade().Folder(0).SetText(L"T:\\"); }, true,
     [](CommandsTest& t) { static_cast<UnsavedChange&>(t).ClickDefaults(ui::kOfficePageTag); }},
};

TEST_P(UnsavedChange, IsWhatSaveWouldWriteDifferently) {
    const ChangeCase& c = GetParam();
    sandbox.PlantString(kBar, L"Place4", L"D:\\Old\\");
    for (const wchar_t* version : kVersions) {
        sandbox.PlantDword(PlacesKey(version), L"ItemSize", 0);
        PlantPlace(sandbox, version, 0, L"Docs", L"E:\\Docs");
    }
    OpenWindow();
    ASSERT_FALSE(form->HasUnsavedChanges()) << "right after the start";
    c.change(*this);
    EXPECT_EQ(form->HasUnsavedChanges(), c.changed);
    if (c.back) {
        c.back(*this);
        EXPECT_FALSE(form->HasUnsavedChanges()) << "turned back";
    }
    dialogs.shown.clear();
    ClickCommand(ui::kIdExit);
    EXPECT_EQ(terminateCalls, 1);
    EXPECT_TRUE(dialogs.shown.empty()) << ::testing::PrintToString(dialogs.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsavedChange, ::testing::ValuesIn(kChangeCases), CaseName());

// ---------------------------------------------------------------------------------------------
// Defaults

const ShownMessage kConfirm{MessageKind::Confirmation,
                            L"Are you sure you want to set the defaults?", MessageButtons::YesNo};

void PlantBothPages(RegistrySandbox& s) {
    s.PlantDword(kBar, L"Place0", 17);
    s.PlantString(kBar, L"Place1", L"D:\\Projects\\");
    s.PlantString(kBar, L"Place3", L"C:\\Temp\\");
    for (const wchar_t* version : kVersions) {
        s.PlantDword(PlacesKey(version), L"ItemSize", 0);
        PlantPlace(s, version, 0, L"Docs", L"E:\\Docs");
        PlantPlace(s, version, 4, L"Music", L"M:");
    }
}

struct NoCase {
    const char* what;
    int page;
};
void PrintTo(const NoCase& c, std::ostream* os) {
    *os << c.what;
}
const NoCase kNoCases[] = {{"windows page", ui::kWindowsPageTag},
                           {"office page", ui::kOfficePageTag}};

class DefaultsAnsweredNo : public CommandsTest, public ::testing::WithParamInterface<NoCase> {};

TEST_P(DefaultsAnsweredNo, ChangesNothing) {
    PlantBothPages(sandbox);
    OpenWindow();
    form->SetActivePage(GetParam().page);
    const RegistryTree before = WithoutShellFolders(sandbox.Snapshot());
    const int runs = officeSwitchRuns();
    dialogs.answers = {MessageResult::No};
    ClickCommand(ui::kIdDefaults);
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{kConfirm});
    EXPECT_EQ(WithoutShellFolders(sandbox.Snapshot()), before);
    EXPECT_TRUE(windows().CustomBox(1).Checked());
    EXPECT_TRUE(officeMade().Switch().Checked());
    EXPECT_EQ(officeSwitchRuns(), runs);
}

INSTANTIATE_TEST_SUITE_P(Pages, DefaultsAnsweredNo, ::testing::ValuesIn(kNoCases), CaseName());

TEST_F(CommandsTest, DefaultsOnTheWindowsPageDeletesTheBarAndReloadsTheRows) {
    PlantBothPages(sandbox);
    sandbox.PlantString(kBar + std::wstring(L"\\Below"), L"Any", L"x");
    OpenWindow();
    ASSERT_TRUE(windows().CustomBox(3).Checked());
    const RegistryTree office = WithoutShellFolders(sandbox.Snapshot());
    dialogs.answers = {MessageResult::Yes};
    ClickCommand(ui::kIdDefaults);

    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{kConfirm}) << "no message follows";
    EXPECT_FALSE(sandbox.KeyExists(kBar));
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(SelectedCsidl(row), kDesktop);
        EXPECT_FALSE(windows().CustomBox(row).Checked());
        EXPECT_EQ(windows().Folder(row).Text(), L"");
        EXPECT_FALSE(windows().Folder(row).Enabled());
        EXPECT_TRUE(IsWindowEnabled(windows().FolderList(row)));
    }
    // The Office page is another page's business.
    EXPECT_EQ(Without(WithoutShellFolders(sandbox.Snapshot()), kBar), Without(office, kBar));
}

TEST_F(CommandsTest, DefaultsOnTheWindowsPageReloadsWhatCouldNotBeDeleted) {
    sandbox.PlantString(kBar, L"Place2", L"D:\\Kept\\");
    // A key below that may not be deleted keeps the bar's key, values and all.
    sandbox.MakeReadOnly(kBar + std::wstring(L"\\Locked"));
    OpenWindow();
    windows().CustomBox(2).SetChecked(false);  // an unsaved change the reload undoes
    dialogs.answers = {MessageResult::Yes};
    ClickCommand(ui::kIdDefaults);
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{kConfirm}) << "silently kept";
    EXPECT_TRUE(windows().CustomBox(2).Checked());
    EXPECT_EQ(windows().Folder(2).Text(), L"D:\\Kept\\");
}

struct OfficeDefaultsCase {
    const char* what;
    bool switchOn;
};
void PrintTo(const OfficeDefaultsCase& c, std::ostream* os) {
    *os << c.what;
}
const OfficeDefaultsCase kOfficeDefaultsCases[] = {{"switch ticked", true},
                                                   {"switch cleared", false}};

class OfficeDefaults : public CommandsTest,
                       public ::testing::WithParamInterface<OfficeDefaultsCase> {};

TEST_P(OfficeDefaults, DeletesThePlacesAndClearsTheSwitch) {
    const OfficeDefaultsCase& c = GetParam();
    PlantBothPages(sandbox);
    sandbox.PlantString(PlacesKey(L"9.0") + L"\\StandardPlaces\\Desktop", L"Show", L"1");
    if (!c.switchOn) {
        for (const wchar_t* version : kVersions) {
            sandbox.PlantDword(PlacesKey(version), L"ItemSize", 5);
        }
    }
    OpenWindow();
    ASSERT_EQ(officeMade().Switch().Checked(), c.switchOn);
    const RegistryTree windows = WithoutShellFolders(sandbox.Snapshot());
    const int runs = officeSwitchRuns();
    form->SetActivePage(ui::kOfficePageTag);
    dialogs.answers = {MessageResult::Yes};
    ClickCommand(ui::kIdDefaults);

    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{kConfirm});
    EXPECT_FALSE(officeMade().Switch().Checked());
    EXPECT_EQ(officeSwitchRuns(), runs + (c.switchOn ? 1 : 0));
    for (const wchar_t* version : kVersions) {
        SCOPED_TRACE(Utf8FromWide(version));
        for (int slot = 0; slot < 5; ++slot) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            EXPECT_FALSE(sandbox.KeyExists(PlaceKey(version, slot)));
        }
        // Switched off by the handler, or already by the start-up.
        EXPECT_FALSE(sandbox.Read(PlacesKey(version), L"ItemSize").has_value());
    }
    EXPECT_TRUE(sandbox.KeyExists(PlacesKey(L"9.0") + L"\\StandardPlaces\\Desktop"));
    // The rows are disabled and still show what was loaded.
    for (int row : {0, 4}) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_FALSE(IsWindowEnabled(officeMade().NameEdit(row)));
        EXPECT_FALSE(officeMade().Folder(row).Enabled());
    }
    if (c.switchOn) {
        EXPECT_EQ(HwndGetText(officeMade().NameEdit(0)), L"Docs");
        EXPECT_EQ(officeMade().Folder(4).Text(), L"M:");
    }
    const std::wstring office = L"Software\\Microsoft\\Office";
    EXPECT_EQ(Without(WithoutShellFolders(sandbox.Snapshot()), office), Without(windows, office));
}

INSTANTIATE_TEST_SUITE_P(Cases, OfficeDefaults, ::testing::ValuesIn(kOfficeDefaultsCases),
                         CaseName());

// ---------------------------------------------------------------------------------------------
// Start-up prompts

constexpr wchar_t kCounterKey[] = L"Software\\Quorvatex\\Lumendock\\Default";
constexpr wchar_t kPrompt[] = L"Please consider donating to this project if you like it!";

struct StartPromptCase {
    const char* what;
    void (*plant)(RegistrySandbox&);
    bool prompt;         // the first-start message, then the page
    bool page;           // the donation page opens
    int counterAfter;    // -1: no value
    double installTime;  // afterwards; 0 for no value
};
void PrintTo(const StartPromptCase& c, std::ostream* os) {
    *os << c.what;
}

constexpr double kNow = 46000.25;  // the harness's clock
constexpr double kInstalled = 45000.5;

const StartPromptCase kStartPromptCases[] = {
    {"fresh profile", [](RegistrySandbox& s) { s.DeleteKey(L"Software\\Quorvatex"); }, true, true,
     1, kNow},
    {"second start",
     [](RegistrySandbox& s) {
         s.PlantDword(kCounterKey, L"Start Counter", 1);
         s.Plant(kCounterKey, L"InstallTime", REG_BINARY, DoubleBytes(kInstalled));
     },
     false, true, 2, kInstalled},
    {"third start",
     [](RegistrySandbox& s) {
         s.PlantDword(kCounterKey, L"Start Counter", 2);
         s.Plant(kCounterKey, L"InstallTime", REG_BINARY, DoubleBytes(kInstalled));
     },
     false, false, 3, kInstalled},
    {"install time kept without a counter",
     [](RegistrySandbox& s) {
         s.DeleteKey(L"Software\\Quorvatex");
         s.Plant(kCounterKey, L"InstallTime", REG_BINARY, DoubleBytes(kInstalled));
     },
     true, true, 1, kInstalled},
    {"counter of another size reads as none",
     [](RegistrySandbox& s) { s.Plant(kCounterKey, L"Start Counter", REG_DWORD, Bytes(9, 0x7F)); },
     true, true, 1, kNow},
    {"counter that cannot be stored",
     [](RegistrySandbox& s) {
         s.DeleteKey(L"Software\\Quorvatex");
         s.MakeUncreatable(L"Software\\Quorvatex\\Lumendock");
     },
     true, true, -1, 0},
};

class StartPrompts : public CommandsTest, public ::testing::WithParamInterface<StartPromptCase> {};

TEST_P(StartPrompts, AskForADonationOnTheFirstTwoStarts) {
    const StartPromptCase& c = GetParam();
    c.plant(sandbox);
    // A counter that cannot be stored asks at every start.
    for (int start = 0; start < (c.counterAfter < 0 ? 2 : 1); ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        dialogs.shown.clear();
        links.calls.clear();
        size_t linksAtPrompt = 99;
        bool visibleAtPrompt = true;
        dialogs.onShow = [&](const ShownMessage&) {
            linksAtPrompt = links.calls.size();
            visibleAtPrompt = IsWindowVisible(form->Handle()) != FALSE;
        };
        OpenWindow();
        if (c.prompt) {
            EXPECT_EQ(dialogs.shown, (std::vector<ShownMessage>{
                                         {MessageKind::Information, kPrompt, MessageButtons::Ok}}));
            EXPECT_EQ(linksAtPrompt, 0u) << "the page opens after the message is closed";
            EXPECT_FALSE(visibleAtPrompt) << "before the window shows";
        } else {
            EXPECT_TRUE(dialogs.shown.empty()) << ::testing::PrintToString(dialogs.shown);
        }
        if (c.page) {
            ASSERT_EQ(links.calls.size(), 1u);
            EXPECT_EQ(links.calls[0].link, ui::DonationLink(linkSettings));
            EXPECT_EQ(links.calls[0].verb, L"open");
            EXPECT_EQ(links.calls[0].owner, form->Handle());
            EXPECT_FALSE(links.calls[0].ownerVisible) << "before the window shows";
        } else {
            EXPECT_TRUE(links.calls.empty());
        }
        EXPECT_TRUE(IsWindowVisible(form->Handle()));
        form.reset();
    }
    const std::optional<RegValue> counter = sandbox.Read(kCounterKey, L"Start Counter");
    if (c.counterAfter < 0) {
        EXPECT_FALSE(counter.has_value());
    } else {
        EXPECT_EQ(counter, DwordValue(static_cast<uint32_t>(c.counterAfter)));
    }
    const std::optional<RegValue> installed = sandbox.Read(kCounterKey, L"InstallTime");
    if (c.installTime == 0) {
        EXPECT_FALSE(installed.has_value());
    } else {
        EXPECT_EQ(installed, (RegValue{REG_BINARY, DoubleBytes(c.installTime)}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartPrompts, ::testing::ValuesIn(kStartPromptCases), CaseName());

// ---------------------------------------------------------------------------------------------
// Test on the Windows page

// The file dialog's own controls: the Places Bar and the read-only box.
constexpr int kPlacesBarId = 0x4A0;
constexpr int kReadOnlyBoxId = 0x410;

TEST_F(CommandsTest, TestOpensTheRealOpenFileDialogWithThePlacesBar) {
    sandbox.PlantDword(kBar, L"Place0", kMyDocuments);
    sandbox.PlantString(kBar, L"Place1", L"C:\\windows\\");
    sandbox.PlantDword(kBar, L"Place2", kDesktop);
    OpenWindow();
    windows().CustomBox(4).SetChecked(true);  // unsaved: not what the dialog shows
    const RegistryTree before = WithoutShellFolders(sandbox.Snapshot());

    HWND owner = nullptr;
    LRESULT places = -1;
    bool readOnlyBoxShown = true;
    LONG style = 0;
    const bool answered = AnswerModalDialog(
        [&] { Click(form->ribbon().Button(ui::kIdTest)); },
        [&](HWND dialog) {
            owner = GetWindow(dialog, GW_OWNER);
            style = GetWindowLongW(dialog, GWL_STYLE);
            const HWND bar = GetDlgItem(dialog, kPlacesBarId);
            places = bar != nullptr ? SendMessageW(bar, TB_BUTTONCOUNT, 0, 0) : -1;
            const HWND readOnly = GetDlgItem(dialog, kReadOnlyBoxId);
            readOnlyBoxShown = readOnly != nullptr && IsWindowVisible(readOnly);
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    EXPECT_TRUE(answered) << "the open-file dialog never showed";
    EXPECT_EQ(owner, form->Handle());
    EXPECT_EQ(places, 3) << "the bar holds the three saved places";
    EXPECT_FALSE(readOnlyBoxShown);
    EXPECT_TRUE(style & WS_THICKFRAME) << "the dialog can be sized";
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(WithoutShellFolders(sandbox.Snapshot()), before) << "the test writes nothing";
}

// ---------------------------------------------------------------------------------------------
// Test on the Office page

const ShownMessage kUnavailable{MessageKind::Error, L"Microsoft Office Unavailable!",
                                MessageButtons::Ok};

TEST_F(CommandsTest, TestWithoutExcelSaysOfficeIsUnavailable) {
    OpenWindow();
    form->SetActivePage(ui::kOfficePageTag);
    ClickCommand(ui::kIdTest);
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{kUnavailable});
    EXPECT_FALSE(office().Excel().Connected());
}

TEST_F(CommandsTest, TestHasTheRunningExcelShowItsOpenDialogAndLetsGo) {
    FakeExcel excel;
    excel.RegisterClassObject();
    excel.RegisterRunning();
    const LONG heldByRegistration = excel.References(FakeObject::Application);
    OpenWindow();
    form->SetActivePage(ui::kOfficePageTag);
    ClickCommand(ui::kIdTest);

    EXPECT_TRUE(dialogs.shown.empty()) << ::testing::PrintToString(dialogs.shown);
    EXPECT_EQ(excel.InstancesCreated(), 0) << "the running Excel serves";
    // Visible (looked up, then put), Dialogs (looked up, then got), Item(1), Show.
    std::vector<std::pair<std::wstring, DISPID>> calls;
    for (const FakeCall& call : excel.Calls()) {
        calls.emplace_back(call.name, call.dispid);
    }
    const std::vector<std::pair<std::wstring, DISPID>> expected{
        {L"Visible", DISPID_UNKNOWN}, {L"", kFakeDispidVisible}, {L"Dialogs", DISPID_UNKNOWN},
        {L"", kFakeDispidDialogs},    {L"", DISPID_VALUE},       {L"", kFakeDispidShow}};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(office().Excel().Connected());
    EXPECT_EQ(excel.References(FakeObject::Application), heldByRegistration);
    EXPECT_FALSE(excel.AskedToQuit());
}

TEST_F(CommandsTest, TestThatFailsAfterConnectingKeepsExcelForTheNextTry) {
    FakeExcel excel;
    excel.RegisterClassObject();
    excel.SetFault(FakeFault::Item, DISP_E_BADINDEX);
    OpenWindow();
    form->SetActivePage(ui::kOfficePageTag);
    ClickCommand(ui::kIdTest);
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{kUnavailable});
    EXPECT_TRUE(office().Excel().Connected());

    excel.SetFault(FakeFault::None);
    ClickCommand(ui::kIdTest);
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{kUnavailable}) << "no second box";
    EXPECT_EQ(excel.InstancesCreated(), 1) << "the held Excel was used again";
    EXPECT_EQ(excel.Calls().back().dispid, kFakeDispidShow);
    EXPECT_FALSE(office().Excel().Connected());

    // A connection still held when the window goes is dropped without quitting Excel.
    excel.SetFault(FakeFault::Show, E_FAIL);
    ClickCommand(ui::kIdTest);
    ASSERT_TRUE(office().Excel().Connected());
    form.reset();
    EXPECT_EQ(excel.References(FakeObject::Application), 0);
    EXPECT_FALSE(excel.AskedToQuit());
}

// ---------------------------------------------------------------------------------------------
// About

TEST_F(CommandsTest, AboutShowsTheProgramsTextsAndItsLinksOpenTheMakersAddresses) {
    linkSettings.website = L"https://www.example.org/";
    linkSettings.contactAddress = L"hello@example.org";
    OpenWindow();
    std::wstring caption;
    std::vector<std::wstring> texts;
    HWND owner = nullptr;
    const bool answered = AnswerModalDialog(
        [&] { ClickCommand(ui::kIdAbout); },
        [&](HWND box) {
            caption = HwndGetText(box);
            owner = GetWindow(box, GW_OWNER);
            for (int id : {ui::kIdAboutTitle, ui::kIdAboutVersion, ui::kIdAboutCredit,
                           ui::kIdAboutMaker, ui::kIdAboutDescription, ui::kIdAboutEmailLabel,
                           ui::kIdAboutWwwLabel}) {
                texts.push_back(HwndGetText(GetDlgItem(box, id)));
            }
            for (int id : {ui::kIdAboutEmailLink, ui::kIdAboutWwwLink}) {
                const HWND link = GetDlgItem(box, id);
                SetFocus(link);
                SendMessageW(link, WM_KEYDOWN, VK_RETURN, 0);
                SendMessageW(link, WM_KEYUP, VK_RETURN, 0);
            }
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
    ASSERT_TRUE(answered) << "the about box never showed";
    EXPECT_EQ(caption, L"About Lumendock. . .");
    EXPECT_EQ(owner, form->Handle());
    const std::vector<std::wstring> expected{
        L"Lumendock",
        L"Version " + std::wstring(kProductVersion),
        L"\"Lumendock\". . .",
        L"by Quorvatex",
        L"Windows 2000/ME/XP/Vista and Office dialogs have 5 buttons on the left hand "
        L"Outlook-style bar known as the PlacesBar.  \r\nThis utility allows you to change them "
        L"to be any folder you want.  Why Microsoft didn't include a utility like this we will "
        L"never know....",
        L"E-Mail:",
        L"WWW:",
    };
    EXPECT_EQ(texts, expected);
    std::vector<std::pair<std::wstring, std::wstring>> opened;
    for (const RecordingLinkOpener::Call& call : links.calls) {
        opened.emplace_back(call.verb, call.link);
    }
    const std::vector<std::pair<std::wstring, std::wstring>> expectedLinks{
        {L"open", L"mailto:hello@example.org"}, {L"open", L"https://www.example.org/"}};
    EXPECT_EQ(opened, expectedLinks);
    EXPECT_TRUE(dialogs.shown.empty());
}

// ---------------------------------------------------------------------------------------------
// Links

TEST_F(CommandsTest, LinksOpenTheirAddressesExactly) {
    linkSettings = {
        L"https://www.example.org/lumendock/", L"talk.example.org",     L"hello@example.org",
        L"https://pay.example.org/cgi-bin/go", L"gifts+ld@example.org", L"Quorvatex Lumendock"};
    OpenWindow();
    for (int id : {ui::kIdWebsite, ui::kIdForums, ui::kIdDonate, ui::kIdEmail}) {
        ClickCommand(id);
    }
    const HWND main = form->Handle();
    const std::vector<std::tuple<HWND, std::wstring, std::wstring>> expected{
        {main, L"open", L"https://www.example.org/lumendock/"},
        {main, L"open", L"https://talk.example.org/index.php"},
        {main, L"open",
         L"https://pay.example.org/cgi-bin/go?cmd=_xclick&business=gifts%2bld%40example%2eorg"
         L"&item_name=Quorvatex%20Lumendock&item_number=3&amount=5%2e00&no_shipping=0&no_note=1"
         L"&tax=0&currency_code=USD&bn=PP%2dDonationsBF&charset=UTF%2d8"},
        {main, L"(default)", L"mailto:hello@example.org?Subject=Quorvatex Lumendock"},
    };
    std::vector<std::tuple<HWND, std::wstring, std::wstring>> opened;
    for (const RecordingLinkOpener::Call& call : links.calls) {
        opened.emplace_back(call.owner, call.verb, call.link);
    }
    EXPECT_EQ(opened, expected);
    EXPECT_TRUE(dialogs.shown.empty());
    // The Website button's hint names the site.
    wchar_t hint[256] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = form->ribbon().Window();
    tool.uId = reinterpret_cast<UINT_PTR>(form->ribbon().Button(ui::kIdWebsite));
    tool.lpszText = hint;
    SendMessageW(form->ribbon().Tooltips(), TTM_GETTEXTW, std::size(hint),
                 reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(hint, L"https://www.example.org/lumendock/");
}

TEST(QueryValues, AreEscapedAsTheFixedValuesAre) {
    const struct {
        const wchar_t* value;
        const wchar_t* escaped;
    } cases[] = {
        {L"", L""},
        {L"Az09", L"Az09"},
        {L"a.b-c_d~e f", L"a%2eb%2dc%5fd%7ee%20f"},
        {L"&=?#%+/", L"%26%3d%3f%23%25%2b%2f"},
        {L"\u00e9\u20ac", L"%c3%a9%e2%82%ac"},
        {L"\U0001F600", L"%f0%9f%98%80"},
        {L"\xD800x", L"%ef%bf%bdx"},  // a lone surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::EscapeQueryValue(c.value), c.escaped) << Utf8FromWide(c.value);
    }
}

}  // namespace
}  // namespace lumendock::test
