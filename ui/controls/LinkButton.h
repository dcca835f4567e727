// A link drawn on a button face: an owner-drawn button that its dialog draws in LinkColor.
#pragma once
#include <windows.h>

namespace lumendock::ui {

// The colour a link's text is drawn in: readable on the button face in any colour scheme.
COLORREF LinkColor();

// Makes an owner-drawn button behave as a link: Enter opens it (instead of pressing the dialog's
// default button) and the mouse shows the hand over it.
void MakeLinkButton(HWND button);

}  // namespace lumendock::ui
