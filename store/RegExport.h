// Writes the settings as they stand in the registry as a .reg file in regedit's own format, so
// that importing it elsewhere (by Lumendock, regedit /s or reg import) gives the same state.
#pragma once

#include <windows.h>

#include <string>

namespace lumendock {

// The file's text: header, then each key of SettingsKeys in order, CR LF line ends.
// A value of a type the dialogs do not take is written as removed. A key or value the registry
// will not read throws RegistryError "Cannot read <key or value>: <reason>".
std::wstring ExportSettings(HKEY root);

// The text as UTF-16LE with a byte-order mark, into path. Throws "Cannot write <path>: ...".
void ExportSettingsFile(HKEY root, const std::wstring& path);

}  // namespace lumendock
