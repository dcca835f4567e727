// The Options page in the real window under Wine: its switches loaded, saved after the places and
// reset, the Places Bar preview following the Windows page, and Wine's own open-file dialog as the
// real reader that the preview must agree with.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Text.h"
#include "store/DialogOptions.h"
#include "shell/ShellServices.h"
#include "support/CaseName.h"
#include "support/DibCanvas.h"
#include "support/ElevationStandIn.h"
#include "support/FileDialogProbe.h"
#include "support/MainWindowHarness.h"
#include "support/PolicyKeys.h"
#include "ui/pages/Layout.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::test {
namespace {

constexpr wchar_t kSaved[] = L"PlacesBar changes made successfully.";
constexpr wchar_t kConfirm[] = L"Are you sure you want to set the defaults?";
constexpr int kDesktop = 0;
constexpr int kRecycleBin = 10;
constexpr int kMyComputer = 17;

std::vector<std::string> Utf8(const std::vector<std::wstring>& texts) {
    std::vector<std::string> out;
    for (const std::wstring& text : texts) {
        out.push_back(Utf8FromWide(text));
    }
    return out;
}

class OptionsPageTest : public MainWindowTest {
public:
    void ClickCommand(int id) { Click(form->ribbon().Button(id)); }
    ui::CheckBox& Box(DialogOption option) { return optionsMade().OptionBox(static_cast<size_t>(option)); }
    // The preview's button texts, every one or only the places the dialog will show, once the
    // checks of the rows' folders have answered (off the window's thread).
    std::vector<std::wstring> PreviewTexts(bool shownOnly = false) {
        AwaitChecks();
        return ToolbarTexts(optionsMade().Preview(), shownOnly);
    }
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
    std::wstring WindowsFolder() {
        wchar_t folder[MAX_PATH] = {};
        GetWindowsDirectoryW(folder, MAX_PATH);
        return std::wstring(folder) + L"\\";
    }
};

// ---------------------------------------------------------------------------------------------
// The page

TEST_F(OptionsPageTest, IsTheThirdTabWithTheSwitchesInOrder) {
    OpenWindow();
    ASSERT_TRUE(form->PageTabShown(ui::kOptionsPageTag));
    form->SetActivePage(ui::kOptionsPageTag);
    wchar_t text[32] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = 32;
    SendMessageW(form->PageControl(), TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, L"Options");
    EXPECT_EQ(item.lParam, ui::kOptionsPageTag);
    EXPECT_EQ(item.iImage, 11);
    EXPECT_EQ(ui::HwndGetText(GetDlgItem(options().Handle(), ui::kIdOptionsGroup)),
              L"Windows file dialogs");
    const wchar_t* const captions[] = {L"Hide the Places Bar", L"Hide the Back button",
                                       L"Hide the list of recent files"};
    RECT previous{};
    for (size_t i = 0; i < kDialogOptionCount; ++i) {
        SCOPED_TRACE("box " + std::to_string(i));
        const HWND box = optionsMade().OptionBox(i).Handle();
        EXPECT_EQ(ui::HwndGetText(box), captions[i]);
        RECT rect{};
        GetWindowRect(box, &rect);
        EXPECT_GT(rect.top, previous.top) << i;
        previous = rect;
    }
}

// The page makes its controls when it first shows: until then Save writes what the loading read,
// and showing it ticks the boxes as read and shows the preview's state for them.
TEST_F(OptionsPageTest, MadeWhenFirstShownWithTheSwitchesItsLoadingRead) {
    sandbox.PlantDword(kComdlg32, L"NoPlacesBar", 1);
    sandbox.PlantDword(kComdlg32, L"NoFileMru", 1);
    OpenWindow();
    ASSERT_FALSE(options().ControlsMade());
    EXPECT_EQ(GetWindow(options().Handle(), GW_CHILD), nullptr);
    EXPECT_EQ(options().ShownOptions(), (DialogOptions{true, false, true}));

    ClickCommand(ui::kIdSave);
    EXPECT_EQ(sandbox.Read(kComdlg32, L"NoPlacesBar"), DwordValue(1));
    EXPECT_FALSE(sandbox.Read(kComdlg32, L"NoBackButton"));
    EXPECT_EQ(sandbox.Read(kComdlg32, L"NoFileMru"), DwordValue(1));
    EXPECT_FALSE(options().ControlsMade());

    form->SetActivePage(ui::kOptionsPageTag);
    ASSERT_TRUE(options().ControlsMade());
    EXPECT_TRUE(Box(DialogOption::HidePlacesBar).Checked());
    EXPECT_FALSE(Box(DialogOption::HideBackButton).Checked());
    EXPECT_TRUE(Box(DialogOption::HideRecentFiles).Checked());
    EXPECT_FALSE(IsWindowVisible(optionsMade().Preview()));
    EXPECT_TRUE(IsWindowVisible(optionsMade().HiddenLabel()));
    // Save's own report alone.
    EXPECT_EQ(dialogs.shown,
              (std::vector<ShownMessage>{{MessageKind::Information, kSaved, MessageButtons::Ok}}));
}

TEST_F(OptionsPageTest, TicksTheBoxesOfTheValuesSetAsDwords) {
    sandbox.PlantDword(kComdlg32, L"NoPlacesBar", 1);
    sandbox.Plant(kComdlg32, L"NoBackButton", REG_SZ, TextBytes(L"1"));
    sandbox.PlantDword(kComdlg32, L"NoFileMru", 0xFFFFFFFF);
    OpenWindow();
    EXPECT_EQ(options().ShownOptions(), (DialogOptions{true, false, true}));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(OptionsPageTest, SaveWritesTheSwitchesAfterThePlaces) {
    sandbox.PlantDword(kComdlg32, L"NoFileMru", 1);
    OpenWindow();
    Box(DialogOption::HideBackButton).SetChecked(true);
    Box(DialogOption::HideRecentFiles).SetChecked(false);
    SelectCsidl(0, kMyComputer);
    ClickCommand(ui::kIdSave);
    EXPECT_FALSE(sandbox.Read(kComdlg32, L"NoPlacesBar"));
    EXPECT_EQ(sandbox.Read(kComdlg32, L"NoBackButton"), DwordValue(1));
    EXPECT_FALSE(sandbox.Read(kComdlg32, L"NoFileMru"));
    EXPECT_EQ(sandbox.Read(kBar, L"Place0"), DwordValue(kMyComputer));
    EXPECT_EQ(sandbox.Read(kBar, L"Place1"), DwordValue(kDesktop));
    EXPECT_EQ(dialogs.shown,
              (std::vector<ShownMessage>{{MessageKind::Information, kSaved, MessageButtons::Ok}}));
}

// A key that cannot be created stops the places before the switches (the store's own tests
// cover it). The elevated step is refused at the read-only key itself, which the warning names
// by the first value Save writes or removes there.
struct FailureCase {
    const char* what;
    const wchar_t* planted;  // set to 1 in the read-only key
    DialogOptions shown;
    const wchar_t* value;  // the one the warning names
};

const FailureCase kFailureCases[] = {
    {"clearing a value the key holds", L"NoBackButton", {false, false, false}, L"NoPlacesBar"},
    {"setting a value", L"NoFileMru", {true, false, true}, L"NoPlacesBar"},
};

class SaveFailure : public OptionsPageTest, public ::testing::WithParamInterface<FailureCase> {};

// The read-only key sends the places and the switches into one elevated step; there the switch
// that a key refusing even an administrator fails gets the Windows places' warning and the
// default error box after it, no success, and nothing of the step stays.
TEST_P(SaveFailure, WarnsNamingTheValueAndReportsNoSuccess) {
    const FailureCase& c = GetParam();
    sandbox.PlantDword(kBar, L"Place0", kMyComputer);
    sandbox.PlantDword(kComdlg32, c.planted, 1);
    sandbox.MakeReadOnly(kComdlg32);
    ElevationStandIn elevation;
    elevation.replies = {ElevationStandIn::WithOwnRights()};
    OpenWindow();
    for (size_t i = 0; i < kDialogOptionCount; ++i) {
        optionsMade().OptionBox(i).SetChecked(c.shown[i]);
    }
    SelectCsidl(0, kRecycleBin);
    ClickCommand(ui::kIdSave);
    ASSERT_GE(dialogs.shown.size(), 1u);
    EXPECT_EQ(elevation.calls.size(), 1u);
    EXPECT_EQ(sandbox.Read(kBar, L"Place0"), DwordValue(kMyComputer)) << "all or nothing";
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(dialogs.shown[0].text.rfind(L"You do not have permisions to edit the registry.\r\n", 0),
              0u);
    EXPECT_NE(dialogs.shown[0].text.find(std::wstring(L"'") + c.value + L"'"), std::wstring::npos)
        << Utf8FromWide(dialogs.shown[0].text);
    for (size_t i = 0; i < dialogs.shown.size(); ++i) {
        EXPECT_NE(dialogs.shown[i].text, kSaved) << "message " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFailure, ::testing::ValuesIn(kFailureCases), CaseName());

TEST_F(OptionsPageTest, DefaultsDeletesTheThreeValuesAndReloads) {
    for (const DialogOptionInfo& info : kDialogOptions) {
        sandbox.PlantDword(kComdlg32, info.valueName, 1);
    }
    sandbox.PlantDword(kComdlg32, L"NoNetworkButton", 1);
    sandbox.PlantDword(kBar, L"Place0", kMyComputer);
    OpenWindow();
    form->SetActivePage(ui::kOptionsPageTag);

    dialogs.answers = {MessageResult::No};
    ClickCommand(ui::kIdDefaults);
    EXPECT_EQ(sandbox.Read(kComdlg32, L"NoPlacesBar"), DwordValue(1));
    EXPECT_EQ(options().ShownOptions(), (DialogOptions{true, true, true}));

    dialogs.answers = {MessageResult::Yes};
    ClickCommand(ui::kIdDefaults);
    const ShownMessage confirm{MessageKind::Confirmation, kConfirm, MessageButtons::YesNo};
    EXPECT_EQ(dialogs.shown, (std::vector<ShownMessage>{confirm, confirm}));
    for (const DialogOptionInfo& info : kDialogOptions) {
        EXPECT_FALSE(sandbox.Read(kComdlg32, info.valueName)) << Utf8FromWide(info.valueName);
    }
    EXPECT_EQ(sandbox.Read(kComdlg32, L"NoNetworkButton"), DwordValue(1));
    EXPECT_EQ(sandbox.Read(kBar, L"Place0"), DwordValue(kMyComputer));
    EXPECT_EQ(options().ShownOptions(), DialogOptions{});
    EXPECT_TRUE(IsWindowVisible(optionsMade().Preview()));
}

// ---------------------------------------------------------------------------------------------
// The preview

TEST_F(OptionsPageTest, PreviewFollowsTheWindowsRowsUnsaved) {
    sandbox.PlantDword(kBar, L"Place0", kDesktop);
    sandbox.PlantDword(kBar, L"Place1", kMyComputer);
    sandbox.PlantDword(kBar, L"Place2", kRecycleBin);
    sandbox.PlantString(kBar, L"Place4", L"C:\\No such folder here\\");
    OpenWindow();
    // Custom with no folder: the slot is empty.
    windows().CustomBox(3).SetChecked(true);
    form->SetActivePage(ui::kOptionsPageTag);
    PumpMessages(form.get());
    EXPECT_EQ(Utf8(PreviewTexts()),
              Utf8({L"Desktop", L"My Computer", L"Trash", L"Not shown: empty place",
                    L"Not shown, folder not found: C:\\No such folder here\\"}));
    EXPECT_EQ(Utf8(PreviewTexts(true)), Utf8({L"Desktop", L"My Computer", L"Trash"}));

    // A list's selection, Custom and the folder's text, each at once.
    SelectCsidl(1, kDesktop);
    EXPECT_EQ(PreviewTexts()[1], L"Desktop");
    windows().CustomBox(2).SetChecked(true);
    EXPECT_EQ(PreviewTexts()[2], L"Not shown: empty place");
    windows().Folder(2).SetText(WindowsFolder());
    EXPECT_EQ(PreviewTexts()[2], L"windows");
    windows().CustomBox(2).SetChecked(false);
    EXPECT_EQ(PreviewTexts()[2], L"Trash");
    EXPECT_TRUE(dialogs.shown.empty());
}

// What the preview's tooltip asks of the page for a button (numbered from 1), as the toolbar
// asks when the mouse rests on it.
std::wstring PreviewTip(HWND page, HWND preview, int button) {
    wchar_t text[1024] = L"sentinel";
    NMTBGETINFOTIPW tip{};
    tip.hdr.hwndFrom = preview;
    tip.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(preview));
    tip.hdr.code = TBN_GETINFOTIPW;
    tip.pszText = text;
    tip.cchTextMax = 1024;
    tip.iItem = button;
    SendMessageW(page, WM_NOTIFY, tip.hdr.idFrom, reinterpret_cast<LPARAM>(&tip));
    return text;
}

TEST_F(OptionsPageTest, ARowCutOffAtThePreviewsEdgeShowsAllOfItInItsTooltip) {
    const std::wstring longPath = L"C:\\" + std::wstring(80, L'x') + L"\\";
    sandbox.PlantDword(kBar, L"Place0", kDesktop);
    sandbox.PlantString(kBar, L"Place1", longPath);
    OpenWindow();
    form->SetActivePage(ui::kOptionsPageTag);
    PumpMessages(form.get());
    const HWND preview = optionsMade().Preview();
    // Whole: no tip. Cut off: the whole text.
    EXPECT_EQ(PreviewTip(options().Handle(), preview, 1), L"");
    EXPECT_EQ(PreviewTip(options().Handle(), preview, 2),
              L"Not shown, folder not found: " + longPath);
    EXPECT_EQ(PreviewTip(options().Handle(), preview, 6), L"sentinel");  // no such button
}

// At each DPI the preview's icons have the size it calls for, from the shell's own larger icons
// where it has no icons of that size: the same as its large icon drawn at that size.
TEST_F(OptionsPageTest, PreviewIconsHaveTheDpisSizeFromTheShellsLargerIcons) {
    sandbox.PlantDword(kBar, L"Place0", kDesktop);
    for (const auto& [dpiNow, size] : {std::pair{96u, 16}, {144u, 24}, {192u, 32}}) {
        SCOPED_TRACE(std::to_string(dpiNow) + " DPI");
        dpi = dpiNow;
        OpenWindow();
        ASSERT_FALSE(HasFatalFailure());
        form->SetActivePage(ui::kOptionsPageTag);
        PumpMessages(form.get());
        const HWND preview = optionsMade().Preview();
        const auto icons =
            reinterpret_cast<HIMAGELIST>(SendMessageW(preview, TB_GETIMAGELIST, 0, 0));
        int width = 0;
        int height = 0;
        ASSERT_TRUE(ImageList_GetIconSize(icons, &width, &height));
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, size);
        TBBUTTON button{};
        ASSERT_TRUE(SendMessageW(preview, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button)));
        EXPECT_GE(button.iBitmap, 0);
        RECT rect{};
        SendMessageW(preview, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
        EXPECT_GE(rect.bottom - rect.top, size);
        if (size > 16) {
            // Nearer the shell's large icon drawn at that size than its small one blown up.
            const shell::SystemImageLists lists = shell::GetSystemImageLists(L"");
            const int index = optionsMade().PreviewPlaces()[0].icon;
            DibCanvas shown(size, size, 0x00FF00FF);
            ImageList_Draw(icons, button.iBitmap, shown.Dc(), 0, 0, ILD_NORMAL);
            const auto distanceTo = [&](HIMAGELIST list) {
                const UniqueIcon icon(ImageList_GetIcon(list, index, 0));
                DibCanvas drawn(size, size, 0x00FF00FF);
                DrawIconEx(drawn.Dc(), 0, 0, icon.get(), size, size, 0, nullptr, DI_NORMAL);
                long distance = 0;
                const std::vector<DWORD> a = shown.Pixels();
                const std::vector<DWORD> b = drawn.Pixels();
                for (size_t i = 0; i < a.size(); ++i) {
                    for (const int shift : {0, 8, 16}) {
                        distance += std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                             static_cast<int>((b[i] >> shift) & 0xFF));
                    }
                }
                return distance;
            };
            EXPECT_LT(distanceTo(lists.largeIcons), distanceTo(lists.smallIcons));
        }
        form.reset();
    }
}

