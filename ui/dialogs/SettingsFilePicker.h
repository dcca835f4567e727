// The standard Save and Open dialogs for settings files. Tests replace it with a recorder.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace lumendock::ui {

class SettingsFilePicker {
public:
    virtual ~SettingsFilePicker() = default;
    // The file chosen, or nothing when the user cancelled.
    virtual std::optional<std::wstring> PickExportFile(HWND owner) = 0;
    virtual std::optional<std::wstring> PickImportFile(HWND owner) = 0;
};

// GetSaveFileNameW / GetOpenFileNameW with the filter "Registration files (*.reg)".
class ShellSettingsFilePicker : public SettingsFilePicker {
public:
    std::optional<std::wstring> PickExportFile(HWND owner) override;
    std::optional<std::wstring> PickImportFile(HWND owner) override;
};

}  // namespace lumendock::ui
