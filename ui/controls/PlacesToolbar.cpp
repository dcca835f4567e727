/*
 * Shows a read-only column of places in a vertical toolbar with one button per row, each on its
 * own line. Create must come first, and SetIconSize must be called before Show, since Show reads
 * the image list that SetIconSize chooses. When neither of the shell's lists has the requested
 * size, SetIconSize makes a private list of that size. IconOf then copies shell icons into it on
 * demand, remembering each one in sizedIndex_. Show rebuilds the buttons only when the rows differ
 * from rows_, and SetIconSize empties rows_ to force that rebuild. OnNotify answers the tooltip's
 * question only for buttons whose text is cut off.
 */
#include "ui/controls/PlacesToolbar.h"

#include <utility>

namespace lumendock::ui {

void PlacesToolbar::Create(HWND parent, int id, const RECT& bounds, HFONT font,
                           const wchar_t* caption) {
    toolbar_ = CreateWindowExW(
        0, TOOLBARCLASSNAMEW, caption,
        WS_CHILD | WS_VISIBLE | CCS_VERT | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER |
            TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS,
        bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(toolbar_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(toolbar_, TB_SETMAXTEXTROWS, 1, 0);
}

bool PlacesToolbar::SetIconSize(int size, const shell::SystemImageLists& lists) {
    // The same size again changes nothing, so the caller need not call Show.
    if (size == iconSize_) {
        return false;
    }
    int smallSize = 0;
    int height = 0;
    // Only the width of the small icons decides. For example, asking for 24 with 16-pixel small
    // icons picks the large list; asking for 16 keeps the small list.
    ImageList_GetIconSize(lists.smallIcons, &smallSize, &height);
    // Both lists have the same indexes.
    icons_ = size > smallSize && lists.largeIcons != nullptr ? lists.largeIcons : lists.smallIcons;
    iconSize_ = size;
    int listSize = 0;
    // If the chosen list already has the size (16 from the small list), the toolbar uses the
    // shell's list directly and no private list is made. If not (24 against a 32-pixel large
    // list), a new 24-pixel list is made.
    ImageList_GetIconSize(icons_, &listSize, &height);
    // Indexes into the old private list mean nothing for the new one.
    sizedIndex_.clear();
    // The list of the last size goes once the toolbar has let go of it.
    const UniqueImageList last = std::move(sizedIcons_);
    sizedIcons_.reset(listSize == size || icons_ == nullptr
                          ? nullptr
                          : ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 5, 5));
    // The new list is handed over before `last` is destroyed at return.
    SendMessageW(toolbar_, TB_SETIMAGELIST, 0,
                 reinterpret_cast<LPARAM>(sizedIcons_ ? sizedIcons_.get() : icons_));
    // The buttons are laid out anew for the icons' size.
    rows_.clear();
    return true;
}

int PlacesToolbar::IconOf(int systemIndex) {
    // Without a private list, the shell's index is already the toolbar's own; a negative index
    // passes through unchanged.
    if (!sizedIcons_ || systemIndex < 0) {
        return systemIndex;
    }
    const auto known = sizedIndex_.find(systemIndex);
    if (known != sizedIndex_.end()) {
        return known->second;
    }
    const UniqueIcon icon(ImageList_GetIcon(icons_, systemIndex, ILD_NORMAL));
    const int index = icon ? ImageList_AddIcon(sizedIcons_.get(), icon.get()) : -1;
    // A failed copy is stored as -1, so it is not tried again on every Show.
    sizedIndex_.emplace(systemIndex, index);
    return index;
}

void PlacesToolbar::Show(const std::vector<Row>& rows) {
    // The button count is also checked, so a toolbar emptied while rows_ still matches is rebuilt.
    if (rows == rows_ &&
        SendMessageW(toolbar_, TB_BUTTONCOUNT, 0, 0) == static_cast<LRESULT>(rows.size())) {
        return;
    }
    SendMessageW(toolbar_, WM_SETREDRAW, FALSE, 0);
    while (SendMessageW(toolbar_, TB_BUTTONCOUNT, 0, 0) > 0) {
        SendMessageW(toolbar_, TB_DELETEBUTTON, 0, 0);
    }
    rows_ = rows;
    std::vector<TBBUTTON> buttons(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        // Greyed rows, and rows without an icon, get no picture.
        buttons[i].iBitmap = row.shown && row.icon >= 0 ? IconOf(row.icon) : I_IMAGENONE;
        // Numbered from 1 in the rows' order.
        buttons[i].idCommand = static_cast<int>(i) + 1;
        // TBSTATE_WRAP ends the line after each button, giving one row per button in the vertical
        // toolbar.
        buttons[i].fsState = static_cast<BYTE>(TBSTATE_WRAP | (row.shown ? TBSTATE_ENABLED : 0));
        buttons[i].fsStyle = static_cast<BYTE>(BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_NOPREFIX);
        buttons[i].iString = reinterpret_cast<INT_PTR>(row.text.c_str());
    }
    SendMessageW(toolbar_, TB_ADDBUTTONSW, buttons.size(),
                 reinterpret_cast<LPARAM>(buttons.data()));
    SendMessageW(toolbar_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(toolbar_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

bool PlacesToolbar::OnNotify(LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr || toolbar_ == nullptr || header->hwndFrom != toolbar_ ||
        header->code != static_cast<UINT>(TBN_GETINFOTIPW)) {
        return false;
    }
    auto& tip = *reinterpret_cast<NMTBGETINFOTIPW*>(lParam);
    // Command ids start at 1, so row = iItem - 1. An iItem of 0 wraps to the largest size_t and
    // fails the bounds check.
    const size_t row = static_cast<size_t>(tip.iItem - 1);
    if (tip.pszText == nullptr || tip.cchTextMax <= 0 || row >= rows_.size()) {
        return true;
    }
    // An empty tip is left for buttons that fit.
    tip.pszText[0] = L'\0';
    RECT button{};
    RECT client{};
    if (SendMessageW(toolbar_, TB_GETRECT, static_cast<WPARAM>(tip.iItem),
                     reinterpret_cast<LPARAM>(&button)) &&
        GetClientRect(toolbar_, &client) && button.right > client.right) {
        // lstrcpynW truncates to cchTextMax and always terminates the string.
        lstrcpynW(tip.pszText, rows_[row].text.c_str(), tip.cchTextMax);  // cut off
    }
    return true;
}

}  // namespace lumendock::ui
