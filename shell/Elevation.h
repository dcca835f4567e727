// The window's way to a change of the policy values it may not write itself: this program,
// started again with administrator approval, applies the change for the user who asked.
#pragma once

#include <windows.h>

#include "store/ElevatedRequest.h"

namespace lumendock::shell {

struct ElevatedRun {
    enum class Kind {
        Finished,    // the elevated step ran to its end; exitCode tells how it went
        Declined,    // the user did not give approval (ERROR_CANCELLED)
        NotStarted,  // the step could not be started; error is the system's reason
        Unread,      // the step ran to its end, but its exit code could not be read (error)
    };
    Kind kind = Kind::NotStarted;
    DWORD exitCode = 0;
    DWORD error = ERROR_SUCCESS;
};

// Writes the request file into the user's temporary folder, starts this program with
// the verb "runas" (`/apply-for SID "FILE"`, the consent prompt owned by owner) and waits for it
// to end: meanwhile owner stays painted and takes no input, and it comes back to the foreground
// afterwards. The request file is removed however it ends. Throws Exception when the request
// file cannot be written (nothing started then).
ElevatedRun RunElevatedChange(HWND owner, const ElevatedRequest& request);

}  // namespace lumendock::shell
