/*
 * Draws an owner-drawn ribbon bar: an application glyph followed by captioned groups of large
 * buttons, with keyboard access through access letters and key-tip badges. Create builds one Slot
 * per command, holding a pointer into groups_ (which must stay unchanged afterwards), its access
 * letter and its upper-case tip. It then creates an owner-draw BUTTON per slot, subclassed by
 * ButtonProc and registered with a tooltip, and Layout places slots and group boxes from font
 * measurements at the current DPI. The ribbon's WM_PAINT and each button's WM_DRAWITEM both
 * repaint the background in ribbon coordinates through BufferedDc, so the buttons blend into it.
 * The owner feeds its messages to PreTranslateMessage, where Alt or F10 released alone enters
 * key-tip mode; that mode shows badge popups and subclasses the root window so that deactivation,
 * moves or menus leave it.
 */
#include "ui/Ribbon.h"

#include <algorithm>
#include <cmath>

namespace lumendock::ui {

namespace {

// RegisterClasses accepts this class already existing, so a second Ribbon in the process registers
// again without failing.
constexpr wchar_t kRibbonClassName[] = L"LumendockRibbon";
// Installed on each button in Create; ButtonProc removes it when the button gets WM_NCDESTROY.
constexpr UINT_PTR kButtonSubclassId = 1;
// Paired with RootProc: installed on the root window by EnterKeyTips and removed by LeaveKeyTips.
constexpr UINT_PTR kRootSubclassId = 0x52696262;  // tells ours apart from the owner's subclasses

// Layout at 96 DPI.
constexpr int kGlyphLeft = 6;
constexpr int kGlyphSize = 32;
constexpr int kGlyphGap = 6;
constexpr int kGroupTop = 3;
constexpr int kGroupBottomMargin = 3;
constexpr int kGroupGap = 3;
constexpr int kGroupPad = 3;
constexpr int kGroupRadius = 4;
// The caption strip is the bottom part of each group box, clamped so that it never starts above
// the group's top.
constexpr int kCaptionHeight = 16;
constexpr int kCaptionPad = 8;
constexpr int kButtonTop = 3;
// Room for the image and one caption line: the caption starts at top + kImageTop + kImageSize +
// kCaptionGap, that is 4 + 32 + 3 = 39 pixels down at 96 DPI.
constexpr int kButtonHeight = 65;
// A button is its caption width plus kButtonTextPad on each side, but no narrower than this; a
// caption 22 pixels wide gives 32, raised to 40.
constexpr int kButtonMinWidth = 40;
constexpr int kButtonTextPad = 5;
constexpr int kButtonGap = 1;
constexpr int kButtonRadius = 3;
constexpr int kImageTop = 4;
constexpr int kImageSize = 32;
constexpr int kCaptionGap = 3;
constexpr int kKeyTipPadX = 4;
constexpr int kKeyTipPadY = 1;
constexpr int kKeyTipDrop = 4;  // below the button's bottom edge, clear of the group caption

// A vertical fill: top to upper over the first `split` percent of the rows, lower to bottom over
// the rest. Office's silver scheme draws its glossy surfaces that way.
struct Shade {
    // Rows before the split blend from top to upper; the rows from the split on blend from lower
    // to bottom.
    COLORREF top, upper, lower, bottom;
    // Percentage of the rows in the upper blend; with 100 every row takes the top-to-upper blend.
    int split;
};

// With split 100 every row blends top to upper, and upper is the bottom colour, so this is a plain
// two-colour gradient; Flat(c, c) gives a solid fill, which the border rings use.
constexpr Shade Flat(COLORREF top, COLORREF bottom) {
    return {top, bottom, bottom, bottom, 100};
}

namespace silver {
constexpr Shade kPanel = Flat(RGB(0xF4, 0xF6, 0xF8), RGB(0xE1, 0xE4, 0xE9));
constexpr COLORREF kPanelEdge = RGB(0xB4, 0xB9, 0xC0);
constexpr COLORREF kGroupBorder = RGB(0xB3, 0xB8, 0xBF);
constexpr COLORREF kGroupHighlight = RGB(0xFD, 0xFD, 0xFE);
constexpr Shade kGroupBody = {RGB(0xF8, 0xF9, 0xFA), RGB(0xEE, 0xF0, 0xF3), RGB(0xE6, 0xE9, 0xED),
                              RGB(0xDF, 0xE2, 0xE7), 60};
constexpr Shade kGroupCaption = Flat(RGB(0xD0, 0xD4, 0xDA), RGB(0xC3, 0xC8, 0xD0));
constexpr COLORREF kGroupCaptionText = RGB(0x3A, 0x41, 0x4B);
constexpr COLORREF kText = RGB(0x1A, 0x1E, 0x24);
constexpr COLORREF kDisabledText = RGB(0x8D, 0x93, 0x9A);

// Each state pairs a border colour with a fill shade; PaintButton's frame draws them as nested
// rings.
constexpr COLORREF kHotBorder = RGB(0xDB, 0xC4, 0x7A);
constexpr Shade kHot = {RGB(0xFF, 0xFC, 0xE1), RGB(0xFF, 0xEB, 0xA2), RGB(0xFF, 0xD7, 0x56),
                        RGB(0xFF, 0xE9, 0xA4), 42};
constexpr COLORREF kPressedBorder = RGB(0xC2, 0x98, 0x4A);
constexpr Shade kPressed = {RGB(0xF9, 0xC6, 0x84), RGB(0xF8, 0xB4, 0x62), RGB(0xF6, 0x9A, 0x36),
                            RGB(0xFC, 0xD2, 0x7E), 42};
constexpr COLORREF kFocusBorder = RGB(0xE2, 0xC2, 0x6C);
constexpr Shade kFocus = {RGB(0xFF, 0xFE, 0xF4), RGB(0xFF, 0xF6, 0xD4), RGB(0xFF, 0xEC, 0xB0),
                          RGB(0xFF, 0xF3, 0xCF), 42};
// The one-pixel ring between a framed button's border and its fill.
constexpr COLORREF kInnerGlow = RGB(0xFF, 0xFF, 0xF6);

constexpr COLORREF kKeyTipBorder = RGB(0x6E, 0x74, 0x7D);
constexpr Shade kKeyTip = Flat(RGB(0xFF, 0xFF, 0xFF), RGB(0xE2, 0xE5, 0xEA));
constexpr COLORREF kKeyTipText = RGB(0x1A, 0x1E, 0x24);
}  // namespace silver

// Paints into an off-screen bitmap that reaches `target` in one blit, so that no half-drawn
// state ever shows. `area` is in the target's coordinates; `origin` is the logical point that
// lands on the area's top-left (painting code keeps working in ribbon coordinates).
class BufferedDc {
public:
    // With a buffer, the memory DC's window origin is set to `origin`, so drawing at that logical
    // point lands on bitmap pixel (0,0). OnDrawItem passes the button's client rect and the slot's
    // ribbon position, so ribbon coordinates land inside the button.
    BufferedDc(HDC target, const RECT& area, POINT origin)
        : target_(target), area_(area), origin_(origin) {
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        // An empty area creates neither DC nor bitmap and falls back to drawing directly.
        if (width > 0 && height > 0) {
            memory_.reset(CreateCompatibleDC(target));
            if (memory_) {
                bitmap_.reset(CreateCompatibleBitmap(target, width, height));
            }
        }
        if (bitmap_) {
            old_ = SelectObject(memory_.get(), bitmap_.get());
            SetWindowOrgEx(memory_.get(), origin.x, origin.y, nullptr);
        } else {
            // Out of memory for the buffer: draw straight into the target, flicker and all.
            POINT old{};
            // Without a buffer, the target's origin is shifted so that logical `origin` lands on
            // area.left/top; the previous origin is kept for the destructor.
            SetWindowOrgEx(target, origin.x - area.left, origin.y - area.top, &old);
            targetOrigin_ = old;
        }
    }
    // The blit copies from the logical point `origin`, which is bitmap pixel (0,0). The old bitmap
    // is selected back before the members are destroyed, so the bitmap is no longer selected into
    // a DC when UniqueBitmap frees it.
    ~BufferedDc() {
        if (bitmap_) {
            BitBlt(target_, area_.left, area_.top, area_.right - area_.left,
                   area_.bottom - area_.top, memory_.get(), origin_.x, origin_.y, SRCCOPY);
            SelectObject(memory_.get(), old_);
        } else {
            // Restores the origin that the constructor changed on the target.
            SetWindowOrgEx(target_, targetOrigin_.x, targetOrigin_.y, nullptr);
        }
    }
    // A copy would blit and restore twice.
    BufferedDc(const BufferedDc&) = delete;
    BufferedDc& operator=(const BufferedDc&) = delete;

