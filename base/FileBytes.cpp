#include "base/FileBytes.h"

#include <windows.h>

#include "base/Errors.h"
#include "base/Handle.h"

namespace lumendock {

namespace {

using UniqueFile = Owner<HANDLE, &CloseHandle>;

// Settings files are a few kilobytes; anything this large is not one.
constexpr DWORD kMaxFileBytes = 16 * 1024 * 1024;

[[noreturn]] void Fail(const wchar_t* verb, const std::wstring& path, DWORD error) {
    throw Exception(std::wstring(verb) + L" " + path + L": " + SystemErrorText(error));
}

UniqueFile OpenFile(const std::wstring& path, DWORD access, DWORD disposition, const wchar_t* verb) {
    const HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail(verb, path, GetLastError());
    }
    return UniqueFile(file);
}

}  // namespace

std::string ReadFileBytes(const std::wstring& path) {
    const UniqueFile file = OpenFile(path, GENERIC_READ, OPEN_EXISTING, L"Cannot read");
    const DWORD cbFile = GetFileSize(file.get(), nullptr);
    if (cbFile == INVALID_FILE_SIZE || cbFile > kMaxFileBytes) {
        Fail(L"Cannot read", path, cbFile == INVALID_FILE_SIZE ? GetLastError() : ERROR_FILE_TOO_LARGE);
    }
    std::string bytes(cbFile, '\0');
    DWORD cbRead = 0;
    if (cbFile > 0 && !ReadFile(file.get(), bytes.data(), cbFile, &cbRead, nullptr)) {
        Fail(L"Cannot read", path, GetLastError());
    }
    bytes.resize(cbRead);
    return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    const UniqueFile file = OpenFile(path, GENERIC_WRITE, CREATE_ALWAYS, L"Cannot write");
    DWORD cbWritten = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &cbWritten,
                   nullptr) ||
        cbWritten != bytes.size()) {
        Fail(L"Cannot write", path, GetLastError());
    }
}

}  // namespace lumendock
