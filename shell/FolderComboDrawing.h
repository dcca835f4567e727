// Drawing of one folder-list entry: the folder's system icon, then its name.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>

namespace lumendock::shell {

struct FolderEntryLook {
    COLORREF brush;  // the list's colour, or the highlight for the selected entry
    COLORREF text;
};

// Fills rect with the brush colour, copies the icon (fetched onto a white square of the list's
// icon size, pure red turned into the brush colour) to rect's left + 2, top + 2, and writes text
// at left + icon width + 8, top. No list or an index outside it: no icon, text at left + 8.
// Draws with the font selected into dc. Returns the x at which the text starts.
int DrawFolderEntry(HDC dc, const RECT& rect, HIMAGELIST icons, int iconIndex,
                    const std::wstring& text, const FolderEntryLook& look);

}  // namespace lumendock::shell