// The preview made when the page first shows has the rows as they stand then, and a preview made
// before follows the rows changed while the page was hidden. The toolbar is read through its id
// alone, as another program would.
TEST_F(OptionsPageTest, PreviewChangedWhileHiddenIsUpToDateWhenThePageShows) {
    sandbox.PlantDword(kBar, L"Place0", kDesktop);
    // The rows below show the Desktop, which Save writes once the page changed; turned back, it
    // leaves the values as they are.
    sandbox.PlantDword(kBar, L"Place1", kMyComputer);
    OpenWindow();
    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore ? "shown before" : "first showing");
        windows().CustomBox(1).SetChecked(true);
        windows().Folder(1).SetText(WindowsFolder());
        SelectCsidl(0, kRecycleBin);
        form->SetActivePage(ui::kOptionsPageTag);
        const HWND toolbar = GetDlgItem(options().Handle(), ui::kIdPlacesPreview);
        ASSERT_NE(toolbar, nullptr);
        AwaitChecks();
        EXPECT_EQ(Utf8(ToolbarTexts(toolbar, true)),
                  Utf8({L"Trash", L"windows", L"Desktop", L"Desktop", L"Desktop"}));
        form->SetActivePage(ui::kWindowsPageTag);
        windows().CustomBox(1).SetChecked(false);
        SelectCsidl(0, kDesktop);
        form->SetActivePage(ui::kOptionsPageTag);
        EXPECT_EQ(Utf8(ToolbarTexts(toolbar, true)), Utf8({L"Desktop", L"My Computer"}));
        form->SetActivePage(ui::kWindowsPageTag);
    }
}

