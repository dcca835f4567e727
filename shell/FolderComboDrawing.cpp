#include "shell/FolderComboDrawing.h"

#include <cstdint>

#include "base/Gdi.h"

namespace lumendock::shell {

namespace {

constexpr uint32_t kPureRed = 0x00FF0000;  // 0x00RRGGBB as a 32-bit DIB pixel
constexpr uint32_t kWhite = 0x00FFFFFF;

uint32_t PixelOf(COLORREF colour) {
    return (static_cast<uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

struct IconBitmap {
    UniqueBitmap bitmap;
    int width = 0;
    int height = 0;
};

// The icon on a white square of the list's icon size, or an empty bitmap when there is none.
IconBitmap FetchIcon(HDC reference, HIMAGELIST icons, int iconIndex, COLORREF brush) {
    IconBitmap result;
    if (icons == nullptr || iconIndex < 0 || iconIndex >= ImageList_GetImageCount(icons)) {
        return result;
    }
    int width = 0;
    int height = 0;
    if (!ImageList_GetIconSize(icons, &width, &height) || width <= 0 || height <= 0) {
        return result;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr) {
        return result;
    }
    auto* pixels = static_cast<uint32_t*>(bits);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        pixels[i] = kWhite;
    }
    {
        UniqueMemoryDc memory(CreateCompatibleDC(reference));
        if (!memory) {
            return result;
        }
        SelectGuard select(memory.get(), bitmap.get());
        ImageList_Draw(icons, iconIndex, memory.get(), 0, 0, ILD_NORMAL);
        GdiFlush();
    }
    const uint32_t brushPixel = PixelOf(brush);
    for (size_t i = 0; i < count; ++i) {
        if ((pixels[i] & 0x00FFFFFF) == kPureRed) {
            pixels[i] = brushPixel;
        }
    }
    result.bitmap = std::move(bitmap);
    result.width = width;
    result.height = height;
    return result;
}

}  // namespace

int DrawFolderEntry(HDC dc, const RECT& rect, HIMAGELIST icons, int iconIndex,
                    const std::wstring& text, const FolderEntryLook& look) {
    IconBitmap icon = FetchIcon(dc, icons, iconIndex, look.brush);

    SetBkColor(dc, look.brush);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);

    if (icon.bitmap) {
        UniqueMemoryDc memory(CreateCompatibleDC(dc));
        if (memory) {
            SelectGuard select(memory.get(), icon.bitmap.get());
            // Not clipped to the entry: a 16-pixel icon at +2 reaches two rows below it.
            BitBlt(dc, rect.left + 2, rect.top + 2, icon.width, icon.height, memory.get(), 0, 0,
                   SRCCOPY);
        }
    }

    const int textLeft = rect.left + icon.width + 8;
    const int oldMode = SetBkMode(dc, OPAQUE);
    const COLORREF oldText = SetTextColor(dc, look.text);
    SetBkColor(dc, look.brush);
    TextOutW(dc, textLeft, rect.top, text.c_str(), static_cast<int>(text.size()));
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    return textLeft;
}

}  // namespace lumendock::shell
