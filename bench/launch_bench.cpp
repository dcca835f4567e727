// The launch benchmark: whole launches, each a new process, from CreateProcess to the program's
// top-level window visible, and on to painted and idle. bench/run.sh runs it in the benchmark's
// own Wine prefix, whose HKCU it changes freely.
//
//   launch_bench <Lumendock.exe> <reference.exe> [other Lumendock.exe]
//   LUMENDOCK_LAUNCH_RUNS=15   rounds: one launch of each kind per round (at least 8, rounded up
//                              to a multiple of the number of kinds)
//
// Visible: the window of the kind's class (regedit: any top-level window of the process) is
// found visible by polling every millisecond. Painted and idle: after that, WaitForInputIdle has
// returned and a WM_NULL sent to the window has been answered, so the thread is in its message
// loop with the first painting done.
//
// Under Wine a program started after an idle gap or after another process's start-up shows its
// window 300 to 400 ms later than one started right after the previous launch ended. So the
// launches follow one another with nothing between them: the registry is set for the next launch
// while the previous one's window still stands (its figures taken), nothing is printed until the
// last round, and the order of the kinds turns every round so that each kind takes each place in
// the round equally often.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "store/Registry.h"
#include "store/StartCounter.h"

namespace {

using namespace lumendock;

constexpr int kMinimumRounds = 8;
constexpr int kDefaultRounds = 15;
constexpr DWORD kPatienceMs = 60000;

constexpr wchar_t kBar[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32\\PlacesBar";
constexpr const wchar_t* kOfficeVersions[] = {L"9.0", L"10.0", L"11.0", L"12.0"};

std::wstring OfficePlacesKey(const wchar_t* version) {
    return std::wstring(L"Software\\Microsoft\\Office\\") + version + L"\\Common\\Open Find\\Places";
}

void SetValue(const std::wstring& key, const wchar_t* name, DWORD type, const void* data,
              DWORD cbData) {
    UniqueHKey opened;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        opened.put(), nullptr) == ERROR_SUCCESS) {
        RegSetValueExW(opened.get(), name, 0, type, static_cast<const BYTE*>(data), cbData);
    }
}

void SetDword(const std::wstring& key, const wchar_t* name, DWORD value) {
    SetValue(key, name, REG_DWORD, &value, sizeof value);
}

void SetString(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    SetValue(key, name, REG_SZ, value.c_str(),
             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// No places anywhere: the state of a first install.
void ClearPlaces() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kBar);
    for (const wchar_t* version : kOfficeVersions) {
        RegDeleteTreeW(HKEY_CURRENT_USER, OfficePlacesKey(version).c_str());
    }
}

// Every place set: five Windows places, special folders and paths mixed; the Office places
// switched on with five rows in every version.
void PlantAllPlaces() {
    ClearPlaces();
    SetDword(kBar, L"Place0", 0x0000);  // Desktop
    SetString(kBar, L"Place1", L"C:\\Projects\\Lumendock\\");
    SetDword(kBar, L"Place2", 0x0005);  // My Documents
    SetDword(kBar, L"Place3", 0x0011);  // My Computer
    SetString(kBar, L"Place4", L"D:\\Shared\\Team files\\");
    const wchar_t* const rows[][2] = {{L"Projects", L"C:\\Projects"},
                                      {L"Team files", L"D:\\Shared\\Team files"},
                                      {L"Photos", L"E:\\Pictures\\2026"},
                                      {L"Invoices", L"C:\\Office\\Invoices"},
                                      {L"Archive", L"\\\\server\\archive"}};
    for (const wchar_t* version : kOfficeVersions) {
        const std::wstring places = OfficePlacesKey(version);
        SetDword(places, L"ItemSize", 0);
        for (int slot = 0; slot < 5; ++slot) {
            const std::wstring place =
                places + L"\\UserDefinedPlaces\\Place" + std::to_wstring(slot);
            SetString(place, L"Name", rows[slot][0]);
            SetString(place, L"Path", rows[slot][1]);
        }
    }
}

enum class Places { Untouched, Empty, All };

