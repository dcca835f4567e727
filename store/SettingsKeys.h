// The keys and values a settings file may touch, and nothing else: export writes them, import
// accepts only them. Paths are below HKEY_CURRENT_USER, without a leading backslash.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumendock {

// The data a value may hold, as the dialogs that read it accept it.
enum class SettingsValueForm {
    Number,        // REG_DWORD of four bytes
    Text,          // REG_SZ or REG_EXPAND_SZ
    NumberOrText,  // a Places Bar slot: a special-folder number or a path
    String,        // REG_SZ only (a navigation pane root's name)
    ExpandString,  // REG_EXPAND_SZ only (a root's icon and target, the shell's own server)
};

// Whether the dialogs take a value of this type in this form (a number must also be four bytes,
// which the caller checks where it has the data).
bool FormTakes(SettingsValueForm form, DWORD type);

struct NavigationRootValue;

struct SettingsValue {
    SettingsValue(const wchar_t* valueName, SettingsValueForm valueForm,
                  const NavigationRootValue* fixedAs = nullptr)
        : name(valueName), form(valueForm), fixed(fixedAs) {}
    const wchar_t* name;  // "" for the key's default value
    SettingsValueForm form;
    // The only data the value may hold (FixedData); none: any the form takes.
    const NavigationRootValue* fixed;
};

// How a file treats a key.
enum class SettingsKeyRole {
    Replaced,  // removed first, then written anew: no stale value survives (the Places Bar)
    Merged,    // its values written or removed one by one; the key itself is never removed
    Optional,  // written when present, removed when absent (an Office place)
    Passage,   // only leads to keys of ours: accepted with no values, never written
    Within,    // inside a replaced key: written after it, never removed on its own
    Shared,    // another program's key holding values of ours: they are written or removed one
               // by one; a key line neither creates nor removes it (NewStartPanel)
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

// The navigation pane roots' keys (store/NavigationRoots.h), a second table beside the first:
// for each slot's class id the class tree in both views (the key replaced, its subkeys within
// it), its Desktop\NameSpace entry (replaced) and its value in HideDesktopIcons\NewStartPanel
// (shared). Every value has its one type; the shell's own server, delegate folder class and
// flags have their one datum.
const std::vector<SettingsKey>& NavigationRootKeys();

// A value as the dialogs take it: its type and raw bytes.
struct TakenValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};
// Nothing when the value is missing, or of a type or size the dialogs ignore.
std::optional<TakenValue> ReadTakenValue(HKEY key, const SettingsValue& value);

// Registry names compare without regard to case; ours are all ASCII.
bool SameRegistryName(std::wstring_view a, std::wstring_view b);

// Looks in both tables.
const SettingsKey* FindSettingsKey(std::wstring_view path);
const SettingsValue* FindSettingsValue(const SettingsKey& key, std::wstring_view name);

inline constexpr wchar_t kCurrentUserRoot[] = L"HKEY_CURRENT_USER";

}  // namespace lumendock
