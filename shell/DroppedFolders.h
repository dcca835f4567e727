// What a drop from Explorer (or any program that drags files) brings: the folders it names.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace lumendock::shell {

// The dropped paths in the order given, a file's folder in place of the file. The drop is left
// to its owner (DragFinish).
std::vector<std::wstring> DroppedFolders(HDROP drop);

// What the shell calls the folder ("Documents", "Local Disk (C:)"); its last part where the
// shell cannot say.
std::wstring FolderDisplayName(const std::wstring& path);

}  // namespace lumendock::shell
