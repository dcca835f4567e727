// Small helpers named after the handle they act on.
#pragma once
#include <windows.h>

#include <string>

namespace lumendock::ui {

// Layout sizes are pixels at 96 DPI.
inline int Scale(int value, UINT dpi) {
    return MulDiv(value, static_cast<int>(dpi), 96);
}

std::wstring HwndGetText(HWND hwnd);
void HwndSetText(HWND hwnd, const std::wstring& text);

// A control's integer tag, as the page routines use it to tell rows apart.
void HwndSetTag(HWND hwnd, int tag);
int HwndGetTag(HWND hwnd);

// Places the windows one after another in the tab (z) order of their parent, the first on top.
void SetTabOrder(const HWND* windows, size_t count);

// A tooltip control for the windows of `owner`'s top-level window; it goes with that window.
HWND CreateTooltipControl(HWND owner);

// Gives the tooltip control a tool for the window `tool` of `owner`, showing `text` (which the
// caller keeps alive) whenever the mouse rests on it. False when the control refuses.
bool AddWindowTip(HWND tooltip, HWND owner, HWND tool, const wchar_t* text);
// Gives that tool another text (which the caller keeps alive).
void SetWindowTipText(HWND tooltip, HWND owner, HWND tool, const wchar_t* text);
// Takes that tool out of the tooltip control again.
void RemoveWindowTip(HWND tooltip, HWND owner, HWND tool);

// Registers a window class painted in the button face, as every window of the program is.
// extraBytes are the window's own bytes (GetWindowLongPtr with an offset from 0).
bool RegisterWindowClass(const wchar_t* name, WNDPROC proc, HICON icon = nullptr,
                         HICON smallIcon = nullptr, int extraBytes = 0);

// The system's dialog font (Tahoma on XP) at the given size in points, scaled to dpi; the main
// window and the about box both write in it.
LOGFONTW DialogLogFont(int points, UINT dpi);

// The DPI the window's monitor uses, from the newest API the system has.
UINT DpiOfWindow(HWND hwnd);

// The size of a window of that style whose client area is `client`, its frame drawn at dpi where
// the system draws frames per monitor (Windows 10 1607 on), at the system's DPI before.
SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace lumendock::ui
