#include "store/RegExport.h"

#include <cstring>
#include <optional>

#include "base/FileBytes.h"
#include "base/Handle.h"
#include "store/RegFileSyntax.h"
#include "store/Registry.h"
#include "store/SettingsKeys.h"

namespace lumendock {

namespace {

// Text regedit can quote: a NUL-terminated string with no other NUL and no control character.
// Anything else goes out as hex, so that its bytes survive.
std::optional<std::wstring> QuotableText(const RegBytes& data) {
    if (data.size() < sizeof(wchar_t) || data.size() % sizeof(wchar_t) != 0) {
        return std::nullopt;
    }
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), data.size());
    if (text.back() != L'\0') {
        return std::nullopt;
    }
    text.pop_back();
    for (wchar_t c : text) {
        if (c < L' ') {
            return std::nullopt;
        }
    }
    return text;
}

// The line for a value as stored, or nothing when the dialogs would not take it.
std::optional<std::wstring> ValueLine(const SettingsValue& value, DWORD type, const RegBytes& data) {
    const bool number = value.form != SettingsValueForm::Text;
    const bool text = value.form != SettingsValueForm::Number;
    if (number && type == REG_DWORD && data.size() == sizeof(DWORD)) {
        DWORD dword = 0;
        std::memcpy(&dword, data.data(), sizeof dword);
        return RegDwordLine(value.name, dword);
    }
    if (text && type == REG_SZ) {
        if (const std::optional<std::wstring> quotable = QuotableText(data)) {
            return QuoteRegString(value.name) + L"=" + QuoteRegString(*quotable);
        }
        return RegHexLine(value.name, REG_SZ, data);
    }
    if (text && type == REG_EXPAND_SZ) {
        return RegHexLine(value.name, REG_EXPAND_SZ, data);
    }
    return std::nullopt;
}

void AppendKey(std::wstring& out, const SettingsKey& key, HKEY handle) {
    const std::wstring name = std::wstring(kCurrentUserRoot) + L'\\' + key.path;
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
        if (QueryRawValue(handle, value.name, type, data)) {
            line = ValueLine(value, type, data);
        }
        if (line) {
            out += *line + kRegLineEnd;
        } else if (key.role != SettingsKeyRole::Replaced) {
            // In a replaced key a missing value needs no line: the key went first.
            out += QuoteRegString(value.name) + L"=-" + kRegLineEnd;
        }
    }
}

}  // namespace

std::wstring ExportSettings(HKEY root) {
    std::wstring out = kRegeditHeader;
    out += kRegLineEnd;
    for (const SettingsKey& key : SettingsKeys()) {
        if (key.role == SettingsKeyRole::Passage) {
            continue;
        }
        UniqueHKey handle;
        if (RegOpenKeyExW(root, key.path.c_str(), 0, KEY_QUERY_VALUE, handle.put()) != ERROR_SUCCESS) {
            handle.reset();
        }
        AppendKey(out, key, handle.get());
    }
    return out;
}

void ExportSettingsFile(HKEY root, const std::wstring& path) {
    WriteFileBytes(path, EncodeUnicodeRegFile(ExportSettings(root)));
}

}  // namespace lumendock
