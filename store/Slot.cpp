#include "store/Slot.h"

namespace lumendock {

InvalidSlot::InvalidSlot() : Exception(L"Invalid position specified!") {}

std::wstring SlotName(int slot) {
    if (slot < 0 || slot >= kSlotCount) {
        throw InvalidSlot();
    }
    return L"Place" + std::to_wstring(slot);
}

}  // namespace lumendock
