// Where the Office places lie below HKEY_CURRENT_USER, spelled out apart from the store's own
// names so that a wrong key in the store shows.
#pragma once

#include <string>
#include <string_view>

#include "support/RegistrySandbox.h"

namespace lumendock::test {

inline const wchar_t* const kVersions[] = {L"9.0", L"10.0", L"11.0", L"12.0"};

inline std::wstring PlacesKey(std::wstring_view version) {
    return L"Software\\Microsoft\\Office\\" + std::wstring(version) +
           L"\\Common\\Open Find\\Places";
}

inline std::wstring PlaceKey(std::wstring_view version, int slot) {
    return PlacesKey(version) + L"\\UserDefinedPlaces\\Place" + std::to_wstring(slot);
}

// True for the key of a place of any version, or a key below one.
inline bool AtOrBelowAPlace(const std::wstring& key) {
    for (const wchar_t* version : kVersions) {
        for (int slot = 0; slot < 5; ++slot) {
            const std::wstring place = PlaceKey(version, slot);
            if (key == place || key.starts_with(place + L"\\")) {
                return true;
            }
        }
    }
    return false;
}

inline void PlantPlace(RegistrySandbox& sandbox, std::wstring_view version, int slot,
                       std::wstring_view name, std::wstring_view path) {
    sandbox.PlantString(PlaceKey(version, slot), L"Name", name);
    sandbox.PlantString(PlaceKey(version, slot), L"Path", path);
}

}  // namespace lumendock::test
