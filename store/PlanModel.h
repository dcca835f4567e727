// What a plan would do to the keys it touches, worked out without writing: the asker needs no
// administrator approval for a change that is already there.
#pragma once

#include <windows.h>

#include "store/RegApply.h"

namespace lumendock {

// Whether running the plan below root would change anything. A key it cannot read counts as a
// change: only the write itself can tell.
bool PlanWouldChange(HKEY root, const SettingsPlan& plan);

}  // namespace lumendock
