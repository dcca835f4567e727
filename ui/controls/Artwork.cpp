#include "ui/controls/Artwork.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "ui/controls/ResourceIds.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

namespace {

// The sizes every picture is drawn at (app/art).
constexpr int kDrawnSizes[] = {16, 20, 24, 32, 40, 48, 64};

bool Wanted(const std::vector<int>& wanted, int picture) {
    return std::find(wanted.begin(), wanted.end(), picture) != wanted.end();
}

// The icon entry the resource stores for exactly size: a 32-bit DIB, its colour rows and then its
// AND mask's rows, both from the bottom up. Null where that size is stored as PNG or not at all.
const BYTE* StoredPictureBits(HINSTANCE instance, int resourceId, int size) {
    const HRSRC group = FindResourceW(instance, MAKEINTRESOURCEW(resourceId), RT_GROUP_ICON);
    auto* directory =
        group != nullptr ? static_cast<BYTE*>(LockResource(LoadResource(instance, group))) : nullptr;
    if (directory == nullptr) {
        return nullptr;
    }
    const int entryId = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    const HRSRC entry =
        entryId != 0 ? FindResourceW(instance, MAKEINTRESOURCEW(entryId), RT_ICON) : nullptr;
    const auto* bits = entry != nullptr
                           ? static_cast<const BYTE*>(LockResource(LoadResource(instance, entry)))
                           : nullptr;
    const DWORD length = entry != nullptr ? SizeofResource(instance, entry) : 0;
    BITMAPINFOHEADER header{};
    if (bits == nullptr || length < sizeof header) {
        return nullptr;
    }
    std::memcpy(&header, bits, sizeof header);
    const auto needed = static_cast<DWORD>(sizeof header) + static_cast<DWORD>(size * size * 4) +
                        static_cast<DWORD>((size + 31) / 32 * 4 * size);
    if (header.biSize != sizeof header || header.biWidth != size || header.biHeight != 2 * size ||
        header.biPlanes != 1 || header.biBitCount != 32 || header.biCompression != BI_RGB ||
        length < needed) {
        return nullptr;
    }
    return bits + sizeof header;
}

// The wanted pictures added in one strip, straight from the resources, each at its index and the
// others left clear: an icon added on its own costs Wine about 2 ms. False, with the list left
// empty, where a wanted picture is not stored as a plain DIB of that size or the list refuses.
bool AddStoredPictures(HIMAGELIST list, int size, const std::vector<int>& wanted) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    std::vector<const BYTE*> stored(kPictureCount, nullptr);
    for (int i = 0; i < kPictureCount; ++i) {
        if (Wanted(wanted, i)) {
            stored[static_cast<size_t>(i)] = StoredPictureBits(instance, IDI_PICTURE0 + i, size);
            if (stored[static_cast<size_t>(i)] == nullptr) {
                return false;
            }
        }
    }
    const int width = size * kPictureCount;
    const auto header = [&](WORD bitCount) {
        BITMAPINFOHEADER made{};
        made.biSize = sizeof made;
        made.biWidth = width;
        made.biHeight = size;  // from the bottom up, as icons store their rows
        made.biPlanes = 1;
        made.biBitCount = bitCount;
        made.biCompression = BI_RGB;
        return made;
    };
    BITMAPINFO colourInfo{};
    colourInfo.bmiHeader = header(32);
    void* colourBits = nullptr;
    const UniqueBitmap colour(
        CreateDIBSection(nullptr, &colourInfo, DIB_RGB_COLORS, &colourBits, nullptr, 0));
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } maskInfo{header(1), {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    void* maskBits = nullptr;
    const UniqueBitmap mask(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&maskInfo),
                                             DIB_RGB_COLORS, &maskBits, nullptr, 0));
    if (!colour || !mask || colourBits == nullptr || maskBits == nullptr) {
        return false;
    }
    // Clear and see-through wherever no picture goes.
    const size_t sourceMaskStride = static_cast<size_t>((size + 31) / 32 * 4);
    const size_t maskStride = static_cast<size_t>((width + 31) / 32 * 4);
    std::memset(colourBits, 0, static_cast<size_t>(width) * static_cast<size_t>(size) * 4);
    std::memset(maskBits, 0xFF, maskStride * static_cast<size_t>(size));
    auto* colourRows = static_cast<BYTE*>(colourBits);
    auto* maskRows = static_cast<BYTE*>(maskBits);
    for (int i = 0; i < kPictureCount; ++i) {
        const BYTE* bits = stored[static_cast<size_t>(i)];
        if (bits == nullptr) {
            continue;
        }
        const BYTE* sourceMask = bits + static_cast<size_t>(size) * static_cast<size_t>(size) * 4;
        for (int row = 0; row < size; ++row) {
            std::memcpy(colourRows + (static_cast<size_t>(row) * static_cast<size_t>(width) +
                                      static_cast<size_t>(i) * static_cast<size_t>(size)) * 4,
                        bits + static_cast<size_t>(row) * static_cast<size_t>(size) * 4,
                        static_cast<size_t>(size) * 4);
            const BYTE* from = sourceMask + static_cast<size_t>(row) * sourceMaskStride;
            BYTE* to = maskRows + static_cast<size_t>(row) * maskStride;
            for (int x = 0; x < size; ++x) {
                const int at = i * size + x;
                const BYTE bit = static_cast<BYTE>(0x80 >> (at % 8));
                if ((from[x / 8] & (0x80 >> (x % 8))) != 0) {
                    to[at / 8] = static_cast<BYTE>(to[at / 8] | bit);
                } else {
                    to[at / 8] = static_cast<BYTE>(to[at / 8] & ~bit);
                }
            }
        }
    }
    GdiFlush();
    const bool added = ImageList_Add(list, colour.get(), mask.get()) >= 0 &&
                       ImageList_GetImageCount(list) == kPictureCount;
    if (!added) {
        ImageList_Remove(list, -1);
    }
    return added;
}

}  // namespace

