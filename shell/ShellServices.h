// The shell's special folders, their icons and the system image lists.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <string>

#include "base/Gdi.h"
#include "base/Handle.h"

namespace lumendock::shell {

// The shell's allocator, shared by everything here that takes memory the shell hands over; empty
// when the shell has none to give.
UniqueMalloc ShellAllocator();

// Frees an item-id list through the shell's allocator; nothing for a null list.
void FreeItemIdList(LPITEMIDLIST pidl);
using UniqueItemIdList = Owner<LPITEMIDLIST, &FreeItemIdList>;

// The special folder's item-id list, or an empty owner when the shell cannot locate it here.
UniqueItemIdList SpecialFolderLocation(HWND owner, int csidl);

// Index of the folder's small, shell-sized icon in the system image lists, or -1 when the shell
// cannot locate the folder (it then has no icon to give).
int SpecialFolderIconIndex(HWND owner, int csidl);

// The folder's small icon, the one the shell shows for it, at any size: taken where its icon
// handler says it lives, from the image drawn nearest to size pixels (0: the system's small
// size); the shell's plain document icon where that cannot be had, as the shell falls back to;
// the shell's own icon at its small size for a folder whose handler makes it itself; empty when
// the shell cannot locate the folder.
UniqueIcon SpecialFolderSmallIcon(HWND owner, int csidl, int size = 0);

// The shell's system image lists, asked for with path ("" on Windows 2000/ME and later, "*.*"
// before). They belong to the shell and must never be destroyed. Null where the shell has none.
struct SystemImageLists {
    HIMAGELIST smallIcons = nullptr;
    HIMAGELIST largeIcons = nullptr;
};
SystemImageLists GetSystemImageLists(const std::wstring& path);

}  // namespace lumendock::shell