    // Painting code draws through this handle whichever path the constructor took.
    HDC dc() const { return bitmap_ ? memory_.get() : target_; }

private:
    HDC target_;
    RECT area_;
    POINT origin_;
    // Used only on the unbuffered path.
    POINT targetOrigin_{};
    UniqueMemoryDc memory_;
    UniqueBitmap bitmap_;
    HGDIOBJ old_ = nullptr;
};

// Integer linear blend per channel at shifts 0, 8 and 16; for a channel going from 0x00 to 0xFF at
// step 1 of 2 it gives 0 + 255 * 1 / 2 = 127. A non-positive step count returns `from` and avoids
// dividing by zero.
COLORREF Mix(COLORREF from, COLORREF to, int step, int steps) {
    if (steps <= 0) {
        return from;
    }
    auto channel = [&](int shift) {
        const int a = static_cast<int>((from >> shift) & 0xFF);
        const int b = static_cast<int>((to >> shift) & 0xFF);
        return static_cast<COLORREF>(a + (b - a) * step / steps) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

// For kHot over 60 rows: splitRow = 60 * 42 / 100 = 25, so rows 0..24 blend top to upper over 24
// steps (row 24 is exactly upper) and rows 25..59 blend lower to bottom over 34 steps. The
// max(..., 1) keeps the step count positive when a part has one row or none.
COLORREF ShadeAt(const Shade& shade, int row, int rows) {
    const int splitRow = rows * shade.split / 100;
    if (row < splitRow) {
        return Mix(shade.top, shade.upper, row, std::max(splitRow - 1, 1));
    }
    return Mix(shade.lower, shade.bottom, row - splitRow, std::max(rows - splitRow - 1, 1));
}

// Fills one rectangle in a solid colour without a brush to create and free.
void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
    // ETO_OPAQUE with no text paints only the background colour. The DC's background colour stays
    // changed afterwards, so callers set their own colours and modes before drawing text.
    SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// How far row `fromEdge` (0 = the outermost) of a corner of the given radius is cut in.
int CornerInset(int radius, int fromEdge) {
    // A radius of zero or less never insets, which gives square corners.
    if (fromEdge >= radius) {
        return 0;
    }
    // Samples the circle at the row's centre. For radius 4 the rows give insets 2, 1, 0 and 0: for
    // example row 0 has y = 3.5 and 4 - sqrt(16 - 12.25) ≈ 2.06, which rounds to 2.
    const double y = radius - fromEdge - 0.5;
    return static_cast<int>(std::lround(radius - std::sqrt(radius * radius - y * y)));
}

// Fills a rectangle with rounded corners, row by row; rows outside the DC's clip box are skipped
// so that repainting one button stays cheap. Drawing the same shape twice, the second one
// inset by a pixel, gives a border whose corners match the fill exactly.
void FillRounded(HDC dc, const RECT& rect, int radius, const Shade& shade, bool roundTop = true,
                 bool roundBottom = true) {
    // If the clip box cannot be read, every row of the rectangle is drawn.
    RECT clip{};
    if (GetClipBox(dc, &clip) == ERROR) {
        clip = rect;
    }
    // A horizontal miss ends early; rows outside vertically are skipped by the first/last bounds
    // below.
    if (rect.right <= clip.left || rect.left >= clip.right) {
        return;
    }
    // The shade is taken from the row's place in the whole rectangle, not in the clipped part, so
    // a partial repaint matches the full gradient.
    const int rows = rect.bottom - rect.top;
    const int first = std::max(rect.top, clip.top);
    const int last = std::min(rect.bottom, clip.bottom);
    for (int y = first; y < last; ++y) {
        const int fromTop = y - rect.top;
        const int fromBottom = rect.bottom - 1 - y;
        int inset = 0;
        // Top rounding takes precedence; in a rectangle shorter than twice the radius, rows in
        // both ranges use the top inset.
        if (roundTop && fromTop < radius) {
            inset = CornerInset(radius, fromTop);
        } else if (roundBottom && fromBottom < radius) {
            inset = CornerInset(radius, fromBottom);
        }
        const RECT row{rect.left + inset, y, rect.right - inset, y + 1};
        // Rows whose insets meet or cross are skipped.
        if (row.left < row.right) {
            FillSolid(dc, row, ShadeAt(shade, fromTop, rows));
        }
    }
}

// Shrinks every side by `by`; the 1 and 2 pixel insets make the border and glow rings.
RECT Deflated(RECT rect, int by) {
    InflateRect(&rect, -by, -by);
    return rect;
}

wchar_t Upper(wchar_t ch) {
    // CharUpperBuffW upper-cases by the user's locale.
    CharUpperBuffW(&ch, 1);
    return ch;
}

std::wstring Upper(std::wstring text) {
    if (!text.empty()) {
        CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    }
    return text;
}

// The letter after the caption's single "&" ("&&" shows an ampersand), upper case; 0 for none.
wchar_t AccessLetter(const std::wstring& caption) {
    // The loop stops one short of the end, so a trailing "&" names no letter. For "Save &&&As" the
    // "&&" pair is stepped over and the following "&A" gives 'A'.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == L'&') {
            if (caption[i + 1] != L'&') {
                return Upper(caption[i + 1]);
            }
            ++i;
        }
    }
    return 0;
}

// The character a key types without modifiers, upper case, when it is a letter or digit.
wchar_t LetterOfKey(UINT vk) {
    // Virtual-key codes for A–Z and 0–9 equal their characters and are returned directly.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        return static_cast<wchar_t>(vk);
    }
    // With MAPVK_VK_TO_CHAR the top bit marks a dead key; dead keys and anything not alphanumeric
    // give 0.
    const UINT mapped = MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR);
    const auto ch = static_cast<wchar_t>(mapped & 0xFFFF);
    if ((mapped & 0x80000000u) != 0 || ch == 0 || !IsCharAlphaNumericW(ch)) {
        return 0;
    }
    return Upper(ch);
}

