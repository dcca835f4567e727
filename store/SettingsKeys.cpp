#include "store/SettingsKeys.h"

#include "store/DialogOptions.h"
#include "store/NavigationRoots.h"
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

SettingsValueForm FormOf(DWORD type) {
    switch (type) {
        case REG_DWORD: return SettingsValueForm::Number;
        case REG_EXPAND_SZ: return SettingsValueForm::ExpandString;
        default: return SettingsValueForm::String;
    }
}

std::vector<SettingsKey> BuildNavigationRootKeys() {
    std::vector<SettingsKey> keys;
    SettingsKey panel{kNewStartPanelKey, SettingsKeyRole::Shared, {}};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        for (const wchar_t* view : {kClassesKey, kClasses32Key}) {
            const std::wstring classKey = NavigationRootClassKey(view, slot);
            for (const NavigationRootValue& value : kNavigationRootClassValues) {
                const std::wstring path =
                    *value.subkey == L'\0' ? classKey : classKey + L'\\' + value.subkey;
                if (keys.empty() || keys.back().path != path) {
                    keys.push_back({path,
                                    path == classKey ? SettingsKeyRole::Replaced
                                                     : SettingsKeyRole::Within,
                                    {}});
                }
                keys.back().values.emplace_back(
                    value.name, FormOf(value.type),
                    value.content == NavigationRootValue::Content::Fixed ? &value : nullptr);
            }
        }
        keys.push_back({NavigationRootNameSpaceKey(slot), SettingsKeyRole::Replaced,
                        {{L"", SettingsValueForm::String}}});
        panel.values.emplace_back(kNavigationRootIds[static_cast<size_t>(slot)],
                                  SettingsValueForm::Number, &kNewStartPanelValue);
    }
    keys.push_back(std::move(panel));
    return keys;
}

}  // namespace

bool FormTakes(SettingsValueForm form, DWORD type) {
    const bool text = type == REG_SZ || type == REG_EXPAND_SZ;
    switch (form) {
        case SettingsValueForm::Number: return type == REG_DWORD;
        case SettingsValueForm::Text: return text;
        case SettingsValueForm::NumberOrText: return text || type == REG_DWORD;
        case SettingsValueForm::String: return type == REG_SZ;
        case SettingsValueForm::ExpandString: return type == REG_EXPAND_SZ;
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

const std::vector<SettingsKey>& NavigationRootKeys() {
    static const std::vector<SettingsKey> keys = BuildNavigationRootKeys();
    return keys;
}

const SettingsKey* FindSettingsKey(std::wstring_view path) {
    for (const std::vector<SettingsKey>* table : {&SettingsKeys(), &NavigationRootKeys()}) {
        for (const SettingsKey& key : *table) {
            if (SameRegistryName(key.path, path)) {
                return &key;
            }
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
