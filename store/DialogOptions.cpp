#include "store/DialogOptions.h"

#include <optional>
#include <string>

#include "base/Errors.h"
#include "base/Text.h"

namespace lumendock {

namespace {

// The value when it is a REG_DWORD of exactly four bytes; none for any other type or size.
std::optional<DWORD> DwordIn(HKEY key, const wchar_t* name) {
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD cbValue = sizeof value;
    const LONG rc =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &cbValue);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || cbValue != sizeof value) {
        return std::nullopt;
    }
    return value;
}

bool IsSet(HKEY key, const wchar_t* name) {
    const std::optional<DWORD> value = DwordIn(key, name);
    return value && *value != 0;
}

// A read-only key still holds the value: then deleting it must fail loudly, not be skipped.
bool ValueVisible(HKEY root, const wchar_t* name) {
    UniqueHKey key;
    if (RegOpenKeyExW(root, RelativeKeyPath(kComdlg32PolicyKey).c_str(), 0, KEY_QUERY_VALUE,
                      key.put()) != ERROR_SUCCESS) {
        return false;
    }
    return RegQueryValueExW(key.get(), name, nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

bool HoldsOne(HKEY root, const wchar_t* name) {
    UniqueHKey key;
    return RegOpenKeyExW(root, RelativeKeyPath(kComdlg32PolicyKey).c_str(), 0, KEY_QUERY_VALUE,
                         key.put()) == ERROR_SUCCESS &&
           DwordIn(key.get(), name) == DWORD{1};
}

}  // namespace

DialogOptions ReadDialogOptions(HKEY root) {
    DialogOptions options{};
    UniqueHKey key;
    if (RegOpenKeyExW(root, RelativeKeyPath(kComdlg32PolicyKey).c_str(), 0, KEY_QUERY_VALUE,
                      key.put()) != ERROR_SUCCESS) {
        return options;
    }
    for (size_t i = 0; i < kDialogOptionCount; ++i) {
        options[i] = IsSet(key.get(), kDialogOptions[i].valueName);
    }
    return options;
}

void SaveDialogOptions(Registry& registry, const DialogOptions& options) {
    auto close = scope_exit([&registry] { registry.CloseKey(); });
    registry.CloseKey();
    bool anySet = false;
    for (bool set : options) {
        anySet = anySet || set;
    }
    LONG whyNotOpen = ERROR_SUCCESS;
    const bool open = registry.OpenKey(kComdlg32PolicyKey, anySet, &whyNotOpen);
    for (size_t i = 0; i < kDialogOptionCount; ++i) {
        const wchar_t* name = kDialogOptions[i].valueName;
        if (options[i]) {
            if (open) {
                registry.WriteInteger(name, 1);
            } else if (!HoldsOne(registry.RootKey(), name)) {
                // A key that cannot be written may already hold what would be written.
                throw RegistryError(RegistryOperation::Write, name, whyNotOpen);
            }
            continue;
        }
        LONG why = whyNotOpen;
        if (open ? !registry.RemoveValue(name, &why) : ValueVisible(registry.RootKey(), name)) {
            throw RegistryError(RegistryOperation::Write, name, why);
        }
    }
}

bool RestoreDialogOptionsDefaults(Registry& registry, LONG* why) {
    auto close = scope_exit([&registry] { registry.CloseKey(); });
    registry.CloseKey();
    LONG whyKept = ERROR_SUCCESS;
    const bool open = registry.OpenKey(kComdlg32PolicyKey, false, &whyKept);
    if (whyKept == ERROR_FILE_NOT_FOUND) {
        whyKept = ERROR_SUCCESS;  // a key that is not there is no reason for a value that stays
    }
    bool ok = true;
    for (const DialogOptionInfo& info : kDialogOptions) {
        LONG whyNotRemoved = ERROR_SUCCESS;
        if (open ? !registry.RemoveValue(info.valueName, &whyNotRemoved)
                 : ValueVisible(registry.RootKey(), info.valueName)) {
            ok = false;
            if (open) {
                whyKept = whyNotRemoved;
            }
        }
    }
    if (why != nullptr) {
        *why = ok ? ERROR_SUCCESS : whyKept;
    }
    return ok;
}

}  // namespace lumendock