// What the preview shows: the hidden bar's text in its place while that box is ticked, whatever
// the places; with no place stored and no row changed, that the dialogs show Windows' own places;
// otherwise each place, as stored until a row changes and as the rows show after. A path's state
// is one answer, its check's: the row's mark and the preview tell the same of it, shares included.
// A check that cannot tell (a share that refuses or does not answer) marks nothing, and the
// preview says the folder was not reached; one not answered yet reads as being checked, and its
// answer rebuilds the preview without counting as a change.
enum class PreviewShows { Places, NotSet, Hidden };
enum class Stored { Nothing, Number, Path };
struct PreviewCase {
    const char* what;
    Stored stored;              // Number: Place3 holds My Computer; Path: Place3 holds path
    const wchar_t* path;        // null: the Windows folder
    shell::FolderState answer;  // what the check says of path; every other folder exists
    bool gated;                 // the check of path waits until the gate opens (an act may open it)
    std::function<void(OptionsPageTest&)> act;
    PreviewShows shows;
    const wchar_t* row3;  // row 3's text in the preview; null: not looked at
    bool marked;          // row 3's folder edit shows its mark
};
void PrintTo(const PreviewCase& c, std::ostream* os) {
    *os << c.what;
}

// Open: the checks run at once. A case closes it before its window opens; every test's end opens
// it, so that no check waits past its test.
HANDLE CheckGate() {
    static const HANDLE gate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    return gate;
}

