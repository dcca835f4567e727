#include "support/FaultReplay.h"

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
};

Run RunOnce(const Scenario& scenario, uint64_t failAt, InjectedError error) {
    FaultInjector& faults = Injector();
    const bool windows = static_cast<bool>(scenario.open);
    scenario.arrange();
    const Holdings before = Now();
    const auto handlesBefore = windows ? std::map<UINT_PTR, std::wstring>{} : OpenHandles();
    if (windows) {
        scenario.open();
    }
    Replay replay{failAt, error, {}};
    {
        std::lock_guard lock(watch.mutex);
        watch.running = std::string(scenario.name) + ", " + replay.Describe();
        ++watch.runs;
    }
    faults.Arm(failAt, error.code);
    scenario.act();
    faults.Disarm();
    {
        std::lock_guard lock(watch.mutex);
        watch.running.clear();
    }
    replay.function = faults.FailedFunction();
    const Run run{replay, faults.Calls()};
    if (windows) {
        scenario.close();
    }
    SCOPED_TRACE(std::string(scenario.name) + ": " + replay.Describe());
    const Holdings after = Now();
    EXPECT_EQ(after.handles, before.handles)
        << "kernel handles" << (windows ? "" : Described(handlesBefore, OpenHandles()));
    if (windows) {
        EXPECT_EQ(after.gdi, before.gdi) << "GDI objects";
        EXPECT_EQ(after.user, before.user) << "USER objects";
    }
    scenario.check(replay);
    return run;
}

}  // namespace

std::string Replay::Describe() const {
    if (call == 0) {
        return "nothing failed";
    }
    return "call " + std::to_string(call) + " (" + (function.empty() ? "not reached" : function) +
           ") failed with " + error.name;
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
    RunOnce(scenario, 0, {ERROR_SUCCESS, "none"});
    figures.calls = RunOnce(scenario, 0, {ERROR_SUCCESS, "none"}).calls;
    constexpr size_t kErrorCount = std::size(kInjectedErrors);
    for (uint64_t call = 1; call <= figures.calls; ++call) {
        for (size_t e = 0; e < kErrorCount; ++e) {
            // The slice takes one error per call, in turn, starting one further on each call.
            if (!FullReplay() && e != (call - 1) % kErrorCount) {
                continue;
            }
            RunOnce(scenario, call, kInjectedErrors[e]);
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

}  // namespace lumendock::test
