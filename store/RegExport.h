// Writes the settings as they stand in the registry as a .reg file in regedit's own format, so
// that importing it elsewhere (by Lumendock, regedit /s or reg import) gives the same state.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "store/RegApply.h"

namespace lumendock {

// A value the export left out because the dialogs would not take it: the file removes it.
struct LeftOutValue {
    std::wstring name;  // HKEY_CURRENT_USER\...\PlacesBar\Place1
    DWORD type = REG_NONE;
    size_t cbData = 0;
};

// The sections of a .reg file that make the plan when read back (after the header): `[-key]`
// for a removal, `[key]` before the values of each key in turn, `"name"=...` or `"name"=-`.
std::wstring PlanSections(const SettingsPlan& plan);

// "HKEY_CURRENT_USER\...\Place1 is a REG_BINARY value, which the dialogs do not take: the file
// removes it."
std::wstring LeftOutText(const LeftOutValue& value);

// The file's text: header, then each key of SettingsKeys in order, then the navigation pane's
// roots as NavigationRootsPlan writes them in both views (a slot without a whole root as
// removed), CR LF line ends.
// A value of a type the dialogs do not take is written as removed, and added to leftOut when
// given. A key or value the registry will not read throws RegistryError "Cannot read <key or
// value>: <reason>".
std::wstring ExportSettings(HKEY root, std::vector<LeftOutValue>* leftOut = nullptr);

// The text as UTF-16LE with a byte-order mark, into path; returns the values left out. Throws
// "Cannot write <path>: ...".
std::vector<LeftOutValue> ExportSettingsFile(HKEY root, const std::wstring& path);

}  // namespace lumendock
