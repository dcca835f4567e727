// Applies the changes a settings file asks for, all or nothing: the state of everything an
// operation touches is recorded before it runs, and the first failure puts it all back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "store/RegFileSyntax.h"

namespace lumendock {

struct RegOperation {
    enum class Kind { RemoveKey, CreateKey, SetValue, RemoveValue };
    Kind kind;
    std::wstring key;   // below the root, no leading backslash
    std::wstring name;  // for values
    DWORD type = REG_NONE;
    RegBytes data;
    bool operator==(const RegOperation&) const = default;
};

using SettingsPlan = std::vector<RegOperation>;

// Runs the plan in order below root. On the first operation the registry refuses, every earlier
// one is undone (keys created are removed, keys removed come back with their values and
// subkeys, values get their old type and data) and a RegistryError naming the key or value and
// the system's reason is thrown.
void ApplySettingsPlan(HKEY root, const SettingsPlan& plan);

}  // namespace lumendock
