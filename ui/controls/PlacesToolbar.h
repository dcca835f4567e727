// A preview of places as a dialog will show them: a vertical toolbar, as the file dialog's own
// Places Bar is, one button per place with the shell's icon and name, greyed with the reason where
// the place will not show. It only shows: no tab stop, and its buttons do nothing. Screen readers
// and other programs read it as a toolbar named by its caption; a row cut off at its edge shows
// its whole text in a tooltip.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "base/Gdi.h"
#include "shell/ShellServices.h"

namespace lumendock::ui {

class PlacesToolbar {
public:
    struct Row {
        std::wstring text;
        int icon = -1;      // in the shell's system image lists; -1 for none
        bool shown = true;  // false: greyed
        bool operator==(const Row&) const = default;
    };

    void Create(HWND parent, int id, const RECT& bounds, HFONT font, const wchar_t* caption);
    HWND Handle() const { return toolbar_; }
    // The icons' size in pixels; 0 before SetIconSize.
    int IconSize() const { return iconSize_; }
    // Icons of size pixels from the shell's lists (shared by the shell, never destroyed): its
    // small ones where they have that size, otherwise its large ones brought down to it, as a
    // small icon blown up would blur. True when the size changed: the rows are then made anew by
    // the next Show.
    bool SetIconSize(int size, const shell::SystemImageLists& lists);
    // The rows, made anew out of sight and drawn once (no flicker while the user types a folder);
    // nothing to do when they show already.
    void Show(const std::vector<Row>& rows);
    // The tooltip's question for one of its buttons: answered when the header is this toolbar's.
    bool OnNotify(LPARAM lParam);

private:
    // The picture of the system image list's icon at that index in the toolbar's list.
    int IconOf(int systemIndex);

    HWND toolbar_ = nullptr;
    HIMAGELIST icons_ = nullptr;  // the shell's list the icons come from
    int iconSize_ = 0;
    // The shell's icons brought down to iconSize_ where its lists have no such size, and where
    // each system index went in it.
    UniqueImageList sizedIcons_;
    std::map<int, int> sizedIndex_;
    std::vector<Row> rows_;  // what the buttons show, in order
};

}  // namespace lumendock::ui
