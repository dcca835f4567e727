/*
 * Builds the ribbon child window and its row of owner-drawn buttons, places them for the window's
 * size, DPI and font, and routes their messages. Create turns the groups into a flat,
 * group-ordered list of slots, each pointing at its command inside groups_, then creates the
 * window, measures, and makes one subclassed button per slot with its tooltip. Layout and Measure
 * run again on resize, DPI change and system settings changes, and each measure drops the kept
 * background picture. Button clicks reach the ribbon as WM_COMMAND and are passed on to its
 * parent; the window and button procedures find the Ribbon through the window data and the
 * subclass data.
 */
#include "ui/ribbon/Ribbon.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "ui/ribbon/RibbonParts.h"
#include "ui/controls/Win32Helpers.h"
#include "ui/dialogs/ErrorGuard.h"

namespace lumendock::ui {

using namespace ribbon_parts;

namespace {

// Appended straight after a command's hint, so it begins with the full stop that ends the hint
// sentence.
constexpr wchar_t kApprovalHint[] = L". Windows will ask for administrator approval.";

// The key-tip class copies the ribbon's class and changes only its style, procedure and name; an
// already registered class counts as success, so a second Create or a second ribbon still works.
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

// Destroying the window sends WM_DESTROY, which takes the tooltip tools out, and WM_NCDESTROY,
// which clears window_ and every slot's handle.
Ribbon::~Ribbon() {
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
}

bool Ribbon::Create(HWND parent, int controlId, const RECT& bounds, UINT dpi,
                    std::vector<RibbonGroup> groups, HWND tooltips) {
    // A ribbon is created once: a second call fails while the first window lives.
    if (window_ != nullptr || !RegisterClasses(&WindowProc, &KeyTipProc)) {
        return false;
    }
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    // A DPI of 0 is taken as 96, i.e. 100 %.
    dpi_ = dpi != 0 ? dpi : 96;
    groups_ = std::move(groups);
    slots_.clear();
    // Each slot.command points into groups_ after the move, so groups_ must not change while the
    // slots exist; the slots come out in group order, which Measure relies on.
    for (size_t g = 0; g < groups_.size(); ++g) {
        for (const RibbonCommand& command : groups_[g].commands) {
            Slot slot;
            slot.command = &command;
            slot.group = g;
            slot.accessLetter = AccessLetter(command.caption);
            // With no keyTip given, the access letter becomes a one-letter tip; otherwise the
            // given keyTip is used; either way it is upper-cased.
            slot.tip = Upper(command.keyTip.empty() && slot.accessLetter != 0
                                 ? std::wstring(1, slot.accessLetter)
                                 : command.keyTip);
            slots_.push_back(std::move(slot));
        }
    }
    BOOL cues = FALSE;
    // True only when the query succeeds and the setting is on.
    keyboardCues_ = SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0) && cues;
    CreateFontForDpi();

    // `this` goes in as the creation parameter so WM_NCCREATE sets window_ before Measure, which
    // fails without it.
    const HWND window = CreateWindowExW(
        WS_EX_CONTROLPARENT, kRibbonClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
        bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), ModuleInstance(), this);
    if (window == nullptr) {
        return false;
    }
    tooltips_ = tooltips;
    // The buttons are made in their places.
    bool ok = Measure();
    // After the first failure no more buttons are made; destroying the ribbon window then takes
    // any buttons already made with it.
    for (Slot& slot : slots_) {
        if (!ok) {
            break;
        }
        const RibbonCommand& command = *slot.command;
        slot.window = CreateWindowExW(
            0, L"BUTTON", command.caption.c_str(),
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, slot.rect.left, slot.rect.top,
            slot.rect.right - slot.rect.left, slot.rect.bottom - slot.rect.top, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(command.id)), ModuleInstance(), nullptr);
        // The subclass data is this Ribbon, which ButtonProc reads back.
        ok =
            slot.window != nullptr && SetWindowSubclass(slot.window, &ButtonProc, kButtonSubclassId,
                                                        reinterpret_cast<DWORD_PTR>(this));
        // The hint is kept in the slot because it must last as long as the tool that shows it.
        slot.hint = command.hint;
        ok = ok && AddWindowTip(tooltips_, window, slot.window, slot.hint.c_str());
    }
    if (!ok) {
        DestroyWindow(window);
        return false;
    }
    return true;
}

