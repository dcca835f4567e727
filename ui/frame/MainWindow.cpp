#include "ui/frame/MainWindow.h"

#include <algorithm>
#include <utility>

#include "store/PolicyRights.h"
#include "ui/controls/Artwork.h"
#include "ui/dialogs/ErrorGuard.h"
#include "ui/pages/Layout.h"
#include "ui/pages/OfficePage.h"
#include "ui/pages/OptionsPage.h"
#include "ui/controls/ResourceIds.h"
#include "ui/controls/Win32Helpers.h"
#include "ui/pages/WindowsPage.h"

// Sent from Windows 10 1607 on (per-monitor awareness); older headers lack them.
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace lumendock::ui {

namespace {

constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

template <typename P>
std::unique_ptr<Page> Make(const PageContext& context) {
    return std::make_unique<P>(context);
}

// The ribbon's groups and commands, left to right.
std::vector<RibbonGroup> RibbonLayout(const std::wstring& websiteAddress) {
    return {
        {L"Commands",
         {{kIdSave, L"&Save", L"Save Settings", L"", kPictureSave},
          {kIdDefaults, L"&Defaults", L"Restore to factory default settings", L"D",
           kPictureDefaults},
          {kIdTest, L"&Test", L"Tests the settings", L"", kPictureTest},
          {kIdExit, L"E&xit", L"Exit the application", L"X", kPictureExit}}},
        {L"Help",
         {{kIdAbout, L"&About", L"About the application", L"", kPictureAbout},
          {kIdForums, L"&Forums", L"Forums for questions, comments, suggestions", L"",
           kPictureForums},
          {kIdDonate, L"&Donate", L"Donate", L"DO", kPictureDonate}}},
        {L"Contact Us",
         {{kIdWebsite, L"&Website", websiteAddress, L"I", kPictureWebsite},
          {kIdEmail, L"&E-mail", L"Email the developers", L"", kPictureEmail}}},
    };
}

// The handler each ribbon command runs.
struct CommandHandler {
    int id;
    void (MainWindow::*run)();
};
constexpr CommandHandler kCommandHandlers[] = {
    {kIdSave, &MainWindow::OnSave},     {kIdDefaults, &MainWindow::OnDefaults},
    {kIdTest, &MainWindow::OnTest},     {kIdExit, &MainWindow::OnExit},
    {kIdAbout, &MainWindow::OnAbout},   {kIdForums, &MainWindow::OnForums},
    {kIdDonate, &MainWindow::OnDonate}, {kIdWebsite, &MainWindow::OnWebsite},
    {kIdEmail, &MainWindow::OnEmail},   {kIdAppMenu, &MainWindow::OnAppMenu},
    {kIdExportSettings, &MainWindow::OnExportSettings},
    {kIdImportSettings, &MainWindow::OnImportSettings},
    {kIdExportGroupPolicy, &MainWindow::OnExportGroupPolicy},
};

// A show command that opens the window as it was made, active, neither minimised nor maximised;
// SW_SHOWDEFAULT is what the program's starter asked for.
bool IsPlainShow(int showCommand) {
    if (showCommand == SW_SHOWDEFAULT) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        GetStartupInfoW(&startup);
        showCommand = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow
                                                                   : SW_SHOWNORMAL;
    }
    return showCommand == SW_SHOWNORMAL || showCommand == SW_SHOW;
}

}  // namespace

std::vector<PageMaker> MainWindow::StandardPages() {
    return {
        &Make<WindowsPage>,
        &Make<OfficePage>,
        &Make<OptionsPage>,
    };
}

template <typename F>
void MainWindow::Guard(F&& f) noexcept {
    Guarded(*services_.dialogs, std::forward<F>(f));
}

MainWindow::MainWindow(AppServices services, std::vector<PageMaker> pages)
    : services_(std::move(services)), pageMakers_(std::move(pages)) {
    // The controls report what escapes their handlers in the window's error box.
    SetControlErrorDialogs(services_.dialogs);
}

MainWindow::~MainWindow() {
    Destroy();
    if (&ControlErrorDialogs() == services_.dialogs) {
        SetControlErrorDialogs(nullptr);
    }
}

