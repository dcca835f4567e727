// Owners for the GDI and USER objects the program creates, a guard that puts back what a device
// context had selected, and icons into image lists.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "base/Handle.h"

namespace lumendock {

inline void DeleteGdiObject(HGDIOBJ object) {
    DeleteObject(object);
}
inline void DeleteMemoryDc(HDC dc) {
    DeleteDC(dc);
}
inline void DestroyIconHandle(HICON icon) {
    DestroyIcon(icon);
}
inline void DestroyImageList(HIMAGELIST list) {
    ImageList_Destroy(list);
}

using UniqueBitmap = Owner<HBITMAP, &DeleteGdiObject>;
using UniqueFont = Owner<HFONT, &DeleteGdiObject>;
using UniqueBrush = Owner<HBRUSH, &DeleteGdiObject>;
using UniquePen = Owner<HPEN, &DeleteGdiObject>;
using UniqueMemoryDc = Owner<HDC, &DeleteMemoryDc>;
using UniqueIcon = Owner<HICON, &DestroyIconHandle>;
using UniqueImageList = Owner<HIMAGELIST, &DestroyImageList>;

// Adds the icon to the list; its index there, -1 when the list refuses it. An icon of the list's
// size goes in as its own two bitmaps, pixel for pixel; any other the list scales
// (ImageList_AddIcon). ImageList_AddIcon for every icon put the start-up past its launch target
// under Wine: the two picture lists alone showed the window 70 ms later or more.
inline int ImageListAddIcon(HIMAGELIST list, HICON icon) {
    ICONINFO info{};
    if (GetIconInfo(icon, &info)) {
        const UniqueBitmap colour(info.hbmColor);
        const UniqueBitmap mask(info.hbmMask);
        int width = 0;
        int height = 0;
        BITMAP bitmap{};
        if (colour && mask && ImageList_GetIconSize(list, &width, &height) &&
            GetObjectW(colour.get(), sizeof bitmap, &bitmap) == sizeof bitmap &&
            bitmap.bmWidth == width && bitmap.bmHeight == height) {
            return ImageList_Add(list, colour.get(), mask.get());
        }
    }
    return ImageList_AddIcon(list, icon);
}

// Selects an object into a DC and selects the previous one back at the end of the scope.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectGuard() {
        if (old_ != nullptr && old_ != HGDI_ERROR) {
            SelectObject(dc_, old_);
        }
    }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace lumendock
