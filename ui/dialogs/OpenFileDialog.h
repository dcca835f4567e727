// The standard open-file dialog, shown so that the user sees the Places Bar and the file dialogs'
// switches as saved.
#pragma once
#include <windows.h>

#include <optional>

#include "shell/WindowsVersion.h"

namespace lumendock::ui {

void ShowOpenFileDialog(HWND owner, const std::optional<shell::WindowsVersion>& version);

}  // namespace lumendock::ui
