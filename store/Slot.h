// A slot is one of the five places of a bar, 0 to 4 from the top.
#pragma once

#include <string>

#include "base/Errors.h"

namespace lumendock {

inline constexpr int kSlotCount = 5;

// A slot outside the bar: "Invalid position specified!". The whole operation that asked is
// abandoned; the window shows the message in an error box and nothing more.
class InvalidSlot : public Exception {
public:
    InvalidSlot();
};

// "Place0".."Place4", the registry name of a slot. Any other slot throws InvalidSlot before
// anything is read or written.
std::wstring SlotName(int slot);

}  // namespace lumendock
