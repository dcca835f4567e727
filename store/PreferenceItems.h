// The Office places as Group Policy Preferences registry items: the Registry.xml of a GPO's
// User\Preferences\Registry folder, as the Group Policy Management Editor writes it. The Office
// places belong to no Administrative Template, so this is how a GPO carries them.
#pragma once

#include <windows.h>

#include <string>

namespace lumendock {

// UTF-8 with an XML declaration: for each Office version a collection of items that bring a
// desktop to what root holds. Each place's Name and Path and the version's ItemSize are updated
// (action U) to their values here; a place key or a value this desktop does not have is deleted
// (action D). Throws Exception naming the place when a Name or Path holds a character that
// XML 1.0 cannot carry.
std::string PreferenceItemsXml(HKEY root);

}  // namespace lumendock
