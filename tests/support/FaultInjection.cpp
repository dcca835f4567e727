#include "support/FaultInjection.h"

#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "support/ImportPatch.h"

namespace lumendock::test {

namespace {

#if !defined(__x86_64__)
#error "The stand-ins rely on x86-64's single calling convention; the tests run the 64-bit build."
#endif

// How a function tells its caller that it failed.
enum class Style {
    Status,   // returns the error code (the registry)
    Bool,     // FALSE, the error for GetLastError
    Handle,   // INVALID_HANDLE_VALUE, the error for GetLastError
    AllOnes,  // INVALID_FILE_SIZE, INVALID_FILE_ATTRIBUTES, the error for GetLastError
    Zero,     // 0 or a null pointer, the error for GetLastError
    HResult,  // the error as an HRESULT
};

constexpr size_t kTraceLength = 8192;

struct State {
    std::atomic<bool> armed{false};
    std::atomic<uint64_t> calls{0};
    std::atomic<uint64_t> failAt{0};
    std::atomic<DWORD> error{0};
    std::atomic<uint64_t> thenFailAt{0};
    std::atomic<DWORD> thenError{0};
    std::atomic<const char*> failed{nullptr};
    std::atomic<const char*> thenFailed{nullptr};
    std::atomic<const char*> trace[kTraceLength];
};
State state;

// The error to fail this call with; ERROR_SUCCESS lets it through.
DWORD CountCall(const char* name) {
    if (!state.armed.load()) {
        return ERROR_SUCCESS;
    }
    const uint64_t number = ++state.calls;
    if (number <= kTraceLength) {
        state.trace[number - 1] = name;
    }
    if (number == state.failAt.load()) {
        state.failed = name;
        return state.error.load();
    }
    if (number == state.thenFailAt.load()) {
        state.thenFailed = name;
        return state.thenError.load();
    }
    return ERROR_SUCCESS;
}

template <typename R>
R Failure(Style style, DWORD error) {
    if (style != Style::Status && style != Style::HResult) {
        SetLastError(error);
    }
    if constexpr (std::is_pointer_v<R>) {
        return style == Style::Handle ? static_cast<R>(INVALID_HANDLE_VALUE) : nullptr;
    } else {
        switch (style) {
            case Style::Status:
                return static_cast<R>(error);
            case Style::HResult:
                return static_cast<R>(HRESULT_FROM_WIN32(error));
            case Style::AllOnes:
                return static_cast<R>(~R{});
            default:
                return R{};
        }
    }
}

template <int Id, typename Fn>
struct StandIn;

template <int Id, typename R, typename... A>
struct StandIn<Id, R (*)(A...)> {
    static inline void* original = nullptr;
    static inline const char* name = nullptr;
    static inline Style style = Style::Status;
    static R WINAPI Call(A... args) {
        if (const DWORD error = CountCall(name); error != ERROR_SUCCESS) {
            return Failure<R>(style, error);
        }
        return reinterpret_cast<R (*)(A...)>(original)(args...);
    }
};

struct Entry {
    const char* dll;
    const char* name;
    void* standIn;
    void** original;
};

template <int Id, typename Fn>
Entry MakeEntry(const char* dll, const char* name, Style style) {
    using S = StandIn<Id, Fn>;
    S::name = name;
    S::style = style;
    return {dll, name, reinterpret_cast<void*>(&S::Call), &S::original};
}

#define LUMENDOCK_STAND_IN(dll, fn, style) \
    MakeEntry<__COUNTER__, decltype(&::fn)>(dll, #fn, Style::style)

const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        LUMENDOCK_STAND_IN("advapi32.dll", RegOpenKeyExW, Status),
        LUMENDOCK_STAND_IN("advapi32.dll", RegCreateKeyExW, Status),
        LUMENDOCK_STAND_IN("advapi32.dll", RegQueryValueExW, Status),
        LUMENDOCK_STAND_IN("advapi32.dll", RegSetValueExW, Status),
        LUMENDOCK_STAND_IN("advapi32.dll", RegDeleteValueW, Status),
        LUMENDOCK_STAND_IN("advapi32.dll", RegDeleteKeyW, Status),
        LUMENDOCK_STAND_IN("advapi32.dll", RegEnumKeyExW, Status),
        LUMENDOCK_STAND_IN("advapi32.dll", RegEnumValueW, Status),
        LUMENDOCK_STAND_IN("advapi32.dll", RegQueryInfoKeyW, Status),
        LUMENDOCK_STAND_IN("advapi32.dll", OpenProcessToken, Bool),
        LUMENDOCK_STAND_IN("advapi32.dll", GetTokenInformation, Bool),
        LUMENDOCK_STAND_IN("advapi32.dll", ConvertSidToStringSidW, Bool),
        LUMENDOCK_STAND_IN("advapi32.dll", ConvertStringSidToSidW, Bool),
        LUMENDOCK_STAND_IN("kernel32.dll", CreateFileW, Handle),
        LUMENDOCK_STAND_IN("kernel32.dll", ReadFile, Bool),
        LUMENDOCK_STAND_IN("kernel32.dll", WriteFile, Bool),
        LUMENDOCK_STAND_IN("kernel32.dll", FlushFileBuffers, Bool),
        LUMENDOCK_STAND_IN("kernel32.dll", MoveFileExW, Bool),
        LUMENDOCK_STAND_IN("kernel32.dll", ReplaceFileW, Bool),
        LUMENDOCK_STAND_IN("kernel32.dll", DeleteFileW, Bool),
        LUMENDOCK_STAND_IN("kernel32.dll", GetFileSize, AllOnes),
        LUMENDOCK_STAND_IN("kernel32.dll", GetFileAttributesW, AllOnes),
        LUMENDOCK_STAND_IN("kernel32.dll", GetTempPathW, Zero),
        LUMENDOCK_STAND_IN("kernel32.dll", GetTempFileNameW, Zero),
        LUMENDOCK_STAND_IN("kernel32.dll", GetModuleFileNameW, Zero),
        // The wait for the elevated step and its exit code. The plain WaitForSingleObject it
        // falls back on goes through: on a process handle it cannot fail, and the C++ runtime's
        // locks, linked into this program, wait through the same import.
        LUMENDOCK_STAND_IN("user32.dll", MsgWaitForMultipleObjects, AllOnes),
        LUMENDOCK_STAND_IN("kernel32.dll", GetExitCodeProcess, Bool),
        LUMENDOCK_STAND_IN("shell32.dll", SHGetFileInfoW, Zero),
        LUMENDOCK_STAND_IN("shell32.dll", SHGetSpecialFolderLocation, HResult),
        LUMENDOCK_STAND_IN("shell32.dll", SHParseDisplayName, HResult),
        LUMENDOCK_STAND_IN("shell32.dll", SHGetMalloc, HResult),
        LUMENDOCK_STAND_IN("shell32.dll", SHBindToParent, HResult),
        LUMENDOCK_STAND_IN("shell32.dll", SHDefExtractIconW, HResult),
        LUMENDOCK_STAND_IN("shell32.dll", SHGetPathFromIDListW, Zero),
        LUMENDOCK_STAND_IN("shell32.dll", ExtractIconExW, Zero),
        LUMENDOCK_STAND_IN("shell32.dll", CommandLineToArgvW, Zero),
        LUMENDOCK_STAND_IN("shell32.dll", DragQueryFileW, Zero),
        LUMENDOCK_STAND_IN("shell32.dll", DragQueryPoint, Bool),
        LUMENDOCK_STAND_IN("shell32.dll", ShellExecuteExW, Bool),
    };
    return entries;
}

// Imports that have no stand-in on purpose: closing and freeing always go through, and so do the
// calls that cannot fail (taking drops, letting a drop go, telling the shell of a change, which
// returns nothing, IsValidSid, which only looks at the bytes it is given and has no error to
// tell); the rest are the tests' own (the sandbox, its access lists, scratch files and folders)
// or the test framework's and the runtime's, with "File" in their names but nothing to do with
// files.
constexpr const char* kLeftAlone[] = {
    "RegCloseKey",
    "CloseHandle",
    "LocalFree",
    "ILFree",
    "DragAcceptFiles",
    "DragFinish",
    "SHChangeNotify",
    "IsValidSid",
    "ConvertStringSecurityDescriptorToSecurityDescriptorW",
    "RegOverridePredefKey",
    "RegSetKeySecurity",
    "RegGetKeySecurity",
    "RegDeleteTreeW",
    "RegFlushKey",
    "FindFirstFileW",
    "FindNextFileW",
    "GetTempFileNameA",
    "GetModuleFileNameA",
    "FileTimeToSystemTime",
    "GetSystemTimeAsFileTime",
};

// Every import from advapi32 (the registry, the token and SIDs) and shell32 is on the program's
// paths; of kernel32's many, those on files.
bool OnTheScenarioPaths(const char* dll, const char* name) {
    if (lstrcmpiA(dll, "kernel32.dll") == 0) {
        return std::strstr(name, "File") != nullptr;
    }
    return true;
}

std::vector<std::unique_ptr<ImportPatch>>& Patches() {
    static std::vector<std::unique_ptr<ImportPatch>> patches;
    return patches;
}

// The injector whose stand-ins are in place. A second one would take them for the system's
// functions, and each would then call itself.
std::atomic<const FaultInjector*> living{nullptr};

}  // namespace