// OnKeyTipKey swallows these without leaving key-tip mode; Alt is handled earlier in OnKeyDown.
bool IsModifierKey(UINT vk) {
    switch (vk) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_LWIN:
        case VK_RWIN:
            return true;
        default:
            return false;
    }
}

struct Extent {
    int cx, cy;
};

// DT_CALCRECT only measures. Button captions are measured with flags 0, so "&" is not counted;
// group captions pass DT_NOPREFIX because they are drawn that way.
Extent TextSize(HDC dc, const std::wstring& text, UINT flags) {
    RECT rect{};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
              flags | DT_CALCRECT | DT_SINGLELINE);
    return {static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top)};
}

HINSTANCE ModuleInstance() {
    // With a null name this returns the process's executable module.
    return GetModuleHandleW(nullptr);
}

// The key-tip class copies the ribbon class and overrides only its procedure, name and style;
// CS_SAVEBITS lets the system restore the pixels under the short-lived badges. Fails only when a
// registration fails for a reason other than the class already existing.
bool RegisterClasses(WNDPROC ribbonProc, WNDPROC keyTipProc) {
    WNDCLASSEXW ribbon{};
    ribbon.cbSize = sizeof(ribbon);
    ribbon.lpfnWndProc = ribbonProc;
    ribbon.hInstance = ModuleInstance();
    ribbon.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    ribbon.lpszClassName = kRibbonClassName;
    WNDCLASSEXW keyTip = ribbon;
    keyTip.style = CS_SAVEBITS;
    keyTip.lpfnWndProc = keyTipProc;
    keyTip.lpszClassName = kKeyTipClassName;
    for (const WNDCLASSEXW* wc : {&ribbon, &keyTip}) {
        if (RegisterClassExW(wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            return false;
        }
    }
    return true;
}

}  // namespace

Ribbon::~Ribbon() {
    // DestroyWindow reaches WM_NCDESTROY, which clears window_, tooltips_ and every slot's window.
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
}

bool Ribbon::Create(HWND parent, int controlId, const RECT& bounds, UINT dpi,
                    std::vector<RibbonGroup> groups) {
    // A second call on a created ribbon, or a failed registration, returns false and changes
    // nothing.
    if (window_ != nullptr || !RegisterClasses(&WindowProc, &KeyTipProc)) {
        return false;
    }
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    // A DPI of 0 counts as 96.
    dpi_ = dpi != 0 ? dpi : 96;
    groups_ = std::move(groups);
    // Slots are built group by group, so each group's slots are contiguous; Layout relies on this
    // order.
    slots_.clear();
    for (size_t g = 0; g < groups_.size(); ++g) {
        for (const RibbonCommand& command : groups_[g].commands) {
            Slot slot;
            slot.command = &command;
            slot.group = g;
            slot.accessLetter = AccessLetter(command.caption);
            // An explicit keyTip wins; otherwise the access letter serves. For caption "&Open"
            // with no keyTip the tip is "O". With neither, the tip is empty and ShowKeyTips gives
            // the slot no badge.
            slot.tip = Upper(command.keyTip.empty() && slot.accessLetter != 0
                                 ? std::wstring(1, slot.accessLetter)
                                 : command.keyTip);
            slots_.push_back(std::move(slot));
        }
    }
    BOOL cues = FALSE;
    // When the system's keyboard-cue setting is on, access letters are underlined at all times
    // (see ShowsAccessLetters).
    keyboardCues_ = SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0) && cues;
    CreateFontForDpi();

    // Passing `this` as the create parameter lets WindowProc store it and set window_ during
    // WM_NCCREATE, before this call returns. WS_EX_CONTROLPARENT lets dialog navigation tab into
    // the buttons.
    const HWND window = CreateWindowExW(
        WS_EX_CONTROLPARENT, kRibbonClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
        bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), ModuleInstance(), this);
    if (window == nullptr) {
        return false;
    }
    tooltips_ =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, ModuleInstance(), nullptr);
    // Once `ok` is false the loop stops, so no further buttons are created.
    bool ok = tooltips_ != nullptr;
    for (Slot& slot : slots_) {
        if (!ok) {
            break;
        }
        const RibbonCommand& command = *slot.command;
        // Created with zero size for Layout to place; the control id is the command id, so
        // WM_COMMAND carries it.
        slot.window = CreateWindowExW(
            0, L"BUTTON", command.caption.c_str(),
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 0, 0, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(command.id)), ModuleInstance(), nullptr);
        // The refData passes `this` to ButtonProc.
        ok =
            slot.window != nullptr && SetWindowSubclass(slot.window, &ButtonProc, kButtonSubclassId,
                                                        reinterpret_cast<DWORD_PTR>(this));
        // The version-5 size, so that the tool registers without Common Controls 6 as well.
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        // TTF_IDISHWND makes uId the button handle; TTF_SUBCLASS lets the tooltip watch the
        // button's mouse messages itself.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window;
        tool.uId = reinterpret_cast<UINT_PTR>(slot.window);
        tool.hinst = ModuleInstance();
        tool.lpszText = const_cast<wchar_t*>(command.hint.c_str());
        ok = ok && SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // Destroying the ribbon window also destroys the buttons and, through OnDestroy, the tooltip;
    // WM_NCDESTROY resets window_, so Create can be tried again.
    if (!ok) {
        DestroyWindow(window);
        return false;
    }
    Layout();
    return true;
}

