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

// Where the edit, the mark and the button go within the control's bounds: a square button as
// high as the edit at the right end, the mark as large just left of it, and the edit up to a small
// gap before whichever shows.
struct Places {
    RECT edit;
    RECT mark;
    RECT button;
};

Places PlacesIn(const RECT& bounds, bool marked) {
    const int side = bounds.bottom - bounds.top;
    const int gap = (side + 5) / 10;
    const RECT button{bounds.right - side, bounds.top, bounds.right, bounds.bottom};
    const RECT mark{button.left - side, bounds.top, button.left, bounds.bottom};
    const LONG editRight = std::max(bounds.left, (marked ? mark.left : button.left) - gap);
    return {RECT{bounds.left, bounds.top, editRight, bounds.bottom}, mark, button};
}

void Place(HWND window, const RECT& at, HWND after, UINT flags) {
    SetWindowPos(window, after, at.left, at.top, at.right - at.left, at.bottom - at.top,
                 SWP_NOACTIVATE | (after == nullptr ? SWP_NOZORDER : 0) | flags);
}

// The button and the mark stand beside the edit, on its parent; they are no tab stops and have no
// id of their own: the parent knows them by their handles.
HWND CreateSibling(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style) {
    return CreateWindowExW(0, className, text, WS_CHILD | style, 0, 0, 0, 0, parent, nullptr,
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
    bounds_ = bounds;
    // Made with its state and font, and placed by LayOut below.
    const DWORD disabled = enabled ? 0 : WS_DISABLED;
    edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | disabled, 0, 0, 0,
                            0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr);
    if (edit_ == nullptr) {
        return;
    }
    CompleteFolders(edit_);
    SetWindowSubclass(edit_, &FolderEdit::EditProc, kEditSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));
    // Not a tab stop: the keyboard reaches it through F4 or Alt+Down in the edit.
    button_ = CreateSibling(parent, L"BUTTON", L"Select Folder",
                            WS_VISIBLE | BS_OWNERDRAW | disabled);
    // Right after the edit, where a reader looks for it.
    Place(button_, RECT{}, edit_, SWP_NOREDRAW);
    SetFont(font);
    LayOut();
}

std::vector<HWND> FolderEdit::Windows() const {
    std::vector<HWND> windows{edit_};
    if (mark_ != nullptr) {
        windows.push_back(mark_);
    }
    windows.push_back(button_);
    return windows;
}

void FolderEdit::SetTooltip(HWND tooltip) {
    tooltip_ = tooltip;
    AddTool(button_, L"Select Folder");
    AddTool(mark_, HwndGetText(mark_).c_str());
}

void FolderEdit::AddTool(HWND tool, const wchar_t* text) const {
    if (tool != nullptr && tooltip_ != nullptr) {
        AddWindowTip(tooltip_, GetParent(tool), tool, text);
    }
}

void FolderEdit::MakeMark(const RECT& place, const std::wstring& text) {
    // Made only to be shown, between the edit and the button; not a tab stop, but a screen
    // reader reads it (SS_NOTIFY: its tooltip hears the mouse).
    mark_ = CreateSibling(GetParent(edit_), L"STATIC", text.c_str(), SS_OWNERDRAW | SS_NOTIFY);
    SendMessageW(mark_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    Place(mark_, place, edit_, SWP_SHOWWINDOW);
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
    LayOut();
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
    LayOut();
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
    // Each window of the control has it, as every other control of the page.
    for (const HWND window : Windows()) {
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

void FolderEdit::SetBounds(const RECT& bounds) {
    bounds_ = bounds;
    LayOut();
}

bool FolderEdit::Enabled() const {
    return IsWindowEnabled(edit_) != FALSE;
}

void FolderEdit::SetEnabled(bool enabled) {
    if (edit_ != nullptr && Enabled() == enabled) {
        return;
    }
    // Each repaints itself in its new state.
    EnableWindow(edit_, enabled);
    EnableWindow(button_, enabled);
    LayOut();
    // The mark's colour follows the edit's state.
    Repaint(mark_);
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

bool FolderEdit::OnDrawItem(const DRAWITEMSTRUCT& item) const {
    if (item.hwndItem == nullptr) {
        return false;
    }
    if (item.hwndItem == button_) {
        DrawButton(item);
        return true;
    }
    if (item.hwndItem == mark_) {
        DrawMark(item);
        return true;
    }
    return false;
}

bool FolderEdit::OnCommand(HWND from, UINT code) {
    if (from == nullptr || from != button_) {
        return false;
    }
    if (code == BN_CLICKED) {
        PressButton();
    }
    return true;
}

void FolderEdit::LayOut() {
    if (edit_ == nullptr || button_ == nullptr) {
        return;
    }
    // A disabled edit's folder is not in use: no missing folder to warn of, only what the row
    // shows instead. Each window placed where it already is stays as it is; one that moves or
    // shows is repainted by the system.
    const std::wstring text = MarkText();
    const bool marked = !text.empty();
    const Places places = PlacesIn(bounds_, marked);
    if (marked && mark_ == nullptr) {
        MakeMark(places.mark, text);
    } else if (mark_ != nullptr) {
        if (marked && HwndGetText(mark_) != text) {
            HwndSetText(mark_, text);
            if (tooltip_ != nullptr) {
                SetWindowTipText(tooltip_, GetParent(mark_), mark_, text.c_str());
            }
            Repaint(mark_);
        }
        Place(mark_, places.mark, nullptr, marked ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    }
    Place(edit_, places.edit, nullptr, 0);
    Place(button_, places.button, nullptr, 0);
}

void FolderEdit::DrawMark(const DRAWITEMSTRUCT& item) const {
    // Beside the edit, on the page's colour; beside a disabled edit, on the edit's disabled
    // colour (DisabledEditColours), as what that edit shows has something to warn of.
    FillRect(item.hDC, &item.rcItem,
             GetSysColorBrush(Enabled() ? COLOR_BTNFACE : COLOR_APPWORKSPACE));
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
    // A push button of its own beside the edit.
    DrawEdge(item.hDC, &rect, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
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
        case WM_NCDESTROY:
            // Its parent is going: the button and the mark go with it.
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
