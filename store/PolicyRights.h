// Group Policy keeps the user's policy values in keys the user may only read (SYSTEM and
// Administrators have full control): the file dialogs' switches and the Places Bar live there.
// Whether this process may change them is asked of the system, never assumed and never found out
// by writing a trial value.
#pragma once

#include <windows.h>

#include <string_view>

#include "store/RegApply.h"

namespace lumendock {

// True when this process may create keys and set values at ...\Policies\comdlg32 and at its
// PlacesBar key below root: the nearest key of each path that exists opens for
// KEY_SET_VALUE | KEY_CREATE_SUB_KEY.
bool MayWritePolicyKeys(HKEY root);

// Why not: ERROR_SUCCESS when it may, otherwise the error of the first key that would not open
// (ERROR_ACCESS_DENIED where its access list says no). Added beside MayWritePolicyKeys for the
// command line, which gives the system's reason with every refusal and must ask only once per
// command, so that its answer cannot change halfway.
LONG PolicyKeysWriteError(HKEY root);

// Whether a key (below the root, no leading backslash, any case) is one of the policy keys the
// program writes: ...\Policies\comdlg32 or ...\Policies\comdlg32\PlacesBar.
bool IsPolicyKey(std::wstring_view key);

// Whether any operation of the plan touches a policy key.
bool PlanTouchesPolicy(const SettingsPlan& plan);

}  // namespace lumendock
