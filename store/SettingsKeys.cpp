#include "store/SettingsKeys.h"

#include "store/DialogOptions.h"
#include "store/OfficePlaces.h"
#include "store/Registry.h"
#include "store/WindowsPlaces.h"

namespace lumendock {

namespace {

wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

std::vector<SettingsKey> BuildSettingsKeys() {
    using enum SettingsValueForm;
    std::vector<SettingsKey> keys;
    keys.push_back({RelativeKeyPath(kPlacesBarKey), SettingsKeyRole::Replaced,
                    {{L"Place0", NumberOrText},
                     {L"Place1", NumberOrText},
                     {L"Place2", NumberOrText},
                     {L"Place3", NumberOrText},
                     {L"Place4", NumberOrText}}});
    SettingsKey options{RelativeKeyPath(kComdlg32PolicyKey), SettingsKeyRole::Merged, {}};
    for (const DialogOptionInfo& info : kDialogOptions) {
        options.values.push_back({info.valueName, Number});
    }
    keys.push_back(std::move(options));
    for (const OfficeVersion& version : kOfficeVersions) {
        const std::wstring places = RelativeKeyPath(OfficePlacesKey(version.key));
        keys.push_back({places, SettingsKeyRole::Merged, {{kItemSize, Number}}});
        // regedit exports the key between Places and the place keys; it holds nothing of ours.
        keys.push_back({places + L"\\UserDefinedPlaces", SettingsKeyRole::Passage, {}});
        for (const wchar_t* slot : {L"Place0", L"Place1", L"Place2", L"Place3", L"Place4"}) {
            keys.push_back({RelativeKeyPath(OfficePlaceKey(version.key, slot)), SettingsKeyRole::Optional,
                            {{L"Name", Text}, {L"Path", Text}}});
        }
    }
    return keys;
}

}  // namespace

bool FormTakes(SettingsValueForm form, DWORD type) {
    const bool text = type == REG_SZ || type == REG_EXPAND_SZ;
    switch (form) {
        case SettingsValueForm::Number: return type == REG_DWORD;
        case SettingsValueForm::Text: return text;
        case SettingsValueForm::NumberOrText: return text || type == REG_DWORD;
    }
    return false;
}

std::optional<TakenValue> ReadTakenValue(HKEY key, const SettingsValue& value) {
    TakenValue taken;
    if (!QueryRawValue(key, value.name, taken.type, taken.data) ||
        !FormTakes(value.form, taken.type) ||
        (taken.type == REG_DWORD && taken.data.size() != sizeof(DWORD))) {
        return std::nullopt;
    }
    return taken;
}

const std::vector<SettingsKey>& SettingsKeys() {
    static const std::vector<SettingsKey> keys = BuildSettingsKeys();
    return keys;
}

bool SameRegistryName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

const SettingsKey* FindSettingsKey(std::wstring_view path) {
    for (const SettingsKey& key : SettingsKeys()) {
        if (SameRegistryName(key.path, path)) {
            return &key;
        }
    }
    return nullptr;
}

const SettingsValue* FindSettingsValue(const SettingsKey& key, std::wstring_view name) {
    for (const SettingsValue& value : key.values) {
        if (SameRegistryName(value.name, name)) {
            return &value;
        }
    }
    return nullptr;
}

}  // namespace lumendock
