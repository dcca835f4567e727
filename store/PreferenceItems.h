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
// (action D). Then a collection "Navigation pane" for the navigation pane's roots: every value of
// each root here updated, in both views of the class keys (a target may have both), and for a
// slot without a root its class keys, NameSpace entry and NewStartPanel value deleted. Throws
// Exception naming the place (or the root's value) when a text holds a character that XML 1.0
// cannot carry.
std::string PreferenceItemsXml(HKEY root);

}  // namespace lumendock