void Ribbon::SetBounds(const RECT& bounds) {
    if (window_ != nullptr) {
        // Resizing sends WM_SIZE, which runs Layout.
        MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, TRUE);
    }
}

void Ribbon::SetDpi(UINT dpi) {
    if (dpi == 0 || dpi == dpi_) {
        return;
    }
    // Badges were sized and placed for the old DPI, so key tips end before the change.
    LeaveKeyTips();
    dpi_ = dpi;
    CreateFontForDpi();
    Layout();
}

void Ribbon::SetImages(HIMAGELIST large) {
    // Only the handle is stored; every button is repainted to show the new images.
    images_ = large;
    if (window_ != nullptr) {
        RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

void Ribbon::SetAppGlyph(HICON glyph) {
    glyph_ = glyph;
    if (window_ != nullptr) {
        // Only the glyph's area is repainted.
        InvalidateRect(window_, &glyphRect_, FALSE);
    }
}

// Returns the first slot whose command has this id, or nullptr when none does.
HWND Ribbon::Button(int id) const {
    for (const Slot& slot : slots_) {
        if (slot.command->id == id) {
            return slot.window;
        }
    }
    return nullptr;
}

void Ribbon::CreateFontForDpi() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    LOGFONTW font{};
    // The message font from the non-client metrics is preferred; the stock GUI font serves when
    // those cannot be read.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        font = metrics.lfMessageFont;
    } else {
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    }
    // The system hands the font out for the system DPI; the window may sit at another.
    const HDC screen = GetDC(nullptr);
    const int systemDpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    // A height of -12 at a system DPI of 96 becomes -18 for a window at 144; the sign, and so the
    // meaning of the height, is kept.
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi_), systemDpi > 0 ? systemDpi : 96);
    font_.reset(CreateFontIndirectW(&font));
}

