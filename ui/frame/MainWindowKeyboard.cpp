// The main window's keyboard: the ribbon's keys first, Ctrl+Tab between the pages, and Tab
// through the page control, the active page and the ribbon.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "ui/frame/MainWindow.h"

namespace lumendock::ui {

namespace {

// An open drop-down list keeps Tab for itself.
bool IsDroppedList(HWND hwnd) {
    wchar_t className[32] = {};
    return hwnd != nullptr && GetClassNameW(hwnd, className, 32) > 0 &&
           lstrcmpiW(className, WC_COMBOBOXW) == 0 &&
           SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

}  // namespace

std::vector<HWND> MainWindow::TabStops() const {
    std::vector<HWND> stops;
    const HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    for (HWND stop = first; stop != nullptr && stops.size() < 256;) {
        stops.push_back(stop);
        stop = GetNextDlgTabItem(hwnd_, stop, FALSE);
        if (stop == first) {
            break;
        }
    }
    // The page control leads, then its page, then the ribbon.
    const auto tabs = std::find(stops.begin(), stops.end(), tabs_.Control());
    if (tabs != stops.end()) {
        std::rotate(stops.begin(), tabs, tabs + 1);
    }
    return stops;
}

bool MainWindow::MoveFocus(bool backwards) {
    const std::vector<HWND> stops = TabStops();
    if (stops.empty()) {
        return false;
    }
    HWND focus = GetFocus();
    // A combo's inner window or the like: count it as its control.
    while (focus != nullptr && std::find(stops.begin(), stops.end(), focus) == stops.end() &&
           GetParent(focus) != hwnd_ && focus != hwnd_) {
        focus = GetParent(focus);
    }
    const auto at = std::find(stops.begin(), stops.end(), focus);
    size_t next = 0;
    if (at == stops.end()) {
        next = backwards ? stops.size() - 1 : 0;
    } else {
        const size_t index = static_cast<size_t>(at - stops.begin());
        next = backwards ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
    }
    const HWND target = stops[next];
    SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    SetFocus(target);
    // Tabbing into an edit selects its text, as in a dialog.
    if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
        SendMessageW(target, EM_SETSEL, 0, -1);
    }
    return true;
}

bool MainWindow::PreTranslateMessage(MSG& msg) {
    if (hwnd_ == nullptr || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) {
        return false;
    }
    if (ribbon_.PreTranslateMessage(msg)) {
        return true;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && !IsDroppedList(GetFocus())) {
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        if (GetKeyState(VK_CONTROL) < 0) {
            // Ctrl+Tab turns the pages, as in every tabbed dialog.
            if (tabs_.Turn(shift)) {
                ShowActivePage();
            }
            return true;
        }
        return MoveFocus(shift);
    }
    return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

}  // namespace lumendock::ui
