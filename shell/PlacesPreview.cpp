#include "shell/PlacesPreview.h"

#include <shellapi.h>
#include <shlobj.h>

#include "base/Text.h"
#include "shell/ShellServices.h"

namespace lumendock::shell {

namespace {

std::optional<ShellPlace> DescribeItem(LPCITEMIDLIST pidl) {
    SHFILEINFOW info{};
    if (SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl), 0, &info, sizeof info,
                       SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON) ==
        0) {
        return std::nullopt;
    }
    return ShellPlace{info.szDisplayName, info.iIcon};
}

PreviewPlace Looked(const std::optional<ShellPlace>& found, PreviewState missing,
                    std::wstring shownInstead) {
    if (!found) {
        return {missing, std::move(shownInstead), -1};
    }
    return {PreviewState::Shown, found->label, found->icon};
}

}  // namespace

bool IsUncPath(const std::wstring& path) {
    return path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\';
}

bool IsAbsoluteFolderPath(const std::wstring& path) {
    // Longer than any path the system can open: registry data, not a folder.
    if (path.size() > 32767) {
        return false;
    }
    const bool drive = path.size() >= 3 && ((path[0] | 0x20) >= L'a' && (path[0] | 0x20) <= L'z') &&
                       path[1] == L':' && path[2] == L'\\';
    return drive || IsUncPath(path);
}

namespace {

// A row that holds a path.
PreviewPlace PathPlace(const std::wstring& path, const PlaceLookup& lookup,
                       const KnownFolders& checked) {
    if (!IsAbsoluteFolderPath(path)) {
        return {PreviewState::FolderNotFound, path, -1};
    }
    const auto known = checked.find(path);
    if (known == checked.end()) {
        return {PreviewState::Checking, path, -1};
    }
    switch (known->second) {
        case FolderState::Missing:
            return {PreviewState::FolderNotFound, path, -1};
        case FolderState::Unknown:
            return {PreviewState::NotReached, path, -1};
        case FolderState::Exists:
            break;
    }
    // There, but the shell, which the dialog asks, cannot open it: the check said nothing of it
    // missing, and neither does the preview.
    return Looked(lookup.FolderAt(path), PreviewState::NotReached, path);
}

}  // namespace

std::vector<PreviewPlace> BuildPlacesPreview(const std::vector<WindowsPlace>& places,
                                             const PlaceLookup& lookup,
                                             const KnownFolders& checked) {
    std::vector<PreviewPlace> preview;
    for (const WindowsPlace& place : places) {
        if (!place.path.empty()) {
            preview.push_back(PathPlace(place.path, lookup, checked));
        } else if (place.number == -1) {
            preview.push_back({PreviewState::EmptySlot, L"", -1});
        } else {
            preview.push_back(Looked(lookup.SpecialFolder(place.number),
                                     PreviewState::NoSuchFolder,
                                     DecimalText(place.number)));
        }
    }
    return preview;
}

std::optional<ShellPlace> ShellPlaceLookup::SpecialFolder(int csidl) const {
    const UniqueItemIdList pidl = SpecialFolderLocation(owner_, csidl);
    if (!pidl) {
        return std::nullopt;
    }
    return DescribeItem(pidl.get());
}

std::optional<ShellPlace> ShellPlaceLookup::FolderAt(const std::wstring& path) const {
    UniqueItemIdList pidl;
    SFGAOF attributes = 0;
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, pidl.put(), 0, &attributes)) || !pidl) {
        return std::nullopt;
    }
    return DescribeItem(pidl.get());
}

}  // namespace lumendock::shell
