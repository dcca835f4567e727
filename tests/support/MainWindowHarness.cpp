/*
 * The main window is made in the test's thread, wired to recorders and to values the test sets.
 * MainWindowRig::OpenWindow copies its fields into ui::AppServices, so those fields must be set
 * before it runs. Lambdas handed over read version and localTime each time they are called, so
 * later changes take effect. ObservedPages swaps in a counting Office page and fills
 * observedOffice once the window builds that page. Helpers drive the window as Windows or a user
 * would: PumpMessages runs the queue, MoveToDpi sends the DPI messages, and SelectEntry, Click and
 * PressKey act on controls.
 */
#include "support/MainWindowHarness.h"

#include <commctrl.h>

#include <iterator>
#include <utility>

#include "shell/FolderChoices.h"
#include "store/StartCounter.h"

namespace lumendock::test {

bool FakeFolderPicker::Pick(HWND owner, const std::wstring& title,
                            const std::wstring& initialFolder, std::wstring& path) {
    // Each call is recorded even when no answer is scripted, so a test can check the owner and
    // title of a cancelled pick.
    calls.push_back({owner, title, initialFolder});
    if (answers.empty()) {
        return false;
    }
    const std::optional<std::wstring> answer = answers.front();
    answers.pop_front();
    // An empty optional cancels and leaves path as it was.
    if (!answer) {
        return false;
    }
    path = *answer;
    return true;
}

void RecordingLinkOpener::Open(HWND owner, const wchar_t* verb, const std::wstring& link) {
    // The owner's visibility is taken at the moment of the call.
    calls.push_back({owner, verb != nullptr ? verb : L"(default)", link,
                     owner != nullptr && IsWindowVisible(owner) != FALSE});
}

std::vector<ui::PageMaker> ObservedPages(ObservedOfficePage*& observed) {
    std::vector<ui::PageMaker> pages = ui::MainWindow::StandardPages();
    // Only the Office slot is replaced. The maker runs when the window builds the page, not here,
    // and it writes through the captured reference.
    pages[ui::kOfficePageTag] = [&observed](const ui::PageContext& context) {
        auto page = std::make_unique<ObservedOfficePage>(context);
        observed = page.get();
        return std::unique_ptr<ui::Page>(std::move(page));
    };
    return pages;
}

void PumpMessages(ui::MainWindow* form) {
    MSG msg{};
    // PeekMessageW never waits, so the loop ends when the queue is empty. The 1000-round cap stops
    // a window that keeps posting to itself from hanging the test.
    for (int round = 0; round < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++round) {
        if (form == nullptr || !form->PreTranslateMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

void MoveToDpi(ui::MainWindow& form, UINT dpi) {
    constexpr UINT kDpiChanged = 0x02E0;        // WM_DPICHANGED
    constexpr UINT kGetDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE
    const HWND hwnd = form.Handle();
    RECT window{};
    GetWindowRect(hwnd, &window);
    const int from = static_cast<int>(form.Dpi());
    // The fallback scales linearly: 400x300 at 96 DPI moving to 144 gives 600x450, kept unless the
    // WM_GETDPISCALEDSIZE handler rewrites size.
    SIZE size{MulDiv(window.right - window.left, static_cast<int>(dpi), from),
              MulDiv(window.bottom - window.top, static_cast<int>(dpi), from)};
    SendMessageW(hwnd, kGetDpiScaledSize, dpi, reinterpret_cast<LPARAM>(&size));
    // The suggestion keeps the window's top-left corner.
    RECT suggested{window.left, window.top, window.left + size.cx, window.top + size.cy};
    SendMessageW(hwnd, kDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    PumpMessages(&form);
}

RegistryTree WithoutStartCounter(RegistryTree tree) {
    return Without(std::move(tree), L"Software\\Quorvatex");
}

void SelectEntry(HWND combo, int index) {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL alone does not notify the parent, so the change is announced as a user's choice
    // would be.
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

std::wstring TipText(HWND tooltip, HWND owner, HWND tool) {
    wchar_t text[512] = {};
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = text;
    // The zeroed 512-character buffer bounds the text and yields an empty string when the tooltip
    // has no such tool.
    SendMessageW(tooltip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&info));
    return text;
}

MainWindowTest::MainWindowTest() {
    // The planted counter of 10 is in place before any test body opens the window.
    sandbox.PlantDword(StartCounter::kRegKey, L"Start Counter", 10);
}

void MainWindowRig::OpenWindow(int showCommand, bool settle) {
    ui::AppServices services;
    services.dialogs = &dialogs;
    services.folderPicker = &picker;
    services.linkOpener = &links;
    services.settingsFiles = settingsFiles;
    services.queryVersion = [this] { return version; };
    services.terminate = [this] { ++terminateCalls; };
    services.links = linkSettings;
    services.localTime = [this] { return localTime; };
    services.folderCheck = folderCheck;
    services.dpi = dpi;
    services.showNewerDialog =
        newerDialog ? newerDialog : [this](HWND owner) { newerDialogOwners.push_back(owner); };
    // Away from where the window shows: a window shown under the mouse hears of it, and hover
    // states would differ from test to test.
    SetCursorPos(0, 0);
    form = std::make_unique<ui::MainWindow>(services, ObservedPages(observedOffice));
    // The ASSERT returns from OpenWindow only, so callers check HasFatalFailure.
    ASSERT_TRUE(form->Create());
    form->Show(showCommand);
    if (settle) {
        PumpMessages(form.get());
    }
}

ui::WindowsPage& MainWindowRig::windows() const {
    return static_cast<ui::WindowsPage&>(*form->FindPage(ui::kWindowsPageTag));
}

ui::OptionsPage& MainWindowRig::options() const {
    return static_cast<ui::OptionsPage&>(*form->FindPage(ui::kOptionsPageTag));
}

ObservedOfficePage& MainWindowRig::officeMade() const {
    // office() dereferences observedOffice, which stays null until the window has made that page.
    office().MakeControls();
    return office();
}

ui::OptionsPage& MainWindowRig::optionsMade() const {
    options().MakeControls();
    return options();
}

int MainWindowRig::SelectedCsidl(int row) const {
    const HWND combo = windows().FolderList(row);
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected, and that reads as -1.
    const shell::SpecialFolder* item =
        index >= 0 ? shell::SpecialFolderAt(combo, static_cast<int>(index)) : nullptr;
    return item != nullptr ? item->csidl : -1;
}

void MainWindowRig::SelectCsidl(int row, int csidl) {
    const HWND combo = windows().FolderList(row);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        const shell::SpecialFolder* item = shell::SpecialFolderAt(combo, i);
        if (item != nullptr && item->csidl == csidl) {
            SelectEntry(combo, i);
            return;
        }
    }
    // The failure is not fatal, so the test runs on with the old selection.
    ADD_FAILURE() << "no entry for CSIDL " << csidl;
}

void MainWindowRig::Click(HWND button) {
    SendMessageW(button, BM_CLICK, 0, 0);
    PumpMessages(form.get());
}

void MainWindowRig::PressKey(UINT vk, bool shift, bool control) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // The real modifier states are saved and restored afterwards, so the next key or test does not
    // see Shift or Ctrl held.
    const BYTE savedShift = keys[VK_SHIFT];
    const BYTE savedControl = keys[VK_CONTROL];
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(keys);
    MSG msg{};
    // The key goes to the focused control, or to the main window when nothing has focus.
    msg.hwnd = GetFocus() != nullptr ? GetFocus() : form->Handle();
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    // An lParam of 1 is a repeat count of one for a fresh press.
    msg.lParam = 1;
    if (!form->PreTranslateMessage(msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    keys[VK_SHIFT] = savedShift;
    keys[VK_CONTROL] = savedControl;
    SetKeyboardState(keys);
    PumpMessages(form.get());
}

}  // namespace lumendock::test