bool MainWindow::Create() {
    if (!CreateWindowWithControls()) {
        return false;
    }
    // The components finish loading: the counter counts this start before the start-up runs,
    // and its first-start prompt shows while the window is still hidden.
    startCounter_.clock = services_.localTime;
    startCounter_.onFirstStart = [this] { OnFirstStart(); };
    Guard([&] { startCounter_.CountStart(); });
    // The window opens whatever the start-up ran into: the error is shown and the steps after it
    // are skipped.
    Guard([&] { Start(); });
    return true;
}

bool MainWindow::CreateBare() {
    return CreateWindowWithControls();
}

bool MainWindow::CreateWindowWithControls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    static const bool classRegistered = [instance] {
        const auto icon = [instance](int metricX, int metricY) {
            return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_LUMENDOCK),
                                                 IMAGE_ICON, GetSystemMetrics(metricX),
                                                 GetSystemMetrics(metricY), LR_SHARED));
        };
        return RegisterWindowClass(kClassName, &MainWindow::WndProc, icon(SM_CXICON, SM_CYICON),
                                   icon(SM_CXSMICON, SM_CYSMICON));
    }();
    if (!classRegistered) {
        return false;
    }

    UINT dpi = services_.dpi != 0 ? services_.dpi : DpiOfWindow(nullptr);
    const SIZE size = WindowSizeForClient({Scale(kClientWidth, dpi), Scale(kClientHeight, dpi)},
                                          kWindowStyle, kWindowExStyle, dpi);
    hwnd_ = CreateWindowExW(kWindowExStyle, kClassName, kCaption, kWindowStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr, instance, this);
    if (hwnd_ == nullptr) {
        return false;
    }
    // Made on a monitor whose DPI is not the system's: its size for that one, before anything
    // is laid out. The frame drawn may also differ from the one computed for a DPI.
    if (services_.dpi == 0) {
        dpi = DpiOfWindow(hwnd_);
    }
    FitClientArea({Scale(kClientWidth, dpi), Scale(kClientHeight, dpi)});
    Guard([&] { CreateControls(dpi); });
    return true;
}

void MainWindow::Show(int showCommand) {
    if (hwnd_ == nullptr) {
        return;
    }
    RECT window{};
    GetWindowRect(hwnd_, &window);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    if (IsPlainShow(showCommand)) {
        // ShowWindow erases every control right away and UpdateWindow then paints them: two
        // passes over some forty windows. Deferring the erasing, UpdateWindow does both in one.
        SetWindowPos(hwnd_, HWND_TOP, left, top, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOSIZE | SWP_DEFERERASE);
    } else {
        SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(hwnd_, showCommand);
    }
    // Before the painting, so that the focus is drawn with the rest.
    if (GetFocus() == nullptr || !IsChild(hwnd_, GetFocus())) {
        SetFocus(tabs_.Control());
    }
    UpdateWindow(hwnd_);
}

void MainWindow::Destroy() {
    if (hwnd_ != nullptr) {
        DestroyWindow(hwnd_);
    }
}

// ---- Creation ----

void MainWindow::CreateControls(UINT dpi) {
    InitCommonControls();

    // Made before the pages and the ribbon: their controls are created with them.
    look_ = DpiLook(dpi);
    tooltip_ = CreateTooltipControl(hwnd_);
    SetTooltipFont();

    FillPageContext();
    tabs_.MakePages(pageMakers_, pageContext_, hwnd_);
    // Made where LayOut puts it.
    RECT client{};
    GetClientRect(hwnd_, &client);
    tabs_.CreateControl(hwnd_, kIdPageControl,
                        RECT{0, Scale(kRibbonHeight, dpi), client.right, client.bottom},
                        look_.Font(), look_.TabPictures());
    CreateRibbon();

    LayOut();
    ShowActivePage();
}

void MainWindow::FillPageContext() {
    PageContext& context = pageContext_;
    context.dialogs = services_.dialogs;
    context.folderPicker = services_.folderPicker;
    context.queryVersion = services_.queryVersion;
    context.registry = [this]() -> Registry& { return *registry_; };
    context.changed = [this](const Page& changed) { tabs_.OnPageChanged(changed); };
    context.tooltip = tooltip_;
    context.folderCheck = services_.folderCheck;
    context.showNewerDialog = services_.showNewerDialog;
    look_.ApplyTo(context);
}

