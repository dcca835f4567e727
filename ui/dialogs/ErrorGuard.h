// The one place where an error that no handler dealt with is shown: every window procedure and
// event handler runs inside Guarded, so no exception ever crosses a Win32 callback.
#pragma once
#include <string>
#include <utility>

#include "store/Dialogs.h"

namespace lumendock {

// The application's title: the taskbar text and the caption of the default error box.
inline constexpr wchar_t kApplicationTitle[] = L"Lumendock";

// The text of the default error box: the message, with a full stop when it ends in a character
// that sorts after ".".
std::wstring DefaultErrorText(const std::wstring& message);

// Shows the exception being handled in the default error box; the silent abort shows nothing.
// Call only from inside a catch block. Never throws.
void ReportCurrentException(Dialogs& dialogs) noexcept;

template <typename F>
void Guarded(Dialogs& dialogs, F&& f) noexcept {
    try {
        std::forward<F>(f)();
    } catch (...) {
        ReportCurrentException(dialogs);
    }
}

}  // namespace lumendock
