// A list of special folders: a drop-down list whose entries show each folder's icon before its
// name. It measures, colours and draws itself; its parent passes WM_MEASUREITEM, WM_DRAWITEM and
// WM_CTLCOLOR* for it back (OnMeasureItem, OnDrawItem, OnColour) and does nothing else with them.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "base/Gdi.h"
#include "shell/FolderChoices.h"

namespace lumendock::ui {

// A folder list's entries, and its closed selection field, are this high at 96 DPI.
inline constexpr int kFolderEntryHeight = 16;

// The folders' icons that the lists of a page share.
struct FolderListIcons {
    UniqueImageList list;
    shell::IconIndexLookup indexOf;  // a folder's icon in list, looked up when first drawn
};

class FolderList {
public:
    // The colours the list is drawn in, as system colour indexes.
    struct Colours {
        int brush = COLOR_WINDOW;
        int text = COLOR_WINDOWTEXT;
    };

    FolderList() = default;
    FolderList(const FolderList&) = delete;
    FolderList& operator=(const FolderList&) = delete;

    // Makes the list (control id `id`, sorted, empty) with its closed field at `field`, at dpi and
    // in font; its entries draw the icons of `icons`, which must outlive the list.
    void Create(HWND parent, int id, const RECT& field, UINT dpi, HFONT font,
                const FolderListIcons& icons);
    HWND Handle() const { return window_; }
    int Id() const { return id_; }
    // Moves the closed field to `field`; the field and the entries take their height at dpi.
    void Place(const RECT& field, UINT dpi);
    // A disabled list is greyed in the work space's colours.
    void SetEnabled(bool enabled);
    Colours GetColours() const { return colours_; }

    // What the parent passes back.
    void OnMeasureItem(MEASUREITEMSTRUCT& item) const;
    void OnDrawItem(const DRAWITEMSTRUCT& item) const;
    HBRUSH OnColour(HDC dc) const;

private:
    // The window's rectangle for a closed field: a combo's window includes its drop-down list,
    // with room for every entry.
    RECT WindowBounds(const RECT& field) const;
    void SetHeights();

    HWND window_ = nullptr;
    int id_ = 0;
    UINT dpi_ = 96;
    const FolderListIcons* icons_ = nullptr;
    Colours colours_;
};

}  // namespace lumendock::ui
