#include "shell/ShellServices.h"

#include <shellapi.h>

#include <cwchar>

#include "base/Gdi.h"
#include "base/SystemLibrary.h"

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

namespace {

using UniqueLoadedModule = Owner<HMODULE, &FreeLibrary>;

// As the shell makes the icons of its lists: a negative index names a resource, -1 included
// (which ExtractIconEx would take for a count of the file's icons).
UniqueIcon SmallIconAt(const wchar_t* file, int index, int size) {
    const int width = size > 0 ? size : GetSystemMetrics(SM_CXSMICON);
    const int height = size > 0 ? size : GetSystemMetrics(SM_CYSMICON);
    // Most folders' icons live in the shell's own library, loaded already: its resource is taken
    // from memory instead of opening and reading the file anew for each icon (some 1.5 ms each
    // under Wine). Only a full path names that module for certain, and only a 16-bit number a
    // resource.
    UniqueLoadedModule loaded;
    if (index < 0 && index >= -0xFFFF && std::wcschr(file, L'\\') != nullptr &&
        GetModuleHandleExW(0, file, loaded.put())) {
        if (HICON icon = static_cast<HICON>(LoadImageW(loaded.get(), MAKEINTRESOURCEW(-index),
                                                      IMAGE_ICON, width, height, 0))) {
            return UniqueIcon(icon);
        }
    }
    HICON small = nullptr;
    UINT id = 0;
    if (PrivateExtractIconsW(file, index, width, height, &small, &id, 1, 0) != 1) {
        // A file that is not there may still have written to the handle.
        small = nullptr;
    }
    return UniqueIcon(small);
}

// The folder's own icon, or none when its handler cannot give one.
UniqueIcon LocatedFolderSmallIcon(HWND owner, LPCITEMIDLIST pidl, int size) {
    Owner<IShellFolder*, &ReleaseInterface> parent;
    PCUITEMID_CHILD child = nullptr;
    if (FAILED(SHBindToParent(pidl, IID_IShellFolder, reinterpret_cast<void**>(parent.put()),
                              &child)) ||
        child == nullptr) {
        parent.release();  // a failing call may still have written to the pointer
        return UniqueIcon();
    }
    Owner<IExtractIconW*, &ReleaseInterface> extractor;
    if (FAILED(parent.get()->GetUIObjectOf(owner, 1, &child, IID_IExtractIconW, nullptr,
                                           reinterpret_cast<void**>(extractor.put())))) {
        extractor.release();
        return UniqueIcon();
    }
    wchar_t file[MAX_PATH] = {};
    int index = 0;
    UINT flags = 0;
    if (FAILED(extractor.get()->GetIconLocation(GIL_FORSHELL, file, MAX_PATH, &index, &flags))) {
        return UniqueIcon();
    }
    if ((flags & GIL_NOTFILENAME) != 0) {
        // Only the handler knows how to make it; S_FALSE asks the caller to extract it after all.
        UniqueIcon large;
        UniqueIcon small;
        const UINT sizes =
            MAKELONG(GetSystemMetrics(SM_CXICON), size > 0 ? size : GetSystemMetrics(SM_CXSMICON));
        if (extractor.get()->Extract(file, static_cast<UINT>(index), large.put(), small.put(),
                                     sizes) == S_OK &&
            small) {
            return small;
        }
    }
    return SmallIconAt(file, index, size);
}

}  // namespace

UniqueIcon SpecialFolderSmallIcon(HWND owner, int csidl, int size) {
    const UniqueItemIdList pidl = SpecialFolderLocation(owner, csidl);
    if (!pidl) {
        return UniqueIcon();
    }
    if (UniqueIcon icon = LocatedFolderSmallIcon(owner, pidl.get(), size)) {
        return icon;
    }
    // Where a located folder's icon cannot be had, the shell shows its plain document icon.
    const std::wstring shell32 = SystemFilePath(L"shell32.dll");
    return shell32.empty() ? UniqueIcon() : SmallIconAt(shell32.c_str(), -1, size);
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
