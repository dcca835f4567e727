// Picking a folder with the shell's browse-for-folder dialog. Tests replace it.
#pragma once

#include <windows.h>

#include <string>

namespace lumendock::shell {

class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // Shows the picker modally over owner. Returns true with the chosen folder's path, false when
    // the user cancels or no folder could be had. An initial folder that does not exist, or an
    // empty one, counts as none.
    virtual bool Pick(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                      std::wstring& path) = 0;
};

class ShellFolderPicker : public FolderPicker {
public:
    bool Pick(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
              std::wstring& path) override;
};

}  // namespace lumendock::shell
