#include "store/OfficePlaces.h"

#include "base/Errors.h"
#include "base/Handle.h"
#include "base/Text.h"
#include "store/Slot.h"
#include "store/WindowsPlaces.h"

namespace lumendock {

namespace {

constexpr wchar_t kName[] = L"Name";
constexpr wchar_t kPath[] = L"Path";

// Every character with a code of 32 or less goes from both ends: blanks, tabs, line breaks.
std::wstring TrimControls(std::wstring_view text) {
    while (!text.empty() && text.front() <= L' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() <= L' ') {
        text.remove_suffix(1);
    }
    return std::wstring(text);
}

}  // namespace

std::wstring OfficePlacesKey(std::wstring_view version) {
    return L"\\Software\\Microsoft\\Office\\" + std::wstring(version) +
           L"\\Common\\Open Find\\Places";
}

std::wstring OfficePlaceKey(std::wstring_view version, std::wstring_view slotName) {
    return OfficePlacesKey(version) + L"\\UserDefinedPlaces\\" + std::wstring(slotName);
}

std::wstring DescribeOfficeWriteFailure(const OfficeWriteFailure& failure) {
    return L"The Office place \"" + failure.name + L"\" in row " +
           DecimalText(failure.slot + 1) + L" could not be saved for " + failure.version.name +
           L" (" + failure.version.key + L").\r\n" +
           SystemErrorText(static_cast<unsigned long>(failure.error));
}

bool OfficePlacesStore::IsOfficeSwitchOn(std::wstring_view placesKey, LONG* unopened) {
    LONG rc = ERROR_SUCCESS;
    if (!registry_.OpenKey(placesKey, true, &rc)) {
        if (unopened != nullptr) {
            *unopened = rc;
        }
        return false;
    }
    auto close = scope_exit([this] { registry_.CloseKey(); });
    return registry_.ValueExists(kItemSize) && registry_.ReadInteger(kItemSize) == 0;
}

void OfficePlacesStore::WriteRegZero(std::wstring_view keyPath, std::wstring_view valueName) {
    LONG rc = ERROR_SUCCESS;
    if (!registry_.OpenKey(keyPath, true, &rc)) {
        throw RegistryError(RegistryOperation::Open, std::wstring(keyPath), rc);
    }
    auto close = scope_exit([this] { registry_.CloseKey(); });
    registry_.WriteInteger(valueName, 0);
}

LONG OfficePlacesStore::DeleteRegValue(std::wstring_view keyPath, std::wstring_view valueName) {
    LONG rc = ERROR_SUCCESS;
    if (registry_.OpenKey(keyPath, false, &rc)) {
        registry_.DeleteValue(valueName, &rc);
        registry_.CloseKey();
    }
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

OfficePlace OfficePlacesStore::ReadOfficePlace(int slot) {
    OfficePlace place;
    const std::wstring slotName = SlotName(slot);
    // Places are read from Office 2000's keys alone.
    if (!registry_.OpenKey(OfficePlaceKey(kOfficeVersions.front().key, slotName), false)) {
        return place;
    }
    auto close = scope_exit([this] { registry_.CloseKey(); });
    place.path = registry_.ReadString(kPath);
    place.name = registry_.ReadString(kName);
    return place;
}

std::optional<OfficeWriteFailure> OfficePlacesStore::WriteOfficePlace(int slot,
                                                                      const std::wstring& path,
                                                                      const std::wstring& name) {
    const std::wstring slotName = SlotName(slot);
    const std::wstring trimmedName = TrimControls(name);
    if (trimmedName.empty() || TrimControls(path).empty()) {
        // Blank input never clears a place stored earlier.
        return std::nullopt;
    }
    // A Unicode path has no double-byte characters whose second byte could pass for a backslash.
    std::wstring storedPath = path;
    if (storedPath.back() == L'\\') {
        storedPath.pop_back();
    }

    auto close = scope_exit([this] { registry_.CloseKey(); });
    for (const OfficeVersion& version : kOfficeVersions) {
        LONG rc = ERROR_SUCCESS;
        if (!registry_.OpenKey(OfficePlaceKey(version.key, slotName), true, &rc)) {
            return OfficeWriteFailure{slot, trimmedName, version, rc};
        }
        try {
            registry_.WriteString(kName, trimmedName);
            registry_.WriteString(kPath, storedPath);
        } catch (const RegistryError& e) {
            return OfficeWriteFailure{slot, trimmedName, version, e.SystemError()};
        }
    }
    return std::nullopt;
}

LONG OfficePlacesStore::ResetOfficePlaces() {
    WindowsPlacesStore windowsStore(registry_);
    LONG why = ERROR_SUCCESS;
    for (const OfficeVersion& version : kOfficeVersions) {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            const LONG rc = windowsStore.DeleteRegKey(OfficePlaceKey(version.key, SlotName(slot)));
            why = rc != ERROR_SUCCESS ? rc : why;
        }
    }
    return why;
}

bool OfficePlacesStore::DetectOfficeSwitch(LONG* unopened) {
    for (const OfficeVersion& version : kOfficeVersions) {
        if (IsOfficeSwitchOn(OfficePlacesKey(version.key), unopened)) {
            return true;
        }
    }
    return false;
}

void OfficePlacesStore::SwitchOfficePlacesOn() {
    for (const OfficeVersion& version : kOfficeVersions) {
        WriteRegZero(OfficePlacesKey(version.key), kItemSize);
    }
}

LONG OfficePlacesStore::SwitchOfficePlacesOff() {
    LONG why = ERROR_SUCCESS;
    for (const OfficeVersion& version : kOfficeVersions) {
        const LONG rc = DeleteRegValue(OfficePlacesKey(version.key), kItemSize);
        why = rc != ERROR_SUCCESS ? rc : why;
    }
    return why;
}

LONG RestoreOfficePlacesDefaults(Registry& registry) {
    return OfficePlacesStore(registry).ResetOfficePlaces();
}

}  // namespace lumendock
