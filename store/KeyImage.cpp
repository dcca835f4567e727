#include "store/KeyImage.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Handle.h"
#include "store/Registry.h"

namespace lumendock {

std::optional<KeyImage> CaptureKey(HKEY root, const std::wstring& key) {
    const auto check = [&key](LONG rc) {
        if (rc != ERROR_SUCCESS) {
            throw RegistryError(L"Cannot read HKEY_CURRENT_USER\\" + key + L": " +
                                    SystemErrorText(static_cast<unsigned long>(rc)),
                                rc);
        }
    };
    UniqueHKey handle;
    const LONG rcOpen = RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | kNativeView, handle.put());
    if (rcOpen == ERROR_FILE_NOT_FOUND) {
        return std::nullopt;
    }
    check(rcOpen);
    KeyImage image;
    DWORD cSubKeys = 0, cchMaxSubKey = 0, cValues = 0, cchMaxValueName = 0;
    check(RegQueryInfoKeyW(handle.get(), nullptr, nullptr, nullptr, &cSubKeys, &cchMaxSubKey,
                           nullptr, &cValues, &cchMaxValueName, nullptr, nullptr, nullptr));
    std::vector<wchar_t> name(std::max(cchMaxSubKey, cchMaxValueName) + 1u);
    for (DWORD i = 0; i < cValues; ++i) {
        DWORD cchName = static_cast<DWORD>(name.size());
        check(RegEnumValueW(handle.get(), i, name.data(), &cchName, nullptr, nullptr, nullptr,
                            nullptr));
        ValueImage value{std::wstring(name.data(), cchName), REG_NONE, {}};
        LONG rc = ERROR_SUCCESS;
        if (!QueryRawValue(handle.get(), value.name, value.type, value.data, &rc)) {
            check(rc);
        }
        image.values.push_back(std::move(value));
    }
    for (DWORD i = 0; i < cSubKeys; ++i) {
        DWORD cchName = static_cast<DWORD>(name.size());
        check(RegEnumKeyExW(handle.get(), i, name.data(), &cchName, nullptr, nullptr, nullptr,
                            nullptr));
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

LONG RestoreKey(HKEY root, const std::wstring& key, const KeyImage& image) {
    UniqueHKey handle;
    const LONG rcCreate = RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_ALL_ACCESS | kNativeView, nullptr, handle.put(),
                                          nullptr);
    if (rcCreate != ERROR_SUCCESS) {
        return rcCreate;
    }
    LONG first = ERROR_SUCCESS;
    const auto note = [&first](LONG rc) {
        if (first == ERROR_SUCCESS) {
            first = rc;
        }
    };
    for (const ValueImage& value : image.values) {
        note(SetRawValue(handle.get(), value.name, value.type, value.data));
    }
    for (const auto& [name, sub] : image.subkeys) {
        note(RestoreKey(root, key + L'\\' + name, sub));
    }
    return first;
}

}  // namespace lumendock