void HideTheBar(OptionsPageTest& t) {
    t.Click(t.optionsMade().OptionBox(static_cast<size_t>(DialogOption::HidePlacesBar)).Handle());
}
void Defaults(OptionsPageTest& t, int page) {
    t.form->SetActivePage(page);
    t.dialogs.answers = {MessageResult::Yes};
    t.Click(t.form->ribbon().Button(ui::kIdDefaults));
}
void ChangeRow2(OptionsPageTest& t) {
    t.SelectCsidl(2, kRecycleBin);
}

constexpr auto kExists = shell::FolderState::Exists;
constexpr auto kMissing = shell::FolderState::Missing;
constexpr auto kUnknown = shell::FolderState::Unknown;
constexpr wchar_t kShare[] = L"\\\\server\\share\\Projects\\";

const PreviewCase kPreviewCases[] = {
    {"nothing set", Stored::Nothing, nullptr, kExists, false, nullptr, PreviewShows::NotSet,
     nullptr, false},
    {"a place set", Stored::Number, nullptr, kExists, false, nullptr, PreviewShows::Places,
     L"My Computer", false},
    {"nothing set, a row changed", Stored::Nothing, nullptr, kExists, false, &ChangeRow2,
     PreviewShows::Places, L"Desktop", false},
    {"nothing set, a row changed and back", Stored::Nothing, nullptr, kExists, false,
     [](OptionsPageTest& t) {
         t.windows().CustomBox(2).SetChecked(true);
         t.windows().CustomBox(2).SetChecked(false);
     },
     PreviewShows::NotSet, nullptr, false},
    {"nothing set, the bar hidden", Stored::Nothing, nullptr, kExists, false, &HideTheBar,
     PreviewShows::Hidden, nullptr, false},
    {"a place set, the bar hidden", Stored::Number, nullptr, kExists, false, &HideTheBar,
     PreviewShows::Hidden, nullptr, false},
    {"a row changed, the bar hidden and shown again", Stored::Nothing, nullptr, kExists, false,
     [](OptionsPageTest& t) {
         ChangeRow2(t);
         HideTheBar(t);
         HideTheBar(t);
     },
     PreviewShows::Places, nullptr, false},
    {"the places' defaults", Stored::Number, nullptr, kExists, false,
     [](OptionsPageTest& t) { Defaults(t, ui::kWindowsPageTag); }, PreviewShows::NotSet, nullptr,
     false},
    {"a row changed, the places saved", Stored::Nothing, nullptr, kExists, false,
     [](OptionsPageTest& t) {
         ChangeRow2(t);
         t.Click(t.form->ribbon().Button(ui::kIdSave));
         t.SelectCsidl(2, kDesktop);  // saved: turning it back is a change
     },
     PreviewShows::Places, nullptr, false},
    // The folder checks' answers.
    {"existing folder", Stored::Path, nullptr, kExists, false, nullptr, PreviewShows::Places,
     L"windows", false},
    {"missing folder", Stored::Path, L"C:\\Nowhere\\", kMissing, false, nullptr,
     PreviewShows::Places, L"Not shown, folder not found: C:\\Nowhere\\", true},
    {"folder the check cannot tell", Stored::Path, L"C:\\Locked\\", kUnknown, false, nullptr,
     PreviewShows::Places, L"Folder not reached: C:\\Locked\\", false},
    {"share that is gone", Stored::Path, kShare, kMissing, false, nullptr, PreviewShows::Places,
     L"Not shown, folder not found: \\\\server\\share\\Projects\\", true},
    {"share that does not answer", Stored::Path, kShare, kUnknown, false, nullptr,
     PreviewShows::Places, L"Folder not reached: \\\\server\\share\\Projects\\", false},
    // The check reached it, the shell (which the dialog asks) cannot open it.
    {"share the shell cannot open", Stored::Path, kShare, kExists, false, nullptr,
     PreviewShows::Places, L"Folder not reached: \\\\server\\share\\Projects\\", false},
    {"folder not checked yet", Stored::Path, L"C:\\Slow\\", kMissing, true, nullptr,
     PreviewShows::Places, L"Checking: C:\\Slow\\", false},
    // The answer comes while the preview shows: the page hears of it as of a change of its rows,
    // but nothing changed that Save would write.
    {"folder checked while the preview shows", Stored::Path, L"C:\\Slow\\", kMissing, true,
     [](OptionsPageTest& t) {
         t.form->SetActivePage(ui::kOptionsPageTag);
         PumpMessages(t.form.get());
         const std::vector<std::wstring> texts = ToolbarTexts(t.optionsMade().Preview(), false);
         ASSERT_EQ(texts.size(), 5u);
         EXPECT_EQ(texts[3], L"Checking: C:\\Slow\\");
         SetEvent(CheckGate());
         t.AwaitChecks();
         EXPECT_FALSE(t.windows().Changed());
         EXPECT_FALSE(t.form->HasUnsavedChanges());
     },
     PreviewShows::Places, L"Not shown, folder not found: C:\\Slow\\", true},
    {"missing folder, the bar hidden", Stored::Path, L"C:\\Nowhere\\", kMissing, false,
     &HideTheBar, PreviewShows::Hidden, nullptr, true},
    {"missing folder typed over with one that exists", Stored::Path, L"C:\\Nowhere\\", kMissing,
     false,
     [](OptionsPageTest& t) {
         t.AwaitChecks();
         t.windows().Folder(3).SetText(t.WindowsFolder());
     },
     PreviewShows::Places, L"windows", false},
};

