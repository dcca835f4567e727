// The ribbon's painting: the panel and its groups, the buttons in their states, the key tips.
#include "ui/ribbon/Ribbon.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>

#include "base/SystemLibrary.h"
#include "ui/ribbon/RibbonParts.h"

namespace lumendock::ui {

using namespace ribbon_parts;

namespace {

// SHSTOCKICONINFO, which the headers declare only for programs that need Vista.
struct StockIconInfo {
    // Fields keep the shell structure's order and types, because the shell fills this memory
    // directly and checks cbSize.
    DWORD cbSize;
    HICON hIcon;
    int iSysImageIndex;
    int iIcon;
    WCHAR szPath[MAX_PATH];
};
constexpr int kStockShield = 77;         // SIID_SHIELD
constexpr WORD kShieldResource = 32518;  // OIC_SHIELD

}  // namespace

void Ribbon::OnPaint() {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window_, &paint);
    if (dc == nullptr) {
        return;
    }
    // Buttons paint themselves through OnDrawItem; here only the rcPaint part of the kept picture
    // is copied.
    if (KeepBackground(dc)) {
        // One copy from the kept picture: nothing half-drawn can show.
        const RECT& area = paint.rcPaint;
        BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top,
               background_.dc.get(), area.left, area.top, SRCCOPY);
    } else {
        // The fallback buffer's origin is the paint area's corner, so DrawBackground still works
        // in client coordinates.
        BufferedDc buffer(dc, paint.rcPaint, {paint.rcPaint.left, paint.rcPaint.top});
        DrawBackground(buffer.dc());
    }
    EndPaint(window_, &paint);
}

void Ribbon::OnDrawItem(const DRAWITEMSTRUCT& item) {
    const Slot* slot = SlotOf(item.hwndItem);
    if (slot == nullptr) {
        return;
    }
    // The shield loads lazily, on the first paint of a slot that needs it.
    if (slot->shield) {
        LoadShield();
    }
    const RECT& at = slot->rect;
    const SIZE size{at.right - at.left, at.bottom - at.top};
    // The fast path needs the kept background and a button buffer at least as large as the button;
    // otherwise a one-off buffer at the button's ribbon coordinates gets the background copied
    // under it, then the button.
    if (!KeepBackground(item.hDC) || !Fit(buttonBuffer_, item.hDC, size, true)) {
        BufferedDc buffer(item.hDC, item.rcItem, {at.left, at.top});
        PaintBackground(buffer.dc());
        PaintButton(buffer.dc(), *slot, item.itemState);
        return;
    }
    // The button is opaque: under it lies the same background the ribbon paints. The buffer
    // works in ribbon coordinates, with the button's corner at its own.
    const HDC buffer = buttonBuffer_.dc.get();
    // Setting the origin to the button's ribbon corner makes ribbon coordinates at.left and at.top
    // land on the buffer's pixel (0, 0), for both blits.
    SetWindowOrgEx(buffer, at.left, at.top, nullptr);
    BitBlt(buffer, at.left, at.top, size.cx, size.cy, background_.dc.get(), at.left, at.top,
           SRCCOPY);
    PaintButton(buffer, *slot, item.itemState);
    BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, size.cx, size.cy, buffer, at.left, at.top,
           SRCCOPY);
}

// With atLeast, one buffer serves every button and grows only for a larger one: a 60×65 buffer
// fits a 40×65 button, while an 80×65 button recreates it at 80×65. Otherwise the size must match
// exactly.
bool Ribbon::Fit(Canvas& canvas, HDC like, SIZE size, bool atLeast) {
    // A zero or negative size fails without touching the canvas.
    if (size.cx <= 0 || size.cy <= 0) {
        return false;
    }
    const bool fits = atLeast ? canvas.size.cx >= size.cx && canvas.size.cy >= size.cy
                              : canvas.size.cx == size.cx && canvas.size.cy == size.cy;
    if (canvas.dc && fits) {
        return true;
    }
    canvas.Clear();
    canvas.bitmap.reset(CreateCompatibleBitmap(like, size.cx, size.cy));
    // The DC is made only if the bitmap was; if either fails, the canvas ends up empty and the
    // call returns false.
    canvas.dc.reset(canvas.bitmap ? CreateCompatibleDC(like) : nullptr);
    if (!canvas.dc) {
        canvas.Clear();
        return false;
    }
    SelectObject(canvas.dc.get(), canvas.bitmap.get());
    canvas.size = size;
    return true;
}

