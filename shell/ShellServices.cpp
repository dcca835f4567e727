#include "shell/ShellServices.h"

#include <shellapi.h>

#include "base/Gdi.h"
#include "base/SystemLibrary.h"

namespace lumendock::shell {

UniqueMalloc ShellAllocator() {
    UniqueMalloc allocator;
    if (FAILED(SHGetMalloc(allocator.put()))) {
        // A failing call may still have written to the pointer.
        allocator.release();
    }
    return allocator;
}

void FreeItemIdList(LPITEMIDLIST pidl) {
    if (pidl == nullptr) {
        return;
    }
    if (const UniqueMalloc allocator = ShellAllocator()) {
        allocator.get()->Free(pidl);
    }
}

UniqueItemIdList SpecialFolderLocation(HWND owner, int csidl) {
    UniqueItemIdList pidl;
    SHGetSpecialFolderLocation(owner, csidl, pidl.put());
    return pidl;
}

int SpecialFolderIconIndex(HWND owner, int csidl) {
    const UniqueItemIdList pidl = SpecialFolderLocation(owner, csidl);
    if (!pidl) {
        return -1;
    }
    SHFILEINFOW sfi{};
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl.get()), 0, &sfi, sizeof sfi,
                   SHGFI_SYSICONINDEX | SHGFI_PIDL | SHGFI_SHELLICONSIZE | SHGFI_SMALLICON);
    return sfi.iIcon;
}

namespace {

// The icon at index in file (a negative index names a resource), size pixels square. Asked for as
// the large icon: Wine 8 makes the small one from the image it picked for the large one.
UniqueIcon IconAt(const wchar_t* file, int index, int size) {
    HICON icon = nullptr;
    if (SHDefExtractIconW(file, index, 0, &icon, nullptr, MAKELONG(size, size)) != S_OK) {
        icon = nullptr;  // a failing call may still have written to it
    }
    return UniqueIcon(icon);
}

}  // namespace

UniqueIcon SpecialFolderSmallIcon(HWND owner, int csidl, int size) {
    const UniqueItemIdList pidl = SpecialFolderLocation(owner, csidl);
    if (!pidl) {
        return UniqueIcon();
    }
    const auto item = reinterpret_cast<LPCWSTR>(pidl.get());
    SHFILEINFOW sfi{};
    if (SHGetFileInfoW(item, 0, &sfi, sizeof sfi, SHGFI_PIDL | SHGFI_ICONLOCATION) == 0 ||
        sfi.szDisplayName[0] == L'\0') {
        // An icon only the folder's handler can make: the shell's, at its small size.
        sfi = SHFILEINFOW{};
        SHGetFileInfoW(item, 0, &sfi, sizeof sfi, SHGFI_PIDL | SHGFI_ICON | SHGFI_SMALLICON);
        return UniqueIcon(sfi.hIcon);
    }
    const int side = size > 0 ? size : GetSystemMetrics(SM_CXSMICON);
    if (UniqueIcon icon = IconAt(sfi.szDisplayName, sfi.iIcon, side)) {
        return icon;
    }
    // Where the icon is not to be had where the handler says, the shell shows its plain document
    // icon.
    const std::wstring shell32 = SystemFilePath(L"shell32.dll");
    return shell32.empty() ? UniqueIcon() : IconAt(shell32.c_str(), -1, side);
}

SystemImageLists GetSystemImageLists(const std::wstring& path) {
    SystemImageLists lists;
    SHFILEINFOW sfi{};
    lists.smallIcons = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(
        path.c_str(), 0, &sfi, sizeof sfi,
        SHGFI_SYSICONINDEX | SHGFI_ATTRIBUTES | SHGFI_DISPLAYNAME | SHGFI_SMALLICON));
    sfi = SHFILEINFOW{};
    lists.largeIcons = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(path.c_str(), 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | SHGFI_ICON));
    // SHGFI_ICON hands over an icon of our own with the list: dropping it would leak a USER
    // object on every call.
    const UniqueIcon icon(sfi.hIcon);
    return lists;
}

}  // namespace lumendock::shell