class Preview : public OptionsPageTest, public ::testing::WithParamInterface<PreviewCase> {
protected:
    void TearDown() override {
        SetEvent(CheckGate());
        OptionsPageTest::TearDown();
    }
};

TEST_P(Preview, ShowsEachPlacesStateOrWhyThereAreNone) {
    const PreviewCase& c = GetParam();
    const std::wstring path = c.path != nullptr ? c.path : WindowsFolder();
    if (c.stored == Stored::Number) {
        sandbox.PlantDword(kBar, L"Place3", kMyComputer);
    } else if (c.stored == Stored::Path) {
        sandbox.PlantString(kBar, L"Place3", path);
    }
    if (c.gated) {
        ResetEvent(CheckGate());
    }
    folderCheck = [path, answer = c.answer, gated = c.gated](const std::wstring& asked) {
        if (asked != path) {
            return kExists;
        }
        if (gated) {
            WaitForSingleObject(CheckGate(), INFINITE);
        }
        return answer;
    };
    OpenWindow();
    form->SetActivePage(ui::kOptionsPageTag);
    if (c.act) {
        c.act(*this);
    }
    form->SetActivePage(ui::kOptionsPageTag);
    PumpMessages(form.get());
    const HWND label = optionsMade().HiddenLabel();
    EXPECT_EQ(IsWindowVisible(optionsMade().Preview()) != FALSE, c.shows == PreviewShows::Places);
    EXPECT_EQ(IsWindowVisible(label) != FALSE, c.shows != PreviewShows::Places);
    if (c.shows == PreviewShows::NotSet) {
        EXPECT_EQ(ui::HwndGetText(label), L"Not set: the dialogs show Windows' own places");
    } else if (c.shows == PreviewShows::Hidden) {
        EXPECT_EQ(ui::HwndGetText(label), L"The Places Bar is hidden.");
    }
    if (c.row3 != nullptr) {
        // A check held at the gate has not answered: the preview is read as it stands.
        const std::vector<std::wstring> texts =
            c.gated ? ToolbarTexts(optionsMade().Preview(), false) : PreviewTexts();
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts[3], c.row3);
    } else {
        AwaitChecks();
    }
    EXPECT_EQ(windows().Folder(3).MarkShown(), c.marked);
}