// Measures on a screen DC with the ribbon's font selected, then places the glyph, the buttons and
// the group boxes from left to right.
void Ribbon::Layout() {
    if (window_ == nullptr) {
        return;
    }
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return;
    }
    const auto release = scope_exit([&] { ReleaseDC(nullptr, screen); });
    const SelectGuard font(screen, font_.get());

    RECT client{};
    GetClientRect(window_, &client);
    const int groupTop = Scale(kGroupTop);
    const int groupBottom =
        std::max(static_cast<int>(client.bottom) - Scale(kGroupBottomMargin), groupTop);
    const int glyphSize = Scale(kGlyphSize);
    // The glyph is centred vertically in the group band: with a client 80 high at 96 DPI,
    // groupBottom is 77 and the glyph top is 3 + (74 - 32) / 2 = 24.
    const int glyphTop = groupTop + (groupBottom - groupTop - glyphSize) / 2;
    glyphRect_ = {Scale(kGlyphLeft), glyphTop, Scale(kGlyphLeft) + glyphSize, glyphTop + glyphSize};

    boxes_.assign(groups_.size(), GroupBox{});
    // At 96 DPI the first group starts at 6 + 32 + 6 = 44.
    int x = glyphRect_.right + Scale(kGlyphGap);
    size_t next = 0;
    for (size_t g = 0; g < groups_.size(); ++g) {
        const size_t first = next;
        int right = x + Scale(kGroupPad);
        // Consumes this group's contiguous run of slots; `next` carries on into the following
        // group.
        for (; next < slots_.size() && slots_[next].group == g; ++next) {
            const Extent text = TextSize(screen, slots_[next].command->caption, 0);
            const int width = std::max(Scale(kButtonMinWidth), text.cx + 2 * Scale(kButtonTextPad));
            slots_[next].rect = {right, groupTop + Scale(kButtonTop), right + width,
                                 groupTop + Scale(kButtonTop) + Scale(kButtonHeight)};
            right += width + Scale(kButtonGap);
        }
        if (next > first) {
            // Takes back the gap added after the last button.
            right -= Scale(kButtonGap);
        }
        right += Scale(kGroupPad);
        // A caption wider than its buttons widens the group; the buttons stay centred in it.
        const int captionWidth =
            TextSize(screen, groups_[g].caption, DT_NOPREFIX).cx + 2 * Scale(kCaptionPad);
        const int width = std::max(right - x, captionWidth);
        // Buttons spanning 90 pixels, pads included, under a caption that needs 120 give a width
        // of 120 and a shift of 15.
        const int shift = (width - (right - x)) / 2;
        for (size_t i = first; i < next; ++i) {
            OffsetRect(&slots_[i].rect, shift, 0);
        }
        boxes_[g].rect = {x, groupTop, x + width, groupBottom};
        boxes_[g].caption = {x, std::max(groupBottom - Scale(kCaptionHeight), groupTop), x + width,
                             groupBottom};
        x += width + Scale(kGroupGap);
    }

    // SWP_NOREDRAW on each move, then a single RedrawWindow repaints the ribbon and all buttons
    // together.
    for (const Slot& slot : slots_) {
        SetWindowPos(slot.window, nullptr, slot.rect.left, slot.rect.top,
                     slot.rect.right - slot.rect.left, slot.rect.bottom - slot.rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK Ribbon::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // WM_NCCREATE is the first message that carries the create parameters; earlier messages
        // find no user data and take the default path.
        auto* self = static_cast<Ribbon*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Ribbon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        // WM_NCDESTROY is the window's last message. The handles are cleared so the destructor and
        // later calls see no window; the children and the tooltip are already gone by then.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        self->tooltips_ = nullptr;
        for (Slot& slot : self->slots_) {
            slot.window = nullptr;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return self->OnMessage(message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind through the system's frames; the message gets the default answer.
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT Ribbon::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            // WM_PAINT covers every pixel, so erasing would only flicker.
            return 1;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_PRINTCLIENT: {
            RECT client{};
            GetClientRect(window_, &client);
            // Paints the whole client area into the DC passed in wParam, with the buffer's origin
            // at (0,0).
            BufferedDc buffer(reinterpret_cast<HDC>(wParam), client, {0, 0});
            PaintBackground(buffer.dc());
            return 0;
        }
        case WM_SIZE:
            Layout();
            return 0;
        case WM_DRAWITEM:
            OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_COMMAND:
            // The buttons' clicks belong to the window that owns the ribbon.
            if (lParam != 0 && GetParent(reinterpret_cast<HWND>(lParam)) == window_) {
                // Sent rather than posted, so the owner's result is returned; other WM_COMMAND
                // messages take the default path.
                return SendMessageW(GetParent(window_), WM_COMMAND, wParam, lParam);
            }
            break;
        case WM_SETTINGCHANGE:
            // A font change or a keyboard-cue change re-reads the cue setting and rebuilds the
            // font and the layout.
            if (wParam == SPI_SETNONCLIENTMETRICS || wParam == SPI_SETKEYBOARDCUES) {
                BOOL cues = FALSE;
                keyboardCues_ = SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0) && cues;
                CreateFontForDpi();
                Layout();
            }
            break;
        case WM_SYSCOLORCHANGE:
            RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
            break;
        case WM_DESTROY:
            OnDestroy();
            break;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Ribbon::OnDestroy() {
    // Destroys any badges and removes the root window's subclass while the ribbon still exists.
    LeaveKeyTips();
    if (tooltips_ != nullptr) {
        // An owned popup of the top-level window: it would outlive the ribbon otherwise.
        DestroyWindow(tooltips_);
        tooltips_ = nullptr;
    }
}

void Ribbon::OnPaint() {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window_, &paint);
    if (dc == nullptr) {
        return;
    }
    {
        // Only the invalid rectangle is buffered; the origin maps client coordinates onto it.
        BufferedDc buffer(dc, paint.rcPaint, {paint.rcPaint.left, paint.rcPaint.top});
        PaintBackground(buffer.dc());
    }
    EndPaint(window_, &paint);
}

void Ribbon::OnDrawItem(const DRAWITEMSTRUCT& item) {
    const Slot* slot = SlotOf(item.hwndItem);
    if (slot == nullptr) {
        return;
    }
    // The button's rcItem starts at (0,0); the slot's ribbon position as origin lets
    // PaintBackground and PaintButton draw in ribbon coordinates, and the clip box limits
    // FillRounded to the button's rows.
    BufferedDc buffer(item.hDC, item.rcItem, {slot->rect.left, slot->rect.top});
    // The button is opaque: under it lies the same background the ribbon paints.
    PaintBackground(buffer.dc());
    PaintButton(buffer.dc(), *slot, item.itemState);
}

// Draws the whole ribbon in ribbon coordinates; it runs for the ribbon and again under every
// button.
void Ribbon::PaintBackground(HDC dc) const {
    RECT client{};
    GetClientRect(window_, &client);
    // Radius 0 gives a square gradient panel, with a one-pixel edge line along the bottom.
    FillRounded(dc, client, 0, silver::kPanel);
    FillSolid(dc, {client.left, client.bottom - 1, client.right, client.bottom},
              silver::kPanelEdge);

    if (glyph_ != nullptr) {
        DrawIconEx(dc, glyphRect_.left, glyphRect_.top, glyph_, glyphRect_.right - glyphRect_.left,
                   glyphRect_.bottom - glyphRect_.top, 0, nullptr, DI_NORMAL);
    }

    const int radius = Scale(kGroupRadius);
    const SelectGuard font(dc, font_.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, silver::kGroupCaptionText);
    for (size_t g = 0; g < boxes_.size(); ++g) {
        const GroupBox& box = boxes_[g];
        // Layers per group: border, a highlight ring inset 1, the body inset 2 down to the caption
        // (rounded at the top only), then the caption strip (rounded at the bottom only). With
        // radius 4 the rings use radii 4, 3 and 2.
        FillRounded(dc, box.rect, radius, Flat(silver::kGroupBorder, silver::kGroupBorder));
        FillRounded(dc, Deflated(box.rect, 1), radius - 1,
                    Flat(silver::kGroupHighlight, silver::kGroupHighlight));
        RECT body = Deflated(box.rect, 2);
        body.bottom = box.caption.top;
        FillRounded(dc, body, radius - 2, silver::kGroupBody, true, false);
        RECT strip = box.caption;
        strip.left += 1;
        strip.right -= 1;
        strip.bottom -= 1;
        FillRounded(dc, strip, radius - 1, silver::kGroupCaption, false, true);
        // A one-pixel line at the strip's top, halfway between the caption's top colour and the
        // border colour.
        FillSolid(dc, {strip.left, strip.top, strip.right, strip.top + 1},
                  Mix(silver::kGroupCaption.top, silver::kGroupBorder, 1, 2));
        RECT text = box.caption;
        const std::wstring& caption = groups_[g].caption;
        // Group captions show "&" literally and end in an ellipsis when the box is too narrow.
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
}

// The button state comes from the DRAWITEMSTRUCT; disabled beats pressed, pressed beats hot, and
// hot beats focused.
void Ribbon::PaintButton(HDC dc, const Slot& slot, UINT state) const {
    const RECT& rect = slot.rect;
    const bool pressed = (state & ODS_SELECTED) != 0;
    const bool focused = (state & ODS_FOCUS) != 0;
    const bool disabled = (state & ODS_DISABLED) != 0;
    const int radius = Scale(kButtonRadius);
    // Three nested rounded fills: the border, the inner glow inset 1 and the state's fill inset 2.
    auto frame = [&](COLORREF border, const Shade& fill) {
        FillRounded(dc, rect, radius, Flat(border, border));
        FillRounded(dc, Deflated(rect, 1), radius - 1,
                    Flat(silver::kInnerGlow, silver::kInnerGlow));
        FillRounded(dc, Deflated(rect, 2), radius - 2, fill);
    };
    if (disabled) {
        // Flat: a disabled command answers neither hover nor press.
    } else if (pressed) {
        frame(silver::kPressedBorder, silver::kPressed);
    } else if (slot.hot) {
        frame(silver::kHotBorder, silver::kHot);
    } else if (focused) {
        frame(silver::kFocusBorder, silver::kFocus);
    }
    // ODS_NOFOCUSRECT is set while focus cues are hidden. DrawFocusRect combines the pixels using
    // the text and background colours, so those are set to black and white first.
    if (focused && (state & ODS_NOFOCUSRECT) == 0) {
        const RECT focus = Deflated(rect, 3);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(0xFF, 0xFF, 0xFF));
        DrawFocusRect(dc, &focus);
    }

    const int slotSize = Scale(kImageSize);
    const int imageTop = rect.top + Scale(kImageTop);
    // A negative image index means no image. The image is centred across the button and within the
    // image slot below kImageTop.
    if (images_ != nullptr && slot.command->image >= 0) {
        int width = 0, height = 0;
        ImageList_GetIconSize(images_, &width, &height);
        const int x = rect.left + (rect.right - rect.left - width) / 2;
        const int y = imageTop + (slotSize - height) / 2;
        // A disabled image is blended at 50% with the group body colour.
        ImageList_DrawEx(images_, slot.command->image, dc, x, y, 0, 0, CLR_NONE,
                         disabled ? silver::kGroupBody.upper : CLR_DEFAULT,
                         ILD_TRANSPARENT | (disabled ? ILD_BLEND50 : 0));
    }

    const SelectGuard font(dc, font_.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? silver::kDisabledText : silver::kText);
    // The caption starts below the image slot and the caption gap.
    RECT text{rect.left, imageTop + slotSize + Scale(kCaptionGap), rect.right, rect.bottom};
    const std::wstring& caption = slot.command->caption;
    // DT_HIDEPREFIX hides the underline under the access letter unless cues are on, Alt is held or
    // key tips are showing.
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_CENTER | DT_TOP | DT_SINGLELINE | (ShowsAccessLetters() ? 0 : DT_HIDEPREFIX));
}

// Returns nullptr for a handle that is not one of the buttons.
Ribbon::Slot* Ribbon::SlotOf(HWND button) {
    for (Slot& slot : slots_) {
        if (slot.window == button) {
            return &slot;
        }
    }
    return nullptr;
}

bool Ribbon::ShowsAccessLetters() const {
    return keyboardCues_ || altHeld_ || keyTipMode_;
}

// Buttons repaint only when the underline visibility really changes; with keyboard cues on,
// holding Alt repaints nothing.
void Ribbon::SetAltHeld(bool held) {
    if (held == altHeld_) {
        return;
    }
    const bool before = ShowsAccessLetters();
    altHeld_ = held;
    if (before != ShowsAccessLetters()) {
        for (const Slot& slot : slots_) {
            InvalidateRect(slot.window, nullptr, FALSE);
        }
    }
}

LRESULT CALLBACK Ribbon::ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR refData) {
    auto* self = reinterpret_cast<Ribbon*>(refData);
    // The subclass is removed at WM_NCDESTROY, the button's last message, before it is passed on.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(button, &ButtonProc, kButtonSubclassId);
        return DefSubclassProc(button, message, wParam, lParam);
    }
    try {
        if (Slot* slot = self->SlotOf(button)) {
            return self->OnButtonMessage(*slot, message, wParam, lParam);
        }
    } catch (...) {
        // Nothing may unwind through the system's frames.
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

LRESULT Ribbon::OnButtonMessage(Slot& slot, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND button = slot.window;
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the owner draw paints every pixel
        case WM_MOUSEMOVE: {
            RECT client{};
            GetClientRect(button, &client);
            const POINT point{static_cast<short>(LOWORD(lParam)),
                              static_cast<short>(HIWORD(lParam))};
            // While pressed the button holds the capture, so the cursor may be outside.
            const bool inside = PtInRect(&client, point) != FALSE;
            if (inside != slot.hot) {
                slot.hot = inside;
                InvalidateRect(button, nullptr, FALSE);
            }
            if (inside) {
                // Requested on every move inside, so WM_MOUSELEAVE arrives once the cursor leaves.
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, button, 0};
                TrackMouseEvent(&track);
            }
            break;
        }
        case WM_MOUSELEAVE:
            if (slot.hot) {
                slot.hot = false;
                InvalidateRect(button, nullptr, FALSE);
            }
            break;
        case WM_LBUTTONDBLCLK:
            // An owner-drawn button turns a quick second click into BN_DOUBLECLICKED; here it is
            // one more click.
            return DefSubclassProc(button, WM_LBUTTONDOWN, wParam, lParam);
        case WM_GETDLGCODE: {
            // The default answer is kept and only extended for Enter.
            LRESULT code = DefSubclassProc(button, message, wParam, lParam);
            const auto* msg = reinterpret_cast<const MSG*>(lParam);
            if (msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
                msg->wParam == VK_RETURN) {
                code |= DLGC_WANTALLKEYS;  // Enter presses the focused command, not the default
            }
            return code;
        }
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                // Only the first press of Enter clicks; auto-repeats are swallowed. The click goes
                // through the ribbon's WM_COMMAND handler to the owner.
                if ((HIWORD(lParam) & KF_REPEAT) == 0) {
                    SendMessageW(window_, WM_COMMAND, MAKEWPARAM(slot.command->id, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(button));
                }
                return 0;
            }
            break;
        default:
            break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Keyboard: access letters and key tips

bool Ribbon::IsUsable(const Slot& slot) const {
    // A command with no window, or one disabled or hidden, is skipped by access letters, key tips
    // and Run.
    return slot.window != nullptr && IsWindowEnabled(slot.window) && IsWindowVisible(slot.window);
}

void Ribbon::Run(const Slot& slot) {
    if (!IsUsable(slot)) {
        return;
    }
    // Posted, so that the command runs from the owner's loop and not inside this filter.
    PostMessageW(GetParent(window_), WM_COMMAND, MAKEWPARAM(slot.command->id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(slot.window));
}

// The owner calls this for each message before dispatching it; true means the message is consumed.
bool Ribbon::PreTranslateMessage(const MSG& msg) {
    if (window_ == nullptr) {
        return false;
    }
    try {
        switch (msg.message) {
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_XBUTTONDOWN:
            case WM_NCLBUTTONDOWN:
            case WM_NCRBUTTONDOWN:
            case WM_NCMBUTTONDOWN:
            case WM_NCXBUTTONDOWN:
                // Any mouse press disarms Alt and F10 and ends key tips, yet the press itself is
                // never consumed.
                altArmed_ = false;
                f10Armed_ = false;
                LeaveKeyTips();
                return false;
            default:
                break;
        }
        const bool keyboard = (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST);
        if (!keyboard) {
            return false;
        }
        const HWND root = GetAncestor(window_, GA_ROOT);
        // Only keys aimed at the ribbon's top-level window or its descendants are handled, and
        // only while the ribbon is visible and enabled.
        const bool ours = msg.hwnd == root || IsChild(root, msg.hwnd);
        if (!ours || !IsWindowVisible(window_) || !IsWindowEnabled(window_)) {
            return false;
        }
        switch (msg.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                return OnKeyDown(msg);
            case WM_KEYUP:
            case WM_SYSKEYUP:
                return OnKeyUp(msg);
            case WM_CHAR:
            case WM_SYSCHAR:
            case WM_DEADCHAR:
            case WM_SYSDEADCHAR:
                return keyTipMode_;  // typed into the key tips, not into the focused control
            default:
                return false;
        }
    } catch (...) {
        return false;
    }
}

bool Ribbon::OnKeyDown(const MSG& msg) {
    const auto vk = static_cast<UINT>(msg.wParam);
    // KF_ALTDOWN in the key flags shows that Alt was held with this key.
    const bool altDown = msg.message == WM_SYSKEYDOWN && (HIWORD(msg.lParam) & KF_ALTDOWN) != 0;
    const bool repeat = (HIWORD(msg.lParam) & KF_REPEAT) != 0;
    if (vk == VK_MENU) {
        SetAltHeld(true);
        if (!repeat) {
            // Only the first press arms; any other key disarms, so Alt+X released does not enter
            // key tips.
            altArmed_ = true;
        }
        // Outside key-tip mode the window still sees Alt go down (it shows its own cues then).
        return keyTipMode_;
    }
    altArmed_ = false;
    if (vk == VK_F10 && !altDown) {
        // GetKeyState is negative while Shift is down, so Shift+F10 never arms.
        f10Armed_ = !repeat && GetKeyState(VK_SHIFT) >= 0;  // Shift+F10 is the context menu
        return keyTipMode_;
    }
    f10Armed_ = false;
    if (keyTipMode_) {
        // Records that Alt was part of a key, so OnKeyUp consumes the Alt release.
        altUsed_ = altUsed_ || altDown;
        return OnKeyTipKey(vk);
    }
    if (!altDown) {
        return false;
    }
    // Alt plus a letter matches usable slots by access letter; one match runs at once.
    const wchar_t letter = LetterOfKey(vk);
    std::vector<const Slot*> matches;
    for (const Slot& slot : slots_) {
        if (letter != 0 && slot.accessLetter == letter && IsUsable(slot)) {
            matches.push_back(&slot);
        }
    }
    if (matches.empty()) {
        return false;
    }
    altUsed_ = true;
    if (matches.size() == 1) {
        Run(*matches.front());
        return true;
    }
    // A letter shared by several commands only moves the focus on to the next of them, as the
    // dialog manager does with duplicate mnemonics.
    const HWND focus = GetFocus();
    // With three matches and the focus on the second, `next` becomes 2; with the focus elsewhere
    // it stays 0, the first match.
    size_t next = 0;
    for (size_t i = 0; i < matches.size(); ++i) {
        if (matches[i]->window == focus) {
            next = (i + 1) % matches.size();
        }
    }
    SetFocus(matches[next]->window);
    return true;
}

bool Ribbon::OnKeyUp(const MSG& msg) {
    const auto vk = static_cast<UINT>(msg.wParam);
    if (vk == VK_MENU) {
        SetAltHeld(false);
        // Armed means no other key came between Alt's press and its release; the release then
        // toggles key tips.
        if (altArmed_) {
            // Alt pressed and released alone: key tips instead of the window's menu.
            altArmed_ = false;
            altUsed_ = false;
            if (keyTipMode_) {
                LeaveKeyTips();
            } else {
                EnterKeyTips();
            }
            return true;
        }
        // Consumed after an access letter too: left to the default handling, this release would
        // still open the window's menu.
        const bool consume = altUsed_ || keyTipMode_;
        altUsed_ = false;
        return consume;
    }
    // F10 released after an armed press toggles key tips as Alt does.
    if (vk == VK_F10 && f10Armed_) {
        f10Armed_ = false;
        if (keyTipMode_) {
            LeaveKeyTips();
        } else {
            EnterKeyTips();
        }
        return true;
    }
    return false;
}

bool Ribbon::OnKeyTipKey(UINT vk) {
    // Modifiers are swallowed and change nothing, so a tip can be typed while holding Shift.
    if (IsModifierKey(vk)) {
        return true;
    }
    if (vk == VK_ESCAPE) {
        // Escape takes back the last typed letter, or ends key tips when nothing is typed.
        if (typed_.empty()) {
            LeaveKeyTips();
        } else {
            typed_.pop_back();
            ShowKeyTips();
        }
        return true;
    }
    if (vk == VK_RETURN || vk == VK_SPACE) {
        // Enter or Space runs the usable slot whose tip equals the typed letters exactly (the last
        // one if tips repeat); key tips end either way.
        const Slot* exact = nullptr;
        for (const Slot& slot : slots_) {
            if (!typed_.empty() && slot.tip == typed_ && IsUsable(slot)) {
                exact = &slot;
            }
        }
        LeaveKeyTips();
        if (exact != nullptr) {
            Run(*exact);
        }
        return true;
    }
    const wchar_t letter = LetterOfKey(vk);
    // A key that is neither letter nor digit ends key tips.
    if (letter == 0) {
        LeaveKeyTips();
        return true;
    }
    const std::wstring candidate = typed_ + letter;
    const Slot* exact = nullptr;
    size_t prefixed = 0;
    // With tips "F", "FS" and "FO", typing F finds three prefixed tips and waits, though "F"
    // matches exactly; Enter then runs "F", while S finds only "FS" and runs it at once.
    for (const Slot& slot : slots_) {
        if (IsUsable(slot) && slot.tip.compare(0, candidate.size(), candidate) == 0) {
            ++prefixed;
            if (slot.tip == candidate) {
                exact = &slot;
            }
        }
    }
    if (prefixed == 1 && exact != nullptr) {
        LeaveKeyTips();
        Run(*exact);
    } else if (prefixed == 0) {
        LeaveKeyTips();
    } else {
        typed_ = candidate;  // more than one tip goes on with these letters: wait for the next
        ShowKeyTips();
    }
    return true;
}

void Ribbon::EnterKeyTips() {
    if (keyTipMode_ || window_ == nullptr) {
        return;
    }
    // Slots are upper-case and LetterOfKey returns upper case, so typed letters compare
    // case-insensitively.
    keyTipMode_ = true;
    typed_.clear();
    // The ribbon does not see its window lose activation or move; the root window does.
    root_ = GetAncestor(window_, GA_ROOT);
    // If subclassing fails, key tips still work but are not ended by changes to the root window.
    if (!SetWindowSubclass(root_, &RootProc, kRootSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        root_ = nullptr;
    }
    if (tooltips_ != nullptr) {
        // Hides any open tooltip so it does not cover the badges.
        SendMessageW(tooltips_, TTM_POP, 0, 0);
    }
    ShowKeyTips();
    for (const Slot& slot : slots_) {
        // Repaints the buttons so access letters are underlined while key tips show.
        InvalidateRect(slot.window, nullptr, FALSE);
    }
}

void Ribbon::LeaveKeyTips() {
    if (!keyTipMode_) {
        return;
    }
    keyTipMode_ = false;
    typed_.clear();
    for (Slot& slot : slots_) {
        // Badges are destroyed rather than hidden, so the next entry creates them again at the
        // current positions.
        if (slot.badge != nullptr) {
            DestroyWindow(slot.badge);
            slot.badge = nullptr;
        }
        InvalidateRect(slot.window, nullptr, FALSE);
    }
    if (root_ != nullptr) {
        RemoveWindowSubclass(root_, &RootProc, kRootSubclassId);
        root_ = nullptr;
    }
}

// Shows badges only for usable slots whose tip starts with the typed letters; the others are
// hidden but kept until LeaveKeyTips.
void Ribbon::ShowKeyTips() {
    RECT client{};
    GetClientRect(window_, &client);
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return;
    }
    const auto release = scope_exit([&] { ReleaseDC(nullptr, screen); });
    const SelectGuard font(screen, font_.get());
    for (Slot& slot : slots_) {
        POINT anchor{(slot.rect.left + slot.rect.right) / 2, slot.rect.bottom};
        const bool shown = IsUsable(slot) && !slot.tip.empty() &&
                           slot.tip.compare(0, typed_.size(), typed_) == 0 &&
                           anchor.x < client.right;  // a clipped command shows no badge
        if (!shown) {
            if (slot.badge != nullptr) {
                ShowWindow(slot.badge, SW_HIDE);
            }
            continue;
        }
        // A badge is created once per entry into key tips, and its size and place are fixed then.
        if (slot.badge == nullptr) {
            const Extent text = TextSize(screen, slot.tip, DT_NOPREFIX);
            const int height = text.cy + 2 * Scale(kKeyTipPadY) + 2;
            // Text 8 by 15 at 96 DPI gives a height of 15 + 2 + 2 = 19 and a width of max(8 + 8 +
            // 2, 19) = 19; a badge is never narrower than it is tall.
            const int width = std::max(text.cx + 2 * Scale(kKeyTipPadX) + 2, height);
            ClientToScreen(window_, &anchor);
            // Centred on the button's bottom edge, with the badge's bottom kKeyTipDrop below it;
            // WS_EX_NOACTIVATE keeps the focus where it was.
            slot.badge = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kKeyTipClassName,
                                         slot.tip.c_str(), WS_POPUP, anchor.x - width / 2,
                                         anchor.y + Scale(kKeyTipDrop) - height, width, height,
                                         window_, nullptr, ModuleInstance(), this);
        }
        if (slot.badge != nullptr && !IsWindowVisible(slot.badge)) {
            ShowWindow(slot.badge, SW_SHOWNOACTIVATE);
        }
    }
}

LRESULT CALLBACK Ribbon::RootProc(HWND root, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR refData) {
    auto* self = reinterpret_cast<Ribbon*>(refData);
    bool leave = false;
    switch (message) {
        case WM_ACTIVATE:
            leave = LOWORD(wParam) == WA_INACTIVE;
            break;
        case WM_ACTIVATEAPP:
            leave = wParam == FALSE;
            break;
        case WM_MOVE:
        case WM_SIZE:
        case WM_SYSCOMMAND:
        case WM_CANCELMODE:
        case WM_ENTERMENULOOP:
        case WM_ENTERSIZEMOVE:
        // WM_NCDESTROY also ends key tips, so the subclass is removed from the root window before
        // it goes away.
        case WM_NCDESTROY:
            leave = true;
            break;
        default:
            break;
    }
    if (leave) {
        try {
            self->LeaveKeyTips();
        } catch (...) {
            // Nothing may unwind through the system's frames.
        }
    }
    return DefSubclassProc(root, message, wParam, lParam);
}

LRESULT CALLBACK Ribbon::KeyTipProc(HWND badge, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Stores the Ribbon pointer passed by ShowKeyTips for WM_PAINT to use.
        case WM_NCCREATE:
            SetWindowLongPtrW(badge, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(
                                  reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
            break;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_NCHITTEST:
            // HTTRANSPARENT sends mouse input through the badge to the window beneath.
            return HTTRANSPARENT;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            const HDC dc = BeginPaint(badge, &paint);
            if (dc != nullptr) {
                if (auto* self =
                        reinterpret_cast<const Ribbon*>(GetWindowLongPtrW(badge, GWLP_USERDATA))) {
                    try {
                        self->PaintKeyTip(badge, dc);
                    } catch (...) {
                        // Nothing may unwind through the system's frames.
                    }
                }
                EndPaint(badge, &paint);
            }
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(badge, message, wParam, lParam);
}

// The panel colour fills the corners left outside the rounding, then the border ring and the tip's
// fill are drawn over it.
void Ribbon::PaintKeyTip(HWND badge, HDC target) const {
    RECT client{};
    GetClientRect(badge, &client);
    BufferedDc buffer(target, client, {0, 0});
    const HDC dc = buffer.dc();
    const int radius = Scale(2);
    FillSolid(dc, client, silver::kPanel.top);
    FillRounded(dc, client, radius, Flat(silver::kKeyTipBorder, silver::kKeyTipBorder));
    FillRounded(dc, Deflated(client, 1), radius - 1, silver::kKeyTip);
    wchar_t text[16] = {};
    // The tip is read back from the badge's window text, at most 15 characters.
    GetWindowTextW(badge, text, 16);
    const SelectGuard font(dc, font_.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, silver::kKeyTipText);
    DrawTextW(dc, text, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace lumendock::ui
