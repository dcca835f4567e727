#include "base/SystemLibrary.h"

#include <string>

namespace lumendock {

std::wstring SystemFilePath(const wchar_t* file) {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return std::wstring();
    }
    return std::wstring(folder, length) + L"\\" + file;
}

FARPROC SystemFunction(const wchar_t* library, const char* name) {
    try {
        const std::wstring path = SystemFilePath(library);
        if (path.empty()) {
            return nullptr;
        }
        // Already loaded, this only finds it; the reference it adds is never given back.
        const HMODULE module = LoadLibraryW(path.c_str());
        return module != nullptr ? GetProcAddress(module, name) : nullptr;
    } catch (...) {
        return nullptr;  // out of memory
    }
}

bool NarrowLibrarySearch() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    const auto setDirectories = SystemFunctionAs<SetDefaultDllDirectoriesFn>(
        L"kernel32.dll", "SetDefaultDllDirectories");
    return setDirectories != nullptr &&
           setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_USER_DIRS) != FALSE;
}

}  // namespace lumendock
