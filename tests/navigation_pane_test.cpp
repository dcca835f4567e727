// The navigation pane's side of the window under Wine: the Options page's switch, the preview of
// the roots beside the Places Bar's, the newer dialog's button, and what Save and Defaults write
// (the registry shape is the contract with Windows: Wine's desktop folder lists the class ids but
// reads no per-user classes, so names and targets are checked in the registry).
#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Text.h"
#include "store/NavigationRoots.h"
#include "support/CaseName.h"
#include "support/ElevationStandIn.h"
#include "support/FileDialogProbe.h"
#include "support/MainWindowHarness.h"
#include "support/ModalDialog.h"
#include "support/NavigationKeys.h"
#include "support/OfficeKeys.h"
#include "support/PolicyKeys.h"
#include "support/ScratchFile.h"
#include "ui/controls/Win32Helpers.h"
#include "ui/pages/Layout.h"

namespace lumendock::test {
namespace {

using shell::FolderState;

constexpr wchar_t kSaved[] = L"PlacesBar changes made successfully.";
constexpr wchar_t kPolicies[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies";
constexpr wchar_t kOff[] = L"Off: no places are added to the navigation pane";
constexpr wchar_t kNotSet[] = L"Not set: there are no places to add";

std::wstring WindowsFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\";
}

std::string Utf8(const std::vector<std::wstring>& texts) {
    std::string out;
    for (const std::wstring& text : texts) {
        out.append("[").append(Utf8FromWide(text)).append("]");
    }
    return out;
}

// The roots' part of the registry as it must be for these roots: the twelve steps in both views,
// nothing more.
RegistryTree TreeOf(const NavigationRoots& roots) {
    return RootsPart(RootsTree(roots), true);
}

std::set<std::wstring> IdsOf(const NavigationRoots& roots) {
    std::set<std::wstring> ids;
    for (size_t slot = 0; slot < roots.size(); ++slot) {
        if (roots[slot]) {
            ids.insert(kRootIds[slot]);
        }
    }
    return ids;
}

// Everything but the program's roots, the policy values, what the shell records by itself and
// the program's count of starts.
RegistryTree OthersOf(const RegistryTree& tree) {
    return WithoutStartCounter(WithoutShellFolders(Without(RootsPart(tree, false), kPolicies)));
}

class NavigationPaneTest : public MainWindowTest {
public:
    NavigationPaneTest() { version = shell::WindowsVersion{VER_PLATFORM_WIN32_NT, 10, 0}; }

