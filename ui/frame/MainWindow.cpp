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

// The system's tooltip font, which it hands out for its own DPI, at the window's.
UniqueFont TooltipFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        return UniqueFont();
    }
    LOGFONTW font = metrics.lfStatusFont;
    font.lfHeight =
        MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(DpiOfWindow(nullptr)));
    return UniqueFont(CreateFontIndirectW(&font));
}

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

    dpi_ = services_.dpi != 0 ? services_.dpi : DpiOfWindow(nullptr);
    const SIZE size = WindowSizeForClient({Scale(kClientWidth, dpi_), Scale(kClientHeight, dpi_)},
                                          kWindowStyle, kWindowExStyle, dpi_);
    hwnd_ = CreateWindowExW(kWindowExStyle, kClassName, kCaption, kWindowStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr, instance, this);
    if (hwnd_ == nullptr) {
        return false;
    }
    // Made on a monitor whose DPI is not the system's: its size for that one, before anything
    // is laid out. The frame drawn may also differ from the one computed for a DPI.
    if (services_.dpi == 0) {
        dpi_ = DpiOfWindow(hwnd_);
    }
    FitClientArea({Scale(kClientWidth, dpi_), Scale(kClientHeight, dpi_)});
    Guard([&] { CreateControls(); });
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
        SetFocus(pageControl_);
    }
    UpdateWindow(hwnd_);
}

void MainWindow::Destroy() {
    if (hwnd_ != nullptr) {
        DestroyWindow(hwnd_);
    }
}

// ---- Creation ----

void MainWindow::CreateControls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    InitCommonControls();

    // Made before the pages and the ribbon: their controls are created with them.
    LoadDpiLook();
    tooltip_ = CreateTooltipControl(hwnd_);
    SetTooltipFont();

    PageContext& context = pageContext_;
    context.dialogs = services_.dialogs;
    context.folderPicker = services_.folderPicker;
    context.queryVersion = services_.queryVersion;
    context.registry = [this]() -> Registry& { return *registry_; };
    context.changed = [this](const Page& changed) { OnPageChanged(changed); };
    context.dpi = dpi_;
    context.font = font_.get();
    context.tooltip = tooltip_;
    context.folderGlyph = folderGlyph_.get();
    context.folderGlyphSize = folderGlyphSize_;
    context.missingGlyph = missingGlyph_.get();
    context.missingGlyphSize = missingGlyphSize_;
    context.folderCheck = services_.folderCheck;
    context.showNewerDialog = services_.showNewerDialog;
    for (const PageMaker& make : pageMakers_) {
        pages_.push_back(make(context));
    }
    // The pages lie above the page control (it clips them out of its painting); the tab order
    // still starts at the page control, which MoveFocus takes care of.
    for (const auto& page : pages_) {
        page->Create(hwnd_);
    }
    // Made where LayOut puts it, with its font and pictures before its tabs: each of these set
    // later lays the tabs out again.
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int ribbonHeight = Scale(kRibbonHeight, dpi_);
    pageControl_ = CreateWindowExW(
        0, WC_TABCONTROLW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_MULTILINE, 0, ribbonHeight,
        client.right, std::max(0, static_cast<int>(client.bottom) - ribbonHeight), hwnd_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdPageControl)), instance, nullptr);
    SendMessageW(pageControl_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    TabCtrl_SetImageList(pageControl_, smallImages_.get());
    for (size_t i = 0; i < pages_.size(); ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
        item.pszText = const_cast<wchar_t*>(pages_[i]->Title());
        item.iImage = pages_[i]->Picture();
        item.lParam = pages_[i]->Tag();
        SendMessageW(pageControl_, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }

    RECT ribbonBounds{0, 0, Scale(kClientWidth, dpi_), Scale(kRibbonHeight, dpi_)};
    ribbon_.Create(hwnd_, kIdRibbon, ribbonBounds, dpi_, RibbonLayout(WebsiteLink(services_.links)),
                   tooltip_);
    ribbon_.SetImages(largeImages_.get());
    ribbon_.SetAppGlyph(appButtonGlyph_.get());
    // F, Office's letter for its application button, is the Forums'; M (menu) is free.
    ribbon_.SetAppButton(kIdAppMenu, L'M');

    LayOut();
    ShowActivePage();
}

void MainWindow::LoadDpiLook() {
    folderGlyph_ = LoadIconAt(IDI_FOLDER, 16, dpi_, &folderGlyphSize_);
    // The system's warning sign, small: it marks a folder that does not exist.
    missingGlyphSize_ = Scale(12, dpi_);
    missingGlyph_.reset(static_cast<HICON>(
        LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, missingGlyphSize_, missingGlyphSize_, 0)));
    const LOGFONTW logFont = DialogLogFont(8, dpi_);
    font_.reset(CreateFontIndirectW(&logFont));
    smallImages_ = LoadPictures(kTabPictures, dpi_);
    largeImages_ = LoadPictures(kRibbonPictures, dpi_);
    appButtonGlyph_ = LoadIconAt(IDI_APPBUTTON, 32, dpi_);
}

void MainWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    const SIZE client = ClientAt(dpi != 0 ? dpi : dpi_);
    // The old font, glyphs and pictures go only once nothing uses them any more: the pages
    // take the new ones when laid out below.
    UniqueFont oldFont;
    UniqueIcon oldFolderGlyph;
    UniqueIcon oldMissingGlyph;
    UniqueImageList oldSmallImages;
    UniqueImageList oldLargeImages;
    UniqueIcon oldAppButtonGlyph;
    if (dpi != 0 && dpi != dpi_) {
        dpi_ = dpi;
        oldFont = std::move(font_);
        oldFolderGlyph = std::move(folderGlyph_);
        oldMissingGlyph = std::move(missingGlyph_);
        oldSmallImages = std::move(smallImages_);
        oldLargeImages = std::move(largeImages_);
        oldAppButtonGlyph = std::move(appButtonGlyph_);
        LoadDpiLook();
        ribbon_.SetDpi(dpi_);
        ribbon_.SetImages(largeImages_.get());
        ribbon_.SetAppGlyph(appButtonGlyph_.get());
        SendMessageW(pageControl_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        TabCtrl_SetImageList(pageControl_, smallImages_.get());
        SetTooltipFont();
        pageContext_.dpi = dpi_;
        pageContext_.font = font_.get();
        pageContext_.folderGlyph = folderGlyph_.get();
        pageContext_.folderGlyphSize = folderGlyphSize_;
        pageContext_.missingGlyphSize = missingGlyphSize_;
        pageContext_.missingGlyph = missingGlyph_.get();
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
    if (client.right == Scale(kClientWidth, dpi_) && client.bottom == Scale(kClientHeight, dpi_)) {
        return SIZE{Scale(kClientWidth, dpi), Scale(kClientHeight, dpi)};
    }
    return SIZE{MulDiv(client.right, static_cast<int>(dpi), static_cast<int>(dpi_)),
                MulDiv(client.bottom, static_cast<int>(dpi), static_cast<int>(dpi_))};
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
    if (tooltip_ == nullptr || (!tooltipFont_ && dpi_ == DpiOfWindow(nullptr))) {
        return;
    }
    // The font set before goes only once the control has the new one.
    const UniqueFont old = std::move(tooltipFont_);
    tooltipFont_ = TooltipFont(dpi_);
    SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(tooltipFont_.get()), FALSE);
}

