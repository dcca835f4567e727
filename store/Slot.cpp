#include "store/Slot.h"

#include "base/Errors.h"
#include "base/Text.h"

namespace lumendock {

InvalidSlot::InvalidSlot() : Exception(L"Invalid position specified!") {}

std::wstring SlotName(int slot) {
    if (slot < 0 || slot >= kSlotCount) {
        throw InvalidSlot();
    }
    return L"Place" + DecimalText(slot);
}

}  // namespace lumendock
