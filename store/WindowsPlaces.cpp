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
    const std::wstring name = SlotName(slot, dialogs_);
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
    const std::wstring name = SlotName(slot, dialogs_);
    auto close = scope_exit([this] { registry_.CloseKey(); });
    try {
        // Not tested on its own: when the key can be neither opened nor created, the write below
        // fails and reports it. Closing first makes sure it then fails rather than lands in
        // whatever key was open before.
        registry_.CloseKey();
        registry_.OpenKey(kPlacesBarKey, true);
        if (!path.empty()) {
            registry_.WriteString(name, path.back() == L'\\' ? path : path + L'\\');
        } else {
            registry_.WriteInteger(name, number);
        }
    } catch (const Exception& e) {
        dialogs_.Show(MessageKind::Warning, kRefusedWriteWarning + e.Message(), MessageButtons::Ok);
        throw;
    }
}

void WindowsPlacesStore::DeleteRegKey(std::wstring_view keyPath) {
    registry_.DeleteKey(keyPath);
    registry_.CloseKey();
}

void RestoreWindowsPlacesDefaults(Registry& registry, Dialogs& dialogs) {
    WindowsPlacesStore(registry, dialogs).DeleteRegKey(kPlacesBarKey);
}

}  // namespace lumendock