void Ribbon::SetBounds(const RECT& bounds) {
    if (window_ != nullptr) {
        MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, TRUE);
    }
}

void Ribbon::SetDpi(UINT dpi) {
    // A zero or unchanged DPI leaves everything as it is.
    if (dpi == 0 || dpi == dpi_) {
        return;
    }
    LeaveKeyTips();
    dpi_ = dpi;
    CreateFontForDpi();
    // The shield is dropped so LoadShield loads it again at the new DPI's size when next drawn.
    shieldLoaded_ = false;
    shield_ = nullptr;
    ownedShield_.reset();
    Layout();
}

void Ribbon::SetImages(HIMAGELIST large) {
    images_ = large;
    if (window_ != nullptr) {
        RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

void Ribbon::SetAppButton(int commandId, wchar_t letter) {
    appCommand_ = commandId;
    // Upper case, like the slots' letters and tips it is matched alongside.
    appLetter_ = static_cast<wchar_t>(towupper(letter));
}

RECT Ribbon::AppButtonScreenRect() const {
    RECT rect = glyphRect_;
    // glyphRect_ is in client coordinates; mapping it as two points turns both corners into screen
    // coordinates.
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void Ribbon::SetAppGlyph(HICON glyph) {
    glyph_ = glyph;
    // The glyph is part of the kept background picture, so that picture must be drawn again.
    ForgetBackground();
    if (window_ != nullptr) {
        InvalidateRect(window_, &glyphRect_, FALSE);
    }
}

// Linear search by command id; nullptr for an unknown id or before the buttons exist.
HWND Ribbon::Button(int id) const {
    for (const Slot& slot : slots_) {
        if (slot.command->id == id) {
            return slot.window;
        }
    }
    return nullptr;
}

void Ribbon::SetShield(int id, bool shown) {
    for (Slot& slot : slots_) {
        // Slots already in the wanted state are skipped, so the tooltip text is not reset
        // needlessly.
        if (slot.command->id != id || slot.shield == shown) {
            continue;
        }
        slot.shield = shown;
        // Rebuilt from the command's own hint, so turning the shield on twice never adds the
        // sentence twice.
        slot.hint = slot.command->hint + (shown ? kApprovalHint : L"");
        if (tooltips_ != nullptr) {
            SetWindowTipText(tooltips_, window_, slot.window, slot.hint.c_str());
        }
        InvalidateRect(slot.window, nullptr, FALSE);
    }
}

bool Ribbon::HasShield(int id) const {
    for (const Slot& slot : slots_) {
        if (slot.command->id == id) {
            return slot.shield;
        }
    }
    return false;
}

void Ribbon::CreateFontForDpi() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    LOGFONTW font{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        font = metrics.lfMessageFont;
    } else {
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    }
    // The system hands the font out for the system DPI; the window may sit at another.
    const HDC screen = GetDC(nullptr);
    // The font metrics are for the system DPI; 96 is used when the screen DC is unavailable or
    // reports 0.
    const int systemDpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    // With lfHeight -12, system DPI 96 and dpi_ 144, MulDiv gives -18, the same point size at the
    // window's DPI.
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi_), systemDpi > 0 ? systemDpi : 96);
    font_.reset(CreateFontIndirectW(&font));
}

