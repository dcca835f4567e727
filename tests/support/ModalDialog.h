// Driving a real modal dialog from inside its own modal loop, in-process: a thread timer fires
// there, finds the dialog box the thread shows and hands it to the test.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace lumendock::test {

std::wstring WindowClass(HWND window);
std::wstring WindowText(HWND window);
// A child's rectangle in its parent's client coordinates.
RECT RectInParent(HWND child);
// The visible dialog box (class "#32770") of this thread, or null.
HWND FindThreadDialog();
// True when a child of window shows exactly text.
bool ShowsText(HWND window, const std::wstring& text);

// Calls run, which shows a modal dialog; onDialog gets that dialog once, from inside its modal
// loop, and answers it (posting IDOK, IDCANCEL ...). A dialog still open at the deadline is ended
// with IDCANCEL so that a test fails instead of hanging. Returns true when onDialog ran and the
// dialog closed by its answer.
bool AnswerModalDialog(const std::function<void()>& run,
                       const std::function<void(HWND dialog)>& onDialog, DWORD timeoutMs = 15000);

}  // namespace lumendock::test
