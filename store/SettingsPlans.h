// The plans that stand for the policy pages' Save and Defaults: what the stores would write,
// as operations that can be checked beforehand (PlanWouldChange) and handed to the elevated step.
#pragma once

#include <array>

#include "store/DialogOptions.h"
#include "store/RegApply.h"
#include "store/Slot.h"
#include "store/WindowsPlaces.h"

namespace lumendock {

// What Save on the Windows page writes: the PlacesBar key created, Place0..Place4 set as
// WriteWin2KPlace would set them (a non-empty path as REG_SZ ending in one backslash, otherwise
// the number as REG_DWORD). Nothing else of the key is touched.
SettingsPlan WindowsPlacesPlan(const std::array<WindowsPlace, kSlotCount>& places);
// What Defaults on the Windows page does: the PlacesBar key removed with everything below it.
SettingsPlan WindowsPlacesDefaultsPlan();
// What Save on the Options page writes: REG_DWORD 1 for a set switch, the value removed for a
// cleared one (the comdlg32 key created only when a switch is set).
SettingsPlan DialogOptionsPlan(const DialogOptions& options);
// What Defaults on the Options page does: the three values removed, nothing else.
SettingsPlan DialogOptionsDefaultsPlan();

}  // namespace lumendock
