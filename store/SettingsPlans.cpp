#include "store/SettingsPlans.h"

#include <string>
#include <utility>

#include "store/Registry.h"
#include "store/SettingsKeys.h"

namespace lumendock {

namespace {

using Kind = RegOperation::Kind;

RegBytes DwordData(DWORD value) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&value);
    return RegBytes(bytes, bytes + sizeof value);
}

RegBytes TextData(const std::wstring& text) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return RegBytes(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

RegOperation SetOperation(const std::wstring& key, const std::wstring& name, DWORD type,
                          RegBytes data) {
    return {Kind::SetValue, key, name, type, std::move(data)};
}

}  // namespace

SettingsPlan WindowsPlacesPlan(const std::array<WindowsPlace, kSlotCount>& places) {
    const SettingsKey& bar = *FindSettingsKey(RelativeKeyPath(kPlacesBarKey));
    SettingsPlan plan{{Kind::CreateKey, bar.path, {}, REG_NONE, {}}};
    for (size_t slot = 0; slot < places.size(); ++slot) {
        const WindowsPlace& place = places[slot];
        if (!place.path.empty()) {
            plan.push_back(SetOperation(
                bar.path, bar.values[slot].name, REG_SZ,
                TextData(place.path.back() == L'\\' ? place.path : place.path + L'\\')));
        } else {
            plan.push_back(SetOperation(bar.path, bar.values[slot].name, REG_DWORD,
                                        DwordData(static_cast<DWORD>(place.number))));
        }
    }
    return plan;
}

SettingsPlan WindowsPlacesDefaultsPlan() {
    return {{Kind::RemoveKey, RelativeKeyPath(kPlacesBarKey), {}, REG_NONE, {}}};
}

SettingsPlan DialogOptionsPlan(const DialogOptions& options) {
    const std::wstring key = RelativeKeyPath(kComdlg32PolicyKey);
    SettingsPlan plan;
    for (bool set : options) {
        if (set) {
            plan.push_back({Kind::CreateKey, key, {}, REG_NONE, {}});
            break;
        }
    }
    for (size_t i = 0; i < kDialogOptionCount; ++i) {
        if (options[i]) {
            plan.push_back(SetOperation(key, kDialogOptions[i].valueName, REG_DWORD, DwordData(1)));
        } else {
            plan.push_back({Kind::RemoveValue, key, kDialogOptions[i].valueName, REG_NONE, {}});
        }
    }
    return plan;
}

SettingsPlan DialogOptionsDefaultsPlan() {
    return DialogOptionsPlan(DialogOptions{});
}

}  // namespace lumendock
