#include "store/Slot.h"

#include "base/Errors.h"
#include "base/Text.h"

namespace lumendock {

std::wstring SlotName(int slot, Dialogs& dialogs) {
    if (slot < 0 || slot >= kSlotCount) {
        dialogs.Show(MessageKind::Error, L"Invalid position specified!", MessageButtons::Ok);
        throw SilentAbort();
    }
    return L"Place" + DecimalText(slot);
}

}  // namespace lumendock
