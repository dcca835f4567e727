// The one place where an error that no handler dealt with is shown: every window procedure runs
// its message inside one guard (GuardedMessage), so no exception ever crosses a Win32 callback.
#pragma once
#include <windows.h>

#include <string>
#include <utility>

#include "ui/dialogs/Dialogs.h"

namespace lumendock {

// The application's title: the taskbar text and the caption of the default error box.
inline constexpr wchar_t kApplicationTitle[] = L"Lumendock";

// The text of the default error box: the message, with a full stop when it ends in a character
// that sorts after ".".
std::wstring DefaultErrorText(const std::wstring& message);

// Shows the exception being handled in the default error box; a slot outside the bar
// (InvalidSlot) in the error box that names it instead. Call only from inside a catch block.
// Never throws.
void ReportCurrentException(Dialogs& dialogs) noexcept;

// Where a control's window procedure reports: a control has no Dialogs of its own, and the
// program has one error box, the frame's. The frame sets it while it lives; without one, the
// program's own box shows, unowned.
Dialogs& ControlErrorDialogs() noexcept;
void SetControlErrorDialogs(Dialogs* dialogs) noexcept;

// Runs a step whose failure must not stop the steps after it: what escapes is shown now.
template <typename F>
void Guarded(Dialogs& dialogs, F&& f) noexcept {
    try {
        std::forward<F>(f)();
    } catch (...) {
        ReportCurrentException(dialogs);
    }
}

// A window procedure's handling of one message: what escapes it is shown once, and the message
// is answered with `failed`; the window lives on.
template <typename F>
LRESULT GuardedMessage(Dialogs& dialogs, F&& handle, LRESULT failed = 0) noexcept {
    try {
        return std::forward<F>(handle)();
    } catch (...) {
        ReportCurrentException(dialogs);
        return failed;
    }
}

}  // namespace lumendock