INSTANTIATE_TEST_SUITE_P(Cases, Preview, ::testing::ValuesIn(kPreviewCases), CaseName());

// ---------------------------------------------------------------------------------------------
// Wine's own dialog, the real reader

TEST_F(OptionsPageTest, AfterSaveTheDialogShowsThePreviewsLabelsInOrder) {
    OpenWindow();
    SelectCsidl(0, kMyComputer);
    windows().CustomBox(1).SetChecked(true);
    windows().Folder(1).SetText(L"C:\\No such folder here");
    SelectCsidl(2, kRecycleBin);
    windows().CustomBox(3).SetChecked(true);
    windows().Folder(3).SetText(WindowsFolder());
    SelectCsidl(4, kDesktop);
    form->SetActivePage(ui::kOptionsPageTag);
    const std::vector<std::wstring> preview = PreviewTexts(true);
    EXPECT_EQ(Utf8(preview), Utf8({L"My Computer", L"Trash", L"windows", L"Desktop"}));

    ClickCommand(ui::kIdSave);
    const SeenPlacesBar seen = ReadPlacesBar([&] { ClickCommand(ui::kIdTest); });
    ASSERT_TRUE(seen.dialogShown);
    EXPECT_TRUE(seen.barVisible);
    EXPECT_EQ(Utf8(seen.labels), Utf8(preview));
    EXPECT_EQ(Utf8(seen.labels), Utf8(optionsMade().ShownLabels()));
}

