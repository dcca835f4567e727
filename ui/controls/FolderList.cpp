#include "ui/controls/FolderList.h"

#include <string>

#include "shell/FolderComboDrawing.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

void FolderList::Create(HWND parent, int id, const RECT& field, UINT dpi, HFONT font,
                        const FolderListIcons& icons) {
    // The list measures its field while it is made: the DPI is known by then.
    id_ = id;
    dpi_ = dpi;
    icons_ = &icons;
    const RECT bounds = WindowBounds(field);
    window_ = CreateWindowExW(
        0, WC_COMBOBOXW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE |
            CBS_HASSTRINGS | CBS_SORT,
        bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr) {
        return;
    }
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetHeights();
}

RECT FolderList::WindowBounds(const RECT& field) const {
    RECT bounds = field;
    bounds.bottom +=
        Scale(kFolderEntryHeight * static_cast<int>(shell::kSpecialFolderChoices.size()) + 4, dpi_);
    return bounds;
}

void FolderList::Place(const RECT& field, UINT dpi) {
    dpi_ = dpi;
    const RECT bounds = WindowBounds(field);
    SetWindowPos(window_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SetHeights();
}

void FolderList::SetHeights() {
    // Each entry keeps the height measured when it went in.
    const int height = Scale(kFolderEntryHeight, dpi_);
    const LRESULT count = SendMessageW(window_, CB_GETCOUNT, 0, 0);
    for (LRESULT entry = 0; entry < count; ++entry) {
        SendMessageW(window_, CB_SETITEMHEIGHT, static_cast<WPARAM>(entry), height);
    }
    // Resizing or a new font recomputes the selection field's height from the font: set last.
    SendMessageW(window_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
}

void FolderList::SetEnabled(bool enabled) {
    EnableWindow(window_, enabled);
    colours_ = enabled ? Colours{COLOR_WINDOW, COLOR_WINDOWTEXT}
                       : Colours{COLOR_APPWORKSPACE, COLOR_INACTIVECAPTION};
    InvalidateRect(window_, nullptr, TRUE);
}

void FolderList::OnMeasureItem(MEASUREITEMSTRUCT& item) const {
    item.itemHeight = static_cast<UINT>(Scale(kFolderEntryHeight, dpi_));
}

void FolderList::OnDrawItem(const DRAWITEMSTRUCT& item) const {
    shell::FolderEntryLook look{GetSysColor(colours_.brush), GetSysColor(colours_.text)};
    if ((item.itemState & ODS_SELECTED) != 0) {
        look = {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
    }
    const auto font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    SelectGuard selectFont(item.hDC, font);
    if (item.itemID == static_cast<UINT>(-1)) {
        // No entry: only the background.
        SetBkColor(item.hDC, look.brush);
        ExtTextOutW(item.hDC, 0, 0, ETO_OPAQUE, &item.rcItem, nullptr, 0, nullptr);
    } else {
        shell::SpecialFolder* folder =
            shell::SpecialFolderAt(item.hwndItem, static_cast<int>(item.itemID));
        const LRESULT cchText = SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
        std::wstring text;
        if (cchText > 0) {
            text.resize(static_cast<size_t>(cchText) + 1);
            const LRESULT copied = SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID,
                                                reinterpret_cast<LPARAM>(text.data()));
            text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        }
        const int iconIndex = folder != nullptr && icons_->indexOf
                                  ? shell::IconIndexOf(*folder, icons_->indexOf)
                                  : -1;
        shell::DrawFolderEntry(item.hDC, item.rcItem, icons_->list.get(), iconIndex, text, look);
    }
    if ((item.itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(item.hDC, &item.rcItem);
    }
}

HBRUSH FolderList::OnColour(HDC dc) const {
    SetBkColor(dc, GetSysColor(colours_.brush));
    SetTextColor(dc, GetSysColor(colours_.text));
    return GetSysColorBrush(colours_.brush);
}

}  // namespace lumendock::ui
