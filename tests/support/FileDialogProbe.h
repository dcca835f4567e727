// What the real open-file dialog shows in its Places Bar: a real reader of the policy values.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace lumendock::test {

struct SeenPlacesBar {
    bool dialogShown = false;  // the dialog opened and was answered
    bool barVisible = false;   // a visible places toolbar
    std::vector<std::wstring> labels;  // its buttons' texts, in order
};

// Calls open, which shows the standard open-file dialog on this thread, reads the dialog's
// places toolbar from inside its modal loop, then cancels the dialog.
SeenPlacesBar ReadPlacesBar(const std::function<void()>& open);

// The texts of a toolbar's buttons, in order; the enabled ones only when enabledOnly.
std::vector<std::wstring> ToolbarTexts(HWND toolbar, bool enabledOnly = false);

}  // namespace lumendock::test
