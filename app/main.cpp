// Program entry: with arguments the command line, without them the main window and its loop.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>

#include "BuildSettings.h"
#include "base/Handle.h"
#include "base/SystemLibrary.h"
#include "cli/CommandLine.h"
#include "cli/ConsoleOutput.h"
#include "shell/FolderPicker.h"
#include "shell/LinkOpener.h"
#include "ui/dialogs/MessageDialogs.h"
#include "ui/frame/MainWindow.h"

// Replaces the C++ runtime's default std::terminate handler, which ends the program as this one
// does after writing the exception's demangled type to stderr, where a window program shows
// nothing. It and the demangler it needs made up some 75 KB of the 32-bit release.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    using namespace lumendock;
    // First, before anything loads a library by name: elevated, a DLL planted beside the program
    // would run with the approval.
    NarrowLibrarySearch();
    // A logon script's call: no window, no message box, no start counted, no web page.
    if (const std::vector<std::wstring> args = cli::ArgumentsOf(GetCommandLineW()); !args.empty()) {
        cli::ConsoleOutput console;
        Registry registry;
        return cli::RunCommandLine(args, registry, console.Out(), console.Err());
    }
    // The Excel test needs a single-threaded apartment on the main thread.
    const HRESULT hrCom = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto leaveApartment = scope_exit([hrCom] {
        if (SUCCEEDED(hrCom)) {
            CoUninitialize();
        }
    });
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                                       ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    MessageDialogs dialogs;
    shell::ShellFolderPicker folderPicker;
    shell::ShellLinkOpener linkOpener;
    ui::ShellSettingsFilePicker settingsFiles;
    ui::AppServices services;
    services.dialogs = &dialogs;
    services.folderPicker = &folderPicker;
    services.linkOpener = &linkOpener;
    services.settingsFiles = &settingsFiles;
    services.terminate = [] { PostQuitMessage(0); };
    services.links = BuildLinkSettings();

    ui::MainWindow window(services);
    if (!window.Create()) {
        return 1;
    }
    dialogs.SetOwner(window.Handle());
    window.Show(showCommand);

    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!window.PreTranslateMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Halt: the window goes, and its OnDestroy with it.
    window.Destroy();
    return 0;
}
