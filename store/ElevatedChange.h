// A change of the policy values handed to an elevated instance of the program: the asker writes
// the change as a settings file, starts `Lumendock.exe /apply-for SID FILE` with administrator
// approval, and reads the outcome from its exit code. The elevated instance writes into the hive
// of the user who asked (HKEY_USERS\SID), never into its own HKEY_CURRENT_USER.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <string>

#include "store/DialogOptions.h"
#include "store/RegApply.h"
#include "store/Slot.h"
#include "store/WindowsPlaces.h"

namespace lumendock {

// The option of the elevated step; no window, no message box, no console text.
inline constexpr wchar_t kApplyForOption[] = L"apply-for";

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

// Whether running the plan below root would change anything (the asker needs no approval for a
// change that is already there).
bool PlanWouldChange(HKEY root, const SettingsPlan& plan);

// The request: the plan as a settings file (UTF-16LE, regedit's version 5 format) that the
// importer reads back as the same plan.
std::string RequestFileBytes(const SettingsPlan& plan);

// The outcome of the elevated step, carried by its exit code.
struct ElevatedOutcome {
    enum class Kind {
        Applied,            // exit code 0
        Refused,            // nothing written: a malformed SID, no loaded hive, a request that
                            // cannot be read or holds what the importer refuses, bad arguments
        RegistryRefused,    // the registry refused operation `operation` with `error`; the
                            // earlier ones were undone
        LeftPartlyChanged,  // as RegistryRefused, and the undo failed too
    };
    Kind kind = Kind::Applied;
    size_t operation = 0;  // index into the plan
    LONG error = ERROR_SUCCESS;
};
// The operation of an exit code that is none of the step's own (the process ended some other
// way, a crash for one): OutcomeOf gives LeftPartlyChanged with this operation and the exit code
// itself as error, since nobody knows how far it got.
inline constexpr size_t kUnknownOperation = static_cast<size_t>(-1);

// The exit code: 0 Applied, 1 Refused, and for the two registry outcomes
//   bit 31-30  0 (clear of the 0xC0000000 and 0x80000000 codes of a crash or a killed process)
//   bit 29     1 (marks the code as the step's own, so it is never 1, 2 or STILL_ACTIVE (259))
//   bit 28     1 for LeftPartlyChanged
//   bit 27-16  the operation's index (the step refuses a plan of 0xFFF operations or more)
//   bit 15-0   the Win32 error (the registry's errors fit; 0 when the call gave none)
// so 0x20030005 is "operation 3 refused with ERROR_ACCESS_DENIED, the earlier ones undone".
DWORD ExitCodeOf(const ElevatedOutcome& outcome);
ElevatedOutcome OutcomeOf(DWORD exitCode);

// What the asker tells the user when the outcome is not Applied, naming the value (or key) of the
// plan's operation as a refused write does: "Failed to set data for 'Place2'" and the system's
// reason. The operation's index counts the request as the step read it back, which may hold a key
// line more than the plan (a value's key must be named before it); this takes care of that.
std::wstring DescribeElevatedFailure(const SettingsPlan& plan, const ElevatedOutcome& outcome);

// The elevated side: reads the request at path, checks it as the importer does, and applies it
// all or nothing below HKEY_USERS\sid. Refuses a malformed SID or one whose hive is not loaded,
// and a request that holds anything but the policy values (Office places, navigation pane
// roots: the user's own keys, which need no approval). Writes nothing anywhere else. Returns the
// exit code.
DWORD ApplyForUser(const std::wstring& sid, const std::wstring& path);

// This process's user as a SID string ("S-1-5-21-..."); empty when the token will not say, and
// then the system's reason in *error.
std::wstring CurrentUserSid(DWORD* error = nullptr);

}  // namespace lumendock
