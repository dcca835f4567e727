#include "ui/dialogs/SettingsFilePicker.h"

#include "ui/dialogs/FileNameDialogs.h"

namespace lumendock::ui {

namespace {

// Pairs of display text and pattern, ending in an empty pair.
constexpr wchar_t kFilter[] = L"Registration files (*.reg)\0*.reg\0All files (*.*)\0*.*\0";

std::optional<std::wstring> Pick(HWND owner, bool save) {
    wchar_t path[MAX_PATH * 4] = {};
    if (save) {
        lstrcpynW(path, L"Lumendock places.reg", MAX_PATH);
    }
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = path;
    dialog.nMaxFile = static_cast<DWORD>(std::size(path));
    dialog.lpstrDefExt = L"reg";
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                   (save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? ShowSaveFileName(dialog) : ShowOpenFileName(dialog);
    if (!chosen) {
        return std::nullopt;
    }
    return std::wstring(path);
}

}  // namespace

std::optional<std::wstring> ShellSettingsFilePicker::PickExportFile(HWND owner) {
    return Pick(owner, true);
}

std::optional<std::wstring> ShellSettingsFilePicker::PickImportFile(HWND owner) {
    return Pick(owner, false);
}

}  // namespace lumendock::ui
