#include "support/DibCanvas.h"

#include <cstdio>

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
