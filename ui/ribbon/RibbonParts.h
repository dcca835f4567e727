// What the ribbon's files share: its sizes, the silver colour scheme, the buffered painting and
// the helpers for access letters and text sizes.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Gdi.h"

namespace lumendock::ui::ribbon_parts {

constexpr wchar_t kRibbonClassName[] = L"LumendockRibbon";
constexpr UINT_PTR kButtonSubclassId = 1;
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
constexpr int kCaptionHeight = 16;
constexpr int kCaptionPad = 8;
constexpr int kButtonTop = 3;
constexpr int kButtonHeight = 65;
constexpr int kButtonMinWidth = 40;
constexpr int kButtonTextPad = 5;
constexpr int kButtonGap = 1;
constexpr int kButtonRadius = 3;
constexpr int kImageTop = 4;
constexpr int kImageSize = 32;
constexpr int kCaptionGap = 3;
// The shield of a command that asks for approval: a small icon over the picture's lower-right
// corner, standing out a little to its right.
constexpr int kShieldSize = 16;
constexpr int kShieldOverhang = 2;
constexpr int kKeyTipPadX = 4;
constexpr int kKeyTipPadY = 1;
constexpr int kKeyTipDrop = 4;  // below the button's bottom edge, clear of the group caption

// A vertical fill: top to upper over the first `split` percent of the rows, lower to bottom over
// the rest. Office's silver scheme draws its glossy surfaces that way.
struct Shade {
    COLORREF top, upper, lower, bottom;
    int split;
};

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

constexpr COLORREF kHotBorder = RGB(0xDB, 0xC4, 0x7A);
constexpr Shade kHot = {RGB(0xFF, 0xFC, 0xE1), RGB(0xFF, 0xEB, 0xA2), RGB(0xFF, 0xD7, 0x56),
                        RGB(0xFF, 0xE9, 0xA4), 42};
constexpr COLORREF kPressedBorder = RGB(0xC2, 0x98, 0x4A);
constexpr Shade kPressed = {RGB(0xF9, 0xC6, 0x84), RGB(0xF8, 0xB4, 0x62), RGB(0xF6, 0x9A, 0x36),
                            RGB(0xFC, 0xD2, 0x7E), 42};
constexpr COLORREF kFocusBorder = RGB(0xE2, 0xC2, 0x6C);
constexpr Shade kFocus = {RGB(0xFF, 0xFE, 0xF4), RGB(0xFF, 0xF6, 0xD4), RGB(0xFF, 0xEC, 0xB0),
                          RGB(0xFF, 0xF3, 0xCF), 42};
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
    BufferedDc(HDC target, const RECT& area, POINT origin)
        : target_(target), area_(area), origin_(origin) {
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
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
            SetWindowOrgEx(target, origin.x - area.left, origin.y - area.top, &old);
            targetOrigin_ = old;
        }
    }
    ~BufferedDc() {
        if (bitmap_) {
            BitBlt(target_, area_.left, area_.top, area_.right - area_.left,
                   area_.bottom - area_.top, memory_.get(), origin_.x, origin_.y, SRCCOPY);
            SelectObject(memory_.get(), old_);
        } else {
            SetWindowOrgEx(target_, targetOrigin_.x, targetOrigin_.y, nullptr);
        }
    }
    BufferedDc(const BufferedDc&) = delete;
    BufferedDc& operator=(const BufferedDc&) = delete;

    HDC dc() const { return bitmap_ ? memory_.get() : target_; }

private:
    HDC target_;
    RECT area_;
    POINT origin_;
    POINT targetOrigin_{};
    UniqueMemoryDc memory_;
    UniqueBitmap bitmap_;
    HGDIOBJ old_ = nullptr;
};

inline COLORREF Mix(COLORREF from, COLORREF to, int step, int steps) {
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

inline COLORREF ShadeAt(const Shade& shade, int row, int rows) {
    const int splitRow = rows * shade.split / 100;
    if (row < splitRow) {
        return Mix(shade.top, shade.upper, row, std::max(splitRow - 1, 1));
    }
    return Mix(shade.lower, shade.bottom, row - splitRow, std::max(rows - splitRow - 1, 1));
}

// Fills one rectangle in a solid colour without a brush to create and free.
inline void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
    SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// How far row `fromEdge` (0 = the outermost) of a corner of the given radius is cut in.
inline int CornerInset(int radius, int fromEdge) {
    if (fromEdge >= radius) {
        return 0;
    }
    const double y = radius - fromEdge - 0.5;
    return static_cast<int>(std::lround(radius - std::sqrt(radius * radius - y * y)));
}

// Fills a rectangle with rounded corners, row by row; rows outside the DC's clip box are skipped
// so that repainting one button stays cheap. Drawing the same shape twice, the second one
// inset by a pixel, gives a border whose corners match the fill exactly.
inline void FillRounded(HDC dc, const RECT& rect, int radius, const Shade& shade,
                        bool roundTop = true, bool roundBottom = true) {
    RECT clip{};
    if (GetClipBox(dc, &clip) == ERROR) {
        clip = rect;
    }
    if (rect.right <= clip.left || rect.left >= clip.right) {
        return;
    }
    const int rows = rect.bottom - rect.top;
    const int first = std::max(rect.top, clip.top);
    const int last = std::min(rect.bottom, clip.bottom);
    for (int y = first; y < last; ++y) {
        const int fromTop = y - rect.top;
        const int fromBottom = rect.bottom - 1 - y;
        int inset = 0;
        if (roundTop && fromTop < radius) {
            inset = CornerInset(radius, fromTop);
        } else if (roundBottom && fromBottom < radius) {
            inset = CornerInset(radius, fromBottom);
        }
        const RECT row{rect.left + inset, y, rect.right - inset, y + 1};
        if (row.left < row.right) {
            FillSolid(dc, row, ShadeAt(shade, fromTop, rows));
        }
    }
}

inline RECT Deflated(RECT rect, int by) {
    InflateRect(&rect, -by, -by);
    return rect;
}

inline wchar_t Upper(wchar_t ch) {
    CharUpperBuffW(&ch, 1);
    return ch;
}

inline std::wstring Upper(std::wstring text) {
    if (!text.empty()) {
        CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    }
    return text;
}

// The letter after the caption's single "&" ("&&" shows an ampersand), upper case; 0 for none.
inline wchar_t AccessLetter(const std::wstring& caption) {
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
inline wchar_t LetterOfKey(UINT vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        return static_cast<wchar_t>(vk);
    }
    const UINT mapped = MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR);
    const auto ch = static_cast<wchar_t>(mapped & 0xFFFF);
    if ((mapped & 0x80000000u) != 0 || ch == 0 || !IsCharAlphaNumericW(ch)) {
        return 0;
    }
    return Upper(ch);
}

inline bool IsModifierKey(UINT vk) {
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

inline Extent TextSize(HDC dc, const std::wstring& text, UINT flags) {
    RECT rect{};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
              flags | DT_CALCRECT | DT_SINGLELINE);
    return {static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top)};
}

inline HINSTANCE ModuleInstance() {
    return GetModuleHandleW(nullptr);
}

}  // namespace lumendock::ui::ribbon_parts
