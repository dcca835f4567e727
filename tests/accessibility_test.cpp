// What a screen reader hears in the main window, and where the keyboard focus shows.
//
// Windows' accessibility layer (oleacc) names a button or a check box after its own text, the "&"
// left out, and an edit or a list after the static text before it in the z-order: it walks back
// past hidden windows and gives up at a visible tab stop or group. Wine 8's oleacc names buttons
// the same way and edits after the nearest static before them (it walks on past tab stops), but
// names a list after its own text. So the names are asked of Wine's oleacc where it computes them,
// and Windows' walk is followed here for the rest.
#include <windows.h>

#include <oleacc.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Text.h"
#include "store/DialogOptions.h"
#include "support/CaseName.h"
#include "support/DibCanvas.h"
#include "support/MainWindowHarness.h"
#include "support/ModalDialog.h"
#include "support/OfficeKeys.h"
#include "ui/pages/Layout.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::test {
namespace {

using ui::HwndGetText;

constexpr wchar_t kBar[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32\\PlacesBar";

// The name oleacc gives the window's client object; empty when it has none.
std::wstring AccessibleName(HWND hwnd) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible)))) {
        return L"(no accessible object)";
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::wstring result;
    if (accessible->get_accName(self, &name) == S_OK && name != nullptr) {
        result.assign(name, SysStringLen(name));
    }
    SysFreeString(name);
    accessible->Release();
    return result;
}

// The label Windows' oleacc finds for an edit or a list.
std::wstring LabelBefore(HWND control) {
    for (HWND window = GetWindow(control, GW_HWNDPREV); window != nullptr;
         window = GetWindow(window, GW_HWNDPREV)) {
        if (SendMessageW(window, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) {
            return HwndGetText(window);
        }
        const LONG style = GetWindowLongW(window, GWL_STYLE);
        if ((style & WS_VISIBLE) != 0 && (style & (WS_TABSTOP | WS_GROUP)) != 0) {
            break;
        }
    }
    return L"";
}

class AccessibilityTest : public MainWindowTest {
protected:
    // Row 1 custom on the Windows page, the Office places switched on: every edit is enabled.
    void OpenWithEveryKindOfRow() {
        sandbox.PlantString(kBar, L"Place1", L"D:\\Projects\\");
        sandbox.PlantDword(PlacesKey(L"12.0"), L"ItemSize", 0);
        OpenWindow();
    }
};

// ---------------------------------------------------------------------------------------------
// Names

TEST_F(AccessibilityTest, ButtonsAndCheckBoxesAreNamedByTheirOwnText) {
    // Row 1's folder is missing: its mark is made once the check has answered. Row 3 holds a
    // number no list offers: its mark is made as the row loads.
    sandbox.PlantString(kBar, L"Place1", L"C:\\No such folder here\\");
    sandbox.PlantDword(kBar, L"Place3", 46);
    OpenWindow();
    for (int wait = 0; wait < 500 && !windows().Folder(1).MarkShown(); ++wait) {
        Sleep(10);
        PumpMessages(form.get());
    }
    ASSERT_TRUE(windows().Folder(1).MarkShown()) << "the check never answered";
    struct Named {
        HWND hwnd;
        std::wstring name;
    };
    std::vector<Named> expected;
    for (int row = 0; row < 5; ++row) {
        expected.push_back({windows().CustomBox(row).Handle(), L"Custom"});
        expected.push_back({windows().Folder(row).Button(), L"Select Folder"});
        expected.push_back({officeMade().Folder(row).Button(), L"Select Folder"});
    }
    expected.push_back({officeMade().Switch().Handle(),
                        L"Add 5 more custom places to the Office 2000/XP/2003/2007 PlacesBar"});
    for (size_t i = 0; i < kDialogOptionCount; ++i) {
        expected.push_back({optionsMade().OptionBox(i).Handle(), kDialogOptions[i].caption});
    }
    // The preview reads as the toolbar it is, under its caption; the mark of a missing folder
    // by what its tooltip says.
    expected.push_back({optionsMade().Preview(), L"The Places Bar after Save:"});
    expected.push_back({windows().Folder(1).Mark(), L"This folder does not exist."});
    expected.push_back({windows().Folder(3).Mark(),
                        L"The stored value (46) is not one of the listed folders; Save replaces "
                        L"it."});
    const struct {
        int id;
        const wchar_t* name;
    } ribbon[] = {
        {ui::kIdSave, L"Save"},     {ui::kIdDefaults, L"Defaults"}, {ui::kIdTest, L"Test"},
        {ui::kIdExit, L"Exit"},     {ui::kIdAbout, L"About"},       {ui::kIdForums, L"Forums"},
        {ui::kIdDonate, L"Donate"}, {ui::kIdWebsite, L"Website"},   {ui::kIdEmail, L"E-mail"},
    };
    for (const auto& command : ribbon) {
        expected.push_back({form->ribbon().Button(command.id), command.name});
    }
    for (const Named& control : expected) {
        ASSERT_NE(control.hwnd, nullptr) << Utf8FromWide(control.name);
        EXPECT_EQ(AccessibleName(control.hwnd), control.name)
            << "control " << GetDlgCtrlID(control.hwnd) << " reads "
            << Utf8FromWide(HwndGetText(control.hwnd));
    }
}

struct LabelCase {
    const char* what;
    std::function<void(RecordingDialogs&, MainWindowRig&)> act;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.what;
}

void AnswerYesAndRunDefaults(RecordingDialogs& dialogs, MainWindowRig& rig, int page) {
    rig.form->SetActivePage(page);
    dialogs.answers = {MessageResult::Yes};
    rig.form->OnDefaults();
}

// Whatever set the tab order last: the start-up, Defaults, or the Office switch reloading its page.
const LabelCase kLabelCases[] = {
    {"after the start-up", [](RecordingDialogs&, MainWindowRig&) {}},
    {"after Defaults on both pages",
     [](RecordingDialogs& dialogs, MainWindowRig& rig) {
         AnswerYesAndRunDefaults(dialogs, rig, ui::kWindowsPageTag);
         AnswerYesAndRunDefaults(dialogs, rig, ui::kOfficePageTag);
     }},
    {"after the Office switch was cleared and ticked",
     [](RecordingDialogs&, MainWindowRig& rig) {
         rig.officeMade().Switch().SetChecked(false);
         rig.officeMade().Switch().SetChecked(true);
     }},
};

class Labels : public AccessibilityTest, public ::testing::WithParamInterface<LabelCase> {};

// The first row of each column is named after the column's label; the rows below, which show no
// label of their own, after a hidden one that adds the place's number. Without those, Windows'
// walk back from a lower row stops at the row above and the control goes unnamed.
TEST_P(Labels, EveryRowOfEachColumnIsNamed) {
    OpenWithEveryKindOfRow();
    GetParam().act(dialogs, *this);
    PumpMessages(form.get());

    const struct {
        const char* column;
        std::function<HWND(int row)> control;
        const wchar_t* label;
        bool wineNamesIt;  // Wine's oleacc computes the names of edits alone
    } columns[] = {
        {"folder lists", [&](int row) { return windows().FolderList(row); }, L"System Folders",
         false},
        {"Windows folders", [&](int row) { return windows().Folder(row).Handle(); },
         L"User Folders", true},
        {"Office names", [&](int row) { return officeMade().NameEdit(row); }, L"Folder Name", true},
        {"Office folders", [&](int row) { return officeMade().Folder(row).Handle(); }, L"User Folders",
         true},
    };
    for (const auto& column : columns) {
        SCOPED_TRACE(column.column);
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            const std::wstring name = row == 0 ? std::wstring(column.label)
                                               : column.label + std::wstring(L" (place ") +
                                                     std::to_wstring(row + 1) + L")";
            const HWND label = GetWindow(column.control(row), GW_HWNDPREV);
            EXPECT_EQ(LabelBefore(column.control(row)), name);
            // Only the first row's label is on screen.
            EXPECT_EQ((GetWindowLongW(label, GWL_STYLE) & WS_VISIBLE) != 0, row == 0);
            if (column.wineNamesIt) {
                EXPECT_EQ(AccessibleName(column.control(row)), name);
            }
        }
    }
    // Each page is read from its info text on.
    EXPECT_EQ(GetWindow(windows().Handle(), GW_CHILD), windows().InfoLabel());
    EXPECT_EQ(GetWindow(office().Handle(), GW_CHILD), officeMade().InfoLabel());
}

