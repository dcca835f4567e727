/*
 * Thin wrappers over Win32 calls for tooltips, window text and tags, z-order, class registration,
 * the dialog font, and DPI-aware sizing. The three tip functions build their TTTOOLINFOW through
 * WindowTool, so Add, Set and Remove name the same tool from the same owner/tool pair. The two DPI
 * functions look up newer user32 exports at run time once. They fall back to system-wide values
 * when an export is absent or fails.
 */
#include "ui/controls/Win32Helpers.h"

#include <commctrl.h>

#include <vector>

#include "base/SystemLibrary.h"

namespace lumendock::ui {

namespace {

// The version-5 size, so that the tool registers without Common Controls 6 as well.
TTTOOLINFOW WindowTool(HWND owner, HWND tool) {
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    // TTF_IDISHWND makes uId the tool window's handle, and TTF_SUBCLASS lets the tooltip watch
    // that window's mouse messages itself.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    return info;
}

}  // namespace

HWND CreateTooltipControl(HWND owner) {
    return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

bool AddWindowTip(HWND tooltip, HWND owner, HWND tool, const wchar_t* text) {
    TTTOOLINFOW info = WindowTool(owner, tool);
    info.lpszText = const_cast<wchar_t*>(text);
    return SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != FALSE;
}

void SetWindowTipText(HWND tooltip, HWND owner, HWND tool, const wchar_t* text) {
    TTTOOLINFOW info = WindowTool(owner, tool);
    info.lpszText = const_cast<wchar_t*>(text);
    SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void RemoveWindowTip(HWND tooltip, HWND owner, HWND tool) {
    TTTOOLINFOW info = WindowTool(owner, tool);
    SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

std::wstring HwndGetText(HWND hwnd) {
    const int cch = GetWindowTextLengthW(hwnd);
    // An empty text, or a failed length query, gives an empty string.
    if (cch <= 0) {
        return {};
    }
    // One extra character is reserved for the terminator that GetWindowTextW writes.
    std::vector<wchar_t> buffer(static_cast<size_t>(cch) + 1);
    const int cchCopied = GetWindowTextW(hwnd, buffer.data(), static_cast<int>(buffer.size()));
    // The copy can be shorter than the length reported earlier, so only cchCopied characters are
    // kept.
    return std::wstring(buffer.data(), static_cast<size_t>(cchCopied > 0 ? cchCopied : 0));
}

void HwndSetText(HWND hwnd, const std::wstring& text) {
    SetWindowTextW(hwnd, text.c_str());
}

void HwndSetTag(HWND hwnd, int tag) {
    // The int is widened into the user-data slot; HwndGetTag narrows it back, so negative tags
    // survive the round trip.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, tag);
}

int HwndGetTag(HWND hwnd) {
    return static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void SetTabOrder(const HWND* windows, size_t count) {
    // The first window goes to the top; each later one goes behind the window placed before it.
    HWND after = HWND_TOP;
    for (size_t i = 0; i < count; ++i) {
        // A window already in its place is left alone: moving it costs a round of messages.
        if (GetWindow(windows[i], GW_HWNDPREV) == (i == 0 ? nullptr : windows[i - 1])) {
            after = windows[i];
            continue;
        }
        SetWindowPos(windows[i], after, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
        after = windows[i];
    }
}

bool RegisterWindowClass(const wchar_t* name, WNDPROC proc, HICON icon, HICON smallIcon,
                         int extraBytes) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = proc;
    windowClass.cbWndExtra = extraBytes;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one is the form a class background takes for a system colour
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    windowClass.hIcon = icon;
    windowClass.hIconSm = smallIcon;
    return RegisterClassExW(&windowClass) != 0;
}

LOGFONTW DialogLogFont(int points, UINT dpi) {
    LOGFONTW logFont{};
    // A negative height asks for the character height. For example, 8 points at 96 DPI gives
    // -MulDiv(8, 96, 72) = -11.
    logFont.lfHeight = -MulDiv(points, static_cast<int>(dpi), 72);
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(logFont.lfFaceName, L"MS Shell Dlg 2", LF_FACESIZE);
    return logFont;
}

UINT DpiOfWindow(HWND hwnd) {
    // GetDpiForWindow exists from Windows 10 1607 on; before it, the system DPI holds.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // The static lookup happens only on the first call.
    static const auto getDpiForWindow =
        SystemFunctionAs<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
    if (getDpiForWindow != nullptr && hwnd != nullptr) {
        const UINT dpi = getDpiForWindow(hwnd);
        // A result of 0 (for example, from a destroyed window) falls through to the screen DC's
        // DPI.
        if (dpi != 0) {
            return dpi;
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD exStyle, UINT dpi) {
    using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi =
        SystemFunctionAs<AdjustForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
    RECT frame{0, 0, client.cx, client.cy};
    // The fallback ignores dpi and sizes the frame at the system's DPI.
    if (adjustForDpi == nullptr || !adjustForDpi(&frame, style, FALSE, exStyle, dpi)) {
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    }
    // AdjustWindowRectEx pushes left and top negative, so the width counts the client area plus
    // both frame sides.
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace lumendock::ui
