#include "support/FaultReplay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "support/ProcessHoldings.h"

namespace lumendock::test {

namespace {

// One replay, every step of it, may take this long. A window's takes a second or two under Wine,
// so only a hang, or a loop that never ends, runs past it; and it ends well before ctest's limit
// on the whole program, naming what hung.
constexpr ULONGLONG kReplayLimitMs = 120000;

struct Watch {
    std::mutex mutex;
    std::string running;  // the replay under way, empty between replays
    const char* step = "";
    ULONGLONG deadline = 0;
};
Watch watch;

DWORD WINAPI Watchdog(void*) {
    for (;;) {
        Sleep(1000);
        std::lock_guard lock(watch.mutex);
        if (!watch.running.empty() && GetTickCount64() > watch.deadline) {
            std::fprintf(stderr, "\nA replay ran past its %llu s while %s: %s\n",
                         kReplayLimitMs / 1000, watch.step, watch.running.c_str());
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
}

// Watches one replay from its first step to its last check.
class Watched {
public:
    explicit Watched(std::string replay) {
        static const HANDLE thread = CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
        (void)thread;
        std::lock_guard lock(watch.mutex);
        watch.running = std::move(replay);
        watch.step = "arranging";
        watch.deadline = GetTickCount64() + kReplayLimitMs;
    }
    ~Watched() {
        std::lock_guard lock(watch.mutex);
        watch.running.clear();
    }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

    // The step under way; and the replay anew once its calls are known.
    static void Step(const char* step, std::string replay = {}) {
        std::lock_guard lock(watch.mutex);
        watch.step = step;
        if (!replay.empty()) {
            watch.running = std::move(replay);
        }
    }
};

void Take(const std::function<void()>& step, const char* doing) {
    Watched::Step(doing);
    if (step) {
        step();
    }
}

struct Run {
    Replay replay;
    uint64_t calls = 0;
    Holdings before;
    Holdings after;
    std::map<UINT_PTR, std::wstring> handlesBefore;
};

// A second failure, for the undo's replays: which call, with which error.
struct Then {
    uint64_t call = 0;
    InjectedError error{ERROR_SUCCESS, "none"};
};

Run Perform(FaultInjector& faults, const Scenario& scenario, uint64_t failAt, InjectedError error,
            Then then, bool describeHandles = false) {
    const bool window = scenario.window;
    Run run;
    run.replay = Replay{failAt, error, {}, then.call, then.error, {}};
    // Only a window makes GDI and USER objects; counting them takes a while under Wine.
    const auto holdings = [window] { return window ? Now() : Holdings{-1, -1, LiveHandles()}; };
    Take(scenario.arrange, "arranging");
    if (describeHandles) {
        run.handlesBefore = OpenHandles();
    }
    run.before = holdings();
    Take(scenario.open, "opening");
    faults.Arm(failAt, error.code, then.call, then.error.code);
    Take(scenario.act, "acting");
    faults.Disarm();
    run.replay.function = faults.FailedFunction();
    run.replay.thenFunction = faults.ThenFailedFunction();
    run.calls = faults.Calls();
    Take(scenario.close, "closing");
    run.after = holdings();
    return run;
}

// A count that grows once may be the system making what it keeps for the process's lifetime
// (Wine makes a critical section's semaphore when two threads first meet there); a leak grows
// again when the same replay runs again.
Run RunOnce(FaultInjector& faults, const Scenario& scenario, uint64_t failAt, InjectedError error,
            bool countLeaks, Then then = {}) {
    const Replay planned{failAt,    error,      "not yet reached",
                         then.call, then.error, "not yet reached"};
    const Watched watched(std::string(scenario.name) + ", " + planned.Describe());
    const Run run = Perform(faults, scenario, failAt, error, then);
    SCOPED_TRACE(std::string(scenario.name) + ": " + run.replay.Describe());
    Watched::Step("checking", std::string(scenario.name) + ", " + run.replay.Describe());
    if (scenario.check) {
        scenario.check(run.replay);
    }
    if (countLeaks && run.after != run.before) {
        const Run again = Perform(faults, scenario, failAt, error, then, !scenario.window);
        EXPECT_EQ(again.after.handles, again.before.handles)
            << "kernel handles"
            << (scenario.window ? "" : Described(again.handlesBefore, OpenHandles()));
        EXPECT_EQ(again.after.gdi, again.before.gdi) << "GDI objects";
        EXPECT_EQ(again.after.user, again.before.user) << "USER objects";
    }
    return run;
}

}  // namespace

std::string Replay::Describe() const {
    if (call == 0) {
        return "nothing failed";
    }
    std::string text = "call " + std::to_string(call) + " (" +
                       (function.empty() ? "not reached" : function) + ") failed with " +
                       error.name;
    if (thenCall != 0) {
        text += ", then call " + std::to_string(thenCall) + " (" +
                (thenFunction.empty() ? "not reached" : thenFunction) + ") with " + thenError.name;
    }
    return text;
}

constexpr uint64_t kWindowSliceCalls = 150;

bool FullReplay() {
    const char* faults = std::getenv("LUMENDOCK_FAULTS");
    return faults != nullptr && std::string(faults) == "all";
}

ReplayFigures ReplayEveryCall(const Scenario& scenario) {
    FaultInjector faults;
    ReplayFigures figures;
    // Twice unfailed: the first run makes what the system makes once per process (a shell
    // image list, a root key kept open), which the second must then not make again.
    RunOnce(faults, scenario, 0, {ERROR_SUCCESS, "none"}, false);
    figures.calls = RunOnce(faults, scenario, 0, {ERROR_SUCCESS, "none"}, true).calls;
    constexpr size_t kErrorCount = std::size(kInjectedErrors);
    // A window's replay takes a quarter of a second: in the slice, a window's scenario fails at
    // most kWindowSliceCalls of its calls, spread evenly over all of them.
    const char* faultsAsked = std::getenv("LUMENDOCK_FAULTS");
    const bool everyCall = faultsAsked != nullptr && std::string(faultsAsked) == "calls";
    const uint64_t stride = FullReplay() || everyCall || !scenario.window
                                ? 1
                                : (figures.calls + kWindowSliceCalls - 1) / kWindowSliceCalls;
    for (uint64_t call = 1; call <= figures.calls; call += stride) {
        const uint64_t turn = (call - 1) / stride;
        for (size_t e = 0; e < kErrorCount; ++e) {
            // The slice takes one error per call, in turn, starting one further on each call.
            if (!FullReplay() && e != turn % kErrorCount) {
                continue;
            }
            RunOnce(faults, scenario, call, kInjectedErrors[e], true);
            ++figures.replays;
            if (::testing::Test::HasFailure()) {
                return figures;  // the first replay that breaks a promise is the one to read
            }
        }
    }
    std::printf("[ replays ] %s: %llu calls, %llu replays\n", scenario.name,
                static_cast<unsigned long long>(figures.calls),
                static_cast<unsigned long long>(figures.replays));
    return figures;
}

ReplayFigures ReplayEveryUndoCall(const Scenario& scenario,
                                  const std::vector<std::string>& changingFunctions) {
    FaultInjector faults;
    ReplayFigures figures;
    RunOnce(faults, scenario, 0, {ERROR_SUCCESS, "none"}, false);
    const std::vector<std::string> trace = faults.Trace();
    uint64_t trigger = 0;
    for (uint64_t call = 1; call <= trace.size(); ++call) {
        if (std::find(changingFunctions.begin(), changingFunctions.end(), trace[call - 1]) !=
            changingFunctions.end()) {
            trigger = call;
        }
    }
    EXPECT_NE(trigger, 0u) << "no change to undo";
    const InjectedError denied = kInjectedErrors[0];
    const uint64_t calls = RunOnce(faults, scenario, trigger, denied, true).calls;
    figures.calls = calls - trigger;
    constexpr size_t kErrorCount = std::size(kInjectedErrors);
    for (uint64_t call = trigger + 1; call <= calls; ++call) {
        for (size_t e = 0; e < kErrorCount; ++e) {
            if (!FullReplay() && e != (call - 1) % kErrorCount) {
                continue;
            }
            // The undo's own call fails with the error in turn; the step that started it stays
            // refused, as a read-only key refuses it.
            RunOnce(faults, scenario, trigger, denied, true, Then{call, kInjectedErrors[e]});
            ++figures.replays;
            if (::testing::Test::HasFailure()) {
                return figures;
            }
        }
    }
    std::printf("[ replays ] %s, its undo: %llu calls, %llu replays\n", scenario.name,
                static_cast<unsigned long long>(figures.calls),
                static_cast<unsigned long long>(figures.replays));
    return figures;
}

}  // namespace lumendock::test
