#include "ui/dialogs/AboutBox.h"

#include <algorithm>
#include <array>
#include <exception>
#include <iterator>

#include "base/Errors.h"
#include "base/Gdi.h"
#include "base/SystemLibrary.h"
#include "ui/controls/Artwork.h"
#include "ui/controls/LinkButton.h"
#include "ui/controls/ResourceIds.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

namespace {

// Layout, in pixels at 96 DPI.
constexpr int kMargin = 10;
constexpr int kIconSize = 32;
constexpr int kIconGap = 10;     // icon to the text column
constexpr int kTitleGap = 4;     // title and version to the credit
constexpr int kSectionGap = 12;  // between the header, the description, the rows and OK
constexpr int kBoxPadding = 6;   // inside the description's frame
constexpr int kRowGap = 4;       // between the two contact rows
constexpr int kLabelGap = 6;     // label to link
constexpr int kLinkPadding = 2;  // around a link's text, room for its focus rectangle
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kBodyPoints = 8;
constexpr int kTitlePoints = 12;

constexpr wchar_t kEmailLabel[] = L"E-Mail:";
constexpr wchar_t kWwwLabel[] = L"WWW:";

// The static control's own flags for SS_LEFT | SS_NOPREFIX, so that what is measured is what
// the control draws.
constexpr UINT kWrapFlags = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

HWND CreateChild(HWND dialog, const wchar_t* windowClass, const std::wstring& text, DWORD style,
                 int id) {
    return CreateWindowExW(0, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                           dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

// How far text on one line actually inks. Usually its advance; but Wine draws some letters of its
// Tahoma wider than it measures them ("www.example.com" inks three pixels past its measure at 8
// points), and a control sized by the measure would cut the last letter off.
int InkWidth(HDC reference, HFONT font, const std::wstring& text, int advance, int height) {
    const int width = 2 * advance + 16;
    const UniqueMemoryDc dc(CreateCompatibleDC(reference));
    const UniqueBitmap bitmap(CreateCompatibleBitmap(reference, width, height));
    if (!dc || !bitmap) {
        return 0;
    }
    const SelectGuard selectBitmap(dc.get(), bitmap.get());
    const SelectGuard selectFont(dc.get(), font);
    RECT rect{0, 0, width, height};
    const COLORREF paper = RGB(255, 255, 255);
    FillRect(dc.get(), &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc.get(), TRANSPARENT);
    SetTextColor(dc.get(), RGB(0, 0, 0));
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &rect,
              DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    for (int x = width - 1; x >= 0; --x) {
        for (int y = 0; y < height; ++y) {
            if (GetPixel(dc.get(), x, y) != paper) {
                return x + 1;
            }
        }
    }
    return 0;
}

struct Extent {
    int cx;
    int cy;
};

// The size text takes in font: wrapped to width, or on one line when width is 0.
Extent Measure(HDC dc, HFONT font, const std::wstring& text, int width) {
    const SelectGuard select(dc, font);
    RECT rect{0, 0, width, 0};
    const UINT flags = width > 0 ? kWrapFlags : DT_SINGLELINE | DT_NOPREFIX;
    // An empty line still takes a line's height, as the control gives it.
    const std::wstring shown = text.empty() ? std::wstring(L" ") : text;
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &rect, flags | DT_CALCRECT);
    int cx = rect.right - rect.left;
    if (width == 0) {
        cx = std::max(cx, InkWidth(dc, font, shown, cx, rect.bottom - rect.top));
    }
    return {cx, static_cast<int>(rect.bottom - rect.top)};
}

void Place(HWND control, int x, int y, int width, int height) {
    SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Keeps rect (a window's, in screen coordinates) inside area, moving it as little as possible.
POINT KeepInside(const RECT& rect, const RECT& area) {
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    const LONG x = std::max(area.left, std::min(rect.left, area.right - width));
    const LONG y = std::max(area.top, std::min(rect.top, area.bottom - height));
    return {x, y};
}

// Vista and later fade a window in and out; the box appears and goes at once.
void DisableTransitions(HWND hwnd) {
    using SetAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    static const auto setAttribute =
        SystemFunctionAs<SetAttributeFn>(L"dwmapi.dll", "DwmSetWindowAttribute");
    if (setAttribute != nullptr) {
        constexpr DWORD kTransitionsForceDisabled = 3;  // DWMWA_TRANSITIONS_FORCEDISABLED
        const BOOL disabled = TRUE;
        setAttribute(hwnd, kTransitionsForceDisabled, &disabled, sizeof disabled);
    }
}


class AboutDialog {
public:
    AboutDialog(const AboutBoxContent& content, shell::LinkOpener& links, UINT dpi)
        : content_(content), links_(links), dpi_(dpi) {}

    static INT_PTR CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // An error raised inside the dialog, to be raised again once it has closed.
    std::exception_ptr error;

private:
    INT_PTR Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog(HWND hwnd);
    void CreateFonts();
    // Sizes the window to what it holds; each part is placed below the one before and says
    // where it ends.
    void LayOut(HWND hwnd);
    int LayOutHeader(HWND hwnd, HDC dc, int clientWidth) const;
    int LayOutDescription(HWND hwnd, HDC dc, int clientWidth, int top) const;
    int LayOutContacts(HWND hwnd, HDC dc, int clientWidth, int top) const;
    void PlaceOverOwner(HWND hwnd);
    void OnCommand(HWND hwnd, int id, int code);
    void DrawDescription(const DRAWITEMSTRUCT& item) const;
    int Scaled(int value) const { return Scale(value, dpi_); }

    const AboutBoxContent& content_;
    shell::LinkOpener& links_;
    UINT dpi_ = 96;
    UniqueFont bodyFont_;
    UniqueFont titleFont_;
    UniqueFont linkFont_;
    UniqueIcon icon_;
    std::array<LinkButton, 2> linkButtons_;  // E-Mail, WWW
};

INT_PTR CALLBACK AboutDialog::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    }
    auto* self = reinterpret_cast<AboutDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    // No exception may cross into the dialog manager: the box closes and ShowModal raises it.
    try {
        return self->Handle(hwnd, message, wParam, lParam);
    } catch (...) {
        if (!self->error) {
            self->error = std::current_exception();
        }
        EndDialog(hwnd, IDCANCEL);
        return TRUE;
    }
}

INT_PTR AboutDialog::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(hwnd);
            // The focus is set: OK has it.
            return FALSE;
        case WM_COMMAND:
            OnCommand(hwnd, LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case 0x02E0:  // WM_DPICHANGED
            // Made where the system put it and laid out for the owner's monitor, the box moves
            // over the owner: it stays as laid out.
            return TRUE;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.CtlID == kIdAboutDescription) {
                DrawDescription(item);
            }
            for (const LinkButton& link : linkButtons_) {
                if (item.hwndItem == link.Handle()) {
                    link.OnDrawItem(item);
                }
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void AboutDialog::OnInitDialog(HWND hwnd) {
    if (dpi_ == 0) {
        dpi_ = DpiOfWindow(GetParent(hwnd) != nullptr ? GetParent(hwnd) : hwnd);
    }
    DisableTransitions(hwnd);
    HwndSetText(hwnd, AboutWindowCaption(content_.caption));
    CreateFonts();

    const HWND icon = CreateChild(hwnd, L"STATIC", L"", SS_ICON | SS_CENTERIMAGE, kIdAboutIcon);
    icon_ = LoadIconAt(IDI_LUMENDOCK, kIconSize, dpi_);
    SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(icon_.get()), 0);

    constexpr DWORD kText = SS_LEFT | SS_NOPREFIX;
    const struct {
        int id;
        const wchar_t* windowClass;
        std::wstring text;
        DWORD style;
        HFONT font;
    } children[] = {
        {kIdAboutTitle, L"STATIC", content_.caption, kText, titleFont_.get()},
        {kIdAboutVersion, L"STATIC", content_.version, kText, bodyFont_.get()},
        {kIdAboutCredit, L"STATIC", L"\"" + content_.caption + L"\". . .", kText, bodyFont_.get()},
        {kIdAboutMaker, L"STATIC", content_.creditMaker, kText, bodyFont_.get()},
        {kIdAboutDescription, L"STATIC", content_.description, SS_OWNERDRAW, bodyFont_.get()},
        {kIdAboutEmailLabel, L"STATIC", kEmailLabel, kText, bodyFont_.get()},
        {kIdAboutEmailLink, L"BUTTON", content_.emailText, BS_OWNERDRAW | WS_TABSTOP,
         linkFont_.get()},
        {kIdAboutWwwLabel, L"STATIC", kWwwLabel, kText, bodyFont_.get()},
        {kIdAboutWwwLink, L"BUTTON", content_.wwwText, BS_OWNERDRAW | WS_TABSTOP, linkFont_.get()},
        {IDOK, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, bodyFont_.get()},
    };
    // Created in the order Tab walks them.
    for (const auto& child : children) {
        const HWND control =
            CreateChild(hwnd, child.windowClass, child.text, child.style, child.id);
        if (control == nullptr) {
            const DWORD reason = GetLastError();
            throw Exception(L"The About box could not be shown: " + SystemErrorText(reason),
                            static_cast<long>(reason));
        }
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(child.font), FALSE);
    }
    linkButtons_[0].Attach(GetDlgItem(hwnd, kIdAboutEmailLink), Scaled(kLinkPadding));
    linkButtons_[1].Attach(GetDlgItem(hwnd, kIdAboutWwwLink), Scaled(kLinkPadding));

    LayOut(hwnd);
    PlaceOverOwner(hwnd);
    SetFocus(GetDlgItem(hwnd, IDOK));
}

void AboutDialog::CreateFonts() {
    const LOGFONTW body = DialogLogFont(kBodyPoints, dpi_);
    bodyFont_.reset(CreateFontIndirectW(&body));

    LOGFONTW title = DialogLogFont(kTitlePoints, dpi_);
    title.lfWeight = FW_BOLD;
    titleFont_.reset(CreateFontIndirectW(&title));

    LOGFONTW link = body;
    link.lfUnderline = TRUE;
    linkFont_.reset(CreateFontIndirectW(&link));
}

void AboutDialog::LayOut(HWND hwnd) {
    // The frame's size, whatever the system makes it, so that the whole window has the width.
    RECT window{};
    RECT client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    const int frameWidth = (window.right - window.left) - client.right;
    const int frameHeight = (window.bottom - window.top) - client.bottom;
    const int width = Scaled(AboutBox::kWidth);
    const int clientWidth = width - frameWidth;

    const HDC dc = GetDC(hwnd);
    auto releaseDc = scope_exit([&] { ReleaseDC(hwnd, dc); });
    // Top to bottom, each part from where the one above it ended.
    int y = LayOutHeader(hwnd, dc, clientWidth) + Scaled(kSectionGap);
    y = LayOutDescription(hwnd, dc, clientWidth, y) + Scaled(kSectionGap);
    y = LayOutContacts(hwnd, dc, clientWidth, y) + Scaled(kSectionGap);

    const int buttonWidth = Scaled(kButtonWidth);
    const int buttonHeight = Scaled(kButtonHeight);
    Place(GetDlgItem(hwnd, IDOK), (clientWidth - buttonWidth) / 2, y, buttonWidth, buttonHeight);
    y += buttonHeight + Scaled(kMargin);

    SetWindowPos(hwnd, nullptr, 0, 0, width, y + frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int AboutDialog::LayOutHeader(HWND hwnd, HDC dc, int clientWidth) const {
    // The icon, and beside it the title above the version and the two credit lines.
    const int margin = Scaled(kMargin);
    const int iconSize = Scaled(kIconSize);
    Place(GetDlgItem(hwnd, kIdAboutIcon), margin, margin, iconSize, iconSize);
    const int textLeft = margin + iconSize + Scaled(kIconGap);
    const int textWidth = std::max(1, clientWidth - margin - textLeft);
    int y = margin;
    const struct {
        int id;
        HFONT font;
        int gapAfter;
    } header[] = {{kIdAboutTitle, titleFont_.get(), 0},
                  {kIdAboutVersion, bodyFont_.get(), Scaled(kTitleGap)},
                  {kIdAboutCredit, bodyFont_.get(), 0},
                  {kIdAboutMaker, bodyFont_.get(), 0}};
    for (const auto& line : header) {
        const HWND control = GetDlgItem(hwnd, line.id);
        const int height = Measure(dc, line.font, HwndGetText(control), textWidth).cy;
        Place(control, textLeft, y, textWidth, height);
        y += height + line.gapAfter;
    }
    return std::max(y, margin + iconSize);
}

int AboutDialog::LayOutDescription(HWND hwnd, HDC dc, int clientWidth, int top) const {
    // The box with its frame, padding and shadow around the wrapped text.
    const int margin = Scaled(kMargin);
    const int shadow = Scaled(kAboutShadow);
    const int inset = 1 + Scaled(kBoxPadding);
    const int boxWidth = clientWidth - 2 * margin;
    const HWND description = GetDlgItem(hwnd, kIdAboutDescription);
    const int descriptionHeight = Measure(dc, bodyFont_.get(), HwndGetText(description),
                                          std::max(1, boxWidth - shadow - 2 * inset))
                                      .cy;
    const int boxHeight = descriptionHeight + 2 * inset + shadow;
    Place(description, margin, top, boxWidth, boxHeight);
    return top + boxHeight;
}

int AboutDialog::LayOutContacts(HWND hwnd, HDC dc, int clientWidth, int top) const {
    // Labels in one column, links after them as wide as their text.
    const int margin = Scaled(kMargin);
    const int lineHeight = Measure(dc, bodyFont_.get(), L"Ag", 0).cy;
    const int labelWidth = std::max(Measure(dc, bodyFont_.get(), kEmailLabel, 0).cx,
                                    Measure(dc, bodyFont_.get(), kWwwLabel, 0).cx);
    const int linkLeft = margin + labelWidth + Scaled(kLabelGap);
    const int linkPadding = Scaled(kLinkPadding);
    const int linkHeight = lineHeight + 2 * linkPadding;
    const int rows[][2] = {{kIdAboutEmailLabel, kIdAboutEmailLink},
                           {kIdAboutWwwLabel, kIdAboutWwwLink}};
    int y = top;
    for (size_t i = 0; i < std::size(rows); ++i) {
        if (i > 0) {
            y += Scaled(kRowGap);
        }
        Place(GetDlgItem(hwnd, rows[i][0]), margin, y + linkPadding, labelWidth, lineHeight);
        const HWND link = GetDlgItem(hwnd, rows[i][1]);
        const int linkWidth =
            std::min(Measure(dc, linkFont_.get(), HwndGetText(link), 0).cx + 2 * linkPadding,
                     clientWidth - margin - linkLeft);
        Place(link, linkLeft, y, std::max(1, linkWidth), linkHeight);
        y += linkHeight;
    }
    return y;
}

void AboutDialog::PlaceOverOwner(HWND hwnd) {
    const HWND owner = GetWindow(hwnd, GW_OWNER);
    RECT box{};
    GetWindowRect(hwnd, &box);
    const HMONITOR monitor = owner != nullptr ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                              : MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    RECT over = info.rcWork;
    if (owner != nullptr) {
        GetWindowRect(owner, &over);
    }
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    const int left = over.left + ((over.right - over.left) - width) / 2;
    const int top = over.top + ((over.bottom - over.top) - height) / 2;
    const POINT at = KeepInside(RECT{left, top, left + width, top + height}, info.rcWork);
    SetWindowPos(hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void AboutDialog::OnCommand(HWND hwnd, int id, int code) {
    switch (id) {
        case IDOK:
        case IDCANCEL:
            EndDialog(hwnd, id);
            break;
        case kIdAboutEmailLink:
        case kIdAboutWwwLink:
            // A double click is one click and a BN_DOUBLECLICKED: the link opens once.
            if (code == BN_CLICKED) {
                links_.Open(hwnd, L"open",
                            id == kIdAboutEmailLink ? content_.emailTarget : content_.wwwTarget);
            }
            break;
        default:
            break;
    }
}

void AboutDialog::DrawDescription(const DRAWITEMSTRUCT& item) const {
    const HDC dc = item.hDC;
    const RECT rect = item.rcItem;
    const int shadow = Scaled(kAboutShadow);
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    const RECT shadowRect{rect.left + shadow, rect.top + shadow, rect.right, rect.bottom};
    FillRect(dc, &shadowRect, GetSysColorBrush(COLOR_BTNSHADOW));
    const RECT box{rect.left, rect.top, rect.right - shadow, rect.bottom - shadow};
    FillRect(dc, &box, GetSysColorBrush(COLOR_INFOBK));
    FrameRect(dc, &box, GetSysColorBrush(COLOR_WINDOWFRAME));

    RECT textRect = box;
    const int inset = 1 + Scaled(kBoxPadding);
    InflateRect(&textRect, -inset, -inset);
    const std::wstring text = HwndGetText(item.hwndItem);
    const SelectGuard font(dc, bodyFont_.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    // Letters drawn wider than measured run into the padding instead of being cut.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, kWrapFlags | DT_NOCLIP);
}

// An in-memory dialog template without controls: they are made at the DPI in WM_INITDIALOG.
struct alignas(DWORD) EmptyDialogTemplate {
    DLGTEMPLATE header;
    WORD menu;
    WORD windowClass;
    WORD title;
};

}  // namespace

std::wstring AboutWindowCaption(const std::wstring& caption) {
    return L"About " + caption + L". . .";
}

void AboutBox::ShowModal(HWND owner, const AboutBoxContent& content, shell::LinkOpener& links,
                         UINT dpi) {
    EmptyDialogTemplate dialogTemplate{};
    dialogTemplate.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialogTemplate.header.cx = 100;
    dialogTemplate.header.cy = 100;

    AboutDialog dialog(content, links, dpi);
    SetLastError(0);
    const INT_PTR result =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &dialogTemplate.header, owner,
                                &AboutDialog::Proc, reinterpret_cast<LPARAM>(&dialog));
    const DWORD lastError = GetLastError();
    if (dialog.error) {
        std::rethrow_exception(dialog.error);
    }
    if (result == -1) {
        throw Exception(L"The About box could not be shown: " + SystemErrorText(lastError),
                        static_cast<long>(lastError));
    }
}

}  // namespace lumendock::ui
