// A 32-bit top-down bitmap selected into a memory DC, for tests that look at what was drawn.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Gdi.h"

namespace lumendock::test {

class DibCanvas {
public:
    // Every pixel starts as fill (0x00RRGGBB): a sentinel shows what nothing drew on.
    DibCanvas(int width, int height, uint32_t fill = 0);
    ~DibCanvas();
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    HDC Dc() const { return dc_.get(); }
    HBITMAP Bitmap() const { return bitmap_.get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

    COLORREF At(int x, int y) const;
    // Row by row from the top, 0x00RRGGBB.
    std::vector<DWORD> Pixels() const;
    // Copies what the screen shows at left, top (popups included) onto the whole canvas.
    void CopyFromScreen(int left, int top);

private:
    int width_;
    int height_;
    UniqueBitmap bitmap_;
    UniqueMemoryDc dc_;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// Whether the image list's entry at index draws as icon does, pixel for pixel (give or take the
// blend's rounding), and draws something: both drawn on white at the list's size.
bool DrawsAsIcon(HIMAGELIST list, int index, HICON icon);

// Writes pixels (row by row from the top, 0x00RRGGBB) as an opaque 32-bit BMP file.
bool SaveBmp(const std::wstring& path, int width, int height, const std::vector<DWORD>& pixels);

}  // namespace lumendock::test
