#include "store/RegApply.h"

#include <functional>
#include <optional>
#include <utility>

#include "base/Errors.h"
#include "store/Registry.h"
#include "store/SettingsKeys.h"

namespace lumendock {

namespace {

struct ValueImage {
    std::wstring name;
    DWORD type = REG_NONE;
    RegBytes data;
};

// A key as it stood, with everything below it.
struct KeyImage {
    std::vector<ValueImage> values;
    std::vector<std::pair<std::wstring, KeyImage>> subkeys;
};

std::wstring KeyText(const std::wstring& key) { return std::wstring(kCurrentUserRoot) + L'\\' + key; }

[[noreturn]] void Refused(const std::wstring& what, LONG rc) {
    throw RegistryError(L"The registry refused " + what + L": " +
                        SystemErrorText(static_cast<unsigned long>(rc)));
}

bool KeyExists(HKEY root, const std::wstring& key) {
    UniqueHKey handle;
    return RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE, handle.put()) == ERROR_SUCCESS;
}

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

// Best effort: an undo that fails has nothing better to fall back on.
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

class Journal {
public:
    explicit Journal(HKEY root) : root_(root) {}
    ~Journal() {
        for (auto undo = undos_.rbegin(); undo != undos_.rend(); ++undo) {
            (*undo)();
        }
    }
    void Commit() { undos_.clear(); }

    void RemoveKey(const std::wstring& key) {
        std::optional<KeyImage> image = CaptureKey(root_, key);
        if (!image) {
            return;
        }
        undos_.push_back([this, key, image = std::move(*image)] { RestoreKey(root_, key, image); });
        if (!Registry(root_).DeleteKey(key) && KeyExists(root_, key)) {
            Refused(L"to remove " + KeyText(key), ERROR_ACCESS_DENIED);
        }
    }

    UniqueHKey CreateKey(const std::wstring& key) {
        // The topmost key that does not exist yet goes again on undo, with all it came to hold.
        for (size_t end = key.find(L'\\'); ; end = key.find(L'\\', end + 1)) {
            const std::wstring prefix = key.substr(0, end);
            if (!KeyExists(root_, prefix)) {
                undos_.push_back([this, prefix] { Registry(root_).DeleteKey(prefix); });
                break;
            }
            if (end == std::wstring::npos) {
                break;
            }
        }
        UniqueHKey handle;
        const LONG rc = RegCreateKeyExW(root_, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, handle.put(),
                                        nullptr);
        if (rc != ERROR_SUCCESS) {
            Refused(L"to create " + KeyText(key), rc);
        }
        return handle;
    }

    void ChangeValue(const RegOperation& op) {
        UniqueHKey handle = CreateKey(op.key);
        ValueImage old{op.name, REG_NONE, {}};
        if (QueryRawValue(handle.get(), op.name, old.type, old.data)) {
            undos_.push_back([this, key = op.key, old = std::move(old)] {
                UniqueHKey undoKey;
                if (RegOpenKeyExW(root_, key.c_str(), 0, KEY_SET_VALUE, undoKey.put()) ==
                    ERROR_SUCCESS) {
                    SetRawValue(undoKey.get(), old.name, old.type, old.data);
                }
            });
        } else {
            undos_.push_back([this, key = op.key, name = op.name] {
                UniqueHKey undoKey;
                if (RegOpenKeyExW(root_, key.c_str(), 0, KEY_SET_VALUE, undoKey.put()) ==
                    ERROR_SUCCESS) {
                    RegDeleteValueW(undoKey.get(), name.c_str());
                }
            });
        }
        const LONG rc = op.kind == RegOperation::Kind::SetValue
                            ? SetRawValue(handle.get(), op.name, op.type, op.data)
                            : RegDeleteValueW(handle.get(), op.name.c_str());
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
            Refused(L"to change \"" + op.name + L"\" in " + KeyText(op.key), rc);
        }
    }

private:
    HKEY root_;
    std::vector<std::function<void()>> undos_;
};

}  // namespace

void ApplySettingsPlan(HKEY root, const SettingsPlan& plan) {
    Journal journal(root);
    for (const RegOperation& op : plan) {
        switch (op.kind) {
            case RegOperation::Kind::RemoveKey:
                journal.RemoveKey(op.key);
                break;
            case RegOperation::Kind::CreateKey:
                journal.CreateKey(op.key);
                break;
            case RegOperation::Kind::SetValue:
            case RegOperation::Kind::RemoveValue:
                journal.ChangeValue(op);
                break;
        }
    }
    journal.Commit();
}

}  // namespace lumendock
