#include "ui/controls/Artwork.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "ui/controls/ResourceIds.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

namespace {

// The sizes pictures are drawn at (app/art): a tab's at all of them, a command's from 32.
constexpr int kDrawnSizes[] = {16, 20, 24, 32, 40, 48, 64};

constexpr Picture kTabShown[] = {kPictureWindows, kPictureOffice, kPictureOptions};
constexpr Picture kRibbonShown[] = {kPictureSave,  kPictureDefaults, kPictureTest,
                                    kPictureExit,  kPictureAbout,    kPictureForums,
                                    kPictureDonate, kPictureWebsite, kPictureEmail};

}  // namespace

const PictureList kTabPictures{16, kTabShown};
const PictureList kRibbonPictures{32, kRibbonShown};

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

UniqueImageList LoadPictures(const PictureList& pictures, UINT dpi) {
    const int drawn = NearestDrawnSize(pictures.size, dpi);
    UniqueImageList list(ImageList_Create(drawn, drawn, ILC_COLOR32 | ILC_MASK, kPictureCount, 0));
    if (!list) {
        return list;
    }
    for (int i = 0; i < kPictureCount; ++i) {
        const bool shown = std::ranges::find(pictures.shown, i) != pictures.shown.end();
        const UniqueIcon icon = shown ? LoadIconAt(IDI_PICTURE0 + i, pictures.size, dpi) : UniqueIcon();
        // A picture this list does not show (app/art has none at its sizes), or a missing one,
        // keeps its place blank: one set of indexes serves both lists.
        if (!icon || ImageListAddIcon(list.get(), icon.get()) < 0) {
            ImageList_SetImageCount(list.get(), static_cast<UINT>(i + 1));
        }
    }
    return list;
}

}  // namespace lumendock::ui
