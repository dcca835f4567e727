// A link drawn on a button face: an owner-drawn button that draws itself in LinkColor, in the font
// it was given; its parent passes WM_DRAWITEM for it back (OnDrawItem).
#pragma once
#include <windows.h>

namespace lumendock::ui {

// The colour a link's text is drawn in: readable on the button face in any colour scheme.
COLORREF LinkColor();

class LinkButton {
public:
    // Makes the owner-drawn button a link, its text `padding` pixels in from its sides: Enter
    // opens it (instead of pressing the dialog's default button) and the mouse shows the hand
    // over it.
    void Attach(HWND button, int padding);
    HWND Handle() const { return button_; }
    void OnDrawItem(const DRAWITEMSTRUCT& item) const;

private:
    HWND button_ = nullptr;
    int padding_ = 0;
};

}  // namespace lumendock::ui
