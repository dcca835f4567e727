#include "ui/dialogs/FileNameDialogs.h"

#include "base/SystemLibrary.h"

namespace lumendock::ui {

namespace {

using FileNameDialog = BOOL(WINAPI*)(OPENFILENAMEW*);

}  // namespace

BOOL ShowOpenFileName(OPENFILENAMEW& dialog) {
    static const auto show = SystemFunctionAs<FileNameDialog>(L"comdlg32.dll", "GetOpenFileNameW");
    return show != nullptr ? show(&dialog) : FALSE;
}

BOOL ShowSaveFileName(OPENFILENAMEW& dialog) {
    static const auto show = SystemFunctionAs<FileNameDialog>(L"comdlg32.dll", "GetSaveFileNameW");
    return show != nullptr ? show(&dialog) : FALSE;
}

}  // namespace lumendock::ui
