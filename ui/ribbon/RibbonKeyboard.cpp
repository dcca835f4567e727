// The ribbon's keyboard: access letters, Alt and its key tips, and the root window's keys.
#include "ui/ribbon/Ribbon.h"

#include <algorithm>
#include <cmath>

#include "ui/dialogs/ErrorGuard.h"
#include "ui/ribbon/RibbonParts.h"

namespace lumendock::ui {

using namespace ribbon_parts;

// A slot counts as usable only when it has a window that is both enabled and visible; running,
// matching and badging a command all check this first.
bool Ribbon::IsUsable(const Slot& slot) const {
    return slot.window != nullptr && IsWindowEnabled(slot.window) && IsWindowVisible(slot.window);
}

void Ribbon::OpenAppMenu() {
    // Posted to the parent with notification code 0 rather than BN_CLICKED, so it arrives like a
    // menu or accelerator command; without a command id or a window nothing is sent.
    if (appCommand_ != 0 && window_ != nullptr) {
        PostMessageW(GetParent(window_), WM_COMMAND, MAKEWPARAM(appCommand_, 0), 0);
    }
}

void Ribbon::Run(const Slot& slot) {
    if (!IsUsable(slot)) {
        return;
    }
    // Posted, so that the command runs from the owner's loop and not inside this filter.
    PostMessageW(GetParent(window_), WM_COMMAND, MAKEWPARAM(slot.command->id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(slot.window));
}

bool Ribbon::PreTranslateMessage(const MSG& msg) {
    if (window_ == nullptr) {
        return false;
    }
    // Called from the message loop, not from a window procedure: the same guard all the same.
    return GuardedMessage(ControlErrorDialogs(), [&]() -> LRESULT {
               switch (msg.message) {
                   // Any mouse press, in the client or non-client area, cancels a pending Alt or
                   // F10 and closes the key tips, but is never consumed.
                   case WM_LBUTTONDOWN:
                   case WM_RBUTTONDOWN:
                   case WM_MBUTTONDOWN:
                   case WM_XBUTTONDOWN:
                   case WM_NCLBUTTONDOWN:
                   case WM_NCRBUTTONDOWN:
                   case WM_NCMBUTTONDOWN:
                   case WM_NCXBUTTONDOWN:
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
               // Only keys for the ribbon's own top-level window or its descendants are handled;
               // keys for other windows on the thread pass untouched.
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
                   // Characters are swallowed only in key-tip mode, since the key tips act on the
                   // key-down and the translated character must not also reach the focused
                   // control.
                   case WM_CHAR:
                   case WM_SYSCHAR:
                   case WM_DEADCHAR:
                   case WM_SYSDEADCHAR:
                       return keyTipMode_;  // typed into the key tips, not into the focused control
                   default:
                       return false;
               }
           }) != 0;
}

bool Ribbon::OnKeyDown(const MSG& msg) {
    const auto vk = static_cast<UINT>(msg.wParam);
    // Only system key-downs that carry the Alt context bit count as Alt, so a plain F10 (also a
    // system key) does not read as Alt+F10.
    const bool altDown = msg.message == WM_SYSKEYDOWN && (HIWORD(msg.lParam) & KF_ALTDOWN) != 0;
    const bool repeat = (HIWORD(msg.lParam) & KF_REPEAT) != 0;
    if (vk == VK_MENU) {
        SetAltHeld(true);
        // Only a fresh press arms the Alt toggle, so an auto-repeat never re-arms it once another
        // key has cleared it.
        if (!repeat) {
            altArmed_ = true;
        }
        // Outside key-tip mode the window still sees Alt go down (it shows its own cues then).
        return keyTipMode_;
    }
    // Any other key means Alt was not pressed alone, so its release must not toggle the key tips.
    altArmed_ = false;
    if (vk == VK_F10 && !altDown) {
        f10Armed_ = !repeat && GetKeyState(VK_SHIFT) >= 0;  // Shift+F10 is the context menu
        return keyTipMode_;
    }
    f10Armed_ = false;
    // In key-tip mode every key goes to the key tips; altUsed_ remembers that Alt was held, so its
    // later release is consumed too.
    if (keyTipMode_) {
        altUsed_ = altUsed_ || altDown;
        return OnKeyTipKey(vk);
    }
    if (!altDown) {
        return false;
    }
    const wchar_t letter = LetterOfKey(vk);
    // The application letter wins over any command that shares it.
    if (letter != 0 && letter == appLetter_ && appCommand_ != 0) {
        altUsed_ = true;
        OpenAppMenu();
        return true;
    }
    std::vector<const Slot*> matches;
    for (const Slot& slot : slots_) {
        // The letter != 0 test keeps keys without a letter from matching slots that have no access
        // letter.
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
    // Example with three matches: focus on the second (i = 1) gives next = 2, focus on the third
    // wraps to 0, and focus elsewhere leaves next at 0, the first.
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
    // F10 toggles the key tips on its release only if its press armed it, that is without Shift
    // and without a repeat.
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

// Every path returns true: in key-tip mode each key is consumed, whatever it does.
bool Ribbon::OnKeyTipKey(UINT vk) {
    if (IsModifierKey(vk)) {
        return true;
    }
    // Escape takes back the last typed letter and narrows the badges again; with nothing typed it
    // leaves the mode.
    if (vk == VK_ESCAPE) {
        if (typed_.empty()) {
            LeaveKeyTips();
        } else {
            typed_.pop_back();
            ShowKeyTips();
        }
        return true;
    }
    if (vk == VK_RETURN || vk == VK_SPACE) {
        // Enter or Space runs the usable slot whose tip equals exactly what was typed (the last
        // one in slots_ if several do); with nothing typed, nothing runs, and the mode ends either
        // way.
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
    // A key that types no letter or digit, such as an arrow or Tab, ends the mode without running
    // anything.
    if (letter == 0) {
        LeaveKeyTips();
        return true;
    }
    if (typed_.empty() && letter == appLetter_ && appCommand_ != 0) {
        LeaveKeyTips();
        OpenAppMenu();
        return true;
    }
    const std::wstring candidate = typed_ + letter;
    const Slot* exact = nullptr;
    size_t prefixed = 0;
    for (const Slot& slot : slots_) {
        // compare(0, n, candidate) == 0 only when the tip starts with the candidate; a tip shorter
        // than the candidate never matches.
        if (IsUsable(slot) && slot.tip.compare(0, candidate.size(), candidate) == 0) {
            ++prefixed;
            if (slot.tip == candidate) {
                exact = &slot;
            }
        }
    }
    // Example with tips "A", "B1" and "B2": B finds two, so typed_ becomes "B"; then 1 finds only
    // "B1" and runs it; C finds none and leaves. With tips "B" and "BC", B waits, and Enter then
    // runs "B".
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
    keyTipMode_ = true;
    typed_.clear();
    // The ribbon does not see its window lose activation or move; the root window does.
    root_ = GetAncestor(window_, GA_ROOT);
    // If subclassing fails, root_ stays null: key tips still work, but activation and move changes
    // no longer end them, and LeaveKeyTips removes nothing.
    if (!SetWindowSubclass(root_, &RootProc, kRootSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        root_ = nullptr;
    }
    if (tooltips_ != nullptr) {
        // Any showing tooltip is popped so it does not cover the badges.
        SendMessageW(tooltips_, TTM_POP, 0, 0);
    }
    ShowKeyTips();
    // Each button is invalidated without erasing, so it redraws for the new mode.
    for (const Slot& slot : slots_) {
        InvalidateRect(slot.window, nullptr, FALSE);
    }
}

void Ribbon::LeaveKeyTips() {
    if (!keyTipMode_) {
        return;
    }
    keyTipMode_ = false;
    typed_.clear();
    // Badges are destroyed, not hidden; the next EnterKeyTips creates them anew through
    // ShowKeyTips.
    for (Slot& slot : slots_) {
        if (slot.badge != nullptr) {
            DestroyWindow(slot.badge);
            slot.badge = nullptr;
        }
        InvalidateRect(slot.window, nullptr, FALSE);
    }
    if (appBadge_ != nullptr) {
        DestroyWindow(appBadge_);
        appBadge_ = nullptr;
    }
    if (root_ != nullptr) {
        RemoveWindowSubclass(root_, &RootProc, kRootSubclassId);
        root_ = nullptr;
    }
}

void Ribbon::ShowKeyTips() {
    RECT client{};
    GetClientRect(window_, &client);
    // The screen DC, with the ribbon's font selected, only measures badge text; the guards undo
    // the selection and release the DC on every exit.
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return;
    }
    const auto release = scope_exit([&] { ReleaseDC(nullptr, screen); });
    const SelectGuard font(screen, font_.get());
    for (Slot& slot : slots_) {
        // The anchor is the middle of the button's bottom edge in ribbon client coordinates; a
        // rect from 100 to 140 with bottom 70 gives (120, 70).
        POINT anchor{(slot.rect.left + slot.rect.right) / 2, slot.rect.bottom};
        // An empty typed_ matches every non-empty tip, so entering the mode shows all of them;
        // later calls hide those the typed letters rule out.
        const bool shown = IsUsable(slot) && !slot.tip.empty() &&
                           slot.tip.compare(0, typed_.size(), typed_) == 0 &&
                           anchor.x < client.right;  // a clipped command shows no badge
        if (!shown) {
            if (slot.badge != nullptr) {
                ShowWindow(slot.badge, SW_HIDE);
            }
            continue;
        }
        if (slot.badge == nullptr) {
            // Badges are made lazily; a failed creation leaves null and is tried again on the next
            // call.
            slot.badge = CreateKeyTipBadge(screen, slot.tip, anchor);
        }
        if (slot.badge != nullptr && !IsWindowVisible(slot.badge)) {
            ShowWindow(slot.badge, SW_SHOWNOACTIVATE);
        }
    }
    // The application button's tip stands only before the first letter.
    if (appCommand_ != 0 && appLetter_ != 0) {
        // The application badge is created only while nothing is typed, hidden once a letter is,
        // and shown again when Escape empties typed_.
        if (appBadge_ == nullptr && typed_.empty()) {
            appBadge_ = CreateKeyTipBadge(screen, std::wstring(1, appLetter_),
                                          {(glyphRect_.left + glyphRect_.right) / 2, glyphRect_.bottom});
        }
        if (appBadge_ != nullptr) {
            ShowWindow(appBadge_, typed_.empty() ? SW_SHOWNOACTIVATE : SW_HIDE);
        }
    }
}

HWND Ribbon::CreateKeyTipBadge(HDC screen, const std::wstring& tip, POINT anchor) {
    const Extent text = TextSize(screen, tip, DT_NOPREFIX);
    // The two extra pixels leave room for the one-pixel border on each side; width is at least
    // height, so a one-letter badge is never narrower than tall. Text 8 by 15 with padding 4 and 1
    // gives height 19 and width max(18, 19) = 19.
    const int height = text.cy + 2 * Scale(kKeyTipPadY) + 2;
    const int width = std::max(text.cx + 2 * Scale(kKeyTipPadX) + 2, height);
    // Popup positions are screen coordinates; the badge is centred on the anchor with its bottom
    // kKeyTipDrop below it.
    ClientToScreen(window_, &anchor);
    // A non-activating tool window owned by the ribbon; `this` goes in as the create parameter
    // that WM_NCCREATE stores.
    return CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kKeyTipClassName, tip.c_str(),
                           WS_POPUP, anchor.x - width / 2, anchor.y + Scale(kKeyTipDrop) - height,
                           width, height, window_, nullptr, ModuleInstance(), this);
}

LRESULT CALLBACK Ribbon::RootProc(HWND root, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR refData) {
    auto* self = reinterpret_cast<Ribbon*>(refData);
    bool leave = false;
    // The decision is made first, the mode is left inside the guard, and the message is always
    // passed on to the next subclass.
    switch (message) {
        case WM_ACTIVATE:
            // Only deactivation ends the mode; WA_ACTIVE and WA_CLICKACTIVE leave it on.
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
        case WM_NCDESTROY:
            leave = true;
            break;
        default:
            break;
    }
    return GuardedMessage(ControlErrorDialogs(), [&] {
        if (leave) {
            self->LeaveKeyTips();
        }
        return DefSubclassProc(root, message, wParam, lParam);
    });
}

LRESULT CALLBACK Ribbon::KeyTipProc(HWND badge, UINT message, WPARAM wParam, LPARAM lParam) {
    return GuardedMessage(ControlErrorDialogs(),
                          [&] { return OnKeyTipMessage(badge, message, wParam, lParam); });
}

LRESULT Ribbon::OnKeyTipMessage(HWND badge, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Stores the Ribbon passed by CreateKeyTipBadge; falling through to DefWindowProcW lets
        // creation go on.
        case WM_NCCREATE:
            SetWindowLongPtrW(badge, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(
                                  reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
            break;
        // The badge never takes activation, and hit tests pass through to the window beneath it.
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_ERASEBKGND:
            // Erasing is skipped because PaintKeyTip fills the whole client area.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            const HDC dc = BeginPaint(badge, &paint);
            if (dc == nullptr) {
                return 0;
            }
            // Ended however the painting ends.
            auto end = scope_exit([&] { EndPaint(badge, &paint); });
            // Without a stored Ribbon nothing is drawn, but EndPaint still runs.
            if (const auto* self =
                    reinterpret_cast<const Ribbon*>(GetWindowLongPtrW(badge, GWLP_USERDATA))) {
                self->PaintKeyTip(badge, dc);
            }
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(badge, message, wParam, lParam);
}

}  // namespace lumendock::ui
