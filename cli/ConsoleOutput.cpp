#include "cli/ConsoleOutput.h"

#include <windows.h>

#include <string>

#include "base/Handle.h"
#include "base/Text.h"

namespace lumendock::cli {

namespace {

bool IsUsable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// Line ends as Windows tools write them.
std::wstring WithCrLf(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\n') {
            out += L'\r';
        }
        out += c;
    }
    return out;
}

void WriteTo(HANDLE handle, const std::wstring& text) {
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        DWORD cchWritten = 0;
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &cchWritten, nullptr);
        return;
    }
    // A file or a pipe gets UTF-8, which keeps every character of a path.
    const std::string bytes = Utf8FromWide(text);
    DWORD cbWritten = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &cbWritten, nullptr);
}

// The parent's console, opened once when a stream has no handle of its own.
class ParentConsole {
public:
    HANDLE Handle() {
        if (!tried_) {
            tried_ = true;
            if (AttachConsole(ATTACH_PARENT_PROCESS)) {
                const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                   FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                   nullptr);
                if (IsUsable(console)) {
                    console_.reset(console);
                }
            }
        }
        return console_.get();
    }

private:
    bool tried_ = false;
    UniqueHandle console_;
};

}  // namespace

ConsoleOutput::~ConsoleOutput() {
    ParentConsole parent;
    const std::pair<DWORD, const std::wstring*> streams[] = {{STD_OUTPUT_HANDLE, &out_},
                                                                    {STD_ERROR_HANDLE, &err_}};
    for (const auto& [which, stream] : streams) {
        const std::wstring text = WithCrLf(*stream);
        if (text.empty()) {
            continue;
        }
        const HANDLE handle = GetStdHandle(which);
        if (IsUsable(handle)) {
            WriteTo(handle, text);
        } else if (IsUsable(parent.Handle())) {
            WriteTo(parent.Handle(), text);
        }
    }
}

}  // namespace lumendock::cli
