// Renders the main window on the virtual display with a seeded registry and writes what the
// screen shows of it, page by page, as BMP files into the folder given on the command line.
// `make screenshot` runs it at several DPI settings and turns the files into PNGs. A DPI after the
// folder: the pictures are taken after the window moved to a monitor of that DPI.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "shell/FolderPicker.h"
#include "shell/LinkOpener.h"
#include "store/StartCounter.h"
#include "support/DibCanvas.h"
#include "support/MainWindowHarness.h"
#include "support/ModalDialog.h"
#include "support/OfficeKeys.h"
#include "support/RealKeys.h"
#include "support/RegistrySandbox.h"
#include "ui/dialogs/MessageDialogs.h"
#include "ui/frame/MainWindow.h"
#include "ui/pages/OfficePage.h"
#include "ui/pages/OptionsPage.h"
#include "ui/pages/WindowsPage.h"

namespace {

using namespace lumendock;

constexpr wchar_t kBar[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32\\PlacesBar";

void Settle(ui::MainWindow& form, DWORD ms) {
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

// What the screen shows inside rect (screen coordinates).
bool Capture(const RECT& rect, const std::wstring& path) {
    test::DibCanvas canvas(rect.right - rect.left, rect.bottom - rect.top);
    canvas.CopyFromScreen(rect.left, rect.top);
    std::printf("%ls %dx%d\n", path.c_str(), canvas.Width(), canvas.Height());
    return test::SaveBmp(path, canvas.Width(), canvas.Height(), canvas.Pixels());
}

bool CaptureWindow(HWND hwnd, const std::wstring& path) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return Capture(rect, path);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring folder = argc > 1 ? argv[1] : L".";
    const UINT movedTo = argc > 2 ? static_cast<UINT>(_wtoi(argv[2])) : 0;
    const HRESULT hrCom = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    bool ok = true;
    {
        test::RegistrySandbox sandbox;
        // A later start: the donation prompts would stop the pictures.
        sandbox.PlantDword(StartCounter::kRegKey, L"Start Counter", 10);
        // A mix of special folders and custom folders, and a number no list offers (Shared
        // Documents, as an administrator may set it): its row is marked.
        sandbox.PlantDword(kBar, L"Place0", 0);
        sandbox.PlantDword(kBar, L"Place1", 5);
        sandbox.PlantString(kBar, L"Place2", L"C:\\Projects\\Lumendock\\");
        sandbox.PlantDword(kBar, L"Place3", 46);
        sandbox.PlantString(kBar, L"Place4", L"D:\\Shared\\Team files\\");
        // The Back button hidden; the Places Bar's preview shows.
        sandbox.PlantDword(L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32",
                           L"NoBackButton", 1);
        // The Office places switched on with three rows filled.
        sandbox.PlantDword(test::PlacesKey(L"9.0"), L"ItemSize", 0);
        const wchar_t* const officeRows[][2] = {{L"Projects", L"C:\\Projects"},
                                                {L"Team files", L"D:\\Shared\\Team files"},
                                                {L"Photos", L"E:\\Pictures\\2026"}};
        for (int slot = 0; slot < 3; ++slot) {
            test::PlantPlace(sandbox, L"9.0", slot, officeRows[slot][0], officeRows[slot][1]);
        }

        MessageDialogs dialogs;
        shell::ShellFolderPicker picker;
        shell::ShellLinkOpener opener;
        ui::AppServices services;
        services.dialogs = &dialogs;
        services.folderPicker = &picker;
        services.linkOpener = &opener;
        services.terminate = [] {};
        services.links = BuildLinkSettings();
        ui::MainWindow form(services);
        if (!form.Create()) {
            return 1;
        }
        auto& windows = static_cast<ui::WindowsPage&>(*form.FindPage(ui::kWindowsPageTag));
        auto& office = static_cast<ui::OfficePage&>(*form.FindPage(ui::kOfficePageTag));
        form.Show(SW_SHOW);
        SetForegroundWindow(form.Handle());
        Settle(form, 800);
        // Every picture after a move to a monitor of that DPI.
        if (movedTo != 0) {
            test::MoveToDpi(form, movedTo);
            Settle(form, 500);
        }
        ok = CaptureWindow(form.Handle(), folder + L"\\windows.bmp") && ok;

        // An open folder list shows every entry with its icon.
        SetFocus(windows.FolderList(1));
        SendMessageW(windows.FolderList(1), CB_SHOWDROPDOWN, TRUE, 0);
        Settle(form, 500);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        GetComboBoxInfo(windows.FolderList(1), &info);
        RECT window{};
        GetWindowRect(form.Handle(), &window);
        RECT list{};
        GetWindowRect(info.hwndList, &list);
        UnionRect(&window, &window, &list);
        ok = Capture(window, folder + L"\\windows-list.bmp") && ok;
        SendMessageW(windows.FolderList(1), CB_SHOWDROPDOWN, FALSE, 0);

        form.SetActivePage(ui::kOfficePageTag);
        SetFocus(form.PageControl());
        Settle(form, 500);
        ok = CaptureWindow(form.Handle(), folder + L"\\office.bmp") && ok;

        // Switched off: the rows keep their texts, disabled.
        SendMessageW(office.Switch().Handle(), BM_CLICK, 0, 0);
        Settle(form, 300);
        ok = CaptureWindow(form.Handle(), folder + L"\\office-off.bmp") && ok;

        // The options with the preview: the custom folders do not exist here, so they are marked.
        form.SetActivePage(ui::kOptionsPageTag);
        SetFocus(form.PageControl());
        Settle(form, 500);
        ok = CaptureWindow(form.Handle(), folder + L"\\options.bmp") && ok;
        // The navigation pane's switch on: its preview beside the Places Bar's.
        auto& options = static_cast<ui::OptionsPage&>(*form.FindPage(ui::kOptionsPageTag));
        SendMessageW(options.NavigationBox().Handle(), BM_CLICK, 0, 0);
        SetFocus(form.PageControl());
        Settle(form, 500);
        ok = CaptureWindow(form.Handle(), folder + L"\\options-navigation.bmp") && ok;
        // Typed into with real keys: the edit's focus, its text and caret, the mark and the
        // button beside it as the screen shows them.
        form.SetActivePage(ui::kWindowsPageTag);
        SetFocus(windows.Folder(2).Handle());
        test::SendKeyPress(VK_END);
        test::SendLetters(L"old");
        Settle(form, 500);
        // Without the caret, which blinks.
        HideCaret(nullptr);
        Settle(form, 100);
        ok = CaptureWindow(form.Handle(), folder + L"\\windows-typed.bmp") && ok;
        ShowCaret(nullptr);
        // After the Windows page's Defaults no place is set: the preview says so.
        test::AnswerModalDialog([&] { form.OnDefaults(); },
                                [](HWND box) { PostMessageW(box, WM_COMMAND, IDYES, 0); });
        form.SetActivePage(ui::kOptionsPageTag);
        SetFocus(form.PageControl());
        Settle(form, 300);
        ok = CaptureWindow(form.Handle(), folder + L"\\options-not-set.bmp") && ok;
        // The about box over the window.
        test::AnswerModalDialog([&] { form.OnAbout(); },
                                [&](HWND box) {
                                    RedrawWindow(box, nullptr, nullptr,
                                                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                                    Sleep(300);
                                    RedrawWindow(box, nullptr, nullptr,
                                                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                                    ok = CaptureWindow(box, folder + L"\\about.bmp") && ok;
                                    PostMessageW(box, WM_COMMAND, IDOK, 0);
                                });
        form.Destroy();
    }
    if (SUCCEEDED(hrCom)) {
        CoUninitialize();
    }
    return ok ? 0 : 1;
}
