#include "support/ModalDialog.h"

namespace lumendock::test {

namespace {

struct Watch {
    const std::function<void(HWND)>* onDialog;
    ULONGLONG deadline;
    bool answered = false;
    bool forcedClosed = false;
};
Watch* g_watch = nullptr;

void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    Watch& watch = *g_watch;
    const HWND dialog = FindThreadDialog();
    if (dialog == nullptr) {
        return;
    }
    if (GetTickCount64() > watch.deadline) {
        watch.forcedClosed = true;
        EndDialog(dialog, IDCANCEL);
        return;
    }
    if (!watch.answered) {
        watch.answered = true;
        (*watch.onDialog)(dialog);
    }
}

}  // namespace

std::wstring WindowClass(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring WindowText(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

RECT RectInParent(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

HWND FindThreadDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            if (IsWindowVisible(window) && WindowClass(window) == L"#32770") {
                *reinterpret_cast<HWND*>(param) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

bool ShowsText(HWND window, const std::wstring& text) {
    struct Search {
        const std::wstring* text;
        bool found;
    } search{&text, false};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            s.found = WindowText(child) == *s.text;
            return !s.found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool AnswerModalDialog(const std::function<void()>& run,
                       const std::function<void(HWND dialog)>& onDialog, DWORD timeoutMs) {
    Watch watch{&onDialog, GetTickCount64() + timeoutMs};
    Watch* const outer = g_watch;
    g_watch = &watch;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &OnTimer);
    run();
    KillTimer(nullptr, timer);
    g_watch = outer;
    return timer != 0 && watch.answered && !watch.forcedClosed;
}

}  // namespace lumendock::test
