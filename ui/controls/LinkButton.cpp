#include "ui/controls/LinkButton.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Gdi.h"
#include "ui/controls/Win32Helpers.h"
#include "ui/dialogs/ErrorGuard.h"

namespace lumendock::ui {

namespace {

constexpr UINT_PTR kLinkSubclassId = 1;

// WCAG's relative luminance and contrast ratio, to keep the links readable in any colour scheme.
double Luminance(COLORREF color) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(color)) + 0.7152 * linear(GetGValue(color)) +
           0.0722 * linear(GetBValue(color));
}

double Contrast(COLORREF a, COLORREF b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

COLORREF Mix(COLORREF a, COLORREF b, int eighthsOfB) {
    const auto mix = [&](int ca, int cb) { return (ca * (8 - eighthsOfB) + cb * eighthsOfB) / 8; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
               mix(GetBValue(a), GetBValue(b)));
}

}  // namespace

// The system's link colour where it is readable on the face. Some schemes (Wine's own among them)
// make it a pale grey for menus; then the selection colour stands in, darkened towards the text
// colour as far as reading needs.
COLORREF LinkColor() {
    constexpr double kReadable = 4.5;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF hot = GetSysColor(COLOR_HOTLIGHT);
    if (Contrast(hot, face) >= kReadable) {
        return hot;
    }
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    for (int eighths = 0; eighths < 8; ++eighths) {
        const COLORREF color = Mix(highlight, text, eighths);
        if (Contrast(color, face) >= kReadable) {
            return color;
        }
    }
    return text;
}

namespace {

// A link is an owner-drawn button: Tab reaches it, Space and a click press it as any button.
// Enter would press the dialog's default button instead, so the link asks for it and clicks
// itself.
LRESULT OnLinkMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK LinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR) {
    return GuardedMessage(ControlErrorDialogs(),
                          [&] { return OnLinkMessage(hwnd, message, wParam, lParam); });
}

LRESULT OnLinkMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE: {
            LRESULT code = DefSubclassProc(hwnd, message, wParam, lParam);
            const auto* msg = reinterpret_cast<const MSG*>(lParam);
            if (msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
                msg->wParam == VK_RETURN) {
                code |= DLGC_WANTMESSAGE;
            }
            return code;
        }
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                // A held key repeats: the link opens once.
                if ((lParam & (1 << 30)) == 0) {
                    SendMessageW(GetParent(hwnd), WM_COMMAND,
                                 MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                                 reinterpret_cast<LPARAM>(hwnd));
                }
                return 0;
            }
            break;
        case WM_CHAR:
            if (wParam == VK_RETURN) {
                return 0;
            }
            break;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(hwnd, &LinkProc, kLinkSubclassId);
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

void LinkButton::Attach(HWND button, int padding) {
    button_ = button;
    padding_ = padding;
    SetWindowSubclass(button, &LinkProc, kLinkSubclassId, 0);
}

void LinkButton::OnDrawItem(const DRAWITEMSTRUCT& item) const {
    const HDC dc = item.hDC;
    RECT rect = item.rcItem;
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    const std::wstring text = HwndGetText(item.hwndItem);
    const SelectGuard font(dc,
                           reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, LinkColor());
    RECT textRect = rect;
    InflateRect(&textRect, -padding_, 0);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
              DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // Shown whenever the link has the focus, keyboard cues or not: it is the only sign of it.
    if ((item.itemState & ODS_FOCUS) != 0) {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        DrawFocusRect(dc, &rect);
    }
}

}  // namespace lumendock::ui
