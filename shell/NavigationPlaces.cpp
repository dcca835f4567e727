#include "shell/NavigationPlaces.h"

#include <shellapi.h>
#include <shlobj.h>

#include "base/Text.h"
#include "shell/ShellServices.h"

namespace lumendock::shell {

namespace {

std::wstring Expanded(const std::wstring& text) {
    const DWORD cchNeeded = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (cchNeeded == 0) {
        return text;
    }
    std::wstring expanded(cchNeeded, L'\0');
    const DWORD cchGot = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), cchNeeded);
    if (cchGot == 0 || cchGot > cchNeeded) {
        return text;
    }
    expanded.resize(cchGot - 1);
    return expanded;
}

bool SameText(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           (a.empty() ||
            CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                           b.data(), static_cast<int>(b.size())) == CSTR_EQUAL);
}

// A folder's own name as the path gives it, for one the shell cannot be asked about.
std::wstring LastPart(const std::wstring& path) {
    const size_t end = path.find_last_not_of(L'\\');
    if (end == std::wstring::npos) {
        return path;
    }
    const size_t slash = path.find_last_of(L'\\', end);
    const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    return path.substr(start, end - start + 1);
}

// A place's root: its target and the folder it lies in (expanded, for looking it up), then
// whether it is there (a custom folder as its check said), then the shell's name and icon.
RootCandidate CandidateFor(const WindowsPlace& place, const PlaceLookup& lookup,
                           const KnownFolders& checked) {
    RootCandidate candidate;
    NavigationRoot& root = candidate.root;
    std::wstring path;
    UniqueItemIdList pidl;
    std::optional<ShellPlace> described;
    if (!place.path.empty()) {
        path = Expanded(place.path);
        root.name = root.target = place.path;
    } else if (place.number != -1) {
        pidl = SpecialFolderLocation(nullptr, place.number);
        if (!pidl) {
            candidate.state = RootState::NoSuchFolder;
            root.name = DecimalText(place.number);
            return candidate;
        }
        // The shell knows it: there, as the Places Bar preview shows it.
        described = lookup.SpecialFolder(place.number);
        root.name = described ? described->label : DecimalText(place.number);
        // Wine gives a virtual folder's parsing name ("::{...}") as its path.
        wchar_t buffer[MAX_PATH] = {};
        path = SHGetPathFromIDListW(pidl.get(), buffer) ? buffer : L"";
        // Wine ends some profile folders with a backslash; the root's target is the same
        // wherever the path came from.
        if (path.size() > 3 && path.back() == L'\\') {
            path.pop_back();
        }
        root.target = WithVariable(path, L"USERPROFILE");
    } else {
        return candidate;
    }
    if (!IsAbsoluteFolderPath(path)) {
        candidate.state = RootState::NotFileSystem;
        root.target.clear();
        return candidate;
    }
    if (!pidl) {
        root.name = LastPart(path);
        root.icon = kPlainFolderIcon;
        const auto known = checked.find(place.path);
        if (known == checked.end()) {
            candidate.state = RootState::Checking;
            return candidate;
        }
        if (known->second != FolderState::Exists) {
            candidate.state =
                known->second == FolderState::Missing ? RootState::Missing : RootState::NotReached;
            return candidate;
        }
        described = lookup.FolderAt(path);
        if (!described) {
            candidate.state = RootState::NotReached;
            return candidate;
        }
    }
    candidate.state = RootState::Root;
    root.name = described ? described->label : LastPart(path);
    candidate.icon = described ? described->icon : -1;
    root.icon = kPlainFolderIcon;
    SHFILEINFOW info{};
    const bool located =
        pidl ? SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl.get()), 0, &info, sizeof info,
                              SHGFI_PIDL | SHGFI_ICONLOCATION) != 0
             : SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_ICONLOCATION) != 0;
    // An empty location: an icon only the folder's handler makes; the plain one stays.
    if (located && info.szDisplayName[0] != L'\0') {
        root.icon = WithVariable(info.szDisplayName, L"SystemRoot");
        root.icon.append(L",").append(DecimalText(info.iIcon));
    }
    return candidate;
}

}  // namespace

std::wstring WithVariable(const std::wstring& path, const wchar_t* name) {
    std::wstring variable = L"%";
    variable.append(name).append(L"%");
    std::wstring value = Expanded(variable);
    while (!value.empty() && value.back() == L'\\') {
        value.pop_back();
    }
    if (value.empty() || value == variable || path.size() < value.size() ||
        !SameText(std::wstring_view(path).substr(0, value.size()), value) ||
        (path.size() > value.size() && path[value.size()] != L'\\')) {
        return path;
    }
    return variable.append(path, value.size());
}

RootCandidates NavigationRootCandidates(const std::array<WindowsPlace, kSlotCount>& places,
                                        const PlaceLookup& lookup, const KnownFolders& checked) {
    RootCandidates candidates;
    for (size_t slot = 0; slot < places.size(); ++slot) {
        candidates[slot] = CandidateFor(places[slot], lookup, checked);
        candidates[slot].root.sortOrderIndex = kFirstSortOrderIndex + static_cast<DWORD>(slot);
    }
    return candidates;
}

NavigationRoots RootsOf(const RootCandidates& candidates) {
    NavigationRoots roots;
    for (size_t slot = 0; slot < candidates.size(); ++slot) {
        if (candidates[slot].IsRoot()) {
            roots[slot] = candidates[slot].root;
        }
    }
    return roots;
}

void NotifyShellOfNavigationChange() {
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

}  // namespace lumendock::shell