INSTANTIATE_TEST_SUITE_P(Cases, Labels, ::testing::ValuesIn(kLabelCases), CaseName());

// ---------------------------------------------------------------------------------------------
// Focus

// What the screen shows of a window.
std::vector<DWORD> Picture(HWND hwnd) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    DibCanvas canvas(rect.right - rect.left, rect.bottom - rect.top);
    canvas.CopyFromScreen(rect.left, rect.top);
    return canvas.Pixels();
}

HWND CaretWindow() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetCurrentThreadId(), &info);
    return info.hwndCaret;
}

bool IsEdit(HWND hwnd) {
    return lstrcmpiW(WindowClass(hwnd).c_str(), L"Edit") == 0;
}

// Every stop that Tab reaches shows it has the focus: an edit by its caret, anything else by
// looking different from when the focus has moved on.
TEST_F(AccessibilityTest, FocusShowsOnEveryTabStop) {
    OpenWithEveryKindOfRow();
    SetForegroundWindow(form->Handle());
    for (int page : {ui::kWindowsPageTag, ui::kOfficePageTag, ui::kOptionsPageTag}) {
        SCOPED_TRACE("page " + std::to_string(page));
        form->SetActivePage(page);
        SetFocus(form->PageControl());
        PressKey(VK_TAB);
        int stops = 0;
        for (bool last = false; !last && stops < 64; ++stops) {
            SCOPED_TRACE("Tab " + std::to_string(stops + 1));
            const HWND focus = GetFocus();
            ASSERT_NE(focus, nullptr);
            last = focus == form->PageControl();
            const std::string what = "control " + std::to_string(GetDlgCtrlID(focus)) + " \"" +
                                     Utf8FromWide(HwndGetText(focus)) + "\"";
            if (IsEdit(focus)) {
                EXPECT_EQ(CaretWindow(), focus) << "no caret in " << what;
                PressKey(VK_TAB);
                continue;
            }
            const std::vector<DWORD> focused = Picture(focus);
            PressKey(VK_TAB);
            EXPECT_NE(Picture(focus), focused) << "no focus shown on " << what;
        }
        // The page control, the rows of the page (row 1's list is off while it is custom) and the
        // nine commands.
        // The Options page: its three boxes (the preview only shows).
        const int pageStops[] = {4 + 5 + 1, 1 + 5 * 2, 3};
        EXPECT_EQ(stops, 1 + pageStops[page] + 9);
    }
}

}  // namespace
}  // namespace lumendock::test