void MainWindow::CreateRibbon() {
    const UINT dpi = look_.Dpi();
    RECT ribbonBounds{0, 0, Scale(kClientWidth, dpi), Scale(kRibbonHeight, dpi)};
    ribbon_.Create(hwnd_, kIdRibbon, ribbonBounds, dpi, RibbonLayout(WebsiteLink(services_.links)),
                   tooltip_);
    ribbon_.SetImages(look_.RibbonPictures());
    ribbon_.SetAppGlyph(look_.AppButtonGlyph());
    // F, Office's letter for its application button, is the Forums'; M (menu) is free.
    ribbon_.SetAppButton(kIdAppMenu, L'M');
}

void MainWindow::ApplyLook() {
    ribbon_.SetDpi(look_.Dpi());
    ribbon_.SetImages(look_.RibbonPictures());
    ribbon_.SetAppGlyph(look_.AppButtonGlyph());
    tabs_.SetLook(look_.Font(), look_.TabPictures());
    SetTooltipFont();
    look_.ApplyTo(pageContext_);
}

void MainWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    const SIZE client = ClientAt(dpi != 0 ? dpi : look_.Dpi());
    // The old font, glyphs and pictures go only once nothing uses them any more: the pages
    // take the new ones when laid out below.
    DpiLook old;
    if (dpi != 0 && dpi != look_.Dpi()) {
        old = std::exchange(look_, DpiLook(dpi));
        ApplyLook();
    }
    // Laid out at the new DPI whether or not the size changed.
    laidOutSize_ = SIZE{-1, -1};
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    FitClientArea(client);
    if (laidOutSize_.cx < 0) {
        LayOut();
    }
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

SIZE MainWindow::ClientAt(UINT dpi) const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    const UINT now = look_.Dpi();
    if (client.right == Scale(kClientWidth, now) && client.bottom == Scale(kClientHeight, now)) {
        return SIZE{Scale(kClientWidth, dpi), Scale(kClientHeight, dpi)};
    }
    return SIZE{MulDiv(client.right, static_cast<int>(dpi), static_cast<int>(now)),
                MulDiv(client.bottom, static_cast<int>(dpi), static_cast<int>(now))};
}

void MainWindow::FitClientArea(SIZE client) {
    RECT now{};
    GetClientRect(hwnd_, &now);
    if (now.right == client.cx && now.bottom == client.cy) {
        return;
    }
    RECT window{};
    GetWindowRect(hwnd_, &window);
    SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left + client.cx - now.right,
                 window.bottom - window.top + client.cy - now.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::SetTooltipFont() {
    // At the system's DPI the control has the system's font of itself.
    if (tooltip_ == nullptr || (!tooltipFontSet_ && look_.Dpi() == DpiOfWindow(nullptr))) {
        return;
    }
    tooltipFontSet_ = true;
    SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(look_.TooltipFont()), FALSE);
}

void MainWindow::LayOut() {
    if (hwnd_ == nullptr || tabs_.Control() == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(hwnd_, &client);
    laidOutSize_ = SIZE{client.right, client.bottom};
    const int ribbonHeight = Scale(kRibbonHeight, look_.Dpi());
    ribbon_.SetBounds(RECT{0, 0, client.right, ribbonHeight});
    tabs_.LayOut(RECT{0, ribbonHeight, client.right, client.bottom});
}

// ---- Pages ----

void MainWindow::ShowActivePage() {
    tabs_.ShowActive();
    const Page* shown = FindPage(ActivePageTag());
    if (registry_ && shown != nullptr && shown->WritesPolicy()) {
        MayWritePolicy();
    } else {
        ShowShields(false);
    }
}

bool MainWindow::MayWritePolicy() {
    const bool may = MayWritePolicyKeys(registry_->RootKey());
    const Page* shown = FindPage(ActivePageTag());
    ShowShields(!may && shown != nullptr && shown->WritesPolicy());
    return may;
}

void MainWindow::ShowShields(bool shown) {
    ribbon_.SetShield(kIdSave, shown);
    ribbon_.SetShield(kIdDefaults, shown);
}

int MainWindow::ActivePageTag() const {
    return tabs_.ActiveTag();
}

void MainWindow::SetActivePage(int tag) {
    tabs_.Select(tag);
    ShowActivePage();
}

bool MainWindow::PageTabShown(int tag) const {
    return tabs_.TabShown(tag);
}

// ---- Start-up and end ----

void MainWindow::Start() {
    if (startCounter_.Counter() == 2) {
        // The second start asks once more, without a word.
        services_.linkOpener->Open(hwnd_, L"open", DonationLink(services_.links));
    }
    registry_ = std::make_unique<Registry>(HKEY_CURRENT_USER);

    // A page whose dialogs this system lacks loses its tab. The first page left becomes the
    // active one once it has loaded; when a tab went before it, the page control is set and laid
    // out anew first.
    bool tabRemoved = false;
    bool activeSet = false;
    for (const auto& page : tabs_.Pages()) {
        if (!page->Available()) {
            tabs_.RemoveTab(page->Tag());
            tabRemoved = true;
            continue;
        }
        if (!activeSet && tabRemoved) {
            SetActivePage(page->Tag());
            LayOut();
            activeSet = true;
        }
        page->Open();
        if (!activeSet) {
            SetActivePage(page->Tag());
            activeSet = true;
        }
    }
    OnPagesLoaded();
}

void MainWindow::OnDestroy() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    registry_.reset();
    for (const auto& page : tabs_.Pages()) {
        page->Close();
    }
}

