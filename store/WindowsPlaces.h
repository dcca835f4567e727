// The five places of the Windows file dialogs' Places Bar, as the policy values the dialogs read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/Dialogs.h"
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

class WindowsPlacesStore {
public:
    WindowsPlacesStore(Registry& registry, Dialogs& dialogs)
        : registry_(registry), dialogs_(dialogs) {}

    // Reads one slot; creates nothing. Throws the accessor's error for a value it cannot read.
    WindowsPlace ReadWin2KPlace(int slot);
    // The same, telling an absent value from one that reads as no place (-1, an empty text).
    StoredWindowsPlace ReadStoredPlace(int slot);

    // Writes one slot, creating the key when absent: a non-empty path as REG_SZ ending in one
    // backslash, otherwise the number as REG_DWORD (-1 included). A failure is shown in a warning
    // box and then thrown on.
    void WriteWin2KPlace(int slot, int32_t number, const std::wstring& path);

    // Deletes a key with everything below it; silent when it is absent or may not be deleted.
    void DeleteRegKey(std::wstring_view keyPath);

private:
    Registry& registry_;
    Dialogs& dialogs_;
};

// The Defaults of the Windows places, with or without a window: the Places Bar key goes with
// everything below it, and the dialogs show the system's own places again.
void RestoreWindowsPlacesDefaults(Registry& registry, Dialogs& dialogs);

}  // namespace lumendock