struct Kind {
    std::string name;
    std::wstring program;
    std::wstring windowClass;  // empty: any top-level window of the process
    Places places = Places::Untouched;
    std::vector<double> visible;
    std::vector<double> idle;
    std::vector<double> peakBytes;
    std::vector<std::vector<double>> visibleByPlace;  // [place in the round]
    int faults = 0;
};

Kind MakeKind(std::string name, std::wstring program, std::wstring windowClass,
              Places places = Places::Untouched) {
    Kind kind;
    kind.name = std::move(name);
    kind.program = std::move(program);
    kind.windowClass = std::move(windowClass);
    kind.places = places;
    return kind;
}

// HKCU as a launch of the kind needs it: its places, and a later start (no donation prompt, no
// link opened).
void PrepareRegistry(const Kind& kind) {
    if (kind.places == Places::Empty) {
        ClearPlaces();
    } else if (kind.places == Places::All) {
        PlantAllPlaces();
    }
    SetDword(StartCounter::kRegKey, L"Start Counter", 10);
}

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}

struct Search {
    DWORD processId;
    const std::wstring* windowClass;
    HWND found = nullptr;
    int visibleCount = 0;
};

BOOL CALLBACK OnTopLevelWindow(HWND hwnd, LPARAM lParam) {
    auto& search = *reinterpret_cast<Search*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    if (processId != search.processId || !IsWindowVisible(hwnd)) {
        return TRUE;
    }
    ++search.visibleCount;
    wchar_t className[128] = {};
    GetClassNameW(hwnd, className, 128);
    const bool matches = search.windowClass->empty() ? GetWindow(hwnd, GW_OWNER) == nullptr
                                                     : *search.windowClass == className;
    if (matches && search.found == nullptr) {
        search.found = hwnd;
    }
    return TRUE;
}

Search FindShownWindow(DWORD processId, const std::wstring& windowClass) {
    Search search{processId, &windowClass};
    EnumWindows(&OnTopLevelWindow, reinterpret_cast<LPARAM>(&search));
    return search;
}

std::wstring DirectoryOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

struct Launched {
    std::string fault;  // empty when the launch went as it should
    bool shown = false;  // the figures below were taken
    double visibleMs = 0;
    double idleMs = 0;
    double peakBytes = 0;
    bool nextPrepared = false;  // the registry is set for the next launch
};

// One launch. Once its figures are taken, and before its window is closed, HKCU is set for the
// next launch (when there is one), so that the next process starts right after this one ends.
Launched Launch(const Kind& kind, const Kind* next) {
    Launched launched;
    std::wstring commandLine = L"\"" + kind.program + L"\"";
    const std::wstring directory = DirectoryOf(kind.program);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const double start = Now();
    if (!CreateProcessW(kind.program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, directory.empty() ? nullptr : directory.c_str(), &startup,
                        &process)) {
        launched.fault = "CreateProcess failed: " + std::to_string(GetLastError());
        return launched;
    }
    CloseHandle(process.hThread);
    HWND window = nullptr;
    for (;;) {
        const Search search = FindShownWindow(process.dwProcessId, kind.windowClass);
        if (search.found != nullptr) {
            window = search.found;
            break;
        }
        if (Now() - start > kPatienceMs ||
            WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            launched.fault = "no window showed";
            break;
        }
        Sleep(1);
    }
    if (window != nullptr) {
        const double visible = Now();
        WaitForInputIdle(process.hProcess, kPatienceMs);
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kPatienceMs, &answer)) {
            launched.fault = "the window never answered";
        }
        const double idle = Now();
        if (FindShownWindow(process.dwProcessId, kind.windowClass).visibleCount > 1) {
            launched.fault = "another window showed (a message box?)";
        }
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
            launched.peakBytes = static_cast<double>(memory.PeakWorkingSetSize);
        }
        launched.shown = true;
        launched.visibleMs = visible - start;
        launched.idleMs = idle - start;
        if (next != nullptr) {
            PrepareRegistry(*next);
            launched.nextPrepared = true;
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process.hProcess, kPatienceMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, kPatienceMs);
        if (launched.fault.empty()) {
            launched.fault = "the program did not end after WM_CLOSE";
        }
    }
    CloseHandle(process.hProcess);
    return launched;
}