void MainWindow::OnNcDestroy() {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
}

// ---- Messages ----

void MainWindow::OnCommand(int id, int code, HWND control) {
    if (control != nullptr && code != BN_CLICKED) {
        return;
    }
    for (const CommandHandler& command : kCommandHandlers) {
        if (command.id == id) {
            (this->*command.run)();
            return;
        }
    }
}

LRESULT CALLBACK MainWindow::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<MainWindow*>(create->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // The one guard of the frame's messages: a handler's failure is shown, and the message is
    // answered as handled.
    return GuardedMessage(*self->services_.dialogs,
                          [&] { return self->HandleMessage(message, wParam, lParam); });
}

void MainWindow::OnNotify(const NMHDR* header) {
    if (header != nullptr && header->hwndFrom == tabs_.Control() &&
        header->code == static_cast<UINT>(TCN_SELCHANGE)) {
        ShowActivePage();
    }
}

void MainWindow::OnSize(int width, int height) {
    if (width != laidOutSize_.cx || height != laidOutSize_.cy) {
        LayOut();
    }
}

bool MainWindow::OnGetDpiScaledSize(UINT dpi, SIZE* size) const {
    if (size == nullptr || dpi == 0) {
        return false;
    }
    *size = WindowSizeForClient(ClientAt(dpi), kWindowStyle, kWindowExStyle, dpi);
    return true;
}

bool MainWindow::OnSetCursor() const {
    if (!busy_) {
        return false;
    }
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return true;
}

bool MainWindow::OnActivate(WORD state) {
    // Coming back from another window, a dialog or the folder picker, the keyboard returns to
    // the control that had it.
    if (state == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd_, focus)) {
            lastFocus_ = focus;
        }
        return false;
    }
    if (lastFocus_ != nullptr && IsWindow(lastFocus_) && IsChild(hwnd_, lastFocus_) &&
        IsWindowEnabled(lastFocus_) && IsWindowVisible(lastFocus_)) {
        SetFocus(lastFocus_);
        return true;
    }
    return false;
}

void MainWindow::OnSystemChange(UINT message, WPARAM wParam, LPARAM lParam) {
    // The controls that draw themselves need them.
    SendMessageW(ribbon_.Window(), message, wParam, lParam);
    SendMessageW(tabs_.Control(), message, wParam, lParam);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCDESTROY lets go of the handle; DefWindowProc still needs it.
    const HWND hwnd = hwnd_;
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_NOTIFY:
            OnNotify(reinterpret_cast<const NMHDR*>(lParam));
            break;
        case WM_SIZE:
            OnSize(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_GETDPISCALEDSIZE:
            if (OnGetDpiScaledSize(LOWORD(wParam), reinterpret_cast<SIZE*>(lParam))) {
                return TRUE;
            }
            break;
        case WM_DPICHANGED:
            if (lParam != 0) {
                OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
                return 0;
            }
            break;
        case WM_SETCURSOR:
            if (OnSetCursor()) {
                return TRUE;
            }
            break;
        case WM_ACTIVATE:
            if (OnActivate(LOWORD(wParam))) {
                return 0;
            }
            break;
        case WM_SETTINGCHANGE:
        case WM_SYSCOLORCHANGE:
            OnSystemChange(message, wParam, lParam);
            break;
        case WM_CLOSE:
            // The close box and Alt+F4 end the program the way the Exit command does, asking
            // about unsaved changes first.
            OnExit();
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_NCDESTROY:
            OnNcDestroy();
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace lumendock::ui