FaultInjector::FaultInjector() {
    const FaultInjector* none = nullptr;
    if (!living.compare_exchange_strong(none, this)) {
        ADD_FAILURE() << "A second FaultInjector was made while one lives: refused";
        return;
    }
    for (const Entry& entry : Entries()) {
        auto patch = std::make_unique<ImportPatch>(entry.dll, entry.name, entry.standIn);
        if (*patch) {
            *entry.original = patch->Original();
            Patches().push_back(std::move(patch));
        }
    }
}

FaultInjector::~FaultInjector() {
    if (living.load() != this) {
        return;  // refused: the living one's stand-ins stay
    }
    Disarm();
    Patches().clear();
    living = nullptr;
}

void FaultInjector::Arm(uint64_t failAt, DWORD error, uint64_t thenFailAt, DWORD thenError) {
    state.armed = false;
    state.calls = 0;
    state.failAt = failAt;
    state.thenFailAt = failAt != 0 ? thenFailAt : 0;
    state.thenError = thenError;
    state.thenFailed = nullptr;
    state.error = error;
    state.failed = nullptr;
    state.armed = true;
}

void FaultInjector::Disarm() {
    state.armed = false;
}

FaultInjector::Paused::Paused() : wasArmed_(state.armed.exchange(false)) {}

