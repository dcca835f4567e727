// The Options page in the real window under Wine: its switches loaded, saved after the places and
// reset, the Places Bar preview following the Windows page, and Wine's own open-file dialog as the
// real reader that the preview must agree with.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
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
protected:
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
    ClickCommand(ui::kIdSave);
    EXPECT_FALSE(sandbox.Read(kComdlg32, L"NoPlacesBar"));
    EXPECT_EQ(sandbox.Read(kComdlg32, L"NoBackButton"), DwordValue(1));
    EXPECT_FALSE(sandbox.Read(kComdlg32, L"NoFileMru"));
    EXPECT_EQ(sandbox.Read(kBar, L"Place0"), DwordValue(kDesktop));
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
    sandbox.PlantDword(kBar, L"Place1", kMyComputer);  // the rows below show the Desktop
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
        EXPECT_EQ(Utf8(ToolbarTexts(toolbar, true)),
                  Utf8({L"Desktop", L"My Computer", L"Desktop", L"Desktop", L"Desktop"}));
        form->SetActivePage(ui::kWindowsPageTag);
    }
}

TEST_F(OptionsPageTest, PreviewSaysTheBarIsHiddenWhileThatBoxIsTicked) {
    OpenWindow();
    form->SetActivePage(ui::kOptionsPageTag);
    EXPECT_TRUE(IsWindowVisible(optionsMade().Preview()));
    EXPECT_FALSE(IsWindowVisible(optionsMade().HiddenLabel()));
    Click(Box(DialogOption::HidePlacesBar).Handle());
    EXPECT_FALSE(IsWindowVisible(optionsMade().Preview()));
    EXPECT_TRUE(IsWindowVisible(optionsMade().HiddenLabel()));
    EXPECT_EQ(ui::HwndGetText(optionsMade().HiddenLabel()), L"The Places Bar is hidden.");
    Click(Box(DialogOption::HidePlacesBar).Handle());
    EXPECT_TRUE(IsWindowVisible(optionsMade().Preview()));
}

// One answer for a folder, the check's: the row's mark and the preview tell the same of it, shares
// included. A check that cannot tell (a share that refuses or does not answer) marks nothing, and
// the preview says the folder was not reached.
struct AgreementCase {
    const char* what;
    const wchar_t* path;  // in row 3, Custom on; null: the Windows folder
    shell::FolderState answer;
    bool marked;
    const wchar_t* preview;  // row 3's text in the preview
};

const AgreementCase kAgreementCases[] = {
    {"ExistingFolder", nullptr, shell::FolderState::Exists, false, L"windows"},
    {"MissingFolder", L"C:\\Nowhere\\", shell::FolderState::Missing, true,
     L"Not shown, folder not found: C:\\Nowhere\\"},
    {"FolderTheCheckCannotTell", L"C:\\Locked\\", shell::FolderState::Unknown, false,
     L"Folder not reached: C:\\Locked\\"},
    {"ShareThatIsGone", L"\\\\server\\share\\Projects\\", shell::FolderState::Missing, true,
     L"Not shown, folder not found: \\\\server\\share\\Projects\\"},
    {"ShareThatDoesNotAnswer", L"\\\\server\\share\\Projects\\", shell::FolderState::Unknown,
     false, L"Folder not reached: \\\\server\\share\\Projects\\"},
    // The check reached it, the shell (which the dialog asks) cannot open it.
    {"ShareTheShellCannotOpen", L"\\\\server\\share\\Projects\\", shell::FolderState::Exists,
     false, L"Folder not reached: \\\\server\\share\\Projects\\"},
};

class MarkAndPreview : public OptionsPageTest,
                       public ::testing::WithParamInterface<AgreementCase> {};

TEST_P(MarkAndPreview, TellTheSameOfTheFolder) {
    const AgreementCase& c = GetParam();
    const std::wstring path = c.path != nullptr ? c.path : WindowsFolder();
    folderCheck = [path, answer = c.answer](const std::wstring& asked) {
        return asked == path ? answer : shell::FolderState::Exists;
    };
    sandbox.PlantString(kBar, L"Place3", path);
    OpenWindow();
    form->SetActivePage(ui::kOptionsPageTag);
    EXPECT_EQ(PreviewTexts()[3], c.preview);
    EXPECT_EQ(windows().Folder(3).MarkShown(), c.marked);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkAndPreview, ::testing::ValuesIn(kAgreementCases), CaseName());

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
