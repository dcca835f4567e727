#include "ui/controls/Artwork.h"

#include <cstdlib>
#include <iterator>

#include "ui/controls/ResourceIds.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

namespace {

// The sizes every picture is drawn at (app/art).
constexpr int kDrawnSizes[] = {16, 20, 24, 32, 40, 48, 64};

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
    const int drawn = NearestDrawnSize(size, dpi);
    UniqueImageList list(ImageList_Create(drawn, drawn, ILC_COLOR32 | ILC_MASK, kPictureCount, 0));
    if (!list) {
        return list;
    }
    for (int i = 0; i < kPictureCount; ++i) {
        const UniqueIcon icon = LoadIconAt(IDI_PICTURE0 + i, size, dpi);
        // A missing picture keeps its place, so the indexes of the others stay right.
        if (!icon || ImageListAddIcon(list.get(), icon.get()) < 0) {
            ImageList_SetImageCount(list.get(), static_cast<UINT>(i + 1));
        }
    }
    return list;
}

}  // namespace lumendock::ui
