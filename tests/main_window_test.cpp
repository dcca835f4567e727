// The main window in-process under Wine: layout, start-up, the Windows page's rows and the
// keyboard, against a private HKCU, with message boxes and the folder picker recorded.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/Gdi.h"
#include "base/Text.h"
#include "shell/FolderComboDrawing.h"
#include "shell/ShellServices.h"
#include "store/WindowsPlaces.h"
#include "support/CaseName.h"
#include "support/DibCanvas.h"
#include "support/MainWindowHarness.h"
#include "support/ImportPatch.h"
#include "support/ModalDialog.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/controls/Artwork.h"
#include "ui/controls/ResourceIds.h"
#include "ui/pages/Layout.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::test {
namespace {

using ui::HwndGetText;

constexpr wchar_t kBar[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32\\PlacesBar";
constexpr int kDesktop = 0;

// Formats a rectangle as "left,top widthxheight", so one string comparison shows all four numbers
// when a layout check fails. For example, {0, 93, 498, 326} gives "0,93 498x233".
std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// ---------------------------------------------------------------------------------------------
// The window and its layout

TEST_F(MainWindowTest, WindowHasItsCaptionFrameAndClientSize) {
    // Opens the window with the fixture's default show command. The window then has to look as it
    // does on a normal start.
    OpenWindow();
    const HWND hwnd = form->Handle();
    EXPECT_EQ(HwndGetText(hwnd), L"Quorvatex Lumendock");
    wchar_t className[64] = {};
    GetClassNameW(hwnd, className, 64);
    EXPECT_STREQ(className, L"TfrmPlacesBar");
    // The frame can be resized and minimised and has a system menu, but it has no maximise box.
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    RECT client{};
    GetClientRect(hwnd, &client);
    // The client area is 498 by 326. The ribbon's 93 rows plus the page control's 233 fill that
    // height exactly: 93 + 233 = 326.
    EXPECT_EQ(client.right, 498);
    EXPECT_EQ(client.bottom, 326);
    EXPECT_EQ(Describe(RectInParent(form->ribbon().Window())), "0,0 498x93");
    EXPECT_EQ(Describe(RectInParent(form->PageControl())), "0,93 498x233");
    // Centred on the work area.
    RECT window{};
    GetWindowRect(hwnd, &window);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Compares the left gap with the right gap, and below the top gap with the bottom gap. One
    // pixel of difference is allowed, because an odd leftover cannot be split evenly.
    EXPECT_LE(std::abs((window.left - work.left) - (work.right - window.right)), 1);
    EXPECT_LE(std::abs((window.top - work.top) - (work.bottom - window.bottom)), 1);
}

// However the program is started, the window opens as asked; opened plainly, it is active and
// every control in it is painted by the time Show returns, before any message is dispatched.
struct ShowCase {
    const char* what;
    int command;
    bool minimised;
};
// Only the two minimised commands are expected to leave the window iconic. Every case expects the
// window to be visible.
constexpr ShowCase kShowCases[] = {
    {"Normal", SW_SHOWNORMAL, false},
    {"Show", SW_SHOW, false},
    {"Default", SW_SHOWDEFAULT, false},  // the test's own starter asks for nothing else
    {"Minimised", SW_SHOWMINIMIZED, true},
    {"MinimisedInactive", SW_SHOWMINNOACTIVE, true},
};

class ShowTest : public MainWindowTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowTest, OpensAsAskedAndPaintedThrough) {
    const ShowCase& c = GetParam();
    OpenWindow(c.command, false);
    // A fatal failure inside the helper only returns from the helper, so this stops the test
    // before it uses a window that may not exist.
    ASSERT_FALSE(HasFatalFailure());
    const HWND window = form->Handle();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(IsIconic(window) != FALSE, c.minimised);
    // A minimised window is not required to be active, to hold focus, or to have painted its
    // controls, so those checks stop here.
    if (c.minimised) {
        return;
    }
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_TRUE(IsChild(window, GetFocus()));
    // With a null rectangle, GetUpdateRect only reports whether an update region is pending. A
    // zero result means nothing is left to paint.
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << "the frame waits for its painting";
    std::vector<HWND> unpainted;
    // EnumChildWindows visits every descendant, not just direct children, so controls inside the
    // pages and the ribbon are checked too. The callback returns TRUE so the walk never stops
    // early. Hidden windows are skipped because they need no painting.
    EnumChildWindows(
        window,
        [](HWND child, LPARAM list) {
            if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&unpainted));
    // Reports each unpainted control on its own, with its ID and text, so several faults show up
    // in a single run.
    for (const HWND child : unpainted) {
        ADD_FAILURE() << "unpainted: control " << GetDlgCtrlID(child) << " \""
                      << Utf8FromWide(HwndGetText(child)) << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShowTest, ::testing::ValuesIn(kShowCases), CaseName());

// The pages' controls as the window layout draws them: place and size in pixels at 96 DPI within
// the page, caption and tag. The figures are held here rather than read from the pages' own
// tables, so that a wrong one there shows.
struct LaidOutControl {
    const char* what;
    int pageTag;  // ui::kWindowsPageTag or ui::kOfficePageTag
    int rows;     // 1, or 5: one a row, each 24 pixels below the one above
    // Returns the control for a row. When rows is 1, the callback ignores the row number.
    HWND (*find)(MainWindowRig& rig, int row);
    int x, y, width, height;
    const wchar_t* caption;  // null: not compared (lists and edits)
    bool tagIsRow;           // the tag is the row; otherwise 0
    // A one-line label takes the size of its text: width and height are the layout's, in its own
    // font, and only the place is compared (under Wine's font the text is wider).
    bool sizedToText;
};

// A label of the page, by its caption: the pages hand out no label but the info text.
HWND PageLabel(HWND page, const wchar_t* caption) {
    // FindWindowExW searches only the page's direct children, for class Static with exactly this
    // caption, and returns the first match in z order. It returns null if no label matches, and
    // the test asserts against that.
    return FindWindowExW(page, nullptr, L"Static", caption);
}

// The info texts are compared character for character, including the two blanks after each full
// stop.
constexpr wchar_t kWindowsInfo[] =
    L"Windows 2000/ME/XP/Vista Dialogs have 5 buttons on the left hand Outlook-style bar known as "
    L"the PlacesBar.  This utility allows you to change them to be any folder you wish.  You can "
    L"always go back to the defaults by pressing the Defaults button.";
constexpr wchar_t kOfficeInfo[] =
    L"Office 2000/XP/2003/2007 Dialogs have 5 buttons on the left hand Outlook-style bar known as "
    L"the PlacesBar.  This utility allows you to add an additional 5 personal folders.  You can "
    L"always go back to the defaults by pressing the Defaults button.";

// Each entry covers one control, or five with one a row. The Custom box and the Office name edit
// are the only ones whose tag is their row.
const LaidOutControl kLaidOutControls[] = {
    {"Windows info label", ui::kWindowsPageTag, 1,
     [](MainWindowRig& rig, int) { return rig.windows().InfoLabel(); }, 8, 8, 448, 39, kWindowsInfo,
     false, false},
    {"System Folders label", ui::kWindowsPageTag, 1,
     [](MainWindowRig& rig, int) { return PageLabel(rig.windows().Handle(), L"System Folders"); },
     48, 61, 71, 13, L"System Folders", false, true},
    {"Windows User Folders label", ui::kWindowsPageTag, 1,
     [](MainWindowRig& rig, int) { return PageLabel(rig.windows().Handle(), L"User Folders"); },
     272, 61, 59, 13, L"User Folders", false, true},
    // A drop-down list's window is its closed field: the list that drops is not part of it.
    {"folder list", ui::kWindowsPageTag, 5,
     [](MainWindowRig& rig, int row) { return rig.windows().FolderList(row); }, 8, 77, 177, 22,
     nullptr, false, false},
    {"Custom box", ui::kWindowsPageTag, 5,
     [](MainWindowRig& rig, int row) { return rig.windows().CustomBox(row).Handle(); }, 188, 80, 57,
     17, L"Custom", true, false},
    // A folder edit's bounds hold the edit and, at their right end, its button beside it.
    {"Windows folder edit", ui::kWindowsPageTag, 5,
     [](MainWindowRig& rig, int row) { return rig.windows().Folder(row).Handle(); }, 249, 78, 213,
     21, nullptr, false, false},
    {"Windows folder button", ui::kWindowsPageTag, 5,
     [](MainWindowRig& rig, int row) { return rig.windows().Folder(row).Button(); }, 464, 78, 21,
     21, L"Select Folder", false, false},
    {"Office info label", ui::kOfficePageTag, 1,
     [](MainWindowRig& rig, int) { return rig.officeMade().InfoLabel(); }, 8, 3, 470, 39, kOfficeInfo,
     false, false},
    {"Office switch", ui::kOfficePageTag, 1,
     [](MainWindowRig& rig, int) { return rig.officeMade().Switch().Handle(); }, 76, 48, 397, 17,
     L"Add 5 more custom places to the Office 2000/XP/2003/2007 PlacesBar", false, false},
    {"Folder Name label", ui::kOfficePageTag, 1,
     [](MainWindowRig& rig, int) { return PageLabel(rig.office().Handle(), L"Folder Name"); }, 24,
     66, 60, 13, L"Folder Name", false, true},
    {"Office User Folders label", ui::kOfficePageTag, 1,
     [](MainWindowRig& rig, int) { return PageLabel(rig.office().Handle(), L"User Folders"); }, 232,
     66, 59, 13, L"User Folders", false, true},
    {"name edit", ui::kOfficePageTag, 5,
     [](MainWindowRig& rig, int row) { return rig.officeMade().NameEdit(row); }, 7, 83, 132, 21,
     nullptr, true, false},
    {"Office folder edit", ui::kOfficePageTag, 5,
     [](MainWindowRig& rig, int row) { return rig.officeMade().Folder(row).Handle(); }, 147, 83, 314,
     21, nullptr, false, false},
    {"Office folder button", ui::kOfficePageTag, 5,
     [](MainWindowRig& rig, int row) { return rig.officeMade().Folder(row).Button(); }, 463, 83, 21,
     21, L"Select Folder", false, false},
};

std::string Describe(int x, int y, int width, int height) {
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
           std::to_string(height);
}

TEST_F(MainWindowTest, EveryPageControlSitsAtItsPlaceWithItsCaptionAndTag) {
    // Sets the DPI before the window opens, so every control is created at 96 DPI and the table's
    // pixel figures apply as written.
    dpi = 96;
    OpenWindow();
    // The Office page makes its controls when it first shows.
    form->SetActivePage(ui::kOfficePageTag);
    for (const LaidOutControl& laid : kLaidOutControls) {
        // Any tag other than the Windows page's is taken to be the Office page.
        const HWND page =
            laid.pageTag == ui::kWindowsPageTag ? windows().Handle() : office().Handle();
        // Row r sits 24 pixels below row 0. For example, the folder list in row 3 has its top at
        // 77 + 72 = 149.
        for (int row = 0; row < laid.rows; ++row) {
            SCOPED_TRACE(std::string(laid.what) + ", row " + std::to_string(row));
            const HWND control = laid.find(*this, row);
            ASSERT_NE(control, nullptr);
            // The control must be a direct child of the page, so that mapping into the page's
            // client area gives the coordinates the table uses.
            ASSERT_EQ(GetParent(control), page);
            RECT rect{};
            GetWindowRect(control, &rect);
            // Treats the screen rectangle as two points and maps both corners from the screen into
            // the page's client coordinates in one call.
            MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
            const int y = laid.y + 24 * row;
            if (laid.sizedToText) {
                // Its place is fixed, and nothing of the caption is cut off.
                EXPECT_EQ(rect.left, laid.x);
                EXPECT_EQ(rect.top, y);
                // Measures the caption in the control's own font, not in the DC's default font.
                // The inner block ends the font selection before the DC is released.
                HDC dc = GetDC(control);
                SIZE extent{};
                {
                    SelectGuard font(
                        dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
                    GetTextExtentPoint32W(dc, laid.caption, lstrlenW(laid.caption), &extent);
                }
                ReleaseDC(control, dc);
                // The label only has to be at least as wide as its text, so a wider font under
                // Wine still passes.
                EXPECT_GE(rect.right - rect.left, extent.cx);
            } else {
                // Every other control must match the place and size exactly.
                EXPECT_EQ(Describe(rect), Describe(laid.x, y, laid.width, laid.height));
            }
            if (laid.caption != nullptr) {
                EXPECT_EQ(HwndGetText(control), laid.caption);
            }
            // A control whose tag is not its row must have tag 0.
            EXPECT_EQ(ui::HwndGetTag(control), laid.tagIsRow ? row : 0);
        }
    }
    // Only typing is limited: a longer name set from code is kept whole.
    EXPECT_EQ(SendMessageW(officeMade().NameEdit(0), EM_GETLIMITTEXT, 0, 0), 15);
    // Twenty-four characters is more than the typing limit of 15. Setting the text from code must
    // still keep all of them.
    ui::HwndSetText(officeMade().NameEdit(0), L"A name of twenty-four ch");
    EXPECT_EQ(HwndGetText(officeMade().NameEdit(0)), L"A name of twenty-four ch");
    // The info texts keep their two blanks between sentences.
    EXPECT_NE(HwndGetText(windows().InfoLabel()).find(L"PlacesBar.  This utility"),
              std::wstring::npos);
}

TEST_F(MainWindowTest, PagesHaveTheirTabsTagsAndImages) {
    OpenWindow();
    // Exactly three tabs are required before any item is read, so the loop below never asks for a
    // tab that does not exist.
    ASSERT_EQ(SendMessageW(form->PageControl(), TCM_GETITEMCOUNT, 0, 0), 3);
    const struct {
        const wchar_t* caption;
        int image;
        int tag;
    } expected[] = {{L"Windows", 0, 0}, {L"Office", 6, 1}, {L"Options", 11, 2}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(Utf8FromWide(expected[i].caption));
        wchar_t text[32] = {};
        TCITEMW item{};
        // Asks for the text, image index and lParam together. The text is copied only into the
        // caller's buffer, whose size is given in cchTextMax.
        item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
        item.pszText = text;
        item.cchTextMax = 32;
        SendMessageW(form->PageControl(), TCM_GETITEMW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
        EXPECT_STREQ(text, expected[i].caption);
        EXPECT_EQ(item.iImage, expected[i].image);
        // The tabs' own list, which holds only their pictures (ui/controls/Artwork.cpp).
        const UniqueIcon picture = ui::LoadIconAt(IDI_PICTURE0 + expected[i].image, 16, form->Dpi());
        EXPECT_TRUE(DrawsAsIcon(TabCtrl_GetImageList(form->PageControl()), item.iImage,
                                picture.get()));
        EXPECT_EQ(item.lParam, expected[i].tag);
    }
    EXPECT_EQ(form->ActivePageTag(), ui::kWindowsPageTag);
    EXPECT_TRUE(IsWindowVisible(windows().Handle()));
    EXPECT_FALSE(IsWindowVisible(office().Handle()));
    // Ctrl+Tab turns to the Office page and back.
    PressKey(VK_TAB, false, true);
    EXPECT_EQ(form->ActivePageTag(), ui::kOfficePageTag);
    EXPECT_TRUE(IsWindowVisible(office().Handle()));
    EXPECT_FALSE(IsWindowVisible(windows().Handle()));
    // With Shift also held, Ctrl+Tab goes back a page.
    PressKey(VK_TAB, true, true);
    EXPECT_EQ(form->ActivePageTag(), ui::kWindowsPageTag);
    // Backwards from the first page to the last, the Options page.
    PressKey(VK_TAB, true, true);
    EXPECT_EQ(form->ActivePageTag(), ui::kOptionsPageTag);
    EXPECT_TRUE(IsWindowVisible(options().Handle()));
    // Going forward from the last page wraps round to the first.
    PressKey(VK_TAB, false, true);
    EXPECT_EQ(form->ActivePageTag(), ui::kWindowsPageTag);
}

TEST_F(MainWindowTest, RibbonButtonsAreRealButtonsThatReachTheCommands) {
    OpenWindow();
    // The captions carry their mnemonics. Their order follows the command IDs, which count up from
    // kIdSave, so i = 3 pairs kIdSave + 3 with "E&xit".
    const wchar_t* const kCaptions[] = {L"&Save",   L"&Defaults", L"&Test",    L"E&xit",  L"&About",
                                        L"&Forums", L"&Donate",   L"&Website", L"&E-mail"};
    for (int i = 0; i < 9; ++i) {
        const HWND button = form->ribbon().Button(ui::kIdSave + i);
        ASSERT_NE(button, nullptr) << Utf8FromWide(kCaptions[i]);
        EXPECT_EQ(HwndGetText(button), kCaptions[i]) << "command " << i;
    }
    // Clicking Exit asks the program to end. The fixture counts these requests in terminateCalls.
    Click(form->ribbon().Button(ui::kIdExit));
    EXPECT_EQ(terminateCalls, 1);
    // Alt+X from inside a list.
    SetFocus(windows().FolderList(2));
    // A hand-built Alt+X key-down. It is a WM_SYSKEYDOWN for 'X' with a repeat count of 1 and bit
    // 29, the context code that says Alt is held. It is aimed at a list rather than at the frame.
    MSG msg{
        windows().FolderList(2), WM_SYSKEYDOWN, 'X', static_cast<LPARAM>(1u | (1u << 29)), 0, {}};
    // Runs the message through the same route as a message loop: the form's PreTranslateMessage
    // first, then TranslateMessage and DispatchMessageW, unless the form has consumed it.
    if (!form->PreTranslateMessage(msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Delivers anything the key queued, so the second exit request is counted before the check.
    PumpMessages(form.get());
    EXPECT_EQ(terminateCalls, 2);
}

// What a window-walking tool finds right after the window shows, before any key or mouse: every
// control of the Windows page and the ribbon as the window it is, shown, and where it belongs in
// the tab order (the folder buttons are reached with F4 from their edit, not with Tab).
TEST_F(MainWindowTest, AWalkRightAfterShowingFindsEveryControlAsAWindow) {
    OpenWindow();
    // Class names are compared without regard to case, so "BUTTON" and "Button" both count.
    struct Found {
        std::vector<HWND> combos, buttons;
    } found;
    EnumChildWindows(
        form->Handle(),
        [](HWND child, LPARAM into) -> BOOL {
            auto* windows = reinterpret_cast<Found*>(into);
            wchar_t className[32] = {};
            GetClassNameW(child, className, 32);
            if (lstrcmpiW(className, WC_COMBOBOXW) == 0) {
                windows->combos.push_back(child);
            } else if (lstrcmpiW(className, L"Button") == 0) {
                windows->buttons.push_back(child);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    std::vector<HWND>& combos = found.combos;
    std::vector<HWND>& buttons = found.buttons;
    // Five combo boxes in the whole window. The Office page makes its controls only when it first
    // shows, so all five belong to the Windows page.
    ASSERT_EQ(combos.size(), 5u);
    std::vector<HWND> tabStops;  // the page's, in z order
    // Walks the page's direct children in z order, starting at GW_CHILD and following GW_HWNDNEXT.
    // This is the order in which the dialog manager moves between tab stops.
    for (HWND child = GetWindow(windows().Handle(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) != 0) {
            tabStops.push_back(child);
        }
    }
    std::vector<HWND> rowOrder;
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        rowOrder.push_back(windows().FolderList(row));
        rowOrder.push_back(windows().CustomBox(row).Handle());
        rowOrder.push_back(windows().Folder(row).Handle());
        const HWND browse = windows().Folder(row).Button();
        ASSERT_NE(browse, nullptr);
        // Beside its edit, next in the order a reader walks.
        EXPECT_EQ(GetWindow(windows().Folder(row).Handle(), GW_HWNDNEXT), browse);
        EXPECT_EQ(GetWindowLongW(browse, GWL_STYLE) & WS_TABSTOP, 0) << "F4 reaches it, not Tab";
    }
    // The tab stops must be exactly list, Custom box and edit for each row, in row order. The
    // browse buttons must not appear.
    EXPECT_EQ(tabStops, rowOrder);
    std::vector<HWND> ribbonOrder;
    // The ribbon's children are walked in z order. Each one must be a tab stop, and there must be
    // exactly nine, in command order.
    for (HWND child = GetWindow(form->ribbon().Window(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        ribbonOrder.push_back(child);
        EXPECT_NE(GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP, 0)
            << Utf8FromWide(HwndGetText(child));
    }
    ASSERT_EQ(ribbonOrder.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(ribbonOrder[i], form->ribbon().Button(ui::kIdSave + i)) << "command " << i;
    }

    // The buttons expected in the window are the nine commands plus each row's Custom box and
    // browse button. Both lists are sorted so enumeration order does not matter, while a missing
    // or extra button still shows as a mismatch.
    std::vector<HWND> expected = ribbonOrder;
    for (int row = 0; row < 5; ++row) {
        expected.push_back(windows().CustomBox(row).Handle());
        expected.push_back(windows().Folder(row).Button());
    }
    std::sort(expected.begin(), expected.end());
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, expected) << "nineteen buttons: five Custom, five browse, nine commands";
    for (const HWND control : buttons) {
        EXPECT_TRUE(IsWindowVisible(control)) << Utf8FromWide(HwndGetText(control));
    }
    for (const HWND list : combos) {
        EXPECT_TRUE(IsWindowVisible(list)) << "control " << GetDlgCtrlID(list);
    }
}

TEST_F(MainWindowTest, CloseBoxEndsTheProgramAndDestroyFreesEveryItemOnce) {
    OpenWindow();
    // WM_CLOSE asks the program to end once but does not destroy the frame.
    SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(terminateCalls, 1);
    EXPECT_TRUE(IsWindow(form->Handle()));  // the message loop's end destroys it
    // Ninety items: five lists of 18 entries each, as another test counts.
    EXPECT_EQ(windows().FolderItems().size(), 90u);
    // Destroy clears the handle, frees every list item and releases the registry, and the three
    // checks below confirm each of these.
    form->Destroy();
    EXPECT_EQ(form->Handle(), nullptr);
    EXPECT_TRUE(windows().FolderItems().empty());
    EXPECT_EQ(form->registry(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Start-up

struct RowState {
    // The csidl of the row's selected list entry, read back through the fixture's SelectedCsidl.
    int csidl;  // of the selected entry
    bool custom;
    const wchar_t* path;  // the folder edit's text
};

struct StartCase {
    const char* what;
    // Writes the case's values into the private registry before the window opens.
    void (*plant)(RegistrySandbox&);
    RowState rows[5];
    // The text of the single application-error box the case expects, or null when no box may
    // appear.
    const wchar_t* error;  // the default error box, or null
};

const RowState kDefaultRow{kDesktop, false, L""};

// Makes Google Test print a case by its name instead of as raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.what;
}

const StartCase kStartCases[] = {
    {"no values",
     [](RegistrySandbox&) {},
     {kDefaultRow, kDefaultRow, kDefaultRow, kDefaultRow, kDefaultRow},
     nullptr},
    {"special folders and a custom folder",
     [](RegistrySandbox& s) {
         s.PlantDword(kBar, L"Place0", 17);
         s.PlantDword(kBar, L"Place1", 5);
         s.PlantString(kBar, L"Place2", L"D:\\Projects\\");
         // A REG_EXPAND_SZ value with a non-ASCII character loads like a REG_SZ one. The row
         // becomes custom and shows the stored text as it is.
         s.PlantString(kBar, L"Place3", L"C:\\Users\\表", REG_EXPAND_SZ);
     },
     {{17, false, L""},
      {5, false, L""},
      {kDesktop, true, L"D:\\Projects\\"},
      {kDesktop, true, L"C:\\Users\\表"},
      kDefaultRow},
     nullptr},
    {"a number of no listed folder and minus one",
     [](RegistrySandbox& s) {
         // A number that no list entry has, and 0xFFFFFFFF, both leave their rows at the defaults
         // without any message box.
         s.PlantDword(kBar, L"Place3", 99);
         s.PlantDword(kBar, L"Place4", 0xFFFFFFFF);
     },
     {kDefaultRow, kDefaultRow, kDefaultRow, kDefaultRow, kDefaultRow},
     nullptr},
    {"empty text loads like no value",
     [](RegistrySandbox& s) { s.PlantString(kBar, L"Place0", L""); },
     {kDefaultRow, kDefaultRow, kDefaultRow, kDefaultRow, kDefaultRow},
     nullptr},
    // Windows keeps the policy keys read-only for a user: the rows show what they hold.
    {"key that may only be read",
     [](RegistrySandbox& s) {
         s.PlantDword(kBar, L"Place0", 5);
         s.PlantString(kBar, L"Place1", L"D:\\Projects\\");
         s.MakeReadOnly(kBar);
     },
     {{5, false, L""}, {kDesktop, true, L"D:\\Projects\\"}, kDefaultRow, kDefaultRow, kDefaultRow},
     nullptr},
    // An unreadable value stops the loading at its row: the rows after it keep their defaults.
    {"unreadable value stops the loading",
     [](RegistrySandbox& s) {
         s.PlantDword(kBar, L"Place0", 6);
         // Three binary bytes in Place1. Place2 holds a valid number, but the expected rows show
         // it is never read.
         s.Plant(kBar, L"Place1", REG_BINARY, Bytes{1, 2, 3});
         s.PlantDword(kBar, L"Place2", 5);
     },
     {{6, false, L""}, kDefaultRow, kDefaultRow, kDefaultRow, kDefaultRow},
     L"Invalid data type for 'Place1'"},
};

class StartUp : public MainWindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, RowsShowTheStoredPlaces) {
    const StartCase& c = GetParam();
    // The values are planted before the snapshot, so the snapshot taken after opening can differ
    // only by what opening itself wrote.
    c.plant(sandbox);
    const RegistryTree before = sandbox.Snapshot();
    OpenWindow();

    ASSERT_TRUE(IsWindowVisible(form->Handle())) << "the window must open whatever happened";
    for (int row = 0; row < 5; ++row) {
        const RowState& want = c.rows[row];
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(SelectedCsidl(row), want.csidl);
        EXPECT_EQ(windows().CustomBox(row).Checked(), want.custom);
        EXPECT_EQ(windows().Folder(row).Text(), want.path);
        // The row's controls follow its Custom box.
        EXPECT_EQ(IsWindowEnabled(windows().FolderList(row)) != FALSE, !want.custom);
        EXPECT_EQ(windows().Folder(row).Enabled(), want.custom);
        EXPECT_EQ(IsWindowEnabled(windows().Folder(row).Button()) != FALSE, want.custom);
        const auto colours = windows().FolderListControl(row).GetColours();
        // A custom row's list is greyed, with the application-workspace brush and inactive-caption
        // text. Otherwise it uses the window colours.
        EXPECT_EQ(colours.brush, want.custom ? COLOR_APPWORKSPACE : COLOR_WINDOW);
        EXPECT_EQ(colours.text, want.custom ? COLOR_INACTIVECAPTION : COLOR_WINDOWTEXT);
    }
    if (c.error != nullptr) {
        // Exactly one box, of the application-error kind. The texts are compared as UTF-8 so that
        // a mismatch prints readably.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, MessageKind::ApplicationError);
        EXPECT_EQ(Utf8FromWide(dialogs.shown[0].text), Utf8FromWide(c.error));
    } else {
        EXPECT_TRUE(dialogs.shown.empty()) << ::testing::PrintToString(dialogs.shown);
    }
    // Loading the Windows page writes nothing; the Office page's start-up has its own tests.
    const std::wstring office = L"Software\\Microsoft\\Office";
    // Strips the start counter, the shell folders and the Office subtree from both snapshots.
    // Anything else that differs was written by opening the window.
    EXPECT_EQ(Without(WithoutStartCounter(WithoutShellFolders(sandbox.Snapshot())), office),
              Without(WithoutStartCounter(WithoutShellFolders(before)), office));
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUp, ::testing::ValuesIn(kStartCases), CaseName());

TEST_F(MainWindowTest, EveryListHoldsEverySpecialFolderWithItsOwnItems) {
    OpenWindow();
    // Collects every entry's item pointer from all five lists. Null is removed afterwards, so an
    // empty entry cannot count.
    std::set<const void*> distinct;
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const HWND combo = windows().FolderList(row);
        ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 18);
        wchar_t first[32] = {};
        SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
        EXPECT_STREQ(first, L"Desktop");
        for (int i = 0; i < 18; ++i) {
            distinct.insert(shell::SpecialFolderAt(combo, i));
        }
        // Entries 16 pixels high (the closed field's height is checked with the layout).
        EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 16);
    }
    distinct.erase(nullptr);
    // Ninety distinct pointers means all 5 × 18 entries exist and no two lists share an item.
    EXPECT_EQ(distinct.size(), 90u);
    EXPECT_NE(windows().FolderIcons(), nullptr);
}

struct VersionGateCase {
    const char* what;
    // Empty when the version query failed.
    std::optional<shell::WindowsVersion> version;
    bool windowsPage;
};

void PrintTo(const VersionGateCase& c, std::ostream* os) {
    *os << c.what;
}

// Under these cases, the Windows page is offered on NT 5.1 and later and on the 4.90 system of the
// other platform. NT 4.0, 4.10 and a failed query get only the Office page.
const VersionGateCase kGateCases[] = {
    {"xp", shell::WindowsVersion{VER_PLATFORM_WIN32_NT, 5, 1}, true},
    {"me", shell::WindowsVersion{VER_PLATFORM_WIN32_WINDOWS, 4, 90}, true},
    {"windows 10", shell::WindowsVersion{VER_PLATFORM_WIN32_NT, 10, 0}, true},
    {"nt 4", shell::WindowsVersion{VER_PLATFORM_WIN32_NT, 4, 0}, false},
    {"98", shell::WindowsVersion{VER_PLATFORM_WIN32_WINDOWS, 4, 10}, false},
    {"query failed", std::nullopt, false},
};

class VersionGate : public MainWindowTest, public ::testing::WithParamInterface<VersionGateCase> {};

TEST_P(VersionGate, OlderSystemsShowOnlyTheOfficePage) {
    const VersionGateCase& c = GetParam();
    // The version is set before the window opens, so the form reads it during start-up.
    version = c.version;
    // A custom value is planted so that a load would tick row 0's box. The box's state then shows
    // whether the Windows page was loaded at all.
    sandbox.PlantString(kBar, L"Place0", L"D:\\Projects\\");
    OpenWindow();
    EXPECT_EQ(form->PageTabShown(ui::kWindowsPageTag), c.windowsPage);
    EXPECT_TRUE(form->PageTabShown(ui::kOfficePageTag));
    EXPECT_EQ(form->ActivePageTag(), c.windowsPage ? ui::kWindowsPageTag : ui::kOfficePageTag);
    EXPECT_EQ(IsWindowVisible(windows().Handle()) != FALSE, c.windowsPage);
    EXPECT_EQ(IsWindowVisible(office().Handle()) != FALSE, !c.windowsPage);
    // The lists are filled with their 18 entries only when the Windows page is offered, and stay
    // empty otherwise.
    EXPECT_EQ(SendMessageW(windows().FolderList(0), CB_GETCOUNT, 0, 0), c.windowsPage ? 18 : 0);
    EXPECT_EQ(windows().FolderIcons() != nullptr, c.windowsPage);
    // Not loaded on the older systems.
    EXPECT_EQ(windows().CustomBox(0).Checked(), c.windowsPage);
    EXPECT_TRUE(dialogs.shown.empty());
    // Every folder edit starts disabled but the loaded custom row's.
    for (int row = 1; row < 5; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_FALSE(windows().Folder(row).Enabled());
        EXPECT_FALSE(officeMade().Folder(row).Enabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionGate, ::testing::ValuesIn(kGateCases), CaseName());

// ---------------------------------------------------------------------------------------------
// Rows

TEST_F(MainWindowTest, CustomToggleKeepsTextAndSelection) {
    OpenWindow();
    // A selection is made before toggling, so the test can see that it survives two clicks of the
    // box.
    SelectCsidl(1, 13);  // My Music
    windows().Folder(1).SetText(L"E:\\Music\\");
    // The click goes through the box's handler, which switches the row's controls and colours. The
    // second click turns everything back.
    Click(windows().CustomBox(1).Handle());
    EXPECT_TRUE(windows().CustomBox(1).Checked());
    EXPECT_FALSE(IsWindowEnabled(windows().FolderList(1)));
    EXPECT_TRUE(windows().Folder(1).Enabled());
    EXPECT_EQ(windows().FolderListControl(1).GetColours().brush, COLOR_APPWORKSPACE);
    Click(windows().CustomBox(1).Handle());
    EXPECT_FALSE(windows().CustomBox(1).Checked());
    EXPECT_TRUE(IsWindowEnabled(windows().FolderList(1)));
    EXPECT_FALSE(windows().Folder(1).Enabled());
    EXPECT_EQ(windows().FolderListControl(1).GetColours().brush, COLOR_WINDOW);
    EXPECT_EQ(SelectedCsidl(1), 13);
    EXPECT_EQ(windows().Folder(1).Text(), L"E:\\Music\\");
}

TEST_F(MainWindowTest, SettingTheBoxFromCodeRunsTheHandlerOnlyOnAChange) {
    OpenWindow();
    // The handler is what enables the edit: setting the state the box already has must not.
    windows().Folder(0).SetEnabled(true);
    // After a start with no values the box is already clear. Clearing it again is no change, so
    // the handler does not run and the edit stays enabled.
    windows().CustomBox(0).SetChecked(false);
    EXPECT_TRUE(windows().Folder(0).Enabled());
    // A real change: the handler runs, so the edit stays enabled and the list is disabled.
    windows().CustomBox(0).SetChecked(true);
    EXPECT_TRUE(windows().Folder(0).Enabled());
    EXPECT_FALSE(IsWindowEnabled(windows().FolderList(0)));
    // Changing back runs the handler again, and this time it disables the edit.
    windows().CustomBox(0).SetChecked(false);
    EXPECT_FALSE(windows().Folder(0).Enabled());
}

struct SaveCase {
    const char* what;
    int csidl;  // selected entry
    bool custom;
    const wchar_t* path;  // edit text
    RegValue stored;
    RowState reloaded;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.what;
}

// A special folder stores its number and ignores the edit. A custom folder stores its text with
// exactly one trailing backslash. A custom row with an empty edit stores 0xFFFFFFFF, which reloads
// as a default row, so the earlier selection is lost.
const SaveCase kSaveCases[] = {
    {"special folder", 17, false, L"", {REG_DWORD, DwordBytes(17)}, {17, false, L""}},
    {"special folder ignores the edit",
     5,
     false,
     L"C:\\Ignored",
     {REG_DWORD, DwordBytes(5)},
     {5, false, L""}},
    {"custom folder gets its backslash",
     0,
     true,
     L"C:\\Data",
     {REG_SZ, TextBytes(L"C:\\Data\\")},
     {kDesktop, true, L"C:\\Data\\"}},
    {"custom folder with its backslash",
     0,
     true,
     L"D:\\Projects\\",
     {REG_SZ, TextBytes(L"D:\\Projects\\")},
     {kDesktop, true, L"D:\\Projects\\"}},
    {"custom with an empty edit stores minus one",
     13,
     true,
     L"",
     {REG_DWORD, DwordBytes(0xFFFFFFFF)},
     {kDesktop, false, L""}},
};

class SaveRow : public MainWindowTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveRow, StoresTheRowAndLoadsItBack) {
    const SaveCase& c = GetParam();
    OpenWindow();
    // Row 3 writes Place3. The test then checks that Place2 beside it stays absent.
    const int row = 3;
    SelectCsidl(row, c.csidl);
    windows().CustomBox(row).SetChecked(c.custom);
    windows().Folder(row).SetText(c.path);
    // SaveRow reads the row's selection, box and text as they stand, so they are all set first.
    windows().SaveRow(row);
    EXPECT_EQ(sandbox.Read(kBar, L"Place3"), c.stored);
    EXPECT_FALSE(sandbox.Read(kBar, L"Place2").has_value()) << "only its own slot";

    // Loads again from the private registry, so the row shows what was just stored.
    windows().Load();
    EXPECT_EQ(SelectedCsidl(row), c.reloaded.csidl);
    EXPECT_EQ(windows().CustomBox(row).Checked(), c.reloaded.custom);
    EXPECT_EQ(windows().Folder(row).Text(), c.reloaded.path);
    EXPECT_TRUE(dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveRow, ::testing::ValuesIn(kSaveCases), CaseName());

TEST_F(MainWindowTest, NumberOfNoListedFolderIsSavedAsDesktop) {
    // Number 99 matches no entry, so the row loads with Desktop selected and saving writes
    // Desktop's number, 0.
    sandbox.PlantDword(kBar, L"Place3", 99);
    OpenWindow();
    windows().SaveRow(3);
    EXPECT_EQ(sandbox.Read(kBar, L"Place3"), (RegValue{REG_DWORD, DwordBytes(0)}));
}

TEST_F(MainWindowTest, RefusedWriteWarnsAndRaises) {
    // With the key read-only, SaveRow shows one warning and then throws RegistryError.
    sandbox.MakeReadOnly(kBar);
    OpenWindow();
    EXPECT_THROW(windows().SaveRow(0), RegistryError);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Warning);
    // rfind with position 0 can only match at the start, so this checks that the warning begins
    // with this first line. The rest of the text is not compared.
    EXPECT_EQ(
        dialogs.shown[0].text.rfind(L"You do not have permisions to edit the registry.\r\n", 0),
        0u);
}

TEST_F(MainWindowTest, FolderButtonReplacesTheTextOnlyWhenConfirmed) {
    OpenWindow();
    // Ticking row 2's Custom box enables its edit and button. Row 0's button, still disabled, is
    // used at the end.
    Click(windows().CustomBox(2).Handle());
    ui::FolderEdit& edit = windows().Folder(2);
    edit.SetText(L"C:\\Before");
    // The picker answers in turn: a path for the first call, then nothing, which means cancelled.
    picker.answers = {std::wstring(L"C:\\Picked\\Folder"), std::nullopt};

    Click(edit.Button());
    EXPECT_EQ(edit.Text(), L"C:\\Picked\\Folder");
    SetFocus(edit.Handle());
    PressKey(VK_F4);  // the keyboard's way to the button
    EXPECT_EQ(edit.Text(), L"C:\\Picked\\Folder") << "cancelled: nothing changes";

    // Both calls are recorded with the same title, an empty initial folder even though the edit
    // held text, and the frame as owner.
    ASSERT_EQ(picker.calls.size(), 2u);
    for (const auto& call : picker.calls) {
        SCOPED_TRACE(&call == &picker.calls.front() ? "the button" : "F4");
        EXPECT_EQ(call.title, L"Select a directory");
        EXPECT_EQ(call.initialFolder, L"");
        EXPECT_EQ(call.owner, form->Handle());
    }
    // A disabled edit's button does nothing.
    Click(windows().Folder(0).Button());
    // Still two calls: the disabled button never reached the picker.
    EXPECT_EQ(picker.calls.size(), 2u);
}

TEST_F(MainWindowTest, TabWalksThePageControlThenEachRowThenTheRibbon) {
    // Row 1 is planted as custom, so its list is disabled and its edit enabled. Tab passes over
    // disabled controls, so row 1 offers its box and edit, while the other rows offer their list
    // and box.
    sandbox.PlantString(kBar, L"Place1", L"D:\\Projects\\");
    OpenWindow();
    SetFocus(form->PageControl());
    std::vector<HWND> expected = {
        windows().FolderList(0),           windows().CustomBox(0).Handle(),
        windows().CustomBox(1).Handle(),   windows().Folder(1).Handle(),
        windows().FolderList(2),           windows().CustomBox(2).Handle(),
        windows().FolderList(3),           windows().CustomBox(3).Handle(),
        windows().FolderList(4),           windows().CustomBox(4).Handle(),
        form->ribbon().Button(ui::kIdSave)};
    // Each Tab moves one stop, starting from the page control. After row 4's box, focus leaves the
    // page for the ribbon's Save button.
    for (size_t i = 0; i < expected.size(); ++i) {
        PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), expected[i]) << "stop " << i;
    }
    // Backwards from the first row lands on the page control.
    SetFocus(windows().FolderList(0));
    // Shift+Tab from the first list goes back to the page control.
    PressKey(VK_TAB, true);
    EXPECT_EQ(GetFocus(), form->PageControl());
}

TEST_F(MainWindowTest, FocusComesBackToItsControlWhenTheWindowIsActivatedAgain) {
    OpenWindow();
    // Makes the frame the foreground window, so SetFocus can move focus into it.
    SetForegroundWindow(form->Handle());
    SetFocus(windows().FolderList(2));
    PumpMessages(form.get());
    // A separate visible popup that takes activation, and so focus, away from the frame.
    const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(other);
    SetActiveWindow(other);
    PumpMessages(form.get());
    EXPECT_NE(GetFocus(), windows().FolderList(2));
    SetForegroundWindow(form->Handle());
    SetActiveWindow(form->Handle());
    PumpMessages(form.get());
    // Reactivating the frame must bring focus back to the list that had it, not to the first tab
    // stop.
    EXPECT_EQ(GetFocus(), windows().FolderList(2));
    DestroyWindow(other);
}

// ---------------------------------------------------------------------------------------------
// Drawing through the window's handler

// The folders' icons are looked up only when their entries are drawn: whenever that is, each entry
// must show its own folder's icon, the one the shell gives for that folder.
TEST_F(MainWindowTest, ListDroppedDownBeforeAnyLookupShowsEachFoldersOwnIcon) {
    sandbox.PlantDword(kBar, L"Place1", 0x0011);  // My Computer
    OpenWindow();
    const HWND dropped = windows().FolderList(3);
    // Dropping list 3 down and closing it makes its entries draw, so their icons are looked up.
    // The other lists stay untouched.
    SendMessageW(dropped, CB_SHOWDROPDOWN, TRUE, 0);
    PumpMessages(form.get());
    SendMessageW(dropped, CB_SHOWDROPDOWN, FALSE, 0);
    PumpMessages(form.get());

    // What the shell itself shows for each folder: its small system list's icon.
    const HIMAGELIST icons = shell::GetSystemImageLists(L"").smallIcons;
    ASSERT_NE(icons, nullptr);
    const int width = 200, height = 20;
    DibCanvas drawn(width, height);
    DibCanvas expected(width, height);
    // The window colours, as in an enabled and unselected entry.
    const shell::FolderEntryLook look{GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)};
    // The entries are written in the page's font, the one its labels carry.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(
        GetDlgItem(windows().Handle(), ui::kIdLabelSystemFolders), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const HWND combo = windows().FolderList(row);
        ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 18);
        for (int i = 0; i < 18; ++i) {
            shell::SpecialFolder* folder = shell::SpecialFolderAt(combo, i);
            ASSERT_NE(folder, nullptr) << "entry " << i;
            // The icon index the shell gives for the folder, looked up directly.
            const int shellIndex = shell::SpecialFolderIconIndex(nullptr, folder->csidl);
            const std::string what =
                "row " + std::to_string(row) + " " + Utf8FromWide(folder->displayName);
            // Every entry of the dropped list was drawn, so its icon is known; the other lists'
            // entries may not be looked up yet, and are drawn right whenever they are.
            if (combo == dropped) {
                EXPECT_NE(folder->iconIndex, shell::kIconNotLookedUp) << what;
            }

            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_COMBOBOX;
            item.hwndItem = combo;
            item.itemID = static_cast<UINT>(i);
            item.hDC = drawn.Dc();
            item.rcItem = {0, 0, width, 16};
            // Draws the entry through the list's own handler with an empty state. After this, the
            // entry's icon index must be known, and it must be negative exactly when the shell's
            // is.
            windows().FolderListControl(row).OnDrawItem(item);
            EXPECT_EQ(folder->iconIndex >= 0, shellIndex >= 0) << what;
            // Draws the expected picture on a second canvas, in the same font and over the same
            // rectangle, so the two must match pixel for pixel.
            SelectGuard selectFont(expected.Dc(), font);
            shell::DrawFolderEntry(expected.Dc(), item.rcItem, icons, shellIndex,
                                   folder->displayName, look);
            EXPECT_EQ(drawn.Pixels(), expected.Pixels()) << what;
        }
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MainWindowTest, DrawHandlerUsesTheRowColoursAndTheHighlight) {
    sandbox.PlantString(kBar, L"Place1", L"D:\\Projects\\");
    OpenWindow();
    const int width = 200, height = 20;
    DibCanvas canvas(width, height);
    auto pixel = [&](int x, int y) { return canvas.At(x, y); };
    // The fill colour depends on the row and the state. Selection wins over a custom row's grey.
    const struct {
        const char* what;
        int row;
        UINT state;
        int colour;
    } cases[] = {
        {"enabled row", 0, 0, COLOR_WINDOW},
        {"custom row", 1, ODS_DISABLED, COLOR_APPWORKSPACE},
        {"selected entry", 0, ODS_SELECTED, COLOR_HIGHLIGHT},
        {"selected in a custom row", 1, ODS_SELECTED, COLOR_HIGHLIGHT},
    };
    int iconWidth = 0, iconHeight = 0;
    // Reads the icon width from the page's own image list. The pixel two places to the right of
    // the icon, at x = 2 + width + 2, then falls in the gap before the text.
    ImageList_GetIconSize(windows().FolderIcons(), &iconWidth, &iconHeight);
    for (const auto& c : cases) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.hwndItem = windows().FolderList(c.row);
        item.itemID = 0;  // Desktop
        item.itemState = c.state;
        item.hDC = canvas.Dc();
        item.rcItem = {0, 0, width, 16};
        windows().FolderListControl(c.row).OnDrawItem(item);
        const COLORREF fill = GetSysColor(c.colour);
        // The corner and an inner pixel of the 16-pixel entry all carry the fill.
        EXPECT_EQ(pixel(0, 0), fill) << c.what;
        EXPECT_EQ(pixel(1, 1), fill) << c.what;
        EXPECT_EQ(pixel(width - 1, 15), fill) << c.what;
        // The white square of the icon begins at +2,+2.
        EXPECT_EQ(pixel(2, 2), RGB(255, 255, 255)) << c.what;
        // Nothing but the fill between the icon and the text.
        EXPECT_EQ(pixel(2 + iconWidth + 2, 8), fill) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// One guard per window procedure

// A call that a window procedure makes, standing in for the system's: it throws once, for the
// window (and message) aimed at, and passes every other call on.
struct Aim {
    // The window whose next matching call throws. Null means no window is aimed at.
    HWND window = nullptr;
    UINT message = 0;  // 0: any
};
Aim aim;
// The real function, taken from the ImportPatch, that every call which is not aimed at is passed
// on to.
void* passOn = nullptr;  // the system's function
constexpr wchar_t kThrown[] = L"Thrown inside a window procedure";

// Matches the window, and also the message unless the aimed message is 0. The aim is cleared
// before throwing, so later calls pass on, and the test can read a null window as proof that the
// call was made.
void ThrowIfAimedAt(HWND window, UINT message) {
    if (window != nullptr && window == aim.window && (aim.message == 0 || message == aim.message)) {
        aim = {};
        throw Exception(kThrown);
    }
}

// Has DefWindowProcW's signature, so it can take its place among the imports. After the check, it
// forwards through passOn, cast back to the real type.
LRESULT WINAPI ThrowingDefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ThrowIfAimedAt(window, message);
    return reinterpret_cast<decltype(&DefWindowProcW)>(passOn)(window, message, wParam, lParam);
}

LRESULT WINAPI ThrowingDefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ThrowIfAimedAt(window, message);
    return reinterpret_cast<decltype(&DefSubclassProc)>(passOn)(window, message, wParam, lParam);
}

// EndDialog carries no message, so an aim at the box matches any call.
BOOL WINAPI ThrowingEndDialog(HWND window, INT_PTR result) {
    ThrowIfAimedAt(window, 0);
    return reinterpret_cast<decltype(&EndDialog)>(passOn)(window, result);
}

enum class Procedure { Frame, Page, Ribbon, RibbonButton, FolderEdit, LinkButton, AboutBox };

struct GuardCase {
    const char* name;
    Procedure procedure;
    // The call the procedure makes that throws.
    const char* dll;
    const char* function;
    void* standIn;
};

// Each case names the imported function to replace and the procedure that reaches it. Three go
// through DefWindowProcW, three through DefSubclassProc, and the About box through EndDialog.
const GuardCase kGuardCases[] = {
    // A message nobody handles goes on to the system's default procedure.
    {"frame", Procedure::Frame, "user32.dll", "DefWindowProcW",
     reinterpret_cast<void*>(&ThrowingDefWindowProc)},
    {"page window", Procedure::Page, "user32.dll", "DefWindowProcW",
     reinterpret_cast<void*>(&ThrowingDefWindowProc)},
    {"ribbon", Procedure::Ribbon, "user32.dll", "DefWindowProcW",
     reinterpret_cast<void*>(&ThrowingDefWindowProc)},
    {"ribbon button", Procedure::RibbonButton, "comctl32.dll", "DefSubclassProc",
     reinterpret_cast<void*>(&ThrowingDefSubclassProc)},
    {"folder edit", Procedure::FolderEdit, "comctl32.dll", "DefSubclassProc",
     reinterpret_cast<void*>(&ThrowingDefSubclassProc)},
    {"link button", Procedure::LinkButton, "comctl32.dll", "DefSubclassProc",
     reinterpret_cast<void*>(&ThrowingDefSubclassProc)},
    // OK ends the box; the box closes on an error and the About command's caller shows it.
    {"about box", Procedure::AboutBox, "user32.dll", "EndDialog",
     reinterpret_cast<void*>(&ThrowingEndDialog)},
};

// A window answers if it still exists and handles WM_NULL within two seconds. SMTO_ABORTIFHUNG
// gives up at once on a hung window, and a zero result counts as no answer.
bool Answers(HWND window) {
    DWORD_PTR result = 0;
    return IsWindow(window) &&
           SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0;
}

TEST_F(MainWindowTest, WhatEscapesAWindowProcedureIsShownOnceAndTheWindowLivesOn) {
    OpenWindow();
    ASSERT_FALSE(HasFatalFailure());
    // A registered message has an ID that no control of the program handles, so it falls through
    // to the default procedure, where the throwing call waits.
    const UINT kUnhandled = RegisterWindowMessageW(L"LumendockNobodyHandlesThis");
    // Exactly one application-error box with the thrown text, ending in a full stop, and an OK
    // button.
    const std::vector<ShownMessage> kOneBox{
        {MessageKind::ApplicationError, L"Thrown inside a window procedure.", MessageButtons::Ok}};
    for (const GuardCase& c : kGuardCases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        // The replacement lasts only for this loop pass, and is undone before the next case
        // replaces another import.
        ImportPatch patch(c.dll, c.function, c.standIn);
        ASSERT_TRUE(patch) << c.function << " is not among the program's imports";
        // Set before anything is aimed, so calls that pass through already reach the real
        // function.
        passOn = patch.Original();
        bool answers = false;
        // Aims at the window, sends it what makes the call, and sees whether it still answers.
        const auto hit = [&](HWND window, UINT message) {
            ASSERT_NE(window, nullptr) << "no such window";
            // For WM_COMMAND the aim takes any message, because EndDialog carries none. IDOK goes
            // in wParam as the OK button's command.
            aim = {window, message == WM_COMMAND ? 0u : message};
            SendMessageW(window, message, message == WM_COMMAND ? IDOK : 0, 0);
            // A window still aimed at means the throwing call never happened, and the case tests
            // nothing.
            EXPECT_EQ(aim.window, nullptr) << "the procedure never made the call";
            answers = Answers(window);
        };
        switch (c.procedure) {
            case Procedure::Frame:
                hit(form->Handle(), kUnhandled);
                break;
            case Procedure::Page:
                hit(windows().Handle(), kUnhandled);
                break;
            case Procedure::Ribbon:
                hit(form->ribbon().Window(), kUnhandled);
                break;
            case Procedure::RibbonButton:
                hit(form->ribbon().Button(ui::kIdSave), kUnhandled);
                break;
            case Procedure::FolderEdit:
                hit(windows().Folder(0).Handle(), kUnhandled);
                break;
            case Procedure::LinkButton:
            // Both cases open the About box through the frame's About command while
            // AnswerModalDialog waits for it. The About case throws from EndDialog when OK is
            // sent. The link case throws inside the link button and then closes the box with a
            // posted OK.
            case Procedure::AboutBox: {
                const bool closed = AnswerModalDialog(
                    [&] {
                        SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(ui::kIdAbout, 0), 0);
                    },
                    [&](HWND box) {
                        if (c.procedure == Procedure::AboutBox) {
                            hit(box, WM_COMMAND);
                        } else {
                            hit(GetDlgItem(box, ui::kIdAboutWwwLink), kUnhandled);
                            PostMessageW(box, WM_COMMAND, IDOK, 0);
                        }
                    });
                // AnswerModalDialog's result: false means the box never showed or never closed.
                EXPECT_TRUE(closed) << "the about box never showed or never closed";
                if (c.procedure == Procedure::AboutBox) {
                    // The box closed on the error; the frame that showed it answers.
                    answers = Answers(form->Handle());
                }
                break;
            }
        }
        // Clears any aim that was never hit, so it cannot catch a call in a later case.
        aim = {};
        // Each case shows exactly one box. Duplicate reporting or a silently lost error both fail
        // here.
        EXPECT_EQ(dialogs.shown, kOneBox);
        EXPECT_TRUE(answers) << "the window no longer answers";
    }
    // After every case, the frame still handles messages.
    EXPECT_TRUE(Answers(form->Handle()));
}

}  // namespace
}  // namespace lumendock::test
