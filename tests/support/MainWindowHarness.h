// The real main window, created in the test's own process on the virtual display, with message
// boxes, the folder picker and link opening replaced by recorders, and a private HKCU.
#pragma once
#include <windows.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "shell/FolderPicker.h"
#include "shell/LinkOpener.h"
#include "support/RecordingDialogs.h"
#include "support/RegistrySandbox.h"
#include "ui/frame/MainWindow.h"
#include "ui/pages/OfficePage.h"
#include "ui/pages/OptionsPage.h"
#include "ui/pages/WindowsPage.h"

namespace lumendock::test {

class FakeFolderPicker : public shell::FolderPicker {
public:
    struct Call {
        HWND owner;
        std::wstring title;
        std::wstring initialFolder;
    };
    bool Pick(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
              std::wstring& path) override;

    std::vector<Call> calls;
    // Folders to answer with, in turn; an empty optional cancels, as does an empty script.
    std::deque<std::optional<std::wstring>> answers;
};

class RecordingLinkOpener : public shell::LinkOpener {
public:
    struct Call {
        HWND owner;
        std::wstring verb;  // "(default)" for none
        std::wstring link;
        bool ownerVisible;  // whether the owner window showed when the link was opened
    };
    void Open(HWND owner, const wchar_t* verb, const std::wstring& link) override;
    std::vector<Call> calls;
};

// The real Office page, counting how often its switch's handler runs.
class ObservedOfficePage : public ui::OfficePage {
public:
    using OfficePage::OfficePage;
    void OnSwitchToggled() override {
        ++switchRuns;
        OfficePage::OnSwitchToggled();
    }
    int switchRuns = 0;
};

// The program's pages, the Office page observed; observed points at it once the window made it.
std::vector<ui::PageMaker> ObservedPages(ObservedOfficePage*& observed);

// Dispatches what is queued for this thread, as the program's message loop does.
void PumpMessages(ui::MainWindow* form = nullptr);

// Moves the window to a monitor of that DPI as Windows moves a per-monitor (v2) window: it asks
// for the size at the new DPI (scaling the window linearly when not answered) and suggests that
// rectangle where the window stands; then the queue is dispatched.
void MoveToDpi(ui::MainWindow& form, UINT dpi);

// The tree without the start counter's key, which every start writes.
RegistryTree WithoutStartCounter(RegistryTree tree);

// Selects the combo box's entry as the user would: the selection, then CBN_SELCHANGE to the parent.
void SelectEntry(HWND combo, int index);

// What the tooltip control says for a tool window of owner (a child it shows the tip of).
std::wstring TipText(HWND tooltip, HWND owner, HWND tool);

// The window with its services: recorders for what it shows and opens, a version and a clock the
// test sets. The registry is whatever HKCU is when the window opens.
class MainWindowRig {
public:
    // Creates and shows the window (FormCreate runs inside), then lets it settle unless told not
    // to. A failed creation's ASSERT leaves only this function: a caller that must stop checks
    // HasFatalFailure.
    void OpenWindow(int showCommand = SW_SHOW, bool settle = true);

    // Row helpers for the Windows page.
    int SelectedCsidl(int row) const;
    void SelectCsidl(int row, int csidl);  // as the user would: selection, then CBN_SELCHANGE
    void Click(HWND button);               // BM_CLICK, then the queue is dispatched
    // Feeds a key press through the window's keyboard handling as the message loop would.
    void PressKey(UINT vk, bool shift = false, bool control = false);

    // The window's pages.
    ui::WindowsPage& windows() const;
    ObservedOfficePage& office() const { return *observedOffice; }
    ui::OptionsPage& options() const;
    // The page with its controls made, as before it first shows (MakeControls).
    ObservedOfficePage& officeMade() const;
    ui::OptionsPage& optionsMade() const;
    int& officeSwitchRuns() const { return observedOffice->switchRuns; }

    RecordingDialogs dialogs;
    FakeFolderPicker picker;
    RecordingLinkOpener links;
    ui::SettingsFilePicker* settingsFiles = nullptr;  // set before OpenWindow
    std::optional<shell::WindowsVersion> version =
        shell::WindowsVersion{VER_PLATFORM_WIN32_NT, 5, 1};
    ui::LinkSettings linkSettings = BuildLinkSettings();
    // The clock the start counter reads.
    double localTime = 46000.25;
    // How the window checks that folders exist (off its thread).
    shell::FolderCheck folderCheck = shell::CheckFolder;
    UINT dpi = 0;  // the DPI the window is made at; 0: the display's
    // What the Options page's button shows; none: the owner of each call is recorded instead.
    ui::NewerDialogShow newerDialog;
    std::vector<HWND> newerDialogOwners;
    int terminateCalls = 0;
    std::unique_ptr<ui::MainWindow> form;
    ObservedOfficePage* observedOffice = nullptr;
};

// The rig in a private HKCU (the sandbox outlives the window).
class MainWindowTest : public SandboxTest, public MainWindowRig {
protected:
    // A later start: no donation prompt. The start counter's own tests clear it.
    MainWindowTest();

    void TearDown() override { form.reset(); }
};

}  // namespace lumendock::test
