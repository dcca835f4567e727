#include "support/FaultReplay.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "support/ProcessHoldings.h"

namespace lumendock::test {

namespace {

// A replay that makes no call into the system for this long has stopped moving.
constexpr DWORD kStallMs = 30000;

struct Watch {
    std::mutex mutex;
    std::string running;  // the replay under way, empty between replays
    std::atomic<uint64_t> runs{0};
};
Watch watch;

DWORD WINAPI Watchdog(void* injector) {
    const auto* faults = static_cast<const FaultInjector*>(injector);
    uint64_t lastRuns = ~0ull;
    uint64_t lastCalls = ~0ull;
    for (;;) {
        Sleep(kStallMs);
        const uint64_t runs = watch.runs.load();
        const uint64_t calls = faults->Calls();
        std::lock_guard lock(watch.mutex);
        if (!watch.running.empty() && runs == lastRuns && calls == lastCalls) {
            std::fprintf(stderr, "\nA replay stopped moving for %lu s: %s\n", kStallMs / 1000,
                         watch.running.c_str());
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
        lastRuns = runs;
        lastCalls = calls;
    }
}

void StartWatchdog(const FaultInjector& faults) {
    static const HANDLE thread =
        CreateThread(nullptr, 0, Watchdog, const_cast<FaultInjector*>(&faults), 0, nullptr);
    (void)thread;
}

FaultInjector& Injector() {
    static FaultInjector injector;
    return injector;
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

Run Perform(const Scenario& scenario, uint64_t failAt, InjectedError error, Then then,
            bool describeHandles = false) {
    FaultInjector& faults = Injector();
    const bool windows = static_cast<bool>(scenario.open);
    Run run;
    run.replay = Replay{failAt, error, {}, then.call, then.error, {}};
    // Only a window makes GDI and USER objects; counting them takes a while under Wine.
    const auto holdings = [windows] { return windows ? Now() : Holdings{-1, -1, LiveHandles()}; };
    scenario.arrange();
    if (describeHandles) {
        run.handlesBefore = OpenHandles();
    }
    run.before = holdings();
    if (windows) {
        scenario.open();
    }
    {
        std::lock_guard lock(watch.mutex);
        watch.running = std::string(scenario.name) + ", " + run.replay.Describe();
        ++watch.runs;
    }
    faults.Arm(failAt, error.code, then.call, then.error.code);
    scenario.act();
    faults.Disarm();
    {
        std::lock_guard lock(watch.mutex);
        watch.running.clear();
    }
    run.replay.function = faults.FailedFunction();
    run.replay.thenFunction = faults.ThenFailedFunction();
    run.calls = faults.Calls();
    if (windows) {
        scenario.close();
    }
    run.after = holdings();
    return run;
}

// A count that grows once may be the system making what it keeps for the process's lifetime
// (Wine makes a critical section's semaphore when two threads first meet there); a leak grows
// again when the same replay runs again.
Run RunOnce(const Scenario& scenario, uint64_t failAt, InjectedError error, bool countLeaks,
            Then then = {}) {
    const Run run = Perform(scenario, failAt, error, then);
    SCOPED_TRACE(std::string(scenario.name) + ": " + run.replay.Describe());
    scenario.check(run.replay);
    if (countLeaks && run.after != run.before) {
        const Run again = Perform(scenario, failAt, error, then, !scenario.open);
        EXPECT_EQ(again.after.handles, again.before.handles)
            << "kernel handles"
            << (scenario.open ? "" : Described(again.handlesBefore, OpenHandles()));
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

bool FullReplay() {
    const char* faults = std::getenv("LUMENDOCK_FAULTS");
    return faults != nullptr && std::string(faults) == "all";
}

ReplayFigures ReplayEveryCall(const Scenario& scenario) {
    FaultInjector& faults = Injector();
    StartWatchdog(faults);
    ReplayFigures figures;
    // Twice unfailed: the first run makes what the system makes once per process (a shell
    // image list, a root key kept open), which the second must then not make again.
    RunOnce(scenario, 0, {ERROR_SUCCESS, "none"}, false);
    figures.calls = RunOnce(scenario, 0, {ERROR_SUCCESS, "none"}, true).calls;
    constexpr size_t kErrorCount = std::size(kInjectedErrors);
    for (uint64_t call = 1; call <= figures.calls; ++call) {
        for (size_t e = 0; e < kErrorCount; ++e) {
            // The slice takes one error per call, in turn, starting one further on each call.
            if (!FullReplay() && e != (call - 1) % kErrorCount) {
                continue;
            }
            RunOnce(scenario, call, kInjectedErrors[e], true);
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
    FaultInjector& faults = Injector();
    StartWatchdog(faults);
    ReplayFigures figures;
    RunOnce(scenario, 0, {ERROR_SUCCESS, "none"}, false);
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
    const uint64_t calls = RunOnce(scenario, trigger, denied, true).calls;
    figures.calls = calls - trigger;
    constexpr size_t kErrorCount = std::size(kInjectedErrors);
    for (uint64_t call = trigger + 1; call <= calls; ++call) {
        for (size_t e = 0; e < kErrorCount; ++e) {
            if (!FullReplay() && e != (call - 1) % kErrorCount) {
                continue;
            }
            // The undo's own call fails with the error in turn; the step that started it stays
            // refused, as a read-only key refuses it.
            RunOnce(scenario, trigger, denied, true, Then{call, kInjectedErrors[e]});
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
