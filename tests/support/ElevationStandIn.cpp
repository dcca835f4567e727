#include "support/ElevationStandIn.h"

#include <map>
#include <variant>

#include <gtest/gtest.h>

#include "base/FileBytes.h"
#include "base/Handle.h"
#include "store/ElevatedOutcome.h"
#include "store/RegImport.h"
#include "support/FaultInjection.h"
#include "support/PolicyKeys.h"

namespace lumendock::test {

namespace {

constexpr wchar_t kPolicies[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies";

ElevationStandIn* active = nullptr;

// The last parameter, which the program quotes.
std::wstring QuotedTail(const std::wstring& parameters) {
    const size_t close = parameters.rfind(L'"');
    const size_t open = close == std::wstring::npos || close == 0
                            ? std::wstring::npos
                            : parameters.rfind(L'"', close - 1);
    return open == std::wstring::npos ? std::wstring()
                                      : parameters.substr(open + 1, close - open - 1);
}

// A real process that has ended with that code: made suspended and ended at once, so that
// nothing of it runs.
HANDLE EndProcessWithCode(DWORD exitCode) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(system) + L"\\cmd.exe\" /c exit";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "CreateProcessW failed with " << GetLastError();
        return nullptr;
    }
    const UniqueHandle thread(process.hThread);
    TerminateProcess(process.hProcess, exitCode);
    WaitForSingleObject(process.hProcess, INFINITE);
    return process.hProcess;
}

// One ended process per exit code, handed out as a copy: a replay asks for hundreds, and
// starting as many processes makes Wine refuse one now and then under load.
HANDLE EndedProcess(DWORD exitCode) {
    static std::map<DWORD, UniqueHandle> ended;
    auto found = ended.find(exitCode);
    if (found == ended.end()) {
        const HANDLE process = EndProcessWithCode(exitCode);
        if (process == nullptr) {
            return nullptr;
        }
        found = ended.emplace(exitCode, UniqueHandle(process)).first;
    }
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), found->second.get(), GetCurrentProcess(), &copy, 0,
                         FALSE, DUPLICATE_SAME_ACCESS)) {
        ADD_FAILURE() << "DuplicateHandle failed with " << GetLastError();
        return nullptr;
    }
    return copy;
}

}  // namespace

void ProtectPolicyKeys(RegistrySandbox& sandbox) {
    // The deepest first: nothing can be created below a key that is already read-only.
    for (const wchar_t* key : {kBar, kComdlg32, kPolicies}) {
        sandbox.MakeReadOnly(key);
    }
}

void UnprotectPolicyKeys(RegistrySandbox& sandbox) {
    for (const wchar_t* key : {kPolicies, kComdlg32, kBar}) {
        sandbox.MakeWritable(key);
    }
}

ElevationStandIn::Reply ElevationStandIn::WithOwnRights() {
    return Ran([](const Call& call) {
        using enum ElevatedOutcome::Kind;
        std::variant<SettingsPlan, ImportRefusal> plan = ParseSettingsFile(call.request);
        if (const ImportRefusal* refusal = std::get_if<ImportRefusal>(&plan)) {
            return ExitCodeOf({.kind = Refused,
                               .cause = RefusalCause::NotImportable,
                               .line = static_cast<size_t>(refusal->line)});
        }
        try {
            ApplySettingsPlan(HKEY_CURRENT_USER, std::get<SettingsPlan>(plan));
        } catch (const PlanRefusal& e) {
            return ExitCodeOf({e.UndoFailed() ? LeftPartlyChanged : RegistryRefused, e.Operation(),
                               e.SystemError()});
        }
        return ExitCodeOf({Applied});
    });
}

ElevationStandIn::ElevationStandIn()
    : patch_("shell32.dll", "ShellExecuteExW", reinterpret_cast<void*>(&ShellExecuteExStandIn)) {
    EXPECT_EQ(active, nullptr) << "one stand-in at a time";
    active = this;
}

ElevationStandIn::~ElevationStandIn() {
    active = nullptr;
}

BOOL WINAPI ElevationStandIn::ShellExecuteExStandIn(SHELLEXECUTEINFOW* info) {
    // What follows stands for the prompt and another program: no fault replay counts its calls.
    const FaultInjector::Paused otherProgram;
    ElevationStandIn& self = *active;
    Call call;
    call.owner = info->hwnd;
    call.mask = info->fMask;
    call.verb = info->lpVerb != nullptr ? info->lpVerb : L"";
    call.file = info->lpFile != nullptr ? info->lpFile : L"";
    call.parameters = info->lpParameters != nullptr ? info->lpParameters : L"";
    call.requestPath = QuotedTail(call.parameters);
    try {
        call.request = ReadFileBytes(call.requestPath);
    } catch (const std::exception&) {
        call.request.clear();
    }
    call.ownerEnabled = call.owner == nullptr || IsWindowEnabled(call.owner) != FALSE;
    self.calls.push_back(call);

    Reply reply = self.fallback;
    if (!self.replies.empty()) {
        reply = std::move(self.replies.front());
        self.replies.pop_front();
    }
    if (reply.fail) {
        SetLastError(reply.error);
        return FALSE;
    }
    info->hProcess = EndedProcess(reply.step ? reply.step(call) : 0);
    return TRUE;
}

}  // namespace lumendock::test