// The order of the kinds in a round: a Latin square whose rows turn by one each round, so that
// over every `count` rounds each kind takes each place once. Its first row runs 0, 1, n-1, 2,
// n-2, ... (a Williams square): with an even count each kind also follows each other kind once,
// so no kind always comes right after the same one.
std::vector<size_t> OrderOfRound(size_t count, int round) {
    std::vector<size_t> order;
    for (size_t place = 0; place < count; ++place) {
        const size_t first = place % 2 == 1 ? (place + 1) / 2 : (count - place / 2) % count;
        order.push_back((first + static_cast<size_t>(round)) % count);
    }
    return order;
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

std::wstring WideArgument(const char* text) {
    const int cch = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(cch, 1)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), cch);
    wide.resize(wide.size() - 1);
    return wide;
}

std::string Row(const char* label, const std::vector<double>& values, double reference,
                double regedit) {
    char text[200];
    const double median = Quantile(values, 0.5);
    std::snprintf(text, sizeof text, "%-8s median %7.1f ms (q1 %7.1f, q3 %7.1f) | x%.2f of reference, x%.2f of regedit",
                  label, median, Quantile(values, 0.25), Quantile(values, 0.75),
                  median / reference, median / regedit);
    return text;
}

std::string ByPlace(const Kind& kind) {
    std::string text = "visible by place in the round:";
    for (size_t place = 0; place < kind.visibleByPlace.size(); ++place) {
        char figure[40];
        std::snprintf(figure, sizeof figure, "%s %zu: %.1f", place == 0 ? "" : ",", place + 1,
                      Quantile(kind.visibleByPlace[place], 0.5));
        text += figure;
    }
    return text + " ms (medians)";
}