void Ribbon::Layout() {
    if (!Measure()) {
        return;
    }
    for (const Slot& slot : slots_) {
        SetWindowPos(slot.window, nullptr, slot.rect.left, slot.rect.top,
                     slot.rect.right - slot.rect.left, slot.rect.bottom - slot.rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    // The buttons are moved without redrawing, then the ribbon and all its children are repainted
    // once.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

bool Ribbon::Measure() {
    if (window_ == nullptr) {
        return false;
    }
    ForgetBackground();  // drawn again for the new places
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return false;
    }
    const auto release = scope_exit([&] { ReleaseDC(nullptr, screen); });
    const SelectGuard font(screen, font_.get());

    RECT client{};
    GetClientRect(window_, &client);
    const int groupTop = Scale(kGroupTop);
    // groupBottom is never above groupTop, even in a client area too short for the margin.
    const int groupBottom =
        std::max(static_cast<int>(client.bottom) - Scale(kGroupBottomMargin), groupTop);
    const int glyphSize = Scale(kGlyphSize);
    // The glyph is centred vertically between the top and bottom of the groups.
    const int glyphTop = groupTop + (groupBottom - groupTop - glyphSize) / 2;
    glyphRect_ = {Scale(kGlyphLeft), glyphTop, Scale(kGlyphLeft) + glyphSize, glyphTop + glyphSize};

    boxes_.assign(groups_.size(), GroupBox{});
    int x = glyphRect_.right + Scale(kGlyphGap);
    size_t next = 0;
    for (size_t g = 0; g < groups_.size(); ++g) {
        const size_t first = next;
        int right = x + Scale(kGroupPad);
        // Each group takes the run of consecutive slots whose group index matches it, starting
        // where the last group stopped.
        for (; next < slots_.size() && slots_[next].group == g; ++next) {
            const Extent text = TextSize(screen, slots_[next].command->caption, 0);
            // With a caption 50 px wide and a pad of 6 px the button is 62 px wide, unless the
            // scaled minimum width is larger.
            const int width = std::max(Scale(kButtonMinWidth), text.cx + 2 * Scale(kButtonTextPad));
            slots_[next].rect = {right, groupTop + Scale(kButtonTop), right + width,
                                 groupTop + Scale(kButtonTop) + Scale(kButtonHeight)};
            right += width + Scale(kButtonGap);
        }
        // The gap after the last button is taken back; a group with no commands has none to take.
        if (next > first) {
            right -= Scale(kButtonGap);
        }
        right += Scale(kGroupPad);
        // A caption wider than its buttons widens the group; the buttons stay centred in it.
        const int captionWidth =
            TextSize(screen, groups_[g].caption, DT_NOPREFIX).cx + 2 * Scale(kCaptionPad);
        const int width = std::max(right - x, captionWidth);
        // Buttons spanning 100 px under a 140 px caption give a group width of 140 and a shift of
        // 20, centring the buttons.
        const int shift = (width - (right - x)) / 2;
        for (size_t i = first; i < next; ++i) {
            OffsetRect(&slots_[i].rect, shift, 0);
        }
        boxes_[g].rect = {x, groupTop, x + width, groupBottom};
        // The caption band sits at the bottom of the group box, clamped so it never starts above
        // groupTop.
        boxes_[g].caption = {x, std::max(groupBottom - Scale(kCaptionHeight), groupTop), x + width,
                             groupBottom};
        x += width + Scale(kGroupGap);
    }
    return true;
}

LRESULT CALLBACK Ribbon::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // Binds the window to the Ribbon passed to CreateWindowExW; messages sent before
        // WM_NCCREATE find no Ribbon and get default handling.
        auto* self = static_cast<Ribbon*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Ribbon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Unbinding here, and clearing the handles, stops the destructor destroying the window again
    // and makes Button return nullptr.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        self->tooltips_ = nullptr;
        for (Slot& slot : self->slots_) {
            slot.window = nullptr;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return GuardedMessage(ControlErrorDialogs(),
                          [&] { return self->OnMessage(message, wParam, lParam); });
}

LRESULT Ribbon::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Erasing is reported done; the background is drawn in WM_PAINT.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_PRINTCLIENT: {
            RECT client{};
            GetClientRect(window_, &client);
            // Only the background is drawn for WM_PRINTCLIENT, into the caller's DC through a
            // buffer over the whole client area.
            BufferedDc buffer(reinterpret_cast<HDC>(wParam), client, {0, 0});
            PaintBackground(buffer.dc());
            return 0;
        }
        case WM_SIZE:
            Layout();
            return 0;
        case WM_LBUTTONDOWN: {
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // A press on the glyph opens the application menu; any other press gets default
            // handling.
            if (PtInRect(&glyphRect_, at)) {
                OpenAppMenu();
                return 0;
            }
            break;
        }
        case WM_SETFOCUS:
            // Focus handed to the ribbon itself goes on to its first command.
            for (const Slot& slot : slots_) {
                if (IsUsable(slot)) {
                    SetFocus(slot.window);
                    break;
                }
            }
            return 0;
        case WM_DRAWITEM:
            OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_COMMAND:
            // The buttons' clicks belong to the window that owns the ribbon.
            if (lParam != 0 && GetParent(reinterpret_cast<HWND>(lParam)) == window_) {
                return SendMessageW(GetParent(window_), WM_COMMAND, wParam, lParam);
            }
            break;
        case WM_SETTINGCHANGE:
            // Either change can alter the font or the access-letter cues, so both are read again
            // and the buttons placed anew.
            if (wParam == SPI_SETNONCLIENTMETRICS || wParam == SPI_SETKEYBOARDCUES) {
                BOOL cues = FALSE;
                keyboardCues_ = SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0) && cues;
                CreateFontForDpi();
                Layout();
            }
            break;
        case WM_SYSCOLORCHANGE:
            ForgetBackground();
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
    // Runs during WM_DESTROY, while the buttons and tooltips_ are still valid; WM_NCDESTROY clears
    // them afterwards.
    LeaveKeyTips();
    // The window's tooltip control lives on without the ribbon's tools.
    for (const Slot& slot : slots_) {
        RemoveWindowTip(tooltips_, window_, slot.window);
    }
    tooltips_ = nullptr;
}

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

