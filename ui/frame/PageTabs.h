// The pages and the tab control that turns them, kept in step: a tab per page that this system's
// dialogs have, in the pages' order, each tab naming its page by tag; the page of the selected tab
// shows and the others hide.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <vector>

#include "ui/pages/Page.h"

namespace lumendock::ui {

class PageTabs {
public:
    // Makes the pages, in tab order, each with its window under parent.
    void MakePages(const std::vector<PageMaker>& makers, const PageContext& context, HWND parent);
    // Creates the tab control in bounds with its font and pictures before its tabs (each of these
    // set later lays the tabs out again), a tab per page.
    void CreateControl(HWND parent, int id, const RECT& bounds, HFONT font, HIMAGELIST pictures);
    // The font and pictures of another DPI.
    void SetLook(HFONT font, HIMAGELIST pictures);
    // Places the tab control in bounds and every page in the tabs' display area.
    void LayOut(const RECT& bounds);

    HWND Control() const { return control_; }
    const std::vector<std::unique_ptr<Page>>& Pages() const { return pages_; }
    // The page with that tag, whether its tab shows or not; null for none.
    Page* Find(int tag) const;
    // The selected tab's page tag; -1 for none.
    int ActiveTag() const;
    // Selects the page's tab, when it has one; ShowActive then shows its page.
    void Select(int tag);
    // Selects the next or the previous tab, round, as Ctrl+Tab turns them; false with fewer
    // than two. ShowActive then shows its page.
    bool Turn(bool backwards);
    // Shows the selected tab's page, making its controls the first time, and hides the others.
    void ShowActive();
    bool TabShown(int tag) const { return TabOfPage(tag) >= 0; }
    // The page loses its tab; it is neither shown nor selected again.
    void RemoveTab(int tag);

    // A page's rows changed: every other page hears of it.
    void OnPageChanged(const Page& changed) const;
    // Every page hears of every other's rows, after loading them without a change event.
    void OnPagesLoaded() const;

private:
    int TabTag(int index) const;   // -1 for no such tab
    int TabOfPage(int tag) const;  // -1 when the page has no tab

    HWND control_ = nullptr;
    std::vector<std::unique_ptr<Page>> pages_;
};

}  // namespace lumendock::ui
