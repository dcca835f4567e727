#include "store/DialogOptions.h"

#include <optional>
#include <string>

#include "base/Errors.h"
#include "base/Text.h"

namespace lumendock {

namespace {

// The same words as a write that fails, so that the warning reads like the Windows places' one.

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

void SaveDialogOptions(Registry& registry, Dialogs& dialogs, const DialogOptions& options) {
    auto close = scope_exit([&registry] { registry.CloseKey(); });
    registry.CloseKey();
    bool anySet = false;
    for (bool set : options) {
        anySet = anySet || set;
    }
    const bool open = registry.OpenKey(kComdlg32PolicyKey, anySet);
    for (size_t i = 0; i < kDialogOptionCount; ++i) {
        const wchar_t* name = kDialogOptions[i].valueName;
        try {
            if (options[i]) {
                // A key that cannot be written may already hold what would be written.
                if (!open && HoldsOne(registry.RootKey(), name)) {
                    continue;
                }
                registry.WriteInteger(name, 1);  // throws when the key is not open
            } else if (open ? !registry.RemoveValue(name)
                            : ValueVisible(registry.RootKey(), name)) {
                throw RegistryError(RegistryOperation::Write, name, registry.LastError());
            }
        } catch (const Exception& e) {
            dialogs.Show(MessageKind::Warning, kRefusedWriteWarning + e.Message(),
                         MessageButtons::Ok);
            throw;
        }
    }
}

bool RestoreDialogOptionsDefaults(Registry& registry) {
    auto close = scope_exit([&registry] { registry.CloseKey(); });
    registry.CloseKey();
    const bool open = registry.OpenKey(kComdlg32PolicyKey, false);
    bool ok = true;
    for (const DialogOptionInfo& info : kDialogOptions) {
        ok = (open ? registry.RemoveValue(info.valueName)
                   : !ValueVisible(registry.RootKey(), info.valueName)) &&
             ok;
    }
    return ok;
}

}  // namespace lumendock
