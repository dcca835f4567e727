// Makes the program's calls into the system fail on demand: every registry, security (token and
// SID), file and shell function the program imports is pointed, through the import table, at a
// stand-in that counts the call and, at the chosen one, answers as the system does when it fails,
// without calling it. Closing calls (RegCloseKey, CloseHandle, ILFree...) always go through: a
// close that did not close would be a leak of the test's own making.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumendock::test {

// The errors a replay fails a call with, in the order replays take them.
struct InjectedError {
    DWORD code;
    const char* name;
};
inline constexpr InjectedError kInjectedErrors[] = {
    {ERROR_ACCESS_DENIED, "access denied"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
    {ERROR_NOT_ENOUGH_QUOTA, "not enough quota"},
    {ERROR_DISK_FULL, "disk full"},
    {ERROR_SHARING_VIOLATION, "sharing violation"},
    {ERROR_FILE_NOT_FOUND, "file not found"},
    {ERROR_MORE_DATA, "more data"},
};

// While one lives, the stand-ins are in place. Only one may live at a time: a second is refused
// with a test failure and changes nothing.
class FaultInjector {
public:
    FaultInjector();
    ~FaultInjector();
    FaultInjector(const FaultInjector&) = delete;
    FaultInjector& operator=(const FaultInjector&) = delete;

    // Counts the calls from now on and fails the failAt-th (1-based) with error, and the
    // thenFailAt-th with thenError when it is not 0; failAt 0 fails none.
    void Arm(uint64_t failAt, DWORD error, uint64_t thenFailAt = 0, DWORD thenError = 0);
    // Stops counting: the test's own calls go through uncounted.
    void Disarm();

    // While one lives, calls are neither counted nor failed: a test plays another program's part
    // in this process (the elevated step), and no replay fails that program's calls.
    class Paused {
    public:
        Paused();
        ~Paused();
        Paused(const Paused&) = delete;
        Paused& operator=(const Paused&) = delete;

    private:
        bool wasArmed_;
    };

    // Calls counted since Arm, on any thread.
    uint64_t Calls() const;
    // The function whose call was failed; empty when none was.
    std::string FailedFunction() const;
    // The function whose call was failed second; empty when none was.
    std::string ThenFailedFunction() const;
    // The functions called since Arm, in order (at most the first few thousand).
    std::vector<std::string> Trace() const;

    // The functions stood in for, and the names the test program imports from those DLLs that
    // have no stand-in (so that a new import cannot escape the replays unnoticed).
    std::vector<std::string> Patched() const;
    static std::vector<std::string> Unpatched();
};

}  // namespace lumendock::test
