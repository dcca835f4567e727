#include "base/SystemLibrary.h"

#include <string>

namespace lumendock {

FARPROC SystemFunction(const wchar_t* library, const char* name) {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return nullptr;
    }
    try {
        const std::wstring path = std::wstring(folder, length) + L"\\" + library;
        // Already loaded, this only finds it; the reference it adds is never given back.
        const HMODULE module = LoadLibraryW(path.c_str());
        return module != nullptr ? GetProcAddress(module, name) : nullptr;
    } catch (...) {
        return nullptr;  // out of memory
    }
}

}  // namespace lumendock