    void ClickCommand(int id) { Click(form->ribbon().Button(id)); }
    // The window opened on the Options page, and its navigation pane's switch clicked.
    void OpenAndTurnTheSwitch() {
        OpenWindow();
        form->SetActivePage(ui::kOptionsPageTag);
        Click(Switch().Handle());
    }
    ui::CheckBox& Switch() { return optionsMade().NavigationBox(); }
    // Until every folder's check has answered (off the window's thread).
    void AwaitChecks() {
        const auto checking = [&] {
            for (const shell::PreviewPlace& place : optionsMade().PreviewPlaces()) {
                if (place.state == shell::PreviewState::Checking) {
                    return true;
                }
            }
            return false;
        };
        for (int round = 0; round < 500 && checking(); ++round) {
            PumpMessages(form.get());
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        EXPECT_FALSE(checking()) << "a folder's check never answered";
    }
    std::vector<std::wstring> RootTexts(bool shownOnly = false) {
        return ToolbarTexts(optionsMade().NavigationPreview(), shownOnly);
    }
    std::wstring BarText(size_t slot) {
        const std::vector<std::wstring> texts = ToolbarTexts(optionsMade().Preview());
        return slot < texts.size() ? texts[slot] : L"(none)";
    }
};

// ---------------------------------------------------------------------------------------------
// Save

// A mix of stored places (special folders in the profile, a custom folder, a virtual folder, an
// empty slot) and the switch turned on: Save writes their roots and nothing else, every value as
// the twelve steps say in both views, in slot order, named as the Places Bar preview names the
// places; Wine's desktop folder lists exactly those class ids.
TEST_F(NavigationPaneTest, SaveWithTheSwitchOnWritesTheRootsOfTheFileSystemFoldersAlone) {
    ScratchFolder custom;
    custom.Create();
    sandbox.PlantDword(kBar, L"Place0", CSIDL_PERSONAL);
    sandbox.PlantString(kBar, L"Place1", custom.Path());
    sandbox.PlantDword(kBar, L"Place2", CSIDL_DRIVES);
    sandbox.PlantDword(kBar, L"Place4", CSIDL_DESKTOP);
    PlantForeignRoot(sandbox);
    OpenAndTurnTheSwitch();
    AwaitChecks();
    const RegistryTree before = sandbox.Snapshot();
    ASSERT_TRUE(form->HasUnsavedChanges());

    ClickCommand(ui::kIdSave);

    EXPECT_EQ(dialogs.shown,
              (std::vector<ShownMessage>{{MessageKind::Information, kSaved, MessageButtons::Ok}}));
    const std::vector<shell::PreviewPlace>& bar = optionsMade().PreviewPlaces();
    const shell::RootCandidates& shown = optionsMade().RootsShown();
    ASSERT_EQ(bar.size(), 5u);
    NavigationRoots expected;
    expected[0] = NavigationRoot{bar[0].label, shown[0].root.icon, L"%USERPROFILE%\\Documents",
                                 0x42};
    expected[1] = NavigationRoot{bar[1].label, shown[1].root.icon, custom.Path(), 0x43};
    expected[4] = NavigationRoot{bar[4].label, shown[4].root.icon, L"%USERPROFILE%\\Desktop",
                                 0x46};
    for (const size_t slot : {0u, 1u, 4u}) {
        EXPECT_NE(expected[slot]->icon.find(L','), std::wstring::npos)
            << "slot " << slot << ": " << Utf8FromWide(expected[slot]->icon);
    }
    const RegistryTree after = sandbox.Snapshot();
    EXPECT_EQ(RootsPart(after, true), TreeOf(expected));
    EXPECT_EQ(WithoutShellFolders(RootsPart(after, false)),
              WithoutShellFolders(RootsPart(before, false)))
        << "written beside the roots";
    EXPECT_EQ(OurIdsOnTheDesktop(), IdsOf(expected));
    EXPECT_FALSE(form->HasUnsavedChanges());
    EXPECT_EQ(RootTexts(true),
              (std::vector<std::wstring>{bar[0].label, bar[1].label, bar[4].label}));
}

// After the roots were written: a Save that changes places (the switch read back at a later
// start, the Options page never shown), a Save with the switch off, and Defaults on the Options
// page leave exactly the roots asked for, no stale key or value of the program's, and another
// program's root (its class tree, NameSpace key and NewStartPanel value) byte for byte as it was.
struct ChangeCase {
    const char* what;
    std::function<void(NavigationPaneTest&)> act;
    // Which slots keep or get a root; slot 2's is then the Windows folder (and the rows that held
    // nothing are saved as the Desktop they show).
    std::set<size_t> slots;
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.what;
}

const ChangeCase kChangeCases[] = {
    {"places changed",
     [](NavigationPaneTest& t) {
         t.form.reset();
         t.OpenWindow();
         EXPECT_FALSE(t.options().ControlsMade());
         EXPECT_TRUE(t.options().NavigationShown()) << "read at start";
         t.windows().CustomBox(1).SetChecked(false);
         t.SelectCsidl(1, CSIDL_DRIVES);
         t.windows().Folder(2).SetText(WindowsFolder());
         for (int round = 0;
              round < 500 && !t.windows().CheckedFolders().contains(WindowsFolder()); ++round) {
             PumpMessages(t.form.get());
             Sleep(10);
         }
         t.ClickCommand(ui::kIdSave);
     },
     {0, 2, 3, 4}},
    {"the switch turned off",
     [](NavigationPaneTest& t) {
         t.Click(t.Switch().Handle());
         t.ClickCommand(ui::kIdSave);
     },
     {}},
    {"Defaults on the Options page",
     [](NavigationPaneTest& t) {
         t.dialogs.answers = {MessageResult::Yes};
         t.ClickCommand(ui::kIdDefaults);
         EXPECT_FALSE(t.Switch().Checked());
     },
     {}},
};

class RootsChange : public NavigationPaneTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(RootsChange, LeavesExactlyTheRootsAskedForAndAnotherProgramsAsItWas) {
    ScratchFolder first;
    ScratchFolder second;
    first.Create();
    second.Create();
    sandbox.PlantDword(kBar, L"Place0", CSIDL_PERSONAL);
    sandbox.PlantString(kBar, L"Place1", first.Path());
    sandbox.PlantString(kBar, L"Place2", second.Path());
    PlantForeignRoot(sandbox);
    OpenAndTurnTheSwitch();
    AwaitChecks();
    ClickCommand(ui::kIdSave);
    const NavigationRoots written = ReadNavigationRoots(HKEY_CURRENT_USER);
    ASSERT_EQ(IdsOf(written), (std::set<std::wstring>{kRootIds[0], kRootIds[1], kRootIds[2]}));
    const RegistryTree before = sandbox.Snapshot();
    dialogs.shown.clear();

