#include "store/RegExport.h"

#include <iterator>
#include <optional>

#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/Handle.h"
#include "base/Text.h"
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
                            SystemErrorText(static_cast<unsigned long>(rc)),
                        rc);
}

std::wstring KeyName(const SettingsKey& key) {
    return std::wstring(kCurrentUserRoot) + L'\\' + key.path;
}

const wchar_t* TypeName(DWORD type) {
    // By their numbers, 0 to 11.
    constexpr const wchar_t* kNames[] = {
        L"REG_NONE",
        L"REG_SZ",
        L"REG_EXPAND_SZ",
        L"REG_BINARY",
        L"REG_DWORD",
        L"REG_DWORD_BIG_ENDIAN",
        L"REG_LINK",
        L"REG_MULTI_SZ",
        L"REG_RESOURCE_LIST",
        L"REG_FULL_RESOURCE_DESCRIPTOR",
        L"REG_RESOURCE_REQUIREMENTS_LIST",
        L"REG_QWORD",
    };
    return type < std::size(kNames) ? kNames[type] : nullptr;
}

void AppendKey(std::wstring& out, const SettingsKey& key, HKEY handle,
               std::vector<LeftOutValue>* leftOut) {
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
            if (!line && leftOut != nullptr) {
                leftOut->push_back({name + L'\\' + value.name, type, data.size()});
            }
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

std::wstring LeftOutText(const LeftOutValue& value) {
    const wchar_t* typeName = TypeName(value.type);
    std::wstring what = typeName != nullptr ? L"a " + std::wstring(typeName) + L" value"
                                            : L"a value of type " + DecimalText(value.type);
    // A number of the wrong size is the one case where the type alone looks right.
    if (value.type == REG_DWORD && value.cbData != sizeof(DWORD)) {
        what += L" of " + DecimalText(value.cbData) + L" bytes";
    }
    return value.name + L" is " + what + L", which the dialogs do not take: the file removes it.";
}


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

std::wstring ExportSettings(HKEY root, std::vector<LeftOutValue>* leftOut) {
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
        AppendKey(out, key, handle.get(), leftOut);
    }
    return out + PlanSections(StandingNavigationRootsPlan(root, true));
}

std::vector<LeftOutValue> ExportSettingsFile(HKEY root, const std::wstring& path) {
    std::vector<LeftOutValue> leftOut;
    WriteFileBytes(path, EncodeUnicodeRegFile(ExportSettings(root, &leftOut)));
    return leftOut;
}

}  // namespace lumendock
