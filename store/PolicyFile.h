// The user half of a GPO's policy file, Registry.pol ("PReg"): the Places Bar and the dialogs'
// switches as the Administrative Templates write them into a GPO.
#pragma once

#include <windows.h>

#include <string>

namespace lumendock {

// "PReg", version 1, then [key;value;type;size;data] per value, all in UTF-16LE with
// NUL-terminated names. The entries: Place0 to Place4 as root holds them, each with its own type
// and bytes, then DWORD 1 for each switch that is on. A value at its default (missing, off, or of
// a type the dialogs ignore) is not configured and has no entry.
std::string PolicyFileBytes(HKEY root);

}  // namespace lumendock
