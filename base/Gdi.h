// Owners for the GDI and USER objects the program creates, and a guard that puts back what a
// device context had selected.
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
