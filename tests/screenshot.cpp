// Renders the main window on the virtual display with a seeded registry and writes what the
// screen shows of it, page by page, as BMP files into the folder given on the command line.
// `make screenshot` runs it at several DPI settings and turns the files into PNGs.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/Gdi.h"
#include "shell/FolderPicker.h"
#include "shell/LinkOpener.h"
#include "support/RegistrySandbox.h"
#include "ui/MessageDialogs.h"
#include "ui/frm_Placesbar.h"

namespace {

using namespace lumendock;

constexpr wchar_t kBar[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32\\PlacesBar";

void Settle(ui::TfrmPlacesBar& form, DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    while (GetTickCount() < end) {
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!form.PreTranslateMessage(msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        Sleep(10);
    }
}

bool WriteBmp(const std::wstring& path, HBITMAP bitmap, int width, int height) {
    BITMAPINFOHEADER header{sizeof header, width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const int cbRow = ((width * 3 + 3) / 4) * 4;
    std::vector<BYTE> pixels(static_cast<size_t>(cbRow) * static_cast<size_t>(height));
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(),
              reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (out == nullptr) {
        return false;
    }
    fwrite(&file, sizeof file, 1, out);
    fwrite(&header, sizeof header, 1, out);
    fwrite(pixels.data(), 1, pixels.size(), out);
    fclose(out);
    return true;
}

// What the screen shows inside rect (screen coordinates).
bool Capture(const RECT& rect, const std::wstring& path) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    UniqueBitmap bitmap(CreateCompatibleBitmap(screen, width, height));
    UniqueMemoryDc memory(CreateCompatibleDC(screen));
    {
        SelectGuard select(memory.get(), bitmap.get());
        BitBlt(memory.get(), 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    }
    ReleaseDC(nullptr, screen);
    const bool written = WriteBmp(path, bitmap.get(), width, height);
    std::printf("%ls %dx%d\n", path.c_str(), width, height);
    return written;
}

bool CaptureWindow(HWND hwnd, const std::wstring& path) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return Capture(rect, path);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring folder = argc > 1 ? argv[1] : L".";
    const HRESULT hrCom = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    bool ok = true;
    {
        test::RegistrySandbox sandbox;
        // A mix of special folders and custom folders.
        sandbox.PlantDword(kBar, L"Place0", 0);
        sandbox.PlantDword(kBar, L"Place1", 5);
        sandbox.PlantString(kBar, L"Place2", L"C:\\Projects\\Lumendock\\");
        sandbox.PlantDword(kBar, L"Place3", 17);
        sandbox.PlantString(kBar, L"Place4", L"D:\\Shared\\Team files\\");

        MessageDialogs dialogs;
        shell::ShellFolderPicker picker;
        shell::ShellLinkOpener opener;
        ui::AppServices services;
        services.dialogs = &dialogs;
        services.folderPicker = &picker;
        services.linkOpener = &opener;
        services.terminate = [] {};
        ui::TfrmPlacesBar form(services);
        if (!form.Create()) {
            return 1;
        }
        form.Show(SW_SHOW);
        SetForegroundWindow(form.Handle());
        Settle(form, 800);
        ok = CaptureWindow(form.Handle(), folder + L"\\windows.bmp") && ok;

        // An open folder list shows every entry with its icon.
        SetFocus(form.cboWin2KPlace[1]);
        SendMessageW(form.cboWin2KPlace[1], CB_SHOWDROPDOWN, TRUE, 0);
        Settle(form, 500);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        GetComboBoxInfo(form.cboWin2KPlace[1], &info);
        RECT window{};
        GetWindowRect(form.Handle(), &window);
        RECT list{};
        GetWindowRect(info.hwndList, &list);
        UnionRect(&window, &window, &list);
        ok = Capture(window, folder + L"\\windows-list.bmp") && ok;
        SendMessageW(form.cboWin2KPlace[1], CB_SHOWDROPDOWN, FALSE, 0);

        form.SetActivePage(ui::kOfficePageTag);
        SetFocus(form.pcMain);
        Settle(form, 500);
        ok = CaptureWindow(form.Handle(), folder + L"\\office.bmp") && ok;
        form.Destroy();
    }
    if (SUCCEEDED(hrCom)) {
        CoUninitialize();
    }
    return ok ? 0 : 1;
}
