#include "support/DibCanvas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace lumendock::test {

DibCanvas::DibCanvas(int width, int height, uint32_t fill) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<uint32_t*>(bits);
    dc_.reset(CreateCompatibleDC(nullptr));
    old_ = SelectObject(dc_.get(), bitmap_.get());
    if (bits_ != nullptr) {
        for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
            bits_[i] = fill;
        }
    }
}

DibCanvas::~DibCanvas() {
    SelectObject(dc_.get(), old_);
}

COLORREF DibCanvas::At(int x, int y) const {
    GdiFlush();
    const uint32_t p = bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

std::vector<DWORD> DibCanvas::Pixels() const {
    GdiFlush();
    std::vector<DWORD> pixels(bits_, bits_ + static_cast<size_t>(width_) * height_);
    for (DWORD& pixel : pixels) {
        pixel &= 0xFFFFFF;
    }
    return pixels;
}

void DibCanvas::CopyFromScreen(int left, int top) {
    HDC screen = GetDC(nullptr);
    BitBlt(dc_.get(), 0, 0, width_, height_, screen, left, top, SRCCOPY);
    ReleaseDC(nullptr, screen);
}

bool DrawsAsIcon(HIMAGELIST list, int index, HICON icon) {
    int width = 0;
    int height = 0;
    if (icon == nullptr || !ImageList_GetIconSize(list, &width, &height)) {
        return false;
    }
    const DibCanvas fromList(width, height, 0xFFFFFF);
    const DibCanvas fromIcon(width, height, 0xFFFFFF);
    ImageList_Draw(list, index, fromList.Dc(), 0, 0, ILD_NORMAL);
    DrawIconEx(fromIcon.Dc(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    const std::vector<DWORD> listed = fromList.Pixels();
    const std::vector<DWORD> pixels = fromIcon.Pixels();
    // The list blends its alpha with its own rounding: a channel may be one step off.
    for (size_t i = 0; i < pixels.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            if (std::abs(static_cast<int>((listed[i] >> shift) & 0xFF) -
                         static_cast<int>((pixels[i] >> shift) & 0xFF)) > 1) {
                return false;
            }
        }
    }
    return std::any_of(pixels.begin(), pixels.end(), [](DWORD p) { return p != 0xFFFFFF; });
}

bool SaveBmp(const std::wstring& path, int width, int height, const std::vector<DWORD>& pixels) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size() * sizeof(DWORD));
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (out == nullptr) {
        return false;
    }
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&header, sizeof header, 1, out);
    for (DWORD pixel : pixels) {
        pixel |= 0xFF000000;  // opaque: viewers read the fourth byte as alpha
        std::fwrite(&pixel, sizeof pixel, 1, out);
    }
    return std::fclose(out) == 0;
}

}  // namespace lumendock::test
