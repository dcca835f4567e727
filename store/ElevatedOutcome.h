// How the elevated step ended, carried from it to the asker by its exit code, and what the asker
// then tells the user.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "store/ElevatedRequest.h"

namespace lumendock {

// Why the step refused a request; it wrote nothing.
enum class RefusalCause {
    None,           // not refused
    BadArguments,   // not started as "/apply-for SID FILE"
    MalformedSid,   // error: the system's reason where a conversion failed, else 0
    NoHive,         // error: why HKEY_USERS\SID would not open (not found: no loaded hive)
    Unreadable,     // error: why the request file could not be read
    NotImportable,  // line: where the importer refused the request (0: no registry file at all)
    NotPolicy,      // operation: the first that is not on a policy key (the user writes his
                    // own keys himself: an approval is lent to the policy values alone)
    TooLong,        // more operations than the exit code can number
};

// The outcome of the elevated step.
struct ElevatedOutcome {
    enum class Kind {
        Applied,            // exit code 0
        Refused,            // nothing written, for cause
        RegistryRefused,    // the registry refused operation `operation` with `error`; the
                            // earlier ones were undone
        LeftPartlyChanged,  // as RegistryRefused, and the undo failed too
    };
    Kind kind = Kind::Applied;
    size_t operation = 0;  // an index into the request's operations
    LONG error = ERROR_SUCCESS;
    RefusalCause cause = RefusalCause::None;
    size_t line = 0;
    bool operator==(const ElevatedOutcome&) const = default;
};
// The operation of an exit code that is none of the step's own (the process ended some other
// way, a crash for one): OutcomeOf gives LeftPartlyChanged with this operation and the exit code
// itself as error, since nobody knows how far it got.
inline constexpr size_t kUnknownOperation = static_cast<size_t>(-1);
// The step refuses a request of this many operations or more: its registry outcomes could not
// number them all.
inline constexpr size_t kMaxRequestOperations = 0xFFF;

// The exit code. 0 is Applied; any other code of the step's own has
//   bit 31-30  0 (clear of the 0xC0000000 and 0x80000000 codes of a crash or a killed process)
//   bit 29-28  01 Refused, 10 RegistryRefused, 11 LeftPartlyChanged (never 00, so that the
//              small codes of a program that ended some other way, 1 or 3 or STILL_ACTIVE
//              (259), are never taken for one)
// and for Refused
//   bit 27-24  the cause (1 BadArguments to 7 TooLong)
//   bit 23-0   its detail: the system's error (0 when it does not fit), the line or the
//              operation (0xFFFFFF for that one or any later), 0 for a cause without one
// or for the two registry outcomes
//   bit 27-16  the operation's index (below kMaxRequestOperations)
//   bit 15-0   the Win32 error (the registry's errors fit; 0 when the call gave none)
// so 0x14000005 is "the request could not be read: access denied" and 0x20030005 "operation 3
// refused with ERROR_ACCESS_DENIED, the earlier ones undone". OutcomeOf takes any other code for
// an end nobody knows.
DWORD ExitCodeOf(const ElevatedOutcome& outcome);
ElevatedOutcome OutcomeOf(DWORD exitCode);

// What the asker tells the user when the outcome is not Applied. A registry outcome names the
// value (or key) of the request's operation as a refused write does: "Failed to set data for
// 'Place2'" and the system's reason; a refusal says which cause it was.
std::wstring DescribeElevatedFailure(const ElevatedRequest& request,
                                     const ElevatedOutcome& outcome);

}  // namespace lumendock
