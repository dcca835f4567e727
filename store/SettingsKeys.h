// The keys and values a settings file may touch, and nothing else: export writes them, import
// accepts only them. Paths are below HKEY_CURRENT_USER, without a leading backslash.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumendock {

// The data a value may hold, as the dialogs that read it accept it.
enum class SettingsValueForm {
    Number,        // REG_DWORD of four bytes
    Text,          // REG_SZ or REG_EXPAND_SZ
    NumberOrText,  // a Places Bar slot: a special-folder number or a path
};

struct SettingsValue {
    const wchar_t* name;
    SettingsValueForm form;
};

// How a file treats a key.
enum class SettingsKeyRole {
    Replaced,  // removed first, then written anew: no stale value survives (the Places Bar)
    Merged,    // its values written or removed one by one; the key itself is never removed
    Optional,  // written when present, removed when absent (an Office place)
    Passage,   // only leads to keys of ours: accepted with no values, never written
};

struct SettingsKey {
    std::wstring path;
    SettingsKeyRole role;
    std::vector<SettingsValue> values;

    // May be removed whole by a [-key] line.
    bool Removable() const {
        return role == SettingsKeyRole::Replaced || role == SettingsKeyRole::Optional;
    }
};

// In the order the export writes them: the Places Bar, the dialog switches, then each Office
// version's switch and its five places.
const std::vector<SettingsKey>& SettingsKeys();

// Registry names compare without regard to case; ours are all ASCII.
bool SameRegistryName(std::wstring_view a, std::wstring_view b);

const SettingsKey* FindSettingsKey(std::wstring_view path);
const SettingsValue* FindSettingsValue(const SettingsKey& key, std::wstring_view name);

inline constexpr wchar_t kCurrentUserRoot[] = L"HKEY_CURRENT_USER";

}  // namespace lumendock
