#include "store/Slot.h"

#include "base/Errors.h"

namespace lumendock {

std::wstring SlotName(int slot, Dialogs& dialogs) {
    if (slot < 0 || slot >= kSlotCount) {
        dialogs.Show(MessageKind::Error, L"Invalid position specified!", MessageButtons::Ok);
        throw SilentAbort();
    }
    return L"Place" + std::to_wstring(slot);
}

}  // namespace lumendock