// A Save that leaves the Windows page alone leaves its values: the preview showed them, a number
// the lists lack included, and Wine's dialog shows the same. Once a row changes, that number's
// slot shows what Save then writes. With nothing stored, the dialog shows places of its own.
TEST_F(OptionsPageTest, ASaveOfAnotherPageLeavesWhatThePreviewShowed) {
    sandbox.PlantDword(kBar, L"Place0", kMyComputer);
    sandbox.PlantDword(kBar, L"Place3", 46);  // Shared Documents, which no list offers
    OpenWindow();
    form->SetActivePage(ui::kOptionsPageTag);
    PumpMessages(form.get());
    const std::vector<std::wstring> preview = optionsMade().ShownLabels();
    ui::HwndSetText(officeMade().NameEdit(0), L"Docs");
    officeMade().Folder(0).SetText(L"E:\\Docs");
    ClickCommand(ui::kIdSave);
    ASSERT_EQ(sandbox.Read(kBar, L"Place3"), DwordValue(46));
    const SeenPlacesBar seen = ReadPlacesBar([&] { ClickCommand(ui::kIdTest); });
    ASSERT_TRUE(seen.dialogShown);
    EXPECT_EQ(Utf8(seen.labels), Utf8(preview));

    SelectCsidl(1, kRecycleBin);
    EXPECT_EQ(Utf8(PreviewTexts()), Utf8({L"My Computer", L"Trash", L"Desktop", L"Desktop",
                                          L"Desktop"}));
}

