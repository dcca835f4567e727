/*
 * Builds and runs the program's main window: a ribbon along the top, a tab control below it, and
 * two child page windows whose controls come from PageLayout() and are sized for the window's DPI.
 * Create makes the window and its controls first, then counts the start and runs FormCreate, which
 * fills the folder lists, removes the Windows tab on systems before Windows 2000/ME, and loads
 * both pages. Each page's tag is stored in its tab's lParam, so the tab index and the page stay
 * matched after a tab is removed. Messages from the controls reach HandleChildMessage from both
 * PageProc and WndProc. PreTranslateMessage gives the window its own Tab and Ctrl+Tab handling.
 */
#include "ui/frm_Placesbar.h"

#include <algorithm>
#include <utility>

#include "shell/FolderComboDrawing.h"
#include "shell/WindowsVersionName.h"
#include "ui/ErrorGuard.h"
#include "ui/Layout.h"
#include "ui/Links.h"
#include "ui/ResourceIds.h"
#include "ui/Win32Helpers.h"

namespace lumendock::ui {

namespace {

// Window class shared by both page windows; it is registered together with the main class, and its
// procedure forwards control notifications to the main window.
constexpr wchar_t kPageClassName[] = L"LumendockPage";

// The ribbon's groups and commands, left to right.
std::vector<RibbonGroup> RibbonLayout(const std::wstring& websiteAddress) {
    // Three groups, in order: Commands, Help and Contact Us. The website command's hint is the
    // address passed in; the other strings are fixed.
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

// A class painted in the button face, as every window of the program is.
bool RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HICON icon,
                         HICON smallIcon) {
    // Zero-initialising leaves the class style and extra bytes at zero; only the fields set below
    // differ.
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Win32 takes a system colour as a background brush when it is given as its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    windowClass.hIcon = icon;
    windowClass.hIconSm = smallIcon;
    return RegisterClassExW(&windowClass) != 0;
}

// The handler each ribbon command runs.
struct CommandHandler {
    // Matched against the command id that OnCommand receives.
    int id;
    // Pointer to the member that runs the command; OnCommand calls it through Guard.
    void (TfrmPlacesBar::*run)();
};
// OnCommand scans this table in order, and an id missing from it does nothing. The Website command
// runs btnBarInfoClick.
constexpr CommandHandler kCommandHandlers[] = {
    {kIdSave, &TfrmPlacesBar::btnBarSaveClick},
    {kIdDefaults, &TfrmPlacesBar::btnBarDefaultsClick},
    {kIdTest, &TfrmPlacesBar::btnBarTestClick},
    {kIdExit, &TfrmPlacesBar::btnBarExitClick},
    {kIdAbout, &TfrmPlacesBar::btnBarAboutClick},
    {kIdForums, &TfrmPlacesBar::btnBarForumsClick},
    {kIdDonate, &TfrmPlacesBar::btnBarDonateClick},
    {kIdWebsite, &TfrmPlacesBar::btnBarInfoClick},
    {kIdEmail, &TfrmPlacesBar::bnBarEmailClick},
};

// The field each label of the layout is kept in.
constexpr std::pair<int, HWND TfrmPlacesBar::*> kLabelFields[] = {
    {kIdLabelWin2kInfo, &TfrmPlacesBar::lblWin2kInfo},
    {kIdLabelSystemFolders, &TfrmPlacesBar::lblSytemFolders},
    {kIdLabelUserFolders, &TfrmPlacesBar::lblUserFolders},
    {kIdLabelOfficeInfo, &TfrmPlacesBar::lblOfficeInfo},
    {kIdLabelFolderName, &TfrmPlacesBar::lblFolderName},
    {kIdLabelOfficeFolder, &TfrmPlacesBar::lblOfficeFolder},
};

}  // namespace

// Every message handler and creation step goes through here, so an error is shown in a dialog
// instead of leaving the window procedure.
template <typename F>
void TfrmPlacesBar::Guard(F&& f) noexcept {
    Guarded(*services_.dialogs, std::forward<F>(f));
}

// Only keeps the services; no window exists until Create or CreateBare.
TfrmPlacesBar::TfrmPlacesBar(AppServices services) : services_(std::move(services)) {}

// DestroyWindow sends WM_DESTROY, which runs FormDestroy, and then WM_NCDESTROY, which clears
// hwnd_.
TfrmPlacesBar::~TfrmPlacesBar() {
    Destroy();
}

// Returns false only when the window itself could not be made. After that, failures in CountStart
// or FormCreate are shown, and the window is still used.
bool TfrmPlacesBar::Create() {
    if (!CreateWindowWithControls()) {
        return false;
    }
    // The components finish loading: the counter counts this start before FormCreate runs, and
    // its first-start prompt shows while the window is still hidden.
    acAppStartCounter1.clock = services_.localTime;
    // Hooked up before CountStart so that a first start can call back into the form.
    acAppStartCounter1.onFirstStart = [this] { acAppStartCounter1FirstStart(); };
    // Guarded on its own, so a failed count does not stop FormCreate from running.
    Guard([&] { acAppStartCounter1.CountStart(); });
    // The window opens whatever FormCreate ran into: the error is shown and the steps after it
    // are skipped.
    Guard([&] { FormCreate(); });
    return true;
}

// The window and its controls without the start counter or FormCreate, so no registry is opened
// and the folder lists stay empty.
bool TfrmPlacesBar::CreateBare() {
    return CreateWindowWithControls();
}

// Shared by Create and CreateBare. It returns false when class registration or window creation
// fails, and true even when CreateControls fails partway.
bool TfrmPlacesBar::CreateWindowWithControls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // A function-local static, so the classes are registered once per process. RegisterClassExW
    // would fail on a second registration of the same name. A failed registration is remembered,
    // and every later call returns false.
    static const bool classesRegistered = [instance] {
        const auto icon = [instance](int metricX, int metricY) {
            // LR_SHARED leaves the icon to the system, so it is never destroyed here; the sizes
            // come from the current icon metrics.
            return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_LUMENDOCK),
                                                 IMAGE_ICON, GetSystemMetrics(metricX),
                                                 GetSystemMetrics(metricY), LR_SHARED));
        };
        // Because of the short-circuit, the page class is not registered when the main class
        // fails.
        return RegisterWindowClass(instance, kClassName, &TfrmPlacesBar::WndProc,
                                   icon(SM_CXICON, SM_CYICON), icon(SM_CXSMICON, SM_CYSMICON)) &&
               RegisterWindowClass(instance, kPageClassName, &TfrmPlacesBar::PageProc, nullptr,
                                   nullptr);
    }();
    if (!classesRegistered) {
        return false;
    }

    dpi_ = DpiOfWindow(nullptr);
    // The client area wanted at this DPI; AdjustWindowRectEx then grows it to the outer size that
    // the caption and thick frame need.
    RECT frame{0, 0, Scale(kClientWidth, dpi_), Scale(kClientHeight, dpi_)};
    const DWORD style =
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
    // Passing `this` lets WndProc store the instance at WM_NCCREATE, so hwnd_ is set before
    // CreateWindowExW returns.
    hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, kCaption, style, CW_USEDEFAULT,
                            CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                            nullptr, nullptr, instance, this);
    if (hwnd_ == nullptr) {
        return false;
    }
    // A failure is shown, but the window is kept and creation still counts as a success.
    Guard([&] { CreateControls(); });
    return true;
}

