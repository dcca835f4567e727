#include "ui/frame/DpiLook.h"

#include "ui/controls/Artwork.h"
#include "ui/controls/ResourceIds.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

DpiLook::DpiLook(UINT dpi) : dpi_(dpi) {
    folderGlyph_ = LoadIconAt(IDI_FOLDER, 16, dpi_, &folderGlyphSize_);
    // The system's warning sign, small: it marks a folder that does not exist.
    missingGlyphSize_ = Scale(12, dpi_);
    missingGlyph_.reset(static_cast<HICON>(
        LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, missingGlyphSize_, missingGlyphSize_, 0)));
    const LOGFONTW logFont = DialogLogFont(8, dpi_);
    font_.reset(CreateFontIndirectW(&logFont));
    smallImages_ = LoadPictures(kTabPictures, dpi_);
    largeImages_ = LoadPictures(kRibbonPictures, dpi_);
    appButtonGlyph_ = LoadIconAt(IDI_APPBUTTON, 32, dpi_);
}

HFONT DpiLook::TooltipFont() {
    if (tooltipFont_) {
        return tooltipFont_.get();
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        LOGFONTW font = metrics.lfStatusFont;
        font.lfHeight =
            MulDiv(font.lfHeight, static_cast<int>(dpi_), static_cast<int>(DpiOfWindow(nullptr)));
        tooltipFont_.reset(CreateFontIndirectW(&font));
    }
    return tooltipFont_.get();
}

void DpiLook::ApplyTo(PageContext& context) const {
    context.dpi = dpi_;
    context.font = font_.get();
    context.folderGlyph = folderGlyph_.get();
    context.folderGlyphSize = folderGlyphSize_;
    context.missingGlyph = missingGlyph_.get();
    context.missingGlyphSize = missingGlyphSize_;
}

}  // namespace lumendock::ui