    GetParam().act(*this);

    const RegistryTree after = sandbox.Snapshot();
    EXPECT_EQ(OthersOf(after), OthersOf(before));
    const NavigationRoots now = ReadNavigationRoots(HKEY_CURRENT_USER);
    // Every key and value of the program's belongs to a whole root.
    EXPECT_EQ(RootsPart(after, true), TreeOf(now));
    std::set<std::wstring> ids;
    for (const size_t slot : GetParam().slots) {
        ids.insert(kRootIds[slot]);
    }
    EXPECT_EQ(IdsOf(now), ids);
    if (GetParam().slots.contains(0)) {
        EXPECT_EQ(now[0], written[0]);
    }
    if (GetParam().slots.contains(2)) {
        EXPECT_EQ(now[2]->target, WindowsFolder());
        EXPECT_EQ(now[2]->sortOrderIndex, 0x44u);
    }
    EXPECT_EQ(OurIdsOnTheDesktop(), ids);
    EXPECT_EQ(AnyNavigationRootRegistered(HKEY_CURRENT_USER), !ids.empty());
    EXPECT_FALSE(form->HasUnsavedChanges());
    for (const ShownMessage& message : dialogs.shown) {
        EXPECT_NE(message.kind, MessageKind::Warning) << Utf8FromWide(message.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RootsChange, ::testing::ValuesIn(kChangeCases), CaseName());

// With the policy keys read-only, as Windows has them: the roots are the user's own keys and ask
// for no approval. A Save that changes only the roots succeeds without asking; one that changes a
// Places Bar row too asks, and when approval is declined the roots (built from the rows as they
// show) and the Office places are saved all the same, and the message says so.
struct ApprovalCase {
    const char* what;
    bool rowChanged;  // slot 1 set to My Documents beside the switch
    bool asked;
    std::vector<ShownMessage> shown;
};
void PrintTo(const ApprovalCase& c, std::ostream* os) {
    *os << c.what;
}

const ApprovalCase kApprovalCases[] = {
    {"only the roots", false, false,
     {{MessageKind::Information, kSaved, MessageButtons::Ok}}},
    {"a row too, approval declined", true, true,
     {{MessageKind::Warning,
       L"Administrator approval was not given: nothing of the Windows places or the file "
       L"dialogs' switches was saved. The Office places were saved. The navigation pane's places "
       L"were saved.",
       MessageButtons::Ok}}},
};

class ProtectedPolicyKeys : public NavigationPaneTest,
                            public ::testing::WithParamInterface<ApprovalCase> {
protected:
    ElevationStandIn standIn;
};

TEST_P(ProtectedPolicyKeys, SaveWritesTheRootsWithoutApproval) {
    const ApprovalCase& c = GetParam();
    ASSERT_TRUE(standIn.Installed());
    sandbox.PlantDword(kBar, L"Place0", CSIDL_PERSONAL);
    sandbox.PlantDword(kBar, L"Place1", CSIDL_DRIVES);
    ProtectPolicyKeys(sandbox);
    OpenAndTurnTheSwitch();
    if (c.rowChanged) {
        SelectCsidl(1, CSIDL_PERSONAL);
    }
    ui::HwndSetText(officeMade().NameEdit(2), L"Team");
    officeMade().Folder(2).SetText(L"T:\\");
    AwaitChecks();
    const auto policies = [&] {
        RegistryTree tree = sandbox.Snapshot();
        std::erase_if(tree.keys,
                      [](const std::wstring& key) { return !key.starts_with(kPolicies); });
        std::erase_if(tree.values,
                      [](const auto& value) { return !value.first.first.starts_with(kPolicies); });
        return tree;
    };
    const RegistryTree before = policies();
    standIn.replies = {ElevationStandIn::Declined()};

    ClickCommand(ui::kIdSave);

    EXPECT_EQ(standIn.calls.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(dialogs.shown, c.shown);
    EXPECT_EQ(policies(), before);
    EXPECT_EQ(sandbox.Read(PlaceKey(L"12.0", 2), L"Name"), TextValue(L"Team"));
    const NavigationRoots roots = ReadNavigationRoots(HKEY_CURRENT_USER);
    EXPECT_EQ(roots[0]->target, L"%USERPROFILE%\\Documents");
    EXPECT_EQ(roots[1].has_value(), c.rowChanged) << "the root follows the row as it shows";
    EXPECT_EQ(RootsPart(sandbox.Snapshot(), true), TreeOf(roots));
    EXPECT_EQ(form->HasUnsavedChanges(), c.rowChanged) << "the row was not saved";
    EXPECT_FALSE(options().Changed()) << "the roots were saved";
}

INSTANTIATE_TEST_SUITE_P(Cases, ProtectedPolicyKeys, ::testing::ValuesIn(kApprovalCases),
                         CaseName());

// ---------------------------------------------------------------------------------------------
// The switch

// At start the switch shows whether any of the program's roots is registered (another program's
// does not count), and showing it is no change to save; turning it is one, turning it back none,
// and a row changed while it is on is one for the roots too.
TEST_F(NavigationPaneTest, TheSwitchShowsTheRegisteredRootsAndTurningItIsAChange) {
    PlantForeignRoot(sandbox);
    sandbox.PlantDword(kBar, L"Place0", CSIDL_PERSONAL);
    OpenWindow();
    EXPECT_FALSE(options().NavigationShown()) << "another program's root";
    form->SetActivePage(ui::kOptionsPageTag);
    EXPECT_FALSE(Switch().Checked());
    EXPECT_FALSE(form->HasUnsavedChanges());
    Click(Switch().Handle());
    EXPECT_TRUE(options().Changed());
    Click(Switch().Handle());
    EXPECT_FALSE(options().Changed());

    sandbox.PlantDword(kNewStartPanel, kRootIds[3], 1);
    form.reset();
    OpenWindow();
    EXPECT_TRUE(options().NavigationShown());
    EXPECT_FALSE(form->HasUnsavedChanges());
    form->SetActivePage(ui::kOptionsPageTag);
    EXPECT_TRUE(Switch().Checked());
    EXPECT_FALSE(options().Changed());
    SelectCsidl(0, CSIDL_DRIVES);
    EXPECT_TRUE(options().Changed()) << "the roots move with the place";
    SelectCsidl(0, CSIDL_PERSONAL);
    EXPECT_FALSE(options().Changed());
}

// The roots come with Windows 7 and the newer dialog with Vista: before, their controls are
// there, disabled.
struct SystemCase {
    const char* what;
    shell::WindowsVersion version;
    bool switchEnabled;
    bool buttonEnabled;
};

const SystemCase kSystemCases[] = {
    {"Windows XP", {VER_PLATFORM_WIN32_NT, 5, 1}, false, false},
    {"Windows Vista", {VER_PLATFORM_WIN32_NT, 6, 0}, false, true},
    {"Windows 7", {VER_PLATFORM_WIN32_NT, 6, 1}, true, true},
    {"Windows 11", {VER_PLATFORM_WIN32_NT, 10, 0}, true, true},
};

class System : public NavigationPaneTest, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(System, EnablesTheSwitchAndTheButtonWhereTheyWork) {
    version = GetParam().version;
    OpenWindow();
    form->SetActivePage(ui::kOptionsPageTag);
    EXPECT_EQ(IsWindowEnabled(Switch().Handle()) != FALSE, GetParam().switchEnabled);
    EXPECT_EQ(IsWindowEnabled(optionsMade().NewerDialogButton()) != FALSE,
              GetParam().buttonEnabled);
}

INSTANTIATE_TEST_SUITE_P(Cases, System, ::testing::ValuesIn(kSystemCases), CaseName());

// Tab reaches the switch and then the button after the dialogs' three switches; Alt+N turns the
// switch and Alt+O opens the newer dialog, as the dialog manager takes access letters the ribbon
// does not use.
TEST_F(NavigationPaneTest, TheSwitchAndTheButtonAreTabStopsWithAccessLetters) {
    OpenWindow();
    form->SetActivePage(ui::kOptionsPageTag);
    SetFocus(optionsMade().OptionBox(2).Handle());
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), Switch().Handle());
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), optionsMade().NewerDialogButton());
    SetFocus(form->PageControl());
    const auto alt = [&](wchar_t letter) {
        MSG msg{GetFocus(), WM_SYSCHAR, letter, static_cast<LPARAM>(1u | (1u << 29)), 0, {}};
        if (!form->PreTranslateMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        PumpMessages(form.get());
    };
    alt(L'n');
    EXPECT_TRUE(Switch().Checked());
    EXPECT_TRUE(newerDialogOwners.empty());
    alt(L'o');
    EXPECT_EQ(newerDialogOwners, std::vector<HWND>{form->Handle()});
    EXPECT_TRUE(dialogs.shown.empty());
}

// The real newer dialog (Wine's IFileOpenDialog), modal over the main window.
TEST_F(NavigationPaneTest, TheButtonShowsTheNewerOpenDialogOverTheWindow) {
    newerDialog = ui::ShowNewerOpenDialog;
    OpenWindow();
    form->SetActivePage(ui::kOptionsPageTag);
    HWND owner = nullptr;
    bool windowEnabled = true;
    const bool answered = AnswerModalDialog(
        [&] { Click(optionsMade().NewerDialogButton()); },
        [&](HWND dialog) {
            owner = GetWindow(dialog, GW_OWNER);
            windowEnabled = IsWindowEnabled(form->Handle()) != FALSE;
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    EXPECT_TRUE(answered);
    EXPECT_EQ(owner, form->Handle());
    EXPECT_FALSE(windowEnabled) << "not modal";
    EXPECT_TRUE(dialogs.shown.empty());
}

// ---------------------------------------------------------------------------------------------
// The preview

// Open: the checks answer at once. A case closes it before its window opens; every test's end
// opens it, so that no check waits past its test.
HANDLE CheckGate() {
    static const HANDLE gate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    return gate;
}

constexpr wchar_t kShare[] = L"\\\\server\\share\\Projects\\";

// Slot 0 holds My Documents, so that places are set; slot 1 what the case says (nothing, a
// number, or a path that the check finds as the case says), then the act, the switch on unless
// told otherwise. The preview of the roots shows a note in its place or rows, row 1 as given;
// the Places Bar preview and the row's mark tell the same of the folder.
struct PreviewCase {
    const char* what;
    std::optional<int> number;  // slot 1's; none: a path, or nothing when path is null
    const wchar_t* path;        // null: nothing in slot 1
    FolderState answer;         // what the check says of path; every other folder exists
    bool gated;                 // the check of path waits until the gate opens
    std::function<void(NavigationPaneTest&)> act;
    const wchar_t* note;  // shown instead of the rows; null: the rows
    const wchar_t* row1;  // null: the same as the Places Bar preview's row 1, shown
    const wchar_t* bar1;  // the Places Bar preview's row 1; null: not looked at
    bool marked;
    bool switchOn = true;
    bool nothingSet = false;  // nothing stored at all
};
void PrintTo(const PreviewCase& c, std::ostream* os) {
    *os << c.what;
}

const PreviewCase kPreviewCases[] = {
    {"the switch off", CSIDL_DRIVES, nullptr, FolderState::Exists, false, nullptr, kOff, nullptr,
     nullptr, false, false},
    {"nothing set", {}, nullptr, FolderState::Exists, false, nullptr, kNotSet, nullptr, nullptr,
     false, true, true},
    {"a special folder in the profile", CSIDL_MYPICTURES, nullptr, FolderState::Exists, false,
     nullptr, nullptr, nullptr, nullptr, false},
    {"a custom folder", {}, L"", FolderState::Exists, false, nullptr, nullptr, nullptr,
     L"windows", false},
    {"a missing folder", {}, L"C:\\Nowhere\\", FolderState::Missing, false, nullptr, nullptr,
     L"This folder does not exist. C:\\Nowhere\\",
     L"Not shown, folder not found: C:\\Nowhere\\", true},
    {"a folder the check cannot tell of", {}, L"C:\\Locked\\", FolderState::Unknown, false,
     nullptr, nullptr, L"Folder not reached: C:\\Locked\\", L"Folder not reached: C:\\Locked\\",
     false},
    {"a share not checked yet", {}, kShare, FolderState::Exists, true, nullptr, nullptr,
     L"Checking: \\\\server\\share\\Projects\\", L"Checking: \\\\server\\share\\Projects\\",
     false},
    {"My Computer", CSIDL_DRIVES, nullptr, FolderState::Exists, false, nullptr, nullptr,
     L"Not added, no file-system folder: My Computer", L"My Computer", false},
    {"the Recycle Bin", CSIDL_BITBUCKET, nullptr, FolderState::Exists, false, nullptr, nullptr,
     L"Not added, no file-system folder: Trash", L"Trash", false},
    {"an empty slot", {}, nullptr, FolderState::Exists, false, nullptr, nullptr,
     L"Not added: empty place", L"Not shown: empty place", false},
    {"a number the shell does not know", 0x7E, nullptr, FolderState::Exists, false, nullptr,
     nullptr, L"Not added, no such folder: 126", L"Not shown, no such folder: 126", true},
    {"a row changed, unsaved", CSIDL_DRIVES, nullptr, FolderState::Exists, false,
     [](NavigationPaneTest& t) { t.SelectCsidl(1, CSIDL_PERSONAL); }, nullptr, nullptr, nullptr,
     false},
    {"nothing set, a row changed", {}, nullptr, FolderState::Exists, false,
     [](NavigationPaneTest& t) { t.SelectCsidl(1, CSIDL_PERSONAL); }, nullptr, nullptr, nullptr,
     false, true, true},
    {"the switch turned on and off again", CSIDL_PERSONAL, nullptr, FolderState::Exists, false,
     [](NavigationPaneTest& t) { t.Click(t.Switch().Handle()); }, kOff, nullptr, nullptr, false},
    {"a missing folder typed over with one that exists", {}, L"C:\\Nowhere\\",
     FolderState::Missing, false,
     [](NavigationPaneTest& t) {
         t.AwaitChecks();
         t.windows().Folder(1).SetText(WindowsFolder());
     },
     nullptr, nullptr, L"windows", false},
};

class Preview : public NavigationPaneTest, public ::testing::WithParamInterface<PreviewCase> {
protected:
    void TearDown() override {
        SetEvent(CheckGate());
        NavigationPaneTest::TearDown();
    }
};

TEST_P(Preview, ShowsEachRootOrWhyThereIsNone) {
    const PreviewCase& c = GetParam();
    const std::wstring path = c.path != nullptr && *c.path == L'\0' ? WindowsFolder()
                              : c.path != nullptr                   ? c.path
                                                                    : L"";
    if (!c.nothingSet) {
        sandbox.PlantDword(kBar, L"Place0", CSIDL_PERSONAL);
        if (c.number) {
            sandbox.PlantDword(kBar, L"Place1", static_cast<DWORD>(*c.number));
        } else if (!path.empty()) {
            sandbox.PlantString(kBar, L"Place1", path);
        }
    }
    if (c.gated) {
        ResetEvent(CheckGate());
    }
    folderCheck = [path, answer = c.answer, gated = c.gated](const std::wstring& asked) {
        if (asked != path) {
            return FolderState::Exists;
        }
        if (gated) {
            WaitForSingleObject(CheckGate(), INFINITE);
        }
        return answer;
    };
    OpenWindow();
    form->SetActivePage(ui::kOptionsPageTag);
    if (c.switchOn) {
        Click(Switch().Handle());
    }
    if (c.act) {
        c.act(*this);
    }
    if (!c.gated) {
        AwaitChecks();
    }
    PumpMessages(form.get());
    const HWND note = optionsMade().NavigationNote();
    EXPECT_EQ(IsWindowVisible(optionsMade().NavigationPreview()) != FALSE, c.note == nullptr);
    EXPECT_EQ(IsWindowVisible(note) != FALSE, c.note != nullptr);
    if (c.note != nullptr) {
        EXPECT_EQ(ui::HwndGetText(note), c.note);
        EXPECT_TRUE(RootTexts().empty()) << Utf8(RootTexts());
        return;
    }
    const std::vector<std::wstring> texts = RootTexts();
    ASSERT_EQ(texts.size(), 5u) << Utf8(texts);
    EXPECT_EQ(texts[0], BarText(0));
    if (c.row1 == nullptr) {
        EXPECT_EQ(texts[1], BarText(1));
        EXPECT_EQ(RootTexts(true), ToolbarTexts(optionsMade().Preview(), true))
            << "row 1 shown as a root";
    } else {
        EXPECT_EQ(texts[1], c.row1);
        EXPECT_EQ(RootTexts(true).size(), 1u) << "row 1 greyed";
    }
    if (c.bar1 != nullptr) {
        EXPECT_EQ(BarText(1), c.bar1);
    }
    EXPECT_EQ(windows().Folder(1).MarkShown(), c.marked);
    EXPECT_FALSE(windows().Changed() && c.act == nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, Preview, ::testing::ValuesIn(kPreviewCases), CaseName());

}  // namespace
}  // namespace lumendock::test
