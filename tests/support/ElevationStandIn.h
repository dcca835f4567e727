// Stands in for ShellExecuteExW in this program's import table while it lives, as the fault
// harness's stand-ins do: each call is recorded with the request file it names and answered from
// a script, so that no consent prompt shows and no second program runs unless a reply starts one.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "support/ImportPatch.h"
#include "support/RegistrySandbox.h"

namespace lumendock::test {

// Group Policy's keys as Windows has them: Policies, comdlg32 and PlacesBar each with its own
// read-only access list (one set this way is not inherited).
void ProtectPolicyKeys(RegistrySandbox& sandbox);
// The same keys writable again, as the elevated step finds them.
void UnprotectPolicyKeys(RegistrySandbox& sandbox);

class ElevationStandIn {
public:
    struct Call {
        HWND owner = nullptr;
        ULONG mask = 0;
        std::wstring verb;
        std::wstring file;
        std::wstring parameters;
        std::wstring requestPath;  // the last parameter, unquoted
        std::string request;       // that file's bytes during the call; empty when unreadable
        bool ownerEnabled = true;  // whether the owner took input during the call
    };
    struct Reply {
        // Fail: the call returns FALSE with error. Otherwise it runs step, as the elevated
        // program would, and hands back a real process that has ended with step's answer.
        bool fail = true;
        DWORD error = ERROR_CANCELLED;
        std::function<DWORD(const Call&)> step;
    };
    static Reply Declined() { return {}; }
    static Reply Failing(DWORD error) { return {true, error, {}}; }
    static Reply Ended(DWORD exitCode) {
        return {false, ERROR_SUCCESS, [exitCode](const Call&) { return exitCode; }};
    }
    static Reply Ran(std::function<DWORD(const Call&)> step) {
        return {false, ERROR_SUCCESS, std::move(step)};
    }
    // The step with this process's own rights, as an elevated program meets a key that refuses
    // even an administrator: the request applied below HKEY_CURRENT_USER, and a refusal passed
    // on in the exit code as the program passes it.
    static Reply WithOwnRights();

    // Only one may live at a time.
    ElevationStandIn();
    ~ElevationStandIn();
    ElevationStandIn(const ElevationStandIn&) = delete;
    ElevationStandIn& operator=(const ElevationStandIn&) = delete;

    // Whether the program imports ShellExecuteExW for the stand-in to take its place.
    bool Installed() const { return static_cast<bool>(patch_); }

    std::vector<Call> calls;
    std::deque<Reply> replies;  // taken in turn; then the fallback
    Reply fallback = Declined();

private:
    static BOOL WINAPI ShellExecuteExStandIn(SHELLEXECUTEINFOW* info);

    ImportPatch patch_;
};

}  // namespace lumendock::test