bool Ribbon::KeepBackground(HDC like) {
    RECT client{};
    GetClientRect(window_, &client);
    const SIZE size{client.right, client.bottom};
    // Only a change of client size rebuilds the kept picture here.
    if (background_.dc && background_.size.cx == size.cx && background_.size.cy == size.cy) {
        return true;
    }
    if (!Fit(background_, like, size, false)) {
        return false;  // drawn straight into each paint instead
    }
    DrawBackground(background_.dc.get());
    return true;
}

void Ribbon::PaintBackground(HDC dc) {
    if (!KeepBackground(dc)) {
        DrawBackground(dc);
        return;
    }
    RECT area{};
    // Without a usable clip box, the whole client area is copied.
    if (GetClipBox(dc, &area) == ERROR || IsRectEmpty(&area)) {
        GetClientRect(window_, &area);
    }
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top,
           background_.dc.get(), area.left, area.top, SRCCOPY);
}

void Ribbon::DrawBackground(HDC dc) const {
    RECT client{};
    GetClientRect(window_, &client);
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
    // Each group stacks: the border shape, a highlight one pixel in, the body two pixels in,
    // rounded only at the top and ending at the caption, then the caption strip rounded only at
    // the bottom, topped by a line halfway between its colour and the border. groups_ must have an
    // entry for each box.
    for (size_t g = 0; g < boxes_.size(); ++g) {
        const GroupBox& box = boxes_[g];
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
        FillSolid(dc, {strip.left, strip.top, strip.right, strip.top + 1},
                  Mix(silver::kGroupCaption.top, silver::kGroupBorder, 1, 2));
        RECT text = box.caption;
        const std::wstring& caption = groups_[g].caption;
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
}

void Ribbon::PaintButton(HDC dc, const Slot& slot, UINT state) const {
    const RECT& rect = slot.rect;
    const bool pressed = (state & ODS_SELECTED) != 0;
    const bool focused = (state & ODS_FOCUS) != 0;
    const bool disabled = (state & ODS_DISABLED) != 0;
    const int radius = Scale(kButtonRadius);
    auto frame = [&](COLORREF border, const Shade& fill) {
        FillRounded(dc, rect, radius, Flat(border, border));
        FillRounded(dc, Deflated(rect, 1), radius - 1,
                    Flat(silver::kInnerGlow, silver::kInnerGlow));
        FillRounded(dc, Deflated(rect, 2), radius - 2, fill);
    };
    // Priority is disabled, pressed, hot, then focused; an idle unfocused button draws no frame,
    // so the group body shows through.
    if (disabled) {
        // Flat: a disabled command answers neither hover nor press.
    } else if (pressed) {
        frame(silver::kPressedBorder, silver::kPressed);
    } else if (slot.hot) {
        frame(silver::kHotBorder, silver::kHot);
    } else if (focused) {
        frame(silver::kFocusBorder, silver::kFocus);
    }
    // Black text on white gives DrawFocusRect its usual dotted look whatever colours were set
    // before; ODS_NOFOCUSRECT suppresses it.
    if (focused && (state & ODS_NOFOCUSRECT) == 0) {
        const RECT focus = Deflated(rect, 3);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(0xFF, 0xFF, 0xFF));
        DrawFocusRect(dc, &focus);
    }

    const int slotSize = Scale(kImageSize);
    const int imageTop = rect.top + Scale(kImageTop);
    // A negative image index means the command has no picture.
    const HIMAGELIST images = slot.command->image >= 0 ? images_ : nullptr;
    if (images != nullptr) {
        int width = 0, height = 0;
        ImageList_GetIconSize(images, &width, &height);
        // Centred across the button and within the kImageSize box: a 32-pixel icon on a 40-pixel
        // button starts 4 pixels in.
        const int x = rect.left + (rect.right - rect.left - width) / 2;
        const int y = imageTop + (slotSize - height) / 2;
        // A disabled picture is blended at 50% with the group body's colour.
        ImageList_DrawEx(images, slot.command->image, dc, x, y, 0, 0, CLR_NONE,
                         disabled ? silver::kGroupBody.upper : CLR_DEFAULT,
                         ILD_TRANSPARENT | (disabled ? ILD_BLEND50 : 0));
    }

    if (slot.shield && shield_ != nullptr) {
        const int size = Scale(kShieldSize);
        // The right edge of the centred picture box: left 100, width 40 and box 32 give 136, so a
        // 16-pixel shield starts at 122 and overhangs by 2.
        const int pictureRight = rect.left + (rect.right - rect.left + slotSize) / 2;
        DrawIconEx(dc, pictureRight - size + Scale(kShieldOverhang), imageTop + slotSize - size,
                   shield_, size, size, 0, nullptr, DI_NORMAL);
    }

    const SelectGuard font(dc, font_.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? silver::kDisabledText : silver::kText);
    RECT text{rect.left, imageTop + slotSize + Scale(kCaptionGap), rect.right, rect.bottom};
    const std::wstring& caption = slot.command->caption;
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_CENTER | DT_TOP | DT_SINGLELINE | (ShowsAccessLetters() ? 0 : DT_HIDEPREFIX));
}

