// The launch benchmark's yardstick: what any program of this kind must do before its window shows.
// It joins a single-threaded apartment, initialises the common controls, asks the shell for its
// system image lists and opens a window of the main window's size, nothing else.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "shell/ShellServices.h"
#include "ui/pages/Layout.h"
#include "ui/controls/Win32Helpers.h"

namespace {

// launch_bench looks for a window of this class.
constexpr wchar_t kClassName[] = L"LumendockReferenceWindow";

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    using namespace lumendock;
    const HRESULT hrCom = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                                       ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    shell::GetSystemImageLists(L"");

    if (!ui::RegisterWindowClass(kClassName, &WindowProc)) {
        return 1;
    }
    const UINT dpi = ui::DpiOfWindow(nullptr);
    RECT frame{0, 0, ui::Scale(ui::kClientWidth, dpi), ui::Scale(ui::kClientHeight, dpi)};
    const DWORD style =
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
    const HWND window = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, L"Reference", style,
                                        CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                        frame.bottom - frame.top, nullptr, nullptr, instance,
                                        nullptr);
    if (window == nullptr) {
        return 1;
    }
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (SUCCEEDED(hrCom)) {
        CoUninitialize();
    }
    return 0;
}
