#include "store/WindowsPlaces.h"

#include "base/Errors.h"
#include "base/Handle.h"
#include "store/Slot.h"

namespace lumendock {

WindowsPlace WindowsPlacesStore::ReadWin2KPlace(int slot) {
    return ReadStoredPlace(slot).place;
}

StoredWindowsPlace WindowsPlacesStore::ReadStoredPlace(int slot) {
    StoredWindowsPlace read;
    const std::wstring name = SlotName(slot);
    if (!registry_.OpenKeyForReading(kPlacesBarKey)) {
        return read;
    }
    auto close = scope_exit([this] { registry_.CloseKey(); });
    const RegDataType type = registry_.GetDataType(name);
    // Any other type the dialogs pass over; it reads as no place, or throws.
    read.stored = type == RegDataType::Integer || type == RegDataType::String ||
                  type == RegDataType::ExpandString;
    if (type == RegDataType::Integer) {
        read.place.number = registry_.ReadInteger(name);
    } else {
        read.place.path = registry_.ReadString(name);
    }
    return read;
}

void WindowsPlacesStore::WriteWin2KPlace(int slot, int32_t number, const std::wstring& path) {
    const std::wstring name = SlotName(slot);
    auto close = scope_exit([this] { registry_.CloseKey(); });
    // A key that can be neither opened nor created fails as the value's write, with the key's
    // reason: the write itself would only say that no key was open.
    LONG whyNotOpen = ERROR_SUCCESS;
    if (!registry_.OpenKey(kPlacesBarKey, true, &whyNotOpen)) {
        throw RegistryError(RegistryOperation::Write, name, whyNotOpen);
    }
    if (!path.empty()) {
        registry_.WriteString(name, path.back() == L'\\' ? path : path + L'\\');
    } else {
        registry_.WriteInteger(name, number);
    }
}

LONG WindowsPlacesStore::DeleteRegKey(std::wstring_view keyPath) {
    LONG rc = ERROR_SUCCESS;
    registry_.DeleteKey(keyPath, &rc);
    registry_.CloseKey();
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

LONG RestoreWindowsPlacesDefaults(Registry& registry) {
    return WindowsPlacesStore(registry).DeleteRegKey(kPlacesBarKey);
}

}  // namespace lumendock