void MainWindow::LayOut() {
    if (hwnd_ == nullptr || pageControl_ == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(hwnd_, &client);
    laidOutSize_ = SIZE{client.right, client.bottom};
    const int ribbonHeight = Scale(kRibbonHeight, dpi_);
    ribbon_.SetBounds(RECT{0, 0, client.right, ribbonHeight});
    const int pagesHeight = std::max(0, static_cast<int>(client.bottom) - ribbonHeight);
    SetWindowPos(pageControl_, nullptr, 0, ribbonHeight, client.right, pagesHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RECT display{0, 0, client.right, pagesHeight};
    TabCtrl_AdjustRect(pageControl_, FALSE, &display);
    for (const auto& page : pages_) {
        SetWindowPos(page->Handle(), nullptr, display.left, ribbonHeight + display.top,
                     std::max(0L, display.right - display.left),
                     std::max(0L, display.bottom - display.top), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (const auto& page : pages_) {
        page->ApplyLook();
    }
}

// ---- Pages ----

Page* MainWindow::FindPage(int tag) const {
    for (const auto& page : pages_) {
        if (page->Tag() == tag) {
            return page.get();
        }
    }
    return nullptr;
}

void MainWindow::ShowActivePage() {
    const int tag = ActivePageTag();
    for (const auto& page : pages_) {
        if (page->Tag() == tag) {
            page->MakeControls();  // once, before the page first shows
        }
        ShowWindow(page->Handle(), page->Tag() == tag ? SW_SHOW : SW_HIDE);
    }
    const Page* shown = FindPage(tag);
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

int MainWindow::TabTag(int index) const {
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    if (index < 0 || !SendMessageW(pageControl_, TCM_GETITEMW, static_cast<WPARAM>(index),
                                   reinterpret_cast<LPARAM>(&item))) {
        return -1;
    }
    return static_cast<int>(item.lParam);
}

int MainWindow::TabOfPage(int tag) const {
    const int count = static_cast<int>(SendMessageW(pageControl_, TCM_GETITEMCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        if (TabTag(index) == tag) {
            return index;
        }
    }
    return -1;
}

int MainWindow::ActivePageTag() const {
    return TabTag(static_cast<int>(SendMessageW(pageControl_, TCM_GETCURSEL, 0, 0)));
}

void MainWindow::SetActivePage(int tag) {
    const int index = TabOfPage(tag);
    if (index >= 0) {
        SendMessageW(pageControl_, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    ShowActivePage();
}

bool MainWindow::PageTabShown(int tag) const {
    return TabOfPage(tag) >= 0;
}

void MainWindow::OnPagesLoaded() {
    for (const auto& page : pages_) {
        if (page->Available()) {
            OnPageChanged(*page);
        }
    }
}

void MainWindow::OnPageChanged(const Page& changed) {
    const std::vector<WindowsPlace> places = changed.CurrentPlaces();
    for (const auto& page : pages_) {
        if (page.get() != &changed) {
            page->OnPageChanged(changed, places);
        }
    }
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
    for (const auto& page : pages_) {
        if (!page->Available()) {
            const int tab = TabOfPage(page->Tag());
            if (tab >= 0) {
                SendMessageW(pageControl_, TCM_DELETEITEM, static_cast<WPARAM>(tab), 0);
            }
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
    for (const auto& page : pages_) {
        page->Close();
    }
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

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header != nullptr && header->hwndFrom == pageControl_ &&
                header->code == static_cast<UINT>(TCN_SELCHANGE)) {
                ShowActivePage();
            }
            break;
        }
        case WM_SIZE:
            if (LOWORD(lParam) != laidOutSize_.cx || HIWORD(lParam) != laidOutSize_.cy) {
                LayOut();
            }
            return 0;
        case WM_GETDPISCALEDSIZE:
            // Asked before WM_DPICHANGED: the rectangle it suggests then has this size.
            if (lParam != 0 && LOWORD(wParam) != 0) {
                *reinterpret_cast<SIZE*>(lParam) = WindowSizeForClient(
                    ClientAt(LOWORD(wParam)), kWindowStyle, kWindowExStyle, LOWORD(wParam));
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
            if (busy_) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_ACTIVATE:
            // Coming back from another window, a dialog or the folder picker, the keyboard
            // returns to the control that had it.
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                if (focus != nullptr && IsChild(hwnd_, focus)) {
                    lastFocus_ = focus;
                }
            } else if (lastFocus_ != nullptr && IsWindow(lastFocus_) &&
                       IsChild(hwnd_, lastFocus_) && IsWindowEnabled(lastFocus_) &&
                       IsWindowVisible(lastFocus_)) {
                SetFocus(lastFocus_);
                return 0;
            }
            break;
        case WM_SETTINGCHANGE:
        case WM_SYSCOLORCHANGE:
            // Top-level windows alone hear of these; the controls that draw themselves need them.
            SendMessageW(ribbon_.Window(), message, wParam, lParam);
            SendMessageW(pageControl_, message, wParam, lParam);
            InvalidateRect(hwnd_, nullptr, TRUE);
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
            SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            hwnd_ = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace lumendock::ui
