// The start-up benchmark: how long the main window takes from entry to shown and idle, weighed
// against a bare window with the same controls; the registry and shell calls of one start-up; and
// the peak working set of a process that started the window once. bench/run.sh runs it.
//
//   lumendock_bench times [runs]   the timings and the call counts
//   lumendock_bench peak <kind>    one start-up of kind all|empty|bare (none: no window), then the
//                                  process's peak working set
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "CallCounter.h"
#include "base/Text.h"
#include "store/StartCounter.h"
#include "support/MainWindowHarness.h"
#include "support/OfficeKeys.h"
#include "support/RecordingDialogs.h"
#include "support/RegistrySandbox.h"
#include "ui/frame/MainWindow.h"
#include "ui/pages/OfficePage.h"
#include "ui/pages/WindowsPage.h"

namespace {

using namespace lumendock;

enum class Kind { Bare, Empty, AllPlaces };

// The bare window last: both start-ups are weighed against it.
constexpr Kind kKinds[] = {Kind::Empty, Kind::AllPlaces, Kind::Bare};
constexpr int kWarmUpRounds = 5;
constexpr int kDefaultRuns = 41;

const char* Describe(Kind kind) {
    switch (kind) {
        case Kind::Bare:
            return "bare window";
        case Kind::Empty:
            return "empty registry";
        case Kind::AllPlaces:
            return "all places set";
    }
    return "?";
}

constexpr wchar_t kBar[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32\\PlacesBar";

// Five Windows places, special folders and paths mixed; the Office places switched on with five
// rows in every version.
void PlantAllPlaces(test::RegistrySandbox& sandbox) {
    sandbox.PlantDword(kBar, L"Place0", 0x0000);  // Desktop
    sandbox.PlantString(kBar, L"Place1", L"C:\\Projects\\Lumendock\\");
    sandbox.PlantDword(kBar, L"Place2", 0x0005);  // My Documents
    sandbox.PlantDword(kBar, L"Place3", 0x0011);  // My Computer
    sandbox.PlantString(kBar, L"Place4", L"D:\\Shared\\Team files\\");
    const wchar_t* const rows[][2] = {{L"Projects", L"C:\\Projects"},
                                      {L"Team files", L"D:\\Shared\\Team files"},
                                      {L"Photos", L"E:\\Pictures\\2026"},
                                      {L"Invoices", L"C:\\Office\\Invoices"},
                                      {L"Archive", L"\\\\server\\archive"}};
    for (const wchar_t* version : test::kVersions) {
        sandbox.PlantDword(test::PlacesKey(version), L"ItemSize", 0);
        for (int slot = 0; slot < 5; ++slot) {
            test::PlantPlace(sandbox, version, slot, rows[slot][0], rows[slot][1]);
        }
    }
}

// Dispatches until the queue is empty: then the window has painted and has nothing left to do.
// False when it never empties (something keeps posting), which would make any figure meaningless.
bool PumpUntilIdle(ui::MainWindow& form) {
    MSG msg{};
    for (int dispatched = 0; dispatched < 100000; ++dispatched) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            return true;
        }
        if (!form.PreTranslateMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return false;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

// How long one start took, in milliseconds.
struct Stretch {
    double total = 0;   // entry to shown and idle
    double create = 0;  // entry to the window created (Create or CreateBare returned)
};

// One start in a private HKCU that was planted beforehand; the start counter says a later start,
// so no donation prompt shows, and recorders stand in for message boxes, picker and links.
class Start {
public:
    explicit Start(Kind kind) : kind_(kind) {
        sandbox_.PlantDword(StartCounter::kRegKey, L"Start Counter", 10);
        if (kind == Kind::AllPlaces) {
            PlantAllPlaces(sandbox_);
        }
    }
    ~Start() {
        if (form_ != nullptr) {
            form_->Destroy();
            PumpUntilIdle(*form_);
        }
    }
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;

    // Counter, when given, counts only the timed stretch: read it right after this returns.
    Stretch Run(bench::CallCounter* counter = nullptr) {
        if (counter != nullptr) {
            counter->Reset();
        }
        LARGE_INTEGER begin{};
        QueryPerformanceCounter(&begin);
        ui::AppServices services;
        services.dialogs = &dialogs_;
        services.folderPicker = &picker_;
        services.linkOpener = &links_;
        services.terminate = [] {};
        services.links = BuildLinkSettings();
        form_ = std::make_unique<ui::MainWindow>(services);
        created_ = kind_ == Kind::Bare ? form_->CreateBare() : form_->Create();
        LARGE_INTEGER created{};
        QueryPerformanceCounter(&created);
        form_->Show(SW_SHOW);
        idle_ = PumpUntilIdle(*form_);
        LARGE_INTEGER end{};
        QueryPerformanceCounter(&end);
        return {Milliseconds(begin, end), Milliseconds(begin, created)};
    }

    // Anything that would make the figure meaningless: a window that did not open, a box shown,
    // a link opened, or the planted places not on the pages.
    std::string Fault() const {
        if (!created_ || form_->Handle() == nullptr) {
            return "the window was not created";
        }
        if (!idle_) {
            return "the message queue never emptied";
        }
        if (!dialogs_.shown.empty()) {
            return "a message box showed: " + Utf8FromWide(dialogs_.shown.front().text);
        }
        if (!links_.calls.empty()) {
            return "a link was opened: " + Utf8FromWide(links_.calls.front().link);
        }
        if (kind_ == Kind::AllPlaces) {
            auto& windows = static_cast<ui::WindowsPage&>(*form_->FindPage(ui::kWindowsPageTag));
            auto& office = static_cast<ui::OfficePage&>(*form_->FindPage(ui::kOfficePageTag));
            // The Office page is not shown at start-up: its model holds what it loaded.
            if (!office.Shown().on || !windows.CustomBox(1).Checked() ||
                windows.Folder(4).Text() != L"D:\\Shared\\Team files\\" ||
                office.Shown().rows[4].name.empty()) {
                return "the planted places are not on the pages";
            }
        }
        return {};
    }

private:
    Kind kind_;
    test::RegistrySandbox sandbox_;
    test::RecordingDialogs dialogs_;
    test::FakeFolderPicker picker_;
    test::RecordingLinkOpener links_;
    std::unique_ptr<ui::MainWindow> form_;
    bool created_ = false;
    bool idle_ = false;
};

struct Timing {
    Stretch stretch;
    std::string fault;
    std::vector<bench::CallCounter::Count> counts;
};

Timing TimeOneStart(Kind kind, bench::CallCounter* counter = nullptr) {
    Start start(kind);
    Timing timing;
    timing.stretch = start.Run(counter);
    // Before Fault(): the counts are of the run alone.
    if (counter != nullptr) {
        timing.counts = counter->Counts();
    }
    timing.fault = start.Fault();
    return timing;
}

double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

// The runs of one kind.
struct Series {
    std::vector<double> total;
    std::vector<double> create;
    double first = 0;  // the first start of the kind in this process, before any warm-up
    double Median() const { return Quantile(total, 0.5); }
    std::string Describe() const {
        char text[200];
        std::snprintf(text, sizeof text,
                      "median %.1f ms (q1 %.1f, q3 %.1f; created after %.1f, shown and idle %.1f "
                      "later; first in process %.1f)",
                      Median(), Quantile(total, 0.25), Quantile(total, 0.75), Quantile(create, 0.5),
                      Median() - Quantile(create, 0.5), first);
        return text;
    }
};

// "total [most called first, up to five]" for the functions of one DLL.
std::string CallSummary(const std::vector<bench::CallCounter::Count>& counts, const char* dll) {
    uint64_t total = 0;
    std::string top;
    int listed = 0;
    for (const bench::CallCounter::Count& count : counts) {
        if (lstrcmpiA(count.dll.c_str(), dll) != 0 || count.calls == 0) {
            continue;
        }
        total += count.calls;
        if (listed++ < 5) {
            top += (top.empty() ? "" : ", ") + count.function + " " + std::to_string(count.calls);
        }
    }
    return std::to_string(total) + " [" + top + "]";
}

int Times(int runs) {
    Series series[3];
    // Kinds interleaved, so that whatever else the machine does weighs on each alike.
    for (int round = -kWarmUpRounds; round < runs; ++round) {
        for (int k = 0; k < 3; ++k) {
            const Timing timing = TimeOneStart(kKinds[k]);
            if (!timing.fault.empty()) {
                std::printf("FAULT (%s): %s\n", Describe(kKinds[k]), timing.fault.c_str());
                return 1;
            }
            if (round == -kWarmUpRounds) {
                series[k].first = timing.stretch.total;
            }
            if (round >= 0) {
                series[k].total.push_back(timing.stretch.total);
                series[k].create.push_back(timing.stretch.create);
            }
        }
    }
    const Series& bare = series[2];
    std::printf("(a) %d runs per kind after %d warm-up rounds, kinds interleaved\n", runs,
                kWarmUpRounds);
    std::printf("(a) bare window (same controls, no start-up work): %s\n", bare.Describe().c_str());
    for (int k = 0; k < 2; ++k) {
        const double ratio = series[k].Median() / bare.Median();
        std::printf(
            "(a) start-up to shown and idle, %s: %s | bare %.1f ms | ratio %.2f "
            "(target < 2: %s)\n",
            Describe(kKinds[k]), series[k].Describe().c_str(), bare.Median(), ratio,
            ratio < 2 ? "met" : "NOT met");
    }

    bench::CallCounter counter;
    counter.Watch("advapi32.dll", {"Reg"});
    counter.Watch("shell32.dll", {"SH", "Shell"});
    for (int k = 0; k < 3; ++k) {
        const Timing timing = TimeOneStart(kKinds[k], &counter);
        if (!timing.fault.empty()) {
            std::printf("FAULT (%s, counted): %s\n", Describe(kKinds[k]), timing.fault.c_str());
            return 1;
        }
        std::printf("(b) calls in one start-up, %s: registry %s; shell %s\n", Describe(kKinds[k]),
                    CallSummary(timing.counts, "advapi32.dll").c_str(),
                    CallSummary(timing.counts, "shell32.dll").c_str());
    }
    std::string watched;
    for (const bench::CallCounter::Count& count : counter.Counts()) {
        watched += (watched.empty() ? "" : " ") + count.function;
    }
    std::printf("(b) imports watched: %s\n", watched.c_str());
    return 0;
}

int Peak(const std::string& kindName) {
    std::optional<Kind> kind;
    if (kindName == "all") {
        kind = Kind::AllPlaces;
    } else if (kindName == "empty") {
        kind = Kind::Empty;
    } else if (kindName == "bare") {
        kind = Kind::Bare;
    } else if (kindName != "none") {
        std::printf("unknown kind %s\n", kindName.c_str());
        return 2;
    }
    // Kept open until the peak is read: the figure is of a process whose window is up.
    std::unique_ptr<Start> start;
    double ms = 0;
    if (kind) {
        start = std::make_unique<Start>(*kind);
        ms = start->Run().total;
        if (const std::string fault = start->Fault(); !fault.empty()) {
            std::printf("FAULT (%s): %s\n", Describe(*kind), fault.c_str());
            return 1;
        }
    }
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) {
        std::printf("GetProcessMemoryInfo failed: %lu\n", GetLastError());
        return 1;
    }
    std::printf("peak working set %s: %llu bytes (start-up %.2f ms, the first in this process)\n",
                kindName.c_str(), static_cast<unsigned long long>(memory.PeakWorkingSetSize), ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // As the program's entry does: a single-threaded apartment and the common controls.
    const HRESULT hrCom = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                                       ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    const std::string mode = argc > 1 ? argv[1] : "times";
    int result = 2;
    if (mode == "times") {
        const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRuns;
        result = Times(runs);
    } else if (mode == "peak" && argc > 2) {
        result = Peak(argv[2]);
    } else {
        std::printf("usage: lumendock_bench times [runs] | peak all|empty|bare|none\n");
    }
    std::fflush(stdout);
    if (SUCCEEDED(hrCom)) {
        CoUninitialize();
    }
    return result;
}
