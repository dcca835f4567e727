#include "store/RegExport.h"

#include <optional>

#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/Handle.h"
#include "store/NavigationRoots.h"
#include "store/RegFileSyntax.h"
#include "store/Registry.h"
#include "store/SettingsKeys.h"

namespace lumendock {

namespace {

using Kind = RegOperation::Kind;

// The line for a value as stored, or nothing when the dialogs would not take it.
std::optional<std::wstring> ValueLine(const SettingsValue& value, DWORD type, const RegBytes& data) {
    if (!FormTakes(value.form, type) || (type == REG_DWORD && data.size() != sizeof(DWORD))) {
        return std::nullopt;
    }
    return RegValueLine(value.name, type, data);
}

// A key or value the registry would not read: an export that wrote it as removed would undo
// the user's setting wherever the file is imported.
[[noreturn]] void Unreadable(const std::wstring& what, LONG rc) {
    throw RegistryError(L"Cannot read " + what + L": " +
                        SystemErrorText(static_cast<unsigned long>(rc)));
}

std::wstring KeyName(const SettingsKey& key) {
    return std::wstring(kCurrentUserRoot) + L'\\' + key.path;
}

void AppendKey(std::wstring& out, const SettingsKey& key, HKEY handle) {
    const std::wstring name = KeyName(key);
    if (key.role == SettingsKeyRole::Replaced || (key.Removable() && handle == nullptr)) {
        out += kRegLineEnd + (L"[-" + name + L"]") + kRegLineEnd;
    }
    if (key.Removable() && handle == nullptr) {
        return;
    }
    out += kRegLineEnd + (L"[" + name + L"]") + kRegLineEnd;
    for (const SettingsValue& value : key.values) {
        DWORD type = REG_NONE;
        RegBytes data;
        std::optional<std::wstring> line;
        LONG rc = ERROR_FILE_NOT_FOUND;
        if (handle != nullptr && QueryRawValue(handle, value.name, type, data, &rc)) {
            line = ValueLine(value, type, data);
        } else if (rc != ERROR_FILE_NOT_FOUND) {
            Unreadable(L"\"" + std::wstring(value.name) + L"\" in " + name, rc);
        }
        if (line) {
            out += *line + kRegLineEnd;
        } else if (key.role != SettingsKeyRole::Replaced) {
            // In a replaced key a missing value needs no line: the key went first.
            out += RegRemovedValueLine(value.name) + kRegLineEnd;
        }
    }
}

}  // namespace

std::wstring PlanSections(const SettingsPlan& plan) {
    std::wstring text;
    const std::wstring* openKey = nullptr;  // the key the value lines below belong to
    for (const RegOperation& op : plan) {
        const std::wstring name = std::wstring(kCurrentUserRoot) + L'\\' + op.key;
        switch (op.kind) {
            case Kind::RemoveKey:
                text += kRegLineEnd + (L"[-" + name + L"]") + kRegLineEnd;
                openKey = nullptr;
                break;
            case Kind::CreateKey:
                text += kRegLineEnd + (L"[" + name + L"]") + kRegLineEnd;
                openKey = &op.key;
                break;
            case Kind::SetValue:
            case Kind::RemoveValue:
                // The applier creates a value's key anyway: a key line of its own changes nothing.
                if (openKey == nullptr || !SameRegistryName(*openKey, op.key)) {
                    text += kRegLineEnd + (L"[" + name + L"]") + kRegLineEnd;
                    openKey = &op.key;
                }
                text += (op.kind == Kind::SetValue ? RegValueLine(op.name, op.type, op.data)
                                                   : RegRemovedValueLine(op.name)) +
                        kRegLineEnd;
                break;
        }
    }
    return text;
}

std::wstring ExportSettings(HKEY root) {
    std::wstring out = kRegeditHeader;
    out += kRegLineEnd;
    for (const SettingsKey& key : SettingsKeys()) {
        if (key.role == SettingsKeyRole::Passage) {
            continue;
        }
        UniqueHKey handle;
        const LONG rc = RegOpenKeyExW(root, key.path.c_str(), 0, KEY_QUERY_VALUE, handle.put());
        if (rc == ERROR_FILE_NOT_FOUND) {
            handle.reset();
        } else if (rc != ERROR_SUCCESS) {
            Unreadable(KeyName(key), rc);
        }
        AppendKey(out, key, handle.get());
    }
    return out + PlanSections(StandingNavigationRootsPlan(root, true));
}

void ExportSettingsFile(HKEY root, const std::wstring& path) {
    WriteFileBytes(path, EncodeUnicodeRegFile(ExportSettings(root)));
}

}  // namespace lumendock
