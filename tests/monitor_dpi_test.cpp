// Moving to a monitor of another DPI: the window told so as Windows tells it (WM_GETDPISCALEDSIZE,
// then WM_DPICHANGED with the rectangle that gives) must look exactly like one made at that DPI.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/MainWindowHarness.h"
#include "support/ModalDialog.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/pages/Layout.h"

namespace lumendock::test {
namespace {

std::string IconSizeOf(HIMAGELIST list) {
    int width = 0;
    int height = 0;
    if (list == nullptr || !ImageList_GetIconSize(list, &width, &height)) {
        return "none";
    }
    return std::to_string(width) + "x" + std::to_string(height);
}

int FontHeightOf(HWND hwnd) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    return font != nullptr && GetObjectW(font, sizeof logFont, &logFont) != 0 ? logFont.lfHeight
                                                                              : 0;
}

// One line per window below the main window, in the order the walk meets them: its class, id,
// place in the main window's client area, font, visibility and whatever it draws pictures with.
std::vector<std::string> ShapeOf(ui::MainWindow& form) {
    const HWND main = form.Handle();
    std::vector<std::string> shape;
    RECT client{};
    GetClientRect(main, &client);
    shape.push_back("client " + std::to_string(client.right) + "x" + std::to_string(client.bottom));
    shape.push_back("ribbon pictures " + IconSizeOf(form.ribbon().Images()));
    std::vector<HWND> children;
    EnumChildWindows(
        main,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    for (const HWND child : children) {
        char className[64] = {};
        GetClassNameA(child, className, sizeof className);
        RECT rect{};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&rect), 2);
        std::string line = std::string(className) + " #" + std::to_string(GetDlgCtrlID(child)) +
                           " at " + std::to_string(rect.left) + "," + std::to_string(rect.top) +
                           " " + std::to_string(rect.right - rect.left) + "x" +
                           std::to_string(rect.bottom - rect.top) + " font " +
                           std::to_string(FontHeightOf(child)) +
                           (IsWindowVisible(child) ? " shown" : " hidden");
        if (lstrcmpiA(className, "ComboBox") == 0) {
            line += " field " + std::to_string(SendMessageW(child, CB_GETITEMHEIGHT, -1, 0)) +
                    " entries " + std::to_string(SendMessageW(child, CB_GETITEMHEIGHT, 0, 0));
        } else if (lstrcmpiA(className, "SysTabControl32") == 0) {
            line += " pictures " + IconSizeOf(TabCtrl_GetImageList(child));
        } else if (lstrcmpiA(className, "ToolbarWindow32") == 0) {
            line += " pictures " + IconSizeOf(reinterpret_cast<HIMAGELIST>(
                                       SendMessageW(child, TB_GETIMAGELIST, 0, 0)));
            const LRESULT count = SendMessageW(child, TB_BUTTONCOUNT, 0, 0);
            for (LRESULT button = 0; button < count; ++button) {
                RECT item{};
                SendMessageW(child, TB_GETITEMRECT, button, reinterpret_cast<LPARAM>(&item));
                line += " button " + std::to_string(item.left) + "," + std::to_string(item.top) +
                        " " + std::to_string(item.right - item.left) + "x" +
                        std::to_string(item.bottom - item.top);
            }
        }
        shape.push_back(line);
    }
    // The folder edits' tips and the ribbon's hints: a popup the window owns.
    for (HWND popup = GetTopWindow(nullptr); popup != nullptr;
         popup = GetWindow(popup, GW_HWNDNEXT)) {
        char className[64] = {};
        GetClassNameA(popup, className, sizeof className);
        if (GetWindow(popup, GW_OWNER) == main && lstrcmpiA(className, TOOLTIPS_CLASSA) == 0) {
            shape.push_back("tooltip font " + std::to_string(FontHeightOf(popup)));
        }
    }
    return shape;
}

// Each page shown once, the Windows page last: every page has made its controls.
void ShowEveryPage(MainWindowRig& rig) {
    for (const int tag : {ui::kOfficePageTag, ui::kOptionsPageTag, ui::kWindowsPageTag}) {
        rig.form->SetActivePage(tag);
        PumpMessages(rig.form.get());
    }
}

class MonitorDpiTest : public MainWindowTest {};

TEST_F(MonitorDpiTest, AfterEachMoveEveryControlIsAsInAWindowMadeAtThatDpi) {
    dpi = 96;
    OpenWindow();
    ASSERT_FALSE(HasFatalFailure());
    // The first move comes before the Office and Options pages were ever shown: they are made
    // at the DPI of the moment.
    for (const UINT target : {144u, 120u, 96u}) {
        SCOPED_TRACE("moved to " + std::to_string(target) + " DPI");
        MoveToDpi(*form, target);
        EXPECT_EQ(form->Dpi(), target);
        ShowEveryPage(*this);

        MainWindowRig made;
        made.dpi = target;
        made.OpenWindow();
        ASSERT_FALSE(HasFatalFailure());
        ShowEveryPage(made);
        EXPECT_EQ(ShapeOf(*form), ShapeOf(*made.form));
    }
}

TEST_F(MonitorDpiTest, AWindowMadeAtADpiHasItsClientAreaAndFontsScaled) {
    // What the comparison above rests on: a window made at 144 DPI is laid out for it.
    dpi = 144;
    OpenWindow();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(form->Dpi(), 144u);
    RECT client{};
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(client.right, ui::Scale(ui::kClientWidth, 144));
    EXPECT_EQ(client.bottom, ui::Scale(ui::kClientHeight, 144));
    const HWND list = windows().FolderList(0);
    EXPECT_EQ(SendMessageW(list, CB_GETITEMHEIGHT, 0, 0), ui::Scale(ui::kFolderEntryHeight, 144));
    EXPECT_EQ(FontHeightOf(windows().InfoLabel()), -MulDiv(8, 144, 72));
    EXPECT_EQ(IconSizeOf(form->ribbon().Images()), "48x48");
    EXPECT_EQ(IconSizeOf(windows().FolderIcons()), "24x24");
    RECT edit{};
    GetWindowRect(windows().Folder(0).Handle(), &edit);
    EXPECT_EQ(edit.bottom - edit.top, ui::Scale(21, 144));
}

TEST_F(MonitorDpiTest, TheAboutBoxOpensAtTheDpiOfTheMonitorTheWindowIsOn) {
    dpi = 96;
    OpenWindow();
    ASSERT_FALSE(HasFatalFailure());
    MoveToDpi(*form, 144);
    int iconWidth = 0;
    int fontHeight = 0;
    ASSERT_TRUE(AnswerModalDialog(
        [&] { form->OnAbout(); },
        [&](HWND box) {
            const HWND icon = GetDlgItem(box, ui::kIdAboutIcon);
            ICONINFO info{};
            const auto shown = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
            if (shown != nullptr && GetIconInfo(shown, &info)) {
                BITMAP bitmap{};
                GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
                iconWidth = bitmap.bmWidth;
                DeleteObject(info.hbmColor);
                DeleteObject(info.hbmMask);
            }
            fontHeight = FontHeightOf(GetDlgItem(box, ui::kIdAboutEmailLabel));
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }));
    EXPECT_EQ(iconWidth, 48);  // the 32-pixel icon's drawn size at 144 DPI
    EXPECT_EQ(fontHeight, -MulDiv(8, 144, 72));
}

}  // namespace
}  // namespace lumendock::test
