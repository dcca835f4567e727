// The program's about box: a modal dialog with the program's icon, name and version, the credit,
// a framed description and two contact links.
#pragma once
#include <windows.h>

#include <string>

#include "shell/LinkOpener.h"

namespace lumendock::ui {

struct AboutBoxContent {
    std::wstring caption;      // the title line; the window caption is built from it
    std::wstring version;      // the line under the title: "Version 1.4.0"
    std::wstring creditMaker;  // the credit's second line
    std::wstring description;
    std::wstring emailText, emailTarget;  // the E-Mail row: shown text, what a click opens
    std::wstring wwwText, wwwTarget;      // the WWW row
};

// Dialog ids of the box's controls; the OK button is IDOK.
inline constexpr int kIdAboutIcon = 100;
inline constexpr int kIdAboutTitle = 101;
inline constexpr int kIdAboutCredit = 102;  // first credit line: the name in quotes
inline constexpr int kIdAboutMaker = 103;   // second credit line
inline constexpr int kIdAboutDescription = 104;
inline constexpr int kIdAboutEmailLabel = 105;
inline constexpr int kIdAboutEmailLink = 106;
inline constexpr int kIdAboutWwwLabel = 107;
inline constexpr int kIdAboutWwwLink = 108;
inline constexpr int kIdAboutVersion = 109;  // under the title

// The description control covers its framed box and the shadow, which lies this many pixels (at
// 96 DPI) to the right of the box and below it.
inline constexpr int kAboutShadow = 4;

class AboutBox {
public:
    static constexpr int kWidth = 260;  // at 96 DPI
    // Shows the box modally over owner and returns when it closes. An error raised while the box
    // is up (the link opener's included) closes it and leaves this call. Laid out at dpi (0: the
    // DPI of the owner's monitor).
    void ShowModal(HWND owner, const AboutBoxContent& content, shell::LinkOpener& links,
                   UINT dpi = 0);
};

// The window caption the box shows for a box caption: "About " + caption + ". . .".
std::wstring AboutWindowCaption(const std::wstring& caption);

}  // namespace lumendock::ui
