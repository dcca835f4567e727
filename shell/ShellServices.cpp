#include "shell/ShellServices.h"

#include <shellapi.h>

#include "base/Gdi.h"

namespace lumendock::shell {

void ReleaseInterface(IUnknown* unknown) {
    if (unknown != nullptr) {
        unknown->Release();
    }
}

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
