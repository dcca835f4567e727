// The program's own pictures, loaded from its resources at the size the screen needs.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <span>

#include "base/Gdi.h"
#include "base/Handle.h"

namespace lumendock::ui {

// Picture indexes, shared by the ribbon's buttons and the tabs.
enum Picture : int {
    kPictureWindows = 0,
    kPictureDefaults = 1,
    kPictureWebsite = 2,
    kPictureTest = 3,
    kPictureSave = 4,
    kPictureDonate = 5,
    kPictureOffice = 6,
    kPictureAbout = 7,
    kPictureEmail = 8,
    kPictureForums = 9,
    kPictureExit = 10,
    kPictureOptions = 11,
    kPictureCount = 12,
};

// The drawn size closest to what a picture of `size` pixels at 96 DPI needs at `dpi`: pictures
// are drawn at a few sizes and never stretched.
int NearestDrawnSize(int size, UINT dpi);

// A picture list: the size its pictures are shown at (pixels at 96 DPI) and the pictures it shows.
// app/art holds each picture only at the sizes of the list that shows it.
struct PictureList {
    int size;
    std::span<const Picture> shown;
};
// The tabs' pictures (Windows, Office, Options) and the ribbon commands' (the other nine).
extern const PictureList kTabPictures;
extern const PictureList kRibbonPictures;

// The list's pictures at the drawn size nearest to its size at dpi, each at its index; the
// pictures it does not show take their places blank.
UniqueImageList LoadPictures(const PictureList& list, UINT dpi);
// One icon resource at the drawn size nearest to size at dpi; that size is returned in drawnSize.
UniqueIcon LoadIconAt(int resourceId, int size, UINT dpi, int* drawnSize = nullptr);

}  // namespace lumendock::ui
