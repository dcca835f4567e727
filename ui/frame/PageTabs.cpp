/*
 * Keeps the pages and a Win32 tab control in step. MakePages builds and creates the pages, and
 * CreateControl must follow, since it adds one tab per page in that order and stores each page's
 * tag in the tab's lParam. Every lookup walks the control's tabs to match a tag, so a page whose
 * tab RemoveTab deleted stays in pages_ but is no longer found by tab. Select and Turn only move
 * the control's selection; ShowActive must run afterwards to show the matching page and hide the
 * others.
 */
#include "ui/frame/PageTabs.h"

#include <algorithm>

namespace lumendock::ui {

void PageTabs::MakePages(const std::vector<PageMaker>& makers, const PageContext& context,
                         HWND parent) {
    for (const PageMaker& make : makers) {
        pages_.push_back(make(context));
    }
    // The pages lie above the tab control (it clips them out of its painting); the tab order
    // still starts at the tab control, which the window's Tab handling takes care of.
    for (const auto& page : pages_) {
        page->Create(parent);
    }
}

// Reads pages_, so MakePages has to have run first or the control gets no tabs.
void PageTabs::CreateControl(HWND parent, int id, const RECT& bounds, HFONT font,
                             HIMAGELIST pictures) {
    // The height is clamped at zero so that bounds with bottom above top still make a control.
    control_ = CreateWindowExW(
        0, WC_TABCONTROLW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_MULTILINE, bounds.left,
        bounds.top, bounds.right - bounds.left, std::max(0L, bounds.bottom - bounds.top), parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SetLook(font, pictures);
    for (size_t i = 0; i < pages_.size(); ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
        item.pszText = const_cast<wchar_t*>(pages_[i]->Title());
        item.iImage = pages_[i]->Picture();
        // The tag kept here is what TabTag reads back, so tabs stay tied to pages even after one
        // tab is deleted and the indices shift.
        item.lParam = pages_[i]->Tag();
        SendMessageW(control_, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
}

void PageTabs::SetLook(HFONT font, HIMAGELIST pictures) {
    SendMessageW(control_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    TabCtrl_SetImageList(control_, pictures);
}

void PageTabs::LayOut(const RECT& bounds) {
    const int width = bounds.right - bounds.left;
    const int height = std::max(0L, bounds.bottom - bounds.top);
    SetWindowPos(control_, nullptr, bounds.left, bounds.top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // TabCtrl_AdjustRect with FALSE shrinks the control's own rectangle to its display area in
    // control coordinates. Adding bounds.left and bounds.top moves that area into parent
    // coordinates: a display left of 4 in bounds starting at 10 places the page at x 14.
    RECT display{0, 0, width, height};
    TabCtrl_AdjustRect(control_, FALSE, &display);
    for (const auto& page : pages_) {
        SetWindowPos(page->Handle(), nullptr, bounds.left + display.left, bounds.top + display.top,
                     std::max(0L, display.right - display.left),
                     std::max(0L, display.bottom - display.top), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Looks are applied only after every page has its final size.
    for (const auto& page : pages_) {
        page->ApplyLook();
    }
}

Page* PageTabs::Find(int tag) const {
    for (const auto& page : pages_) {
        if (page->Tag() == tag) {
            return page.get();
        }
    }
    return nullptr;
}

int PageTabs::TabTag(int index) const {
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    // TCM_GETCURSEL gives -1 when nothing is selected, which the index check turns into -1 without
    // asking the control.
    if (index < 0 || !SendMessageW(control_, TCM_GETITEMW, static_cast<WPARAM>(index),
                                   reinterpret_cast<LPARAM>(&item))) {
        return -1;
    }
    return static_cast<int>(item.lParam);
}

int PageTabs::TabOfPage(int tag) const {
    const int count = static_cast<int>(SendMessageW(control_, TCM_GETITEMCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        if (TabTag(index) == tag) {
            return index;
        }
    }
    return -1;
}

int PageTabs::ActiveTag() const {
    return TabTag(static_cast<int>(SendMessageW(control_, TCM_GETCURSEL, 0, 0)));
}

void PageTabs::Select(int tag) {
    const int index = TabOfPage(tag);
    if (index >= 0) {
        SendMessageW(control_, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

bool PageTabs::Turn(bool backwards) {
    const LRESULT count = SendMessageW(control_, TCM_GETITEMCOUNT, 0, 0);
    if (count < 2) {
        return false;
    }
    const LRESULT current = SendMessageW(control_, TCM_GETCURSEL, 0, 0);
    // Going back adds count - 1 rather than subtracting 1, to stay non-negative: with 3 tabs and
    // tab 0 selected, (0 + 2) % 3 = 2; going forward from 2 gives 3 % 3 = 0.
    const LRESULT next = (current + (backwards ? count - 1 : 1)) % count;
    SendMessageW(control_, TCM_SETCURSEL, static_cast<WPARAM>(next), 0);
    return true;
}

void PageTabs::ShowActive() {
    const int tag = ActiveTag();
    for (const auto& page : pages_) {
        if (page->Tag() == tag) {
            page->MakeControls();  // once, before the page first shows
        }
        // A page without a tab never matches the active tag, so it always hides.
        ShowWindow(page->Handle(), page->Tag() == tag ? SW_SHOW : SW_HIDE);
    }
}

void PageTabs::RemoveTab(int tag) {
    const int tab = TabOfPage(tag);
    if (tab >= 0) {
        SendMessageW(control_, TCM_DELETEITEM, static_cast<WPARAM>(tab), 0);
    }
}

void PageTabs::OnPageChanged(const Page& changed) const {
    // The changed page's places are read once and handed to each other page.
    const std::vector<WindowsPlace> places = changed.CurrentPlaces();
    for (const auto& page : pages_) {
        if (page.get() != &changed) {
            page->OnPageChanged(changed, places);
        }
    }
}

void PageTabs::OnPagesLoaded() const {
    for (const auto& page : pages_) {
        // Only available pages announce their rows, but each announcement reaches every other
        // page, unavailable ones included.
        if (page->Available()) {
            OnPageChanged(*page);
        }
    }
}

}  // namespace lumendock::ui
