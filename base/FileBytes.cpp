#include "base/FileBytes.h"

#include <windows.h>

#include "base/Errors.h"
#include "base/Handle.h"

namespace lumendock {

namespace {

// Settings files are a few kilobytes; anything this large is not one.
constexpr DWORD kMaxFileBytes = 16 * 1024 * 1024;

[[noreturn]] void Fail(const wchar_t* verb, const std::wstring& path, DWORD error) {
    // The system refuses a folder as "Access denied", which sends the user after rights.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    throw Exception(
        std::wstring(verb) + L" " + path + L": " +
            (folder ? std::wstring(L"it is a folder, not a file.") : SystemErrorText(error)),
        static_cast<long>(error));
}

// Opens file; a failure names shownPath, the file the user chose. A reader lets others read and
// delete it: the window's request to the elevated step is held open to be removed on close.
UniqueHandle OpenFile(const wchar_t* file, DWORD access, DWORD disposition, const wchar_t* verb,
                    const std::wstring& shownPath) {
    const DWORD share = access == GENERIC_READ ? FILE_SHARE_READ | FILE_SHARE_DELETE
                                               : FILE_SHARE_READ;
    const HANDLE handle =
        CreateFileW(file, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        Fail(verb, shownPath, GetLastError());
    }
    return UniqueHandle(handle);
}

}  // namespace

std::string ReadFileBytes(const std::wstring& path) {
    const UniqueHandle file =
        OpenFile(path.c_str(), GENERIC_READ, OPEN_EXISTING, L"Cannot read", path);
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
    // The bytes go to a new file beside the target, which takes the target's place only once
    // they are all on the disk: a full disk or a dropped share halfway leaves the earlier file as
    // it was. The folder keeps its trailing backslash: "C:\x.reg" is written in C:\, not in
    // drive C's current folder.
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash != std::wstring::npos ? path.substr(0, slash + 1)
                          : path.size() >= 2 && path[1] == L':' ? path.substr(0, 2)
                                                                 : std::wstring(L".");
    wchar_t temporary[MAX_PATH] = {};
    if (GetTempFileNameW(folder.c_str(), L"ldk", 0, temporary) == 0) {
        Fail(L"Cannot write", path, GetLastError());
    }
    bool placed = false;
    auto removeTemporary = scope_exit([&] {
        if (!placed) {
            DeleteFileW(temporary);
        }
    });
    {
        const UniqueHandle file =
            OpenFile(temporary, GENERIC_WRITE, CREATE_ALWAYS, L"Cannot write", path);
        DWORD cbWritten = 0;
        if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &cbWritten,
                       nullptr)) {
            Fail(L"Cannot write", path, GetLastError());
        }
        // A file's write stops short only when the disk is full.
        if (cbWritten != bytes.size()) {
            Fail(L"Cannot write", path, ERROR_DISK_FULL);
        }
        if (!FlushFileBuffers(file.get())) {
            Fail(L"Cannot write", path, GetLastError());
        }
    }
    if (!MoveFileExW(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Fail(L"Cannot write", path, GetLastError());
    }
    placed = true;
}

}  // namespace lumendock