int NearestDrawnSize(int size, UINT dpi) {
    const int wanted = Scale(size, dpi);
    int best = kDrawnSizes[0];
    for (const int drawn : kDrawnSizes) {
        // Ties go to the smaller picture: it is never cut off by the layout around it.
        if (std::abs(drawn - wanted) < std::abs(best - wanted)) {
            best = drawn;
        }
    }
    return best;
}

UniqueIcon LoadIconAt(int resourceId, int size, UINT dpi, int* drawnSize) {
    const int drawn = NearestDrawnSize(size, dpi);
    if (drawnSize != nullptr) {
        *drawnSize = drawn;
    }
    // The largest pictures are stored as PNG, which Windows XP cannot read: there the next
    // smaller picture stands in, stretched by whoever draws it.
    for (auto it = std::rbegin(kDrawnSizes); it != std::rend(kDrawnSizes); ++it) {
        if (*it > drawn) {
            continue;
        }
        UniqueIcon icon(
            static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId),
                                          IMAGE_ICON, *it, *it, LR_DEFAULTCOLOR)));
        if (icon) {
            return icon;
        }
    }
    return UniqueIcon();
}

UniqueImageList LoadPictures(int size, UINT dpi) {
    std::vector<int> all;
    for (int i = 0; i < kPictureCount; ++i) {
        all.push_back(i);
    }
    return LoadPictures(size, dpi, all);
}

UniqueImageList LoadPictures(int size, UINT dpi, const std::vector<int>& wanted) {
    const int drawn = NearestDrawnSize(size, dpi);
    UniqueImageList list(ImageList_Create(drawn, drawn, ILC_COLOR32 | ILC_MASK, kPictureCount, 0));
    if (!list || AddStoredPictures(list.get(), drawn, wanted)) {
        return list;
    }
    for (int i = 0; i < kPictureCount; ++i) {
        UniqueIcon icon;
        if (Wanted(wanted, i)) {
            icon = LoadIconAt(IDI_PICTURE0 + i, size, dpi);
        }
        // A missing or unwanted picture keeps its place, so the indexes of the others stay right.
        if (!icon || ImageList_AddIcon(list.get(), icon.get()) < 0) {
            ImageList_SetImageCount(list.get(), static_cast<UINT>(i + 1));
        }
    }
    return list;
}

}  // namespace lumendock::ui
