// The main window's look at one DPI: its controls' font, the tooltips' font, the folder buttons'
// and missing folders' glyphs, the tabs' and the ribbon's pictures and the application button's
// glyph. A window moving to another DPI makes a whole new look and lets the old one go once
// nothing draws with it any more.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "base/Gdi.h"
#include "ui/pages/Page.h"

namespace lumendock::ui {

class DpiLook {
public:
    DpiLook() = default;
    explicit DpiLook(UINT dpi);
    DpiLook(DpiLook&&) noexcept = default;
    DpiLook& operator=(DpiLook&&) noexcept = default;

    UINT Dpi() const { return dpi_; }
    HFONT Font() const { return font_.get(); }
    HIMAGELIST TabPictures() const { return smallImages_.get(); }
    HIMAGELIST RibbonPictures() const { return largeImages_.get(); }
    HICON AppButtonGlyph() const { return appButtonGlyph_.get(); }
    // The system's tooltip font, which it hands out for its own DPI, at this one; made when
    // first asked, as a tooltip at the system's DPI has that font of itself.
    HFONT TooltipFont();
    // What the pages draw with: the context's DPI, font and glyphs, all from this look.
    void ApplyTo(PageContext& context) const;

private:
    UINT dpi_ = 96;
    UniqueFont font_;
    UniqueFont tooltipFont_;
    UniqueImageList smallImages_;
    UniqueImageList largeImages_;
    UniqueIcon appButtonGlyph_;
    UniqueIcon folderGlyph_;
    int folderGlyphSize_ = 16;
    UniqueIcon missingGlyph_;
    int missingGlyphSize_ = 16;
};

}  // namespace lumendock::ui
