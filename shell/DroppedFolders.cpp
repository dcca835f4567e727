#include "shell/DroppedFolders.h"

namespace lumendock::shell {

namespace {

// The path less its last part: "C:\a\b.txt" gives "C:\a", "C:\b.txt" gives "C:\".
std::wstring ParentOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return path;
    }
    const bool root = slash == 2 && path[1] == L':';
    return path.substr(0, root ? slash + 1 : slash);
}

}  // namespace

std::vector<std::wstring> DroppedFolders(HDROP drop) {
    std::vector<std::wstring> folders;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT cch = DragQueryFileW(drop, i, nullptr, 0);
        if (cch == 0) {
            continue;
        }
        std::wstring path(cch + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), cch + 1));
        const DWORD attributes = GetFileAttributesW(path.c_str());
        // A file stands for its folder; what cannot be looked at is taken as named.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            path = ParentOf(path);
        }
        folders.push_back(std::move(path));
    }
    return folders;
}

std::wstring FolderDisplayName(const std::wstring& path) {
    SHFILEINFOW info{};
    if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME) != 0 &&
        info.szDisplayName[0] != L'\0') {
        return info.szDisplayName;
    }
    std::wstring trimmed = path;
    while (trimmed.size() > 3 && (trimmed.back() == L'\\' || trimmed.back() == L'/')) {
        trimmed.pop_back();
    }
    const size_t slash = trimmed.find_last_of(L"\\/");
    return slash == std::wstring::npos || slash + 1 == trimmed.size() ? trimmed
                                                                      : trimmed.substr(slash + 1);
}

}  // namespace lumendock::shell
