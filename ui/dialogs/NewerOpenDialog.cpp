// The interface is Vista's: declared only for that target. The program still runs on XP, where
// the Options page never calls this (CoCreateInstance is XP's own).
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include "ui/dialogs/NewerOpenDialog.h"

#include <shobjidl.h>

#include "base/Errors.h"
#include "base/Handle.h"
#include "shell/ShellServices.h"

namespace lumendock::ui {

void ShowNewerOpenDialog(HWND owner) {
    using UniqueDialog = Owner<IFileOpenDialog*, &ReleaseInterface>;
    UniqueDialog dialog;
    const HRESULT made =
        CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                         reinterpret_cast<void**>(dialog.put()));
    if (FAILED(made) || !dialog) {
        throw Exception(L"The newer open dialog could not be shown: " +
                        SystemErrorText(static_cast<unsigned long>(made)));
    }
    // Only the navigation pane is of interest: what the user picks, or cancelling, changes nothing.
    dialog.get()->Show(owner);
}

}  // namespace lumendock::ui
