// Reads a settings file written by Lumendock's export or by regedit for the same keys. Only the
// keys, values and types of SettingsKeys pass; anything else refuses the whole file.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <variant>

#include "store/RegApply.h"

namespace lumendock {

struct ImportRefusal {
    int line = 0;  // 1-based, the first line of a continued value; 0: no registry file at all
    std::wstring what;
    // "line 7: the key [...] is not one Lumendock writes"; for no registry file, why it is none
    std::wstring Message() const;
};

std::variant<SettingsPlan, ImportRefusal> ParseSettingsFile(std::string_view bytes);

// Reads and checks the file. Throws Exception for a file that cannot be read ("Cannot read
// <path>: ...") or is refused ("<path> was not imported: line 7: ..."; "<path> is not a registry
// file: it does not start with ...").
SettingsPlan ReadSettingsFile(const std::wstring& path);

// Reads, checks and applies the file all or nothing. Throws what ReadSettingsFile throws, and the
// applier's RegistryError when the registry refuses a change (nothing is left half-applied).
void ImportSettingsFile(HKEY root, const std::wstring& path);

}  // namespace lumendock