FaultInjector::Paused::~Paused() {
    state.armed = wasArmed_;
}

uint64_t FaultInjector::Calls() const {
    return state.calls.load();
}

std::string FaultInjector::FailedFunction() const {
    const char* failed = state.failed.load();
    return failed != nullptr ? failed : "";
}

std::string FaultInjector::ThenFailedFunction() const {
    const char* failed = state.thenFailed.load();
    return failed != nullptr ? failed : "";
}

std::vector<std::string> FaultInjector::Trace() const {
    std::vector<std::string> trace;
    const uint64_t calls = std::min<uint64_t>(state.calls.load(), kTraceLength);
    for (uint64_t i = 0; i < calls; ++i) {
        const char* name = state.trace[i].load();
        trace.emplace_back(name != nullptr ? name : "?");
    }
    return trace;
}

std::vector<std::string> FaultInjector::Patched() const {
    std::vector<std::string> names;
    for (const Entry& entry : Entries()) {
        if (*entry.original != nullptr) {
            names.emplace_back(entry.name);
        }
    }
    return names;
}

std::vector<std::string> FaultInjector::Unpatched() {
    std::vector<std::string> names;
    for (const char* dll : {"advapi32.dll", "kernel32.dll", "shell32.dll"}) {
        ForEachImport(GetModuleHandleW(nullptr), dll, [&](const char* name, ImportSlot*) {
            const bool standIn =
                std::any_of(Entries().begin(), Entries().end(),
                            [&](const Entry& e) { return std::strcmp(e.name, name) == 0; });
            const bool leftAlone =
                std::any_of(std::begin(kLeftAlone), std::end(kLeftAlone),
                            [&](const char* alone) { return std::strcmp(alone, name) == 0; });
            if (OnTheScenarioPaths(dll, name) && !standIn && !leftAlone) {
                names.emplace_back(name);
            }
        });
    }
    return names;
}

}  // namespace lumendock::test
