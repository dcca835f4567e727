// Replays a scenario once per call it makes into the system, failing that call: the scenario is
// run once to count its calls, then again for each call (and each error, in the full replay),
// and after every run the test checks what the program promises under failure. A watchdog ends
// the whole program, naming the scenario and the replay, when one replay (every step of it, its
// checks included) runs past its time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/FaultInjection.h"

namespace lumendock::test {

// One run of a scenario: which call failed, with which error. call 0 is the counting run, in
// which nothing failed.
struct Replay {
    uint64_t call = 0;
    InjectedError error{ERROR_SUCCESS, "none"};
    std::string function;  // the function whose call failed; empty when none was reached
    // A second call failed after the first, in the undo's replays: which, and its function.
    uint64_t thenCall = 0;
    InjectedError thenError{ERROR_SUCCESS, "none"};
    std::string thenFunction;
    bool Failed() const { return !function.empty(); }
    std::string Describe() const;
};

// A scenario, its steps named:
//   Scenario{.name = "...", .arrange = ..., .act = ..., .check = ...}
// and a window's with `.window = true` and its .open and .close. A step left out does nothing.
struct Scenario {
    using Step = std::function<void()>;
    const char* name = "";
    Step arrange{};                              // puts the world in its starting state
    Step act{};                                  // what the program does: only these calls count
    std::function<void(const Replay&)> check{};  // gtest checks after each run
    // A window's scenario counts the process's GDI and USER objects as well as its handles; its
    // window is opened after the counts are taken and closed before they are taken again,
    // uncounted. The window's own work is in act.
    bool window = false;
    Step open{};
    Step close{};
};

struct ReplayFigures {
    uint64_t calls = 0;    // the calls the scenario makes when nothing fails
    uint64_t replays = 0;  // runs with one call failed
};

// The full replay (every call with every error) when LUMENDOCK_FAULTS=all, otherwise the slice
// that `make test` runs: every call once, the errors taken in turn; a window's scenario of more
// than 150 calls, 150 of them spread evenly (LUMENDOCK_FAULTS=calls: every call of those too).
bool FullReplay();

ReplayFigures ReplayEveryCall(const Scenario& scenario);

// For an operation that undoes what it did when a step fails: the last call to one of the
// changing functions is failed (access denied), which starts the undo, and then each call after
// it is failed as well, in turn. The figures count the calls after the first failure.
ReplayFigures ReplayEveryUndoCall(const Scenario& scenario,
                                  const std::vector<std::string>& changingFunctions);

}  // namespace lumendock::test