TEST_F(OptionsPageTest, WithNothingSetTheDialogShowsPlacesOfItsOwn) {
    OpenWindow();
    ui::HwndSetText(officeMade().NameEdit(0), L"Docs");
    officeMade().Folder(0).SetText(L"E:\\Docs");
    ClickCommand(ui::kIdSave);
    ASSERT_FALSE(sandbox.KeyExists(kBar));
    const SeenPlacesBar seen = ReadPlacesBar([&] { ClickCommand(ui::kIdTest); });
    ASSERT_TRUE(seen.dialogShown);
    EXPECT_TRUE(seen.barVisible);
    EXPECT_FALSE(seen.labels.empty());
}

TEST_F(OptionsPageTest, WithTheBarHiddenAndSavedTheDialogShowsNoBar) {
    sandbox.PlantDword(kBar, L"Place0", kMyComputer);
    OpenWindow();
    form->SetActivePage(ui::kOptionsPageTag);
    Click(Box(DialogOption::HidePlacesBar).Handle());
    ClickCommand(ui::kIdSave);
    ASSERT_EQ(sandbox.Read(kComdlg32, L"NoPlacesBar"), DwordValue(1));
    const SeenPlacesBar seen = ReadPlacesBar([&] { ClickCommand(ui::kIdTest); });
    ASSERT_TRUE(seen.dialogShown);
    EXPECT_FALSE(seen.barVisible);
}

}  // namespace
}  // namespace lumendock::test