// Does nothing before the window exists or after it has been destroyed.
void TfrmPlacesBar::Show(int showCommand) {
    if (hwnd_ == nullptr) {
        return;
    }
    RECT window{};
    GetWindowRect(hwnd_, &window);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // Centred in the work area with integer division: in a 1920-wide work area starting at 0, an
    // 800-wide window is placed at x = 560. SWP_NOSIZE keeps the size that was computed at
    // creation.
    SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
    // Focus goes to the page control unless a child of this window already has it.
    if (GetFocus() == nullptr || !IsChild(hwnd_, GetFocus())) {
        SetFocus(pcMain);
    }
}

// Safe to call twice, because WM_NCDESTROY resets hwnd_ to null.
void TfrmPlacesBar::Destroy() {
    if (hwnd_ != nullptr) {
        DestroyWindow(hwnd_);
    }
}

// ---- Creation ----

void TfrmPlacesBar::CreatePage(HWND& page, int tag) {
    // Pages start with zero size and without WS_VISIBLE; LayOut sizes them and ShowActivePage
    // shows one. Any tag other than the Windows tag gets the Office page id.
    page = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClassName, L"",
                           WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, hwnd_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(
                               tag == kWindowsPageTag ? kIdWindowsPage : kIdOfficePage)),
                           GetModuleHandleW(nullptr), nullptr);
    // The tag lets later code tell the two pages apart by their window alone.
    HwndSetTag(page, tag);
}