void Ribbon::SetAltHeld(bool held) {
    if (held == altHeld_) {
        return;
    }
    // Buttons repaint only when the letters' visibility changes; with keyboard cues on, Alt
    // changes nothing.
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
    if (message == WM_NCDESTROY) {
        // The subclass is taken off as the button goes away.
        RemoveWindowSubclass(button, &ButtonProc, kButtonSubclassId);
        return DefSubclassProc(button, message, wParam, lParam);
    }
    return GuardedMessage(ControlErrorDialogs(), [&] {
        // A button no longer in the slots, such as one whose slot was cleared, gets default
        // handling.
        if (Slot* slot = self->SlotOf(button)) {
            return self->OnButtonMessage(*slot, message, wParam, lParam);
        }
        return DefSubclassProc(button, message, wParam, lParam);
    });
}

LRESULT Ribbon::OnButtonMessage(Slot& slot, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND button = slot.window;
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the owner draw paints every pixel
        case WM_MOUSEMOVE: {
            RECT client{};
            GetClientRect(button, &client);
            // Cast through short so positions left of or above the button, reported while it holds
            // the capture, stay negative.
            const POINT point{static_cast<short>(LOWORD(lParam)),
                              static_cast<short>(HIWORD(lParam))};
            // While pressed the button holds the capture, so the cursor may be outside.
            const bool inside = PtInRect(&client, point) != FALSE;
            if (inside != slot.hot) {
                slot.hot = inside;
                InvalidateRect(button, nullptr, FALSE);
            }
            if (inside) {
                // Leave tracking ends once WM_MOUSELEAVE is sent, so it is requested again on each
                // move inside.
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
            LRESULT code = DefSubclassProc(button, message, wParam, lParam);
            const auto* msg = reinterpret_cast<const MSG*>(lParam);
            // lParam may be null, as it is when WM_GETDLGCODE is not asked about a particular
            // message.
            if (msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
                msg->wParam == VK_RETURN) {
                code |= DLGC_WANTALLKEYS;  // Enter presses the focused command, not the default
            }
            return code;
        }
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                // Auto-repeat is ignored, so holding Enter clicks once; the click goes through the
                // ribbon's WM_COMMAND handling and on to its parent like a mouse click.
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

}  // namespace lumendock::ui
