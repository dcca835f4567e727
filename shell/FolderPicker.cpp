#include "shell/FolderPicker.h"

#include <shlobj.h>

#include <vector>

#include "base/Handle.h"
#include "shell/ShellServices.h"

namespace lumendock::shell {

namespace {

// The thread's other windows must not take input while the picker shows: the dialog only
// disables its owner, and the program may have more than one top-level window.
BOOL CALLBACK DisableTaskWindow(HWND window, LPARAM param) {
    auto& disabled = *reinterpret_cast<std::vector<HWND>*>(param);
    if (!IsWindowVisible(window) || !IsWindowEnabled(window)) {
        return TRUE;
    }
    try {
        // Remembered first, so that no window stays disabled for good.
        disabled.push_back(window);
    } catch (...) {
        return FALSE;
    }
    EnableWindow(window, FALSE);
    return TRUE;
}

std::vector<HWND> DisableTaskWindows() {
    std::vector<HWND> disabled;
    EnumThreadWindows(GetCurrentThreadId(), &DisableTaskWindow,
                      reinterpret_cast<LPARAM>(&disabled));
    return disabled;
}

void EnableTaskWindows(const std::vector<HWND>& disabled) {
    for (const HWND window : disabled) {
        // A window may have been destroyed while the dialog showed.
        if (IsWindow(window)) {
            EnableWindow(window, TRUE);
        }
    }
}

bool IsExistingFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// data is the initial folder's path.
int CALLBACK SelectInitialFolder(HWND dialog, UINT message, LPARAM, LPARAM data) {
    try {
        if (message == BFFM_INITIALIZED) {
            SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
        }
    } catch (...) {
        // Nothing may unwind through the shell's dialog code.
    }
    return 0;
}

// The chosen item's file-system path; false when it has none.
bool PathOfItem(IMalloc* allocator, LPCITEMIDLIST pidl, std::wstring& path) {
    auto* buffer = static_cast<wchar_t*>(allocator->Alloc(MAX_PATH * sizeof(wchar_t)));
    if (buffer == nullptr) {
        return false;
    }
    const auto freeBuffer = scope_exit([&] { allocator->Free(buffer); });
    buffer[0] = L'\0';
    if (!SHGetPathFromIDListW(pidl, buffer) || buffer[0] == L'\0') {
        return false;
    }
    path = buffer;
    return true;
}

}  // namespace

bool ShellFolderPicker::Pick(HWND owner, const std::wstring& title,
                             const std::wstring& initialFolder, std::wstring& path) {
    const UniqueMalloc allocator = ShellAllocator();
    if (!allocator) {
        return false;
    }

    const std::vector<HWND> disabled = DisableTaskWindows();
    const auto enableAgain = scope_exit([&] { EnableTaskWindows(disabled); });
    // A drive without a medium would otherwise stop the user with a system error box.
    const UINT oldErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    const auto restoreErrorMode = scope_exit([&] { SetErrorMode(oldErrorMode); });

    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    if (!initialFolder.empty() && IsExistingFolder(initialFolder)) {
        info.lpfn = &SelectInitialFolder;
        info.lParam = reinterpret_cast<LPARAM>(initialFolder.c_str());
    }

    const UniqueItemIdList chosen(SHBrowseForFolderW(&info));
    if (!chosen) {
        return false;
    }
    return PathOfItem(allocator.get(), chosen.get(), path);
}

}  // namespace lumendock::shell