void PrintFaults(const std::vector<std::string>& faults) {
    for (const std::string& fault : faults) {
        std::printf("%s\n", fault.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    if (argc < 3) {
        std::printf("usage: launch_bench <Lumendock.exe> <reference.exe> [other Lumendock.exe]\n");
        return 2;
    }
    int asked = kDefaultRounds;
    if (const char* text = std::getenv("LUMENDOCK_LAUNCH_RUNS")) {
        asked = std::atoi(text);
    }

    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    std::vector<Kind> kinds = {
        MakeKind("Lumendock, empty registry", WideArgument(argv[1]), L"TfrmPlacesBar",
                 Places::Empty),
        MakeKind("Lumendock, every place set", WideArgument(argv[1]), L"TfrmPlacesBar",
                 Places::All),
        MakeKind("reference bare window", WideArgument(argv[2]), L"LumendockReferenceWindow"),
        MakeKind("regedit", std::wstring(windows) + L"\\regedit.exe", L""),
    };
    if (argc > 3) {
        kinds.push_back(MakeKind("other build, empty registry", WideArgument(argv[3]),
                                 L"TfrmPlacesBar", Places::Empty));
        kinds.push_back(MakeKind("other build, every place set", WideArgument(argv[3]),
                                 L"TfrmPlacesBar", Places::All));
    }
    const size_t count = kinds.size();
    for (Kind& kind : kinds) {
        kind.visibleByPlace.resize(count);
    }
    const int perTurn = static_cast<int>(count);
    const int rounds = (std::max(asked, kMinimumRounds) + perTurn - 1) / perTurn * perTurn;

    // One untimed launch of each kind first (the files in the page cache, the wineserver warm),
    // then the rounds, all in one run.
    struct Slot {
        size_t kind;
        int round;  // -1: untimed
        size_t place;
    };
    std::vector<Slot> schedule;
    for (size_t kind = 0; kind < count; ++kind) {
        schedule.push_back({kind, -1, kind});
    }
    for (int round = 0; round < rounds; ++round) {
        const std::vector<size_t> order = OrderOfRound(count, round);
        for (size_t place = 0; place < count; ++place) {
            schedule.push_back({order[place], round, place});
        }
    }

    // A launch that goes wrong is said (after the last round) and left out; more than one of a
    // kind ends the benchmark.
    std::vector<std::string> faults;
    bool prepared = false;
    for (size_t i = 0; i < schedule.size(); ++i) {
        const Slot& slot = schedule[i];
        Kind& kind = kinds[slot.kind];
        if (!prepared) {  // the first launch, or one after a launch whose window never showed
            PrepareRegistry(kind);
        }
        const Kind* next = i + 1 < schedule.size() ? &kinds[schedule[i + 1].kind] : nullptr;
        const Launched launched = Launch(kind, next);
        prepared = launched.nextPrepared;
        if (slot.round >= 0 && launched.shown) {
            kind.visible.push_back(launched.visibleMs);
            kind.idle.push_back(launched.idleMs);
            kind.peakBytes.push_back(launched.peakBytes);
            kind.visibleByPlace[slot.place].push_back(launched.visibleMs);
        }
        if (!launched.fault.empty()) {
            faults.push_back("FAULT (" + kind.name + ", " +
                             (slot.round < 0 ? std::string("untimed launch")
                                             : "round " + std::to_string(slot.round + 1)) +
                             "): " + launched.fault);
            if (slot.round >= 0 && ++kind.faults > 1) {
                PrintFaults(faults);
                return 1;
            }
        }
    }

    PrintFaults(faults);
    const Kind& reference = kinds[2];
    const Kind& regedit = kinds[3];
    std::printf("%d rounds of the %zu kinds, a new process each launch", rounds, count);
    if (rounds != asked) {
        std::printf(" (%d asked, rounded up to whole turns of the order)", asked);
    }
    std::printf(";\norder rotated each round: each kind %d times in each place, after each other kind"
                " once every %zu rounds;\nnothing run between launches, figures worked out after"
                " the last round\n",
                rounds / perTurn, count);
    std::printf("order of rounds 1-%zu (then again):", count);
    for (int round = 0; round < perTurn; ++round) {
        std::printf("%s", round == 0 ? "" : " |");
        for (const size_t kind : OrderOfRound(count, round)) {
            std::printf(" %zu", kind + 1);
        }
    }
    std::printf("\n");
    // What the place alone costs, whatever the kind: each launch against its kind's median.
    std::printf("every kind, visible by place in the round against the kind's median:");
    for (size_t place = 0; place < count; ++place) {
        std::vector<double> shares;
        for (const Kind& kind : kinds) {
            const double median = Quantile(kind.visible, 0.5);
            for (const double ms : kind.visibleByPlace[place]) {
                shares.push_back(ms / median);
            }
        }
        std::printf("%s %zu: x%.2f", place == 0 ? "" : ",", place + 1, Quantile(shares, 0.5));
    }
    std::printf(" (medians)\n");
    for (size_t number = 0; number < count; ++number) {
        const Kind& kind = kinds[number];
        std::printf("[%zu] %s:\n", number + 1, kind.name.c_str());
        std::printf("  %s\n", Row("visible", kind.visible, Quantile(reference.visible, 0.5),
                                  Quantile(regedit.visible, 0.5))
                                  .c_str());
        std::printf("  %s\n", Row("idle", kind.idle, Quantile(reference.idle, 0.5),
                                  Quantile(regedit.idle, 0.5))
                                  .c_str());
        std::printf("  %s\n", ByPlace(kind).c_str());
        std::printf("  peak working set median %.0f bytes (%+.2f MiB against the reference)\n",
                    Quantile(kind.peakBytes, 0.5),
                    (Quantile(kind.peakBytes, 0.5) - Quantile(reference.peakBytes, 0.5)) /
                        1048576.0);
    }
    // Every launch in the order of the rounds, for a look at the spread (the slow group, if any).
    std::printf("each launch, visible ms:\n");
    for (const Kind& kind : kinds) {
        std::printf("  %-30s", kind.name.c_str());
        for (const double ms : kind.visible) {
            std::printf(" %.0f", ms);
        }
        std::printf("\n");
    }
    std::fflush(stdout);
    return 0;
}