void Ribbon::LoadShield() {
    if (shieldLoaded_) {
        return;
    }
    // Set before any attempt, so a failed lookup is not repeated on later paints.
    shieldLoaded_ = true;
    using GetStockIconInfo = HRESULT(WINAPI*)(int, UINT, StockIconInfo*);
    if (const auto get = SystemFunctionAs<GetStockIconInfo>(L"shell32.dll", "SHGetStockIconInfo")) {
        StockIconInfo info{};
        info.cbSize = sizeof info;
        if (SUCCEEDED(get(kStockShield, SHGFI_ICON | SHGFI_SMALLICON, &info))) {
            // The stock icon is owned through ownedShield_; the fallback LR_SHARED icon belongs to
            // the system, so shield_ only points at one of them.
            ownedShield_.reset(info.hIcon);
        }
    }
    // Before Vista there is no stock icon, and Wine answers S_OK without one.
    const int size = Scale(kShieldSize);
    shield_ = ownedShield_
                  ? ownedShield_.get()
                  : static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(kShieldResource),
                                                  IMAGE_ICON, size, size, LR_SHARED));
}

void Ribbon::PaintKeyTip(HWND badge, HDC target) const {
    RECT client{};
    GetClientRect(badge, &client);
    BufferedDc buffer(target, client, {0, 0});
    const HDC dc = buffer.dc();
    const int radius = Scale(2);
    // The whole client area is first filled with the panel's colour, so the pixels outside the
    // rounded corners blend with the ribbon.
    FillSolid(dc, client, silver::kPanel.top);
    FillRounded(dc, client, radius, Flat(silver::kKeyTipBorder, silver::kKeyTipBorder));
    FillRounded(dc, Deflated(client, 1), radius - 1, silver::kKeyTip);
    wchar_t text[16] = {};
    // The tip is read back from the window text, at most 15 characters.
    GetWindowTextW(badge, text, 16);
    const SelectGuard font(dc, font_.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, silver::kKeyTipText);
    DrawTextW(dc, text, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace lumendock::ui