// Order matters: the pages exist before the layout loop places controls on them, and ApplyFonts
// runs before LayOut because LayOut measures labels with font_.
void TfrmPlacesBar::CreateControls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // Registers the common-control classes that the tab control and the tooltip below need.
    InitCommonControls();

    // Small pictures serve the tabs and large ones the ribbon; both are loaded for the window's
    // DPI.
    ilSmallImages = LoadPictures(16, dpi_);
    ilLargeImages = LoadPictures(32, dpi_);
    // folderGlyphSize_ receives the size actually loaded, which is then handed to each FolderEdit.
    folderGlyph_ = LoadIconAt(IDI_FOLDER, 16, dpi_, &folderGlyphSize_);
    appButtonGlyph_ = LoadIconAt(IDI_APPBUTTON, 32, dpi_);

    // The pages lie above the page control (it clips them out of its painting); the tab order
    // still starts at the page control, which MoveFocus takes care of.
    CreatePage(tsWin2K, kWindowsPageTag);
    // Both pages are created before pcMain, so they come before it in z-order.
    CreatePage(tsOffice2K, kOfficePageTag);
    pcMain = CreateWindowExW(
        0, WC_TABCONTROLW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_MULTILINE, 0, 0, 0, 0, hwnd_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdPageControl)), instance, nullptr);
    // The tabs' image indices below refer to this list.
    TabCtrl_SetImageList(pcMain, ilSmallImages.get());
    // Each tab's tag goes into its lParam. TabTag reads it back, so pages are found by tag and not
    // by index, which changes when FormCreate deletes the Windows tab.
    const struct {
        const wchar_t* caption;
        int image;
        int tag;
    } tabs[] = {{L"Windows", kPictureWindows, kWindowsPageTag},
                {L"Office", kPictureOffice, kOfficePageTag}};
    // The bound matches the two entries of the tabs table.
    for (int i = 0; i < 2; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
        item.pszText = const_cast<wchar_t*>(tabs[i].caption);
        item.iImage = tabs[i].image;
        item.lParam = tabs[i].tag;
        SendMessageW(pcMain, TCM_INSERTITEMW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
    }

    // Owned by the main window; TTS_NOPREFIX shows ampersands as written.
    tooltip_ =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance, nullptr);

    // Clicks on a folder button are guarded here. The checkbox clicks are guarded in OnCommand.
    auto onFolderButton = [this](FolderEdit& sender) {
        Guard([&] { btnFolderPicker1Click(sender); });
    };
    auto onCustomClick = [this](CheckBox& sender) { chkWin2K0Click(sender); };

    // One pass over the layout creates each control on its page, with its id. Positions are all
    // zero until LayOut runs.
    for (const PlacedControl& placed : PageLayout()) {
        const HWND page = PageOf(placed.page);
        const HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(placed.id));
        HWND control = nullptr;
        switch (placed.kind) {
            case ControlKind::Label:
            case ControlKind::WrappedLabel:
                // Label is a single line that LayOut sizes to its text; WrappedLabel wraps inside
                // its layout rectangle.
                control = CreateWindowExW(
                    0, L"STATIC", placed.caption,
                    WS_CHILD | WS_VISIBLE | SS_NOPREFIX |
                        (placed.kind == ControlKind::Label ? SS_LEFTNOWORDWRAP : SS_LEFT),
                    0, 0, 0, 0, page, id, instance, nullptr);
                break;
            case ControlKind::FolderList:
                // Owner-drawn with a fixed item height (WM_MEASUREITEM), painted by
                // cboWin2KPlace0DrawItem, and kept sorted by the text of each entry.
                control = CreateWindowExW(0, WC_COMBOBOXW, L"",
                                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL |
                                              CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE |
                                              CBS_HASSTRINGS | CBS_SORT,
                                          0, 0, 0, 0, page, id, instance, nullptr);
                // The folder list ids run on from kIdFolderList0, one per slot of cboWin2KPlace.
                cboWin2KPlace[placed.id - kIdFolderList0] = control;
                break;
            case ControlKind::CheckBox:
                control = CreateWindowExW(0, L"BUTTON", placed.caption,
                                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0,
                                          0, 0, 0, page, id, instance, nullptr);
                // Only the Office switch gets its own handler; the custom boxes share
                // onCustomClick and are indexed from kIdCustomBox0.
                if (placed.id == kIdOfficeSwitch) {
                    chkOfficePlacesBar.Attach(control,
                                              [this](CheckBox&) { chkOfficePlacesBarClick(); });
                } else {
                    chkWin2K[placed.id - kIdCustomBox0].Attach(control, onCustomClick);
                }
                break;
            case ControlKind::NameEdit:
                control = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                                          0, 0, page, id, instance, nullptr);
                // Only typing is limited: a longer stored name is shown and saved whole.
                SendMessageW(control, EM_SETLIMITTEXT, 15, 0);
                // Indexed by id offset from kIdOfficeName0, in the same way as the folder lists.
                edtOfficeName[placed.id - kIdOfficeName0] = control;
                break;
            case ControlKind::FolderEdit: {
                // Created with an empty rectangle; LayOut gives it its bounds through SetBounds.
                FolderEdit& edit = FolderEditOf(placed.id);
                edit.Create(page, placed.id, RECT{}, onFolderButton);
                edit.SetGlyph(folderGlyph_.get(), folderGlyphSize_);
                control = edit.Handle();
                TTTOOLINFOW tool{};
                tool.cbSize = sizeof tool;
                // With TTF_IDISHWND, uId is the folder button's window, so the tip shows over that
                // button. TTF_SUBCLASS lets the tooltip see the mouse messages without any
                // relaying.
                tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
                tool.hwnd = control;
                tool.uId = reinterpret_cast<UINT_PTR>(edit.Button());
                tool.lpszText = const_cast<wchar_t*>(L"Select Folder");
                SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
                break;
            }
        }
        // The layout's tag is stored on the control, so it can be told apart from its window
        // alone.
        if (control != nullptr) {
            HwndSetTag(control, placed.tag);
        }
        // Stores the control in the field whose label id matches; controls that are not listed
        // match no entry.
        for (const auto& [labelId, field] : kLabelFields) {
            if (labelId == placed.id) {
                this->*field = control;
            }
        }
    }

    // Row 0 is the column's visible label. Rows 1 to 4 are hidden statics on the same page, named
    // after it: a column labelled "X" gives "X (place 2)" through "X (place 5)". This relies on
    // the label fields having been filled by the loop above.
    const auto nameRows = [instance](std::array<HWND, 5>& rows, HWND columnLabel) {
        rows[0] = columnLabel;
        const std::wstring column = HwndGetText(columnLabel);
        for (int row = 1; row < 5; ++row) {
            const std::wstring name = column + L" (place " + std::to_wstring(row + 1) + L")";
            rows[row] = CreateWindowExW(0, L"STATIC", name.c_str(), WS_CHILD | SS_NOPREFIX, 0, 0, 0,
                                        0, GetParent(columnLabel), nullptr, instance, nullptr);
        }
    };
    nameRows(lblWin2KPlaceRow, lblSytemFolders);
    nameRows(lblWin2KFolderRow, lblUserFolders);
    nameRows(lblOfficeNameRow, lblFolderName);
    nameRows(lblOfficeFolderRow, lblOfficeFolder);

    // The ribbon starts at full client width and height; LayOut resets its bounds on every
    // WM_SIZE.
    RECT ribbonBounds{0, 0, Scale(kClientWidth, dpi_), Scale(kRibbonHeight, dpi_)};
    dxRibbon1.Create(hwnd_, kIdRibbon, ribbonBounds, dpi_,
                     RibbonLayout(WebsiteLink(services_.links)));
    // The ribbon's picture indices come from RibbonLayout and refer to this large list.
    dxRibbon1.SetImages(ilLargeImages.get());
    dxRibbon1.SetAppGlyph(appButtonGlyph_.get());

    // Fonts, then positions, then visibility: label sizes depend on the font, and only the active
    // page may show.
    ApplyFonts();
    LayOut();
    ShowActivePage();
}

