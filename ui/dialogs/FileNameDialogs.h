// The common open and save dialogs, from comdlg32 loaded when one is first shown: linked to the
// program, it and the print spooler's libraries it needs were loaded in every start-up, for
// dialogs that only a command shows.
#pragma once
#include <windows.h>
#include <commdlg.h>

namespace lumendock::ui {

// As GetOpenFileNameW and GetSaveFileNameW; FALSE, as for a cancelled dialog, when the library
// cannot be loaded.
BOOL ShowOpenFileName(OPENFILENAMEW& dialog);
BOOL ShowSaveFileName(OPENFILENAMEW& dialog);

}  // namespace lumendock::ui
