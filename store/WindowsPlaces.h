// The five places of the Windows file dialogs' Places Bar, as the policy values the dialogs read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/Registry.h"

namespace lumendock {

inline constexpr wchar_t kPlacesBarKey[] =
    L"\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32\\PlacesBar";

// One slot's value: a special-folder number (CSIDL) or a folder path. -1 is no number, the empty
// path no path; a read gives at most one of the two.
struct WindowsPlace {
    int32_t number = -1;
    std::wstring path;
    bool operator==(const WindowsPlace&) const = default;
};

// One slot as read, and whether the slot holds a value of a type the dialogs read (a number or a
// text) at all: with none in any slot they show Windows' own places.
struct StoredWindowsPlace {
    WindowsPlace place;
    bool stored = false;
};

// Reads and writes through the accessor and tells nobody: what went wrong is thrown or returned
// to the page or command line that asked, which tells the user.
class WindowsPlacesStore {
public:
    explicit WindowsPlacesStore(Registry& registry) : registry_(registry) {}

    // Reads one slot; creates nothing. Throws the accessor's error for a value it cannot read.
    WindowsPlace ReadWin2KPlace(int slot);
    // The same, telling an absent value from one that reads as no place (-1, an empty text).
    StoredWindowsPlace ReadStoredPlace(int slot);

    // Writes one slot, creating the key when absent: a non-empty path as REG_SZ ending in one
    // backslash, otherwise the number as REG_DWORD (-1 included). Any failure throws
    // "Failed to set data for 'PlaceN'" with the system's reason: the write's, or the key's when
    // it could be neither opened nor created.
    void WriteWin2KPlace(int slot, int32_t number, const std::wstring& path);

    // Deletes a key with everything below it; throws nothing when it is absent or may not be
    // deleted. ERROR_SUCCESS when it went or was never there; otherwise why it stays.
    LONG DeleteRegKey(std::wstring_view keyPath);

private:
    Registry& registry_;
};

// The Defaults of the Windows places, with or without a window: the Places Bar key goes with
// everything below it, and the dialogs show the system's own places again. Why the key stays,
// as DeleteRegKey.
LONG RestoreWindowsPlacesDefaults(Registry& registry);

}  // namespace lumendock