void TfrmPlacesBar::ApplyFonts() {
    // An 8-point dialog font for this DPI. Resetting font_ releases any font made earlier.
    const LOGFONTW logFont = DialogLogFont(8, dpi_);
    font_.reset(CreateFontIndirectW(&logFont));
    const WPARAM font = reinterpret_cast<WPARAM>(font_.get());
    SendMessageW(pcMain, WM_SETFONT, font, FALSE);
    // Reaches every child of each page, the hidden name rows included; FALSE defers the repaint to
    // the layout that follows.
    for (HWND page : {tsWin2K, tsOffice2K}) {
        for (HWND child = GetWindow(page, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            SendMessageW(child, WM_SETFONT, font, FALSE);
        }
    }
    // FolderEdits are set through SetFont, so the font reaches each part of them.
    for (auto* edits : {&edtWin2KFolder, &edtOfficeFolder}) {
        for (FolderEdit& edit : *edits) {
            edit.SetFont(font_.get());
        }
    }
}

// WM_SIZE already arrives during CreateWindowExW, before the controls exist; the null checks make
// that call do nothing.
void TfrmPlacesBar::LayOut() {
    if (hwnd_ == nullptr || pcMain == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int ribbonHeight = Scale(kRibbonHeight, dpi_);
    dxRibbon1.SetBounds(RECT{0, 0, client.right, ribbonHeight});
    // Clamped so that a window shorter than the ribbon gives a zero height, not a negative one.
    const int pagesHeight = std::max(0, static_cast<int>(client.bottom) - ribbonHeight);
    SetWindowPos(pcMain, nullptr, 0, ribbonHeight, client.right, pagesHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RECT display{0, 0, client.right, pagesHeight};
    // FALSE turns the tab control's rectangle into its display area. The pages are children of the
    // main window, not of pcMain, so ribbonHeight is added to their top.
    TabCtrl_AdjustRect(pcMain, FALSE, &display);
    for (HWND page : {tsWin2K, tsOffice2K}) {
        SetWindowPos(page, nullptr, display.left, ribbonHeight + display.top,
                     std::max(0L, display.right - display.left),
                     std::max(0L, display.bottom - display.top), SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Each control is found by its id on its page and placed at its layout rectangle, scaled for
    // the DPI.
    for (const PlacedControl& placed : PageLayout()) {
        const HWND control = GetDlgItem(PageOf(placed.page), placed.id);
        RECT bounds{Scale(placed.x, dpi_), Scale(placed.y, dpi_),
                    Scale(placed.x + placed.width, dpi_), Scale(placed.y + placed.height, dpi_)};
        if (placed.kind == ControlKind::FolderList) {
            // A combo's window height includes its drop-down list: room for every entry.
            bounds.bottom += Scale(kFolderEntryHeight * 18 + 4, dpi_);
            SetWindowPos(control, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                         bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
            // Resizing recomputes the selection field's height from the font: set it last.
            SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                         Scale(kFolderEntryHeight, dpi_));
            continue;
        }
        if (placed.kind == ControlKind::FolderEdit) {
            FolderEditOf(placed.id).SetBounds(bounds);
            continue;
        }
        // The layout's width and height are replaced by the measured text size.
        if (placed.kind == ControlKind::Label) {
            // One-line labels take the size of their text, whatever the font's width.
            const SIZE extent = TextExtent(placed.caption);
            bounds.right = bounds.left + extent.cx;
            bounds.bottom = bounds.top + extent.cy;
        }
        SetWindowPos(control, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                     bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Measures with font_ on the window's DC. It returns 0 by 0 when no DC can be had.
SIZE TfrmPlacesBar::TextExtent(const wchar_t* text) const {
    SIZE extent{0, 0};
    HDC dc = GetDC(hwnd_);
    if (dc == nullptr) {
        return extent;
    }
    {
        // The inner scope restores the previous font before the DC is released.
        SelectGuard select(dc, font_.get());
        GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent);
    }
    ReleaseDC(hwnd_, dc);
    return extent;
}

// Any tag other than the Windows tag gives the Office page.
HWND TfrmPlacesBar::PageOf(int tag) const {
    return tag == kWindowsPageTag ? tsWin2K : tsOffice2K;
}

// When no tab is selected, ActivePageTag is -1 and both pages are hidden.
void TfrmPlacesBar::ShowActivePage() {
    const int tag = ActivePageTag();
    ShowWindow(tsWin2K, tag == kWindowsPageTag ? SW_SHOW : SW_HIDE);
    ShowWindow(tsOffice2K, tag == kOfficePageTag ? SW_SHOW : SW_HIDE);
}

// Returns -1 for a negative index (TCM_GETCURSEL gives -1 when nothing is selected) or when the
// tab cannot be read.
int TfrmPlacesBar::TabTag(int index) const {
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    if (index < 0 || !SendMessageW(pcMain, TCM_GETITEMW, static_cast<WPARAM>(index),
                                   reinterpret_cast<LPARAM>(&item))) {
        return -1;
    }
    return static_cast<int>(item.lParam);
}

// Returns -1 when no tab carries the tag, for example the Windows page after FormCreate has
// removed its tab.
int TfrmPlacesBar::TabOfPage(int tag) const {
    const int count = static_cast<int>(SendMessageW(pcMain, TCM_GETITEMCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        if (TabTag(index) == tag) {
            return index;
        }
    }
    return -1;
}

int TfrmPlacesBar::ActivePageTag() const {
    return TabTag(static_cast<int>(SendMessageW(pcMain, TCM_GETCURSEL, 0, 0)));
}

// An unknown tag leaves the selection as it is, but the pages are still synced with it.
void TfrmPlacesBar::SetActivePage(int tag) {
    const int index = TabOfPage(tag);
    if (index >= 0) {
        SendMessageW(pcMain, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    ShowActivePage();
}

bool TfrmPlacesBar::PageTabShown(int tag) const {
    return TabOfPage(tag) >= 0;
}

// ---- FormCreate / FormDestroy ----

void TfrmPlacesBar::FormCreate() {
    // The counter has already been advanced by CountStart in Create, so this is true on the second
    // start only.
    if (acAppStartCounter1.Counter() == 2) {
        // The second start asks once more, without a word.
        services_.linkOpener->Open(hwnd_, L"open", DonationLink(services_.links));
    }
    // Settings are read and written under the current user's hive.
    FRegistry = std::make_unique<Registry>(HKEY_CURRENT_USER);

    // Every folder edit starts disabled, whatever its page.
    for (const PlacedControl& placed : PageLayout()) {
        if (placed.kind == ControlKind::FolderEdit) {
            FolderEditOf(placed.id).SetEnabled(false);
        }
    }

    // The version is queried again for the image lists, because their choice depends on the
    // version name.
    if (shell::IsWin2KOrLater(services_.queryVersion())) {
        shell::LoadSystemImageLists(systemImageLists,
                                    shell::GetWindowsVersionName(services_.queryVersion()));
        // Each folder is located and its icon looked up once, whatever the number of lists.
        const shell::IconIndexLookup iconIndexOf =
            shell::RememberingLookup(shell::ShellIconIndexLookup(hwnd_));
        // All lists are filled from the same lookup and into the same sysFolders_, which
        // FormDestroy clears.
        for (HWND combo : cboWin2KPlace) {
            shell::FillFolderList(combo, iconIndexOf, sysFolders_);
        }
        // Runs after the lists are filled, and then shows the Windows page.
        InitWin2KPlaces();
        SetActivePage(kWindowsPageTag);
    } else {
        // Before Windows 2000/ME the file dialogs have no Places Bar: only the Office page.
        const int windowsTab = TabOfPage(kWindowsPageTag);
        // The tab may already be gone; then nothing is deleted.
        if (windowsTab >= 0) {
            SendMessageW(pcMain, TCM_DELETEITEM, static_cast<WPARAM>(windowsTab), 0);
        }
        SetActivePage(kOfficePageTag);
        // Removing a tab can change the tab control's display area, so the pages are sized again.
        LayOut();
    }

    // Runs on both branches; then the Office switch's click handler runs once, just as a click
    // would run it.
    InitOfficePlaces();
    chkOfficePlacesBarClick();
}

// The flag makes a second call do nothing. The lists are detached before sysFolders_, the storage
// they were filled from, is cleared.
void TfrmPlacesBar::FormDestroy() {
    if (formDestroyed_) {
        return;
    }
    formDestroyed_ = true;
    FRegistry.reset();
    for (HWND combo : cboWin2KPlace) {
        if (combo != nullptr) {
            shell::DetachSpecialFolders(combo);
        }
    }
    sysFolders_.clear();
}

// ---- Folder lists ----

FolderEdit& TfrmPlacesBar::FolderEditOf(int id) {
    // Office ids are assumed to start above the Windows ids: any id at or over kIdOfficeFolder0 is
    // an Office edit.
    return id >= kIdOfficeFolder0 ? edtOfficeFolder[id - kIdOfficeFolder0]
                                  : edtWin2KFolder[id - kIdWindowsFolder0];
}

// Returns -1 for any window that is not one of the five folder lists.
int TfrmPlacesBar::RowOfFolderList(HWND combo) const {
    for (int row = 0; row < 5; ++row) {
        if (cboWin2KPlace[row] == combo) {
            return row;
        }
    }
    return -1;
}

// Draws one entry of a folder list in that row's colours; the highlight colours take over while
// the entry is selected.
void TfrmPlacesBar::cboWin2KPlace0DrawItem(const DRAWITEMSTRUCT& item) {
    const int row = RowOfFolderList(item.hwndItem);
    if (row < 0) {
        return;
    }
    const ListColours colours = listColours_[row];
    shell::FolderEntryLook look{GetSysColor(colours.brush), GetSysColor(colours.text)};
    if ((item.itemState & ODS_SELECTED) != 0) {
        look = {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
    }
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    SelectGuard selectFont(item.hDC, font);
    // itemID is -1 when the list has no selection: only the background is painted.
    if (item.itemID == static_cast<UINT>(-1)) {
        // No entry: only the background.
        SetBkColor(item.hDC, look.brush);
        ExtTextOutW(item.hDC, 0, 0, ETO_OPAQUE, &item.rcItem, nullptr, 0, nullptr);
    } else {
        const int index = static_cast<int>(item.itemID);
        const shell::SpecialFolder* folder = shell::SpecialFolderAt(item.hwndItem, index);
        const LRESULT cchText = SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
        std::wstring text;
        if (cchText > 0) {
            // One extra character for the terminator. The string is then cut to the count actually
            // copied, or to empty when CB_GETLBTEXT fails and returns CB_ERR (-1).
            text.resize(static_cast<size_t>(cchText) + 1);
            const LRESULT copied = SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID,
                                                reinterpret_cast<LPARAM>(text.data()));
            text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        }
        // An entry without folder data is passed icon index -1.
        shell::DrawFolderEntry(item.hDC, item.rcItem, systemImageLists.small,
                               folder != nullptr ? folder->iconIndex : -1, text, look);
    }
    // Drawn last, so the focus rectangle lies over the entry.
    if ((item.itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(item.hDC, &item.rcItem);
    }
}

// ---- Messages ----

void TfrmPlacesBar::OnCommand(int id, int code, HWND control) {
    // The five custom boxes have consecutive ids from kIdCustomBox0; only their clicks are routed.
    if (id >= kIdCustomBox0 && id < kIdCustomBox0 + 5 && code == BN_CLICKED) {
        Guard([&] { chkWin2K[id - kIdCustomBox0].OnClicked(); });
        return;
    }
    if (id == kIdOfficeSwitch && code == BN_CLICKED) {
        Guard([&] { chkOfficePlacesBar.OnClicked(); });
        return;
    }
    // Other notifications from controls, such as combo changes, stop here. Commands with no
    // control window, such as menu and accelerator commands, go on to the table.
    if (control != nullptr && code != BN_CLICKED) {
        return;
    }
    for (const CommandHandler& command : kCommandHandlers) {
        if (command.id == id) {
            Guard([&] { (this->*command.run)(); });
            return;
        }
    }
}

// True for the window of any folder edit on either page, or any Office name edit.
bool TfrmPlacesBar::IsPageEdit(HWND hwnd) const {
    for (const auto* edits : {&edtWin2KFolder, &edtOfficeFolder}) {
        for (const FolderEdit& edit : *edits) {
            if (edit.Handle() == hwnd) {
                return true;
            }
        }
    }
    return std::find(edtOfficeName.begin(), edtOfficeName.end(), hwnd) != edtOfficeName.end();
}

HBRUSH TfrmPlacesBar::OnControlColour(HDC dc, HWND control, bool isStatic) {
    // Disabled edits ask for their colours with WM_CTLCOLORSTATIC; they are painted in
    // FolderEdit's disabled colour with grey text.
    if (isStatic && IsPageEdit(control) && !IsWindowEnabled(control)) {
        const int colour = FolderEdit::DisabledColourIndex();
        SetBkColor(dc, GetSysColor(colour));
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        return GetSysColorBrush(colour);
    }
    // Folder lists take their row's colours from listColours_, the same ones that
    // cboWin2KPlace0DrawItem uses.
    const int row = RowOfFolderList(control);
    if (row >= 0) {
        SetBkColor(dc, GetSysColor(listColours_[row].brush));
        SetTextColor(dc, GetSysColor(listColours_[row].text));
        return GetSysColorBrush(listColours_[row].brush);
    }
    // A null brush leaves the message to the default handling.
    return nullptr;
}

// Controls on the pages notify their page window, not the main window, so PageProc and
// HandleMessage both pass messages through here. It returns false when the message is left to the
// default handling.
bool TfrmPlacesBar::HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                       LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            result = 0;
            return true;
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (item != nullptr && item->CtlType == ODT_COMBOBOX) {
                // Every entry gets the same height, matching CB_SETITEMHEIGHT in LayOut.
                item->itemHeight = static_cast<UINT>(Scale(kFolderEntryHeight, dpi_));
                result = TRUE;
                return true;
            }
            return false;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item != nullptr && item->CtlType == ODT_COMBOBOX) {
                // Guarded, so a drawing error is shown; the message counts as handled either way.
                Guard([&] { cboWin2KPlace0DrawItem(*item); });
                result = TRUE;
                return true;
            }
            return false;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX: {
            const HBRUSH brush =
                OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                message == WM_CTLCOLORSTATIC);
            if (brush != nullptr) {
                result = reinterpret_cast<LRESULT>(brush);
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

// The instance is taken from the main window's user data, so the pages need no user data of their
// own.
LRESULT CALLBACK TfrmPlacesBar::PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND main = GetParent(hwnd);
    auto* self = reinterpret_cast<TfrmPlacesBar*>(GetWindowLongPtrW(main, GWLP_USERDATA));
    if (self != nullptr) {
        LRESULT result = 0;
        if (self->HandleChildMessage(message, wParam, lParam, result)) {
            return result;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// WM_NCCREATE carries the instance given to CreateWindowExW. Messages that arrive before it, or
// after WM_NCDESTROY clears the user data, go to DefWindowProc.
LRESULT CALLBACK TfrmPlacesBar::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<TfrmPlacesBar*>(create->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TfrmPlacesBar*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT TfrmPlacesBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The tab control and the ribbon are children of the main window, so their notifications also
    // go through the child handler first.
    if (HandleChildMessage(message, wParam, lParam, result)) {
        return result;
    }
    switch (message) {
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header != nullptr && header->hwndFrom == pcMain &&
                header->code == static_cast<UINT>(TCN_SELCHANGE)) {
                // Changing tabs only shows the matching page and hides the other.
                ShowActivePage();
            }
            break;
        }
        case WM_SIZE:
            LayOut();
            return 0;
        case WM_SETCURSOR:
            // While busy_ is set, the wait cursor replaces every cursor over the window.
            if (busy_) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_ACTIVATE:
            // Coming back from another window, a dialog or the folder picker, the keyboard
            // returns to the control that had it.
            if (LOWORD(wParam) == WA_INACTIVE) {
                // Only a control inside this window is remembered, so focus never returns to a
                // foreign window.
                const HWND focus = GetFocus();
                if (focus != nullptr && IsChild(hwnd_, focus)) {
                    lastFocus_ = focus;
                }
            } else if (lastFocus_ != nullptr && IsWindow(lastFocus_) &&
                       IsChild(hwnd_, lastFocus_) && IsWindowEnabled(lastFocus_) &&
                       IsWindowVisible(lastFocus_)) {
                // Returning 0 keeps DefWindowProc from moving the focus to the window itself.
                SetFocus(lastFocus_);
                return 0;
            }
            break;
        case WM_SETTINGCHANGE:
        case WM_SYSCOLORCHANGE:
            // Top-level windows alone hear of these; the controls that draw themselves need them.
            SendMessageW(dxRibbon1.Window(), message, wParam, lParam);
            SendMessageW(pcMain, message, wParam, lParam);
            InvalidateRect(hwnd_, nullptr, TRUE);
            break;
        case WM_CLOSE:
            // Closing the window ends the program the way the Exit command does.
            Guard([&] { btnBarExitClick(); });
            return 0;
        case WM_DESTROY:
            Guard([&] { FormDestroy(); });
            return 0;
        case WM_NCDESTROY:
            // Clearing the user data sends later messages to DefWindowProc, and a null hwnd_ makes
            // Show and Destroy do nothing.
            SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            hwnd_ = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// ---- Keyboard ----

std::vector<HWND> TfrmPlacesBar::TabStops() const {
    // The 256 cap ends the walk if GetNextDlgTabItem never returns to the first stop.
    std::vector<HWND> stops;
    const HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    for (HWND stop = first; stop != nullptr && stops.size() < 256;) {
        stops.push_back(stop);
        stop = GetNextDlgTabItem(hwnd_, stop, FALSE);
        if (stop == first) {
            break;
        }
    }
    // The page control leads, then its page, then the ribbon.
    const auto tabs = std::find(stops.begin(), stops.end(), pcMain);
    if (tabs != stops.end()) {
        // Only pcMain moves, to the front: [ribbon, a, b, pcMain] becomes [pcMain, ribbon, a, b].
        std::rotate(stops.begin(), tabs, tabs + 1);
    }
    return stops;
}

// Returns false only when there are no tab stops at all.
bool TfrmPlacesBar::MoveFocus(bool backwards) {
    const std::vector<HWND> stops = TabStops();
    if (stops.empty()) {
        return false;
    }
    HWND focus = GetFocus();
    // A combo's inner window or the like: count it as its control.
    while (focus != nullptr && std::find(stops.begin(), stops.end(), focus) == stops.end() &&
           GetParent(focus) != hwnd_ && focus != hwnd_) {
        focus = GetParent(focus);
    }
    const auto at = std::find(stops.begin(), stops.end(), focus);
    size_t next = 0;
    if (at == stops.end()) {
        // When the focus is on no stop, forward goes to the first stop and backwards to the last.
        next = backwards ? stops.size() - 1 : 0;
    } else {
        const size_t index = static_cast<size_t>(at - stops.begin());
        // Wraps around both ends: with 4 stops, backwards from index 0 gives (0 + 3) % 4 = 3, and
        // forward from index 3 gives 0.
        next = backwards ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
    }
    const HWND target = stops[next];
    // Clears the hidden-focus UI state, so the focus rectangle shows after a keyboard move.
    SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    SetFocus(target);
    // Tabbing into an edit selects its text, as in a dialog.
    if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
        SendMessageW(target, EM_SETSEL, 0, -1);
    }
    return true;
}

// Messages for other windows are left alone. The ribbon sees each message first, and what it takes
// goes no further.
bool TfrmPlacesBar::PreTranslateMessage(MSG& msg) {
    if (hwnd_ == nullptr || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) {
        return false;
    }
    if (dxRibbon1.PreTranslateMessage(msg)) {
        return true;
    }
    if (msg.message == WM_KEYDOWN) {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        const HWND focus = GetFocus();
        // While a folder list is dropped down, Tab is left to the combo.
        const bool dropped = focus != nullptr && RowOfFolderList(focus) >= 0 &&
                             SendMessageW(focus, CB_GETDROPPEDSTATE, 0, 0) != 0;
        if (msg.wParam == VK_TAB && !dropped) {
            if (control) {
                // Ctrl+Tab turns the pages, as in every tabbed dialog.
                const LRESULT count = SendMessageW(pcMain, TCM_GETITEMCOUNT, 0, 0);
                if (count > 1) {
                    const LRESULT current = SendMessageW(pcMain, TCM_GETCURSEL, 0, 0);
                    // Wraps both ways: with 2 tabs, forward from 1 gives 0, and Shift gives (1 +
                    // 1) % 2 = 0 as well.
                    const LRESULT next = (current + (shift ? count - 1 : 1)) % count;
                    SendMessageW(pcMain, TCM_SETCURSEL, static_cast<WPARAM>(next), 0);
                    ShowActivePage();
                }
                // Ctrl+Tab counts as handled even when there is only one tab.
                return true;
            }
            // Plain Tab is handled here, not in IsDialogMessage, so the order of TabStops holds.
            return MoveFocus(shift);
        }
    }
    // Every other key and message gets dialog handling, such as mnemonics and arrow keys.
    return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

}  // namespace lumendock::ui
