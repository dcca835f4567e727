// The newer open dialog (IFileOpenDialog, Windows Vista and later), shown so that the user sees
// its navigation pane with the roots as saved.
#pragma once
#include <windows.h>

#include <functional>

namespace lumendock::ui {

// How the window shows it; tests put a recorder in its place.
using NewerDialogShow = std::function<void(HWND owner)>;

// Shows the dialog modally over owner; what the user picks, or cancelling, changes nothing. Throws
// Exception with the system's reason when the system has no such dialog or will not show it.
void ShowNewerOpenDialog(HWND owner);

}  // namespace lumendock::ui
