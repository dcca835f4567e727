#include "store/KeyImage.h"

#include <algorithm>

#include "base/Handle.h"
#include "store/Registry.h"

namespace lumendock {

std::optional<KeyImage> CaptureKey(HKEY root, const std::wstring& key) {
    UniqueHKey handle;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, handle.put()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    KeyImage image;
    DWORD cSubKeys = 0, cchMaxSubKey = 0, cValues = 0, cchMaxValueName = 0;
    if (RegQueryInfoKeyW(handle.get(), nullptr, nullptr, nullptr, &cSubKeys, &cchMaxSubKey,
                         nullptr, &cValues, &cchMaxValueName, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS) {
        return image;
    }
    std::vector<wchar_t> name(std::max(cchMaxSubKey, cchMaxValueName) + 1u);
    for (DWORD i = 0; i < cValues; ++i) {
        DWORD cchName = static_cast<DWORD>(name.size());
        if (RegEnumValueW(handle.get(), i, name.data(), &cchName, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS) {
            continue;
        }
        ValueImage value{std::wstring(name.data(), cchName), REG_NONE, {}};
        if (QueryRawValue(handle.get(), value.name, value.type, value.data)) {
            image.values.push_back(std::move(value));
        }
    }
    for (DWORD i = 0; i < cSubKeys; ++i) {
        DWORD cchName = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(handle.get(), i, name.data(), &cchName, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS) {
            continue;
        }
        std::wstring sub(name.data(), cchName);
        if (std::optional<KeyImage> subImage = CaptureKey(root, key + L'\\' + sub)) {
            image.subkeys.emplace_back(std::move(sub), std::move(*subImage));
        }
    }
    return image;
}

LONG SetRawValue(HKEY key, const std::wstring& name, DWORD type, const RegBytes& data) {
    return RegSetValueExW(key, name.c_str(), 0, type, data.empty() ? nullptr : data.data(),
                          static_cast<DWORD>(data.size()));
}

void RestoreKey(HKEY root, const std::wstring& key, const KeyImage& image) {
    UniqueHKey handle;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, handle.put(), nullptr) != ERROR_SUCCESS) {
        return;
    }
    for (const ValueImage& value : image.values) {
        SetRawValue(handle.get(), value.name, value.type, value.data);
    }
    for (const auto& [name, sub] : image.subkeys) {
        RestoreKey(root, key + L'\\' + name, sub);
    }
}

}  // namespace lumendock
