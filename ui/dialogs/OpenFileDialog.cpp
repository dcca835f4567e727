#include "ui/dialogs/OpenFileDialog.h"

#include "ui/dialogs/FileNameDialogs.h"

namespace lumendock::ui {

void ShowOpenFileDialog(HWND owner, const std::optional<shell::WindowsVersion>& version) {
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW dialog{};
    // The system shows the Places Bar only to callers that pass the full structure.
    dialog.lStructSize =
        shell::IsWin2KOrLater(version) ? sizeof dialog : OPENFILENAME_SIZE_VERSION_400W;
    dialog.hwndOwner = owner;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.nFilterIndex = 1;
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    // Only the bar is of interest: what the user picks, or cancelling, changes nothing.
    ShowOpenFileName(dialog);
}

}  // namespace lumendock::ui
