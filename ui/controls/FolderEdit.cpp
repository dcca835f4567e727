#include "ui/controls/FolderEdit.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "base/SystemLibrary.h"
#include "ui/controls/Win32Helpers.h"
#include "ui/dialogs/ErrorGuard.h"

namespace lumendock::ui {

namespace {

constexpr UINT_PTR kEditSubclassId = 1;
constexpr int kButtonId = 1;
constexpr int kMarkId = 2;

// Typed paths complete from the file system's folders, as in the Run box. SHAutoComplete
// (shlwapi, loaded with the shell) is looked up at run time; where it or the folders-only flag is
// missing, the edit stays a plain edit.
void CompleteFolders(HWND edit) {
    using SHAutoCompleteFn = HRESULT(WINAPI*)(HWND, DWORD);
    static const auto autoComplete =
        SystemFunctionAs<SHAutoCompleteFn>(L"shlwapi.dll", "SHAutoComplete");
    constexpr DWORD kFileSystemDirectories = 0x00000020;  // SHACF_FILESYS_DIRS
    if (autoComplete != nullptr) {
        autoComplete(edit, kFileSystemDirectories);
    }
}

void Repaint(HWND control) {
    if (control != nullptr) {
        InvalidateRect(control, nullptr, FALSE);
    }
}

// Where the button and the mark go in an edit's client area: a square button filling the client
// height at the right end, the mark left of it; the text stops short of what shows.
struct ChildPlaces {
    RECT button;
    RECT mark;
    int rightMargin;
};

ChildPlaces PlacesIn(const RECT& client, bool marked) {
    const int side = client.bottom - client.top;
    return {RECT{client.right - side, 0, client.right, side},
            RECT{client.right - 2 * side, 0, client.right - side, side},
            (marked ? 2 * side : side) + 1};
}

// The button and the mark live inside the edit.
HWND CreateChild(HWND edit, const wchar_t* className, const wchar_t* text, DWORD style, int id,
                 const RECT& bounds) {
    return CreateWindowExW(0, className, text, WS_CHILD | style, bounds.left, bounds.top,
                           bounds.right - bounds.left, bounds.bottom - bounds.top, edit,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

FolderEdit::~FolderEdit() {
    if (edit_ != nullptr) {
        // The edit outlives its owner: it goes on as a plain edit.
        RemoveWindowSubclass(edit_, &FolderEdit::EditProc, kEditSubclassId);
    }
}

void FolderEdit::Create(HWND parent, int id, const RECT& bounds, HFONT font, bool enabled,
                        ButtonHandler onButton) {
    onButton_ = std::move(onButton);
    // Made with its state and font.
    const DWORD disabled = enabled ? 0 : WS_DISABLED;
    edit_ = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | ES_AUTOHSCROLL | disabled, bounds.left,
        bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (edit_ == nullptr) {
        return;
    }
    CompleteFolders(edit_);
    SetWindowSubclass(edit_, &FolderEdit::EditProc, kEditSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));
    font_ = font;
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Not a tab stop: the keyboard reaches it through F4 or Alt+Down in the edit.
    button_ = CreateChild(edit_, L"BUTTON", L"Select Folder", WS_VISIBLE | BS_OWNERDRAW | disabled,
                          kButtonId, RECT{});
    LayOutButton();
}

void FolderEdit::SetTooltip(HWND tooltip) {
    tooltip_ = tooltip;
    AddTool(button_, L"Select Folder");
    AddTool(mark_, HwndGetText(mark_).c_str());
}

void FolderEdit::AddTool(HWND tool, const wchar_t* text) const {
    if (tool != nullptr && tooltip_ != nullptr) {
        AddWindowTip(tooltip_, edit_, tool, text);
    }
}

void FolderEdit::MakeMark(const RECT& bounds, const std::wstring& text) {
    // Made only to be shown; not a tab stop, but a screen reader reads it.
    mark_ = CreateChild(edit_, L"STATIC", text.c_str(), WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY,
                        kMarkId, bounds);
    AddTool(mark_, text.c_str());
}

std::wstring FolderEdit::MarkText() const {
    if (Enabled()) {
        return missing_ ? kMissingText : L"";
    }
    return disabledMark_;
}

void FolderEdit::SetDisabledMark(const std::wstring& text) {
    if (disabledMark_ == text) {
        return;
    }
    disabledMark_ = text;
    LayOutButton();
}

void FolderEdit::SetMarkGlyph(HICON glyph, int size) {
    markGlyph_ = glyph;
    markGlyphSize_ = size;
    Repaint(mark_);
}

void FolderEdit::SetMissing(bool missing) {
    if (missing_ == missing) {
        return;
    }
    missing_ = missing;
    LayOutButton();
}

bool FolderEdit::MarkShown() const {
    // The mark's own state: the page it is on may be hidden.
    return mark_ != nullptr && (GetWindowLongW(mark_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void FolderEdit::SetGlyph(HICON glyph, int size) {
    glyph_ = glyph;
    glyphSize_ = size;
    Repaint(button_);
}

void FolderEdit::SetFont(HFONT font) {
    if (font == font_) {
        return;
    }
    font_ = font;
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // A new font sets the edit's margins back to its own.
    LayOutButton();
}

void FolderEdit::SetBounds(const RECT& bounds) {
    SetWindowPos(edit_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOutButton();
}

bool FolderEdit::Enabled() const {
    return IsWindowEnabled(edit_) != FALSE;
}

void FolderEdit::SetEnabled(bool enabled) {
    if (edit_ != nullptr && Enabled() == enabled) {
        return;
    }
    EnableWindow(edit_, enabled);
    EnableWindow(button_, enabled);
    LayOutButton();
    InvalidateRect(edit_, nullptr, TRUE);
}

std::wstring FolderEdit::Text() const {
    return HwndGetText(edit_);
}

void FolderEdit::SetText(const std::wstring& text) {
    // Loading a page sets most texts to what they show already: no change, no new check.
    if (edit_ != nullptr && Text() == text) {
        return;
    }
    HwndSetText(edit_, text);
}

void FolderEdit::PressButton() {
    if (Enabled() && onButton_) {
        onButton_(*this);
    }
}

HBRUSH FolderEdit::OnColour(HDC dc, UINT message) const {
    return message == WM_CTLCOLORSTATIC && !Enabled() ? DisabledEditColours(dc) : nullptr;
}

HBRUSH DisabledEditColours(HDC dc) {
    SetBkColor(dc, GetSysColor(COLOR_APPWORKSPACE));
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    return GetSysColorBrush(COLOR_APPWORKSPACE);
}

void FolderEdit::LayOutButton() {
    if (edit_ == nullptr || button_ == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(edit_, &client);
    if (client.right <= 0) {
        return;  // not placed yet: laid out once it is
    }
    // A disabled edit's folder is not in use: no missing folder to warn of, only what the row
    // shows instead.
    const std::wstring text = MarkText();
    const bool marked = !text.empty();
    const ChildPlaces places = PlacesIn(client, marked);
    const auto place = [](HWND child, const RECT& at, UINT show) {
        SetWindowPos(child, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | show);
    };
    place(button_, places.button, 0);
    if (marked && mark_ == nullptr) {
        MakeMark(places.mark, text);
    } else if (mark_ != nullptr) {
        if (marked && HwndGetText(mark_) != text) {
            HwndSetText(mark_, text);
            if (tooltip_ != nullptr) {
                SetWindowTipText(tooltip_, edit_, mark_, text.c_str());
            }
            Repaint(mark_);
        }
        place(mark_, places.mark, marked ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    }
    SendMessageW(edit_, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, places.rightMargin));
}

void FolderEdit::DrawMark(const DRAWITEMSTRUCT& item) const {
    // On the edit's own background, the disabled one's included (DisabledEditColours).
    FillRect(item.hDC, &item.rcItem,
             GetSysColorBrush(Enabled() ? COLOR_WINDOW : COLOR_APPWORKSPACE));
    if (markGlyph_ == nullptr) {
        return;
    }
    const int side = std::min(item.rcItem.right - item.rcItem.left,
                              item.rcItem.bottom - item.rcItem.top);
    const int size = std::min(markGlyphSize_, side);
    const int x = item.rcItem.left + (item.rcItem.right - item.rcItem.left - size) / 2;
    const int y = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - size) / 2;
    DrawIconEx(item.hDC, x, y, markGlyph_, size, size, 0, nullptr, DI_NORMAL);
}

void FolderEdit::DrawButton(const DRAWITEMSTRUCT& item) const {
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    RECT rect = item.rcItem;
    FillRect(item.hDC, &rect, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(item.hDC, &rect, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    if (glyph_ == nullptr) {
        return;
    }
    const int cx = glyphSize_;
    const int cy = glyphSize_;
    const int offset = pressed ? 1 : 0;
    const int x = rect.left + (rect.right - rect.left - cx) / 2 + offset;
    const int y = rect.top + (rect.bottom - rect.top - cy) / 2 + offset;
    if (disabled) {
        DrawStateW(item.hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(glyph_), 0, x, y, cx, cy,
                   DST_ICON | DSS_DISABLED);
    } else {
        DrawIconEx(item.hDC, x, y, glyph_, cx, cy, 0, nullptr, DI_NORMAL);
    }
}

LRESULT CALLBACK FolderEdit::EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR refData) {
    auto* self = reinterpret_cast<FolderEdit*>(refData);
    return GuardedMessage(ControlErrorDialogs(),
                          [&] { return self->OnMessage(hwnd, message, wParam, lParam); });
}

LRESULT FolderEdit::OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) {
                PressButton();
                return 0;
            }
            break;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item != nullptr && item->hwndItem == button_) {
                DrawButton(*item);
                return TRUE;
            }
            if (item != nullptr && item->hwndItem == mark_) {
                DrawMark(*item);
                return TRUE;
            }
            break;
        }
        case WM_KEYDOWN:
            if (wParam == VK_F4) {
                PressButton();
                return 0;
            }
            break;
        case WM_SYSKEYDOWN:
            if (wParam == VK_DOWN) {
                PressButton();
                return 0;
            }
            break;
        case WM_SIZE: {
            const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
            LayOutButton();
            return result;
        }
        case WM_NCDESTROY:
            RemoveWindowSubclass(hwnd, &FolderEdit::EditProc, kEditSubclassId);
            edit_ = nullptr;
            button_ = nullptr;
            mark_ = nullptr;
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace lumendock::ui
