// A slot is one of the five places of a bar, 0 to 4 from the top.
#pragma once

#include <string>

#include "store/Dialogs.h"

namespace lumendock {

inline constexpr int kSlotCount = 5;

// "Place0".."Place4", the registry name of a slot. Any other slot tells the user
// "Invalid position specified!" and abandons the whole operation with SilentAbort.
std::wstring SlotName(int slot, Dialogs& dialogs);

}  // namespace lumendock
