#include "shell/Elevation.h"

#include <shellapi.h>

#include <string>

#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/Handle.h"
#include "store/ElevatedChange.h"
#include "store/UserSid.h"

namespace lumendock::shell {

namespace {

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD cch = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (cch == 0) {
            return {};
        }
        // Cut short, XP does not say so: only a path shorter than the buffer is whole.
        if (cch < path.size() || path.size() >= 32768) {
            path.resize(cch);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// A new file in the user's temporary folder that holds the request; gone when the owner goes.
// Once written it is held open to be deleted on close, so that the system removes it when the
// delete below is refused (a scanner holding it) and even when this process ends abruptly.
class RequestFile {
public:
    RequestFile() {
        wchar_t folder[MAX_PATH + 1] = {};
        const DWORD cchFolder = GetTempPathW(MAX_PATH + 1, folder);
        if (cchFolder == 0 || cchFolder > MAX_PATH) {
            Fail(L"the temporary folder",
                 cchFolder == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE);
        }
        wchar_t path[MAX_PATH] = {};
        if (GetTempFileNameW(folder, L"ldk", 0, path) == 0) {
            Fail(folder, GetLastError());
        }
        path_ = path;
    }
    ~RequestFile() { DeleteFileW(path_.c_str()); }
    RequestFile(const RequestFile&) = delete;
    RequestFile& operator=(const RequestFile&) = delete;

    const std::wstring& Path() const { return path_; }

    void Write(const std::string& bytes) {
        WriteFileBytes(path_, bytes);
        // Should the hold fail, the delete below still removes the file. Readers share deleting.
        const HANDLE file = CreateFileW(path_.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            removedOnClose_.reset(file);
        }
    }

private:
    [[noreturn]] static void Fail(const std::wstring& where, DWORD error) {
        throw Exception(L"Cannot write the request for administrator approval in " + where + L": " +
                            SystemErrorText(error),
                        static_cast<long>(error));
    }

    std::wstring path_;
    UniqueHandle removedOnClose_;
};

// The owner takes no input until the scope ends, and then comes back to the front.
class DisabledOwner {
public:
    explicit DisabledOwner(HWND owner)
        : owner_(owner), wasEnabled_(owner != nullptr && !EnableWindow(owner, FALSE)) {}
    ~DisabledOwner() {
        if (wasEnabled_) {
            EnableWindow(owner_, TRUE);
        }
        if (owner_ != nullptr) {
            SetForegroundWindow(owner_);
        }
    }
    DisabledOwner(const DisabledOwner&) = delete;
    DisabledOwner& operator=(const DisabledOwner&) = delete;

private:
    HWND owner_;
    bool wasEnabled_;
};

// Dispatches the thread's messages until the process ends, so that the windows keep painting.
// A quit asked for meanwhile is asked for again afterwards, for the loop it was meant for.
void WaitPumping(HANDLE process) {
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) {
            break;
        }
        if (woken != WAIT_OBJECT_0 + 1) {
            WaitForSingleObject(process, INFINITE);
            break;
        }
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = msg.wParam;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (quit) {
        PostQuitMessage(static_cast<int>(quitCode));
    }
}

}  // namespace

ElevatedRun RunElevatedChange(HWND owner, const ElevatedRequest& request) {
    DWORD sidError = ERROR_NO_TOKEN;
    const std::wstring sid = CurrentUserSid(&sidError);
    if (sid.empty()) {
        return {ElevatedRun::Kind::NotStarted, 0,
                sidError != ERROR_SUCCESS ? sidError : static_cast<DWORD>(ERROR_NO_TOKEN)};
    }
    const std::wstring program = ProgramPath();
    if (program.empty()) {
        return {ElevatedRun::Kind::NotStarted, 0, GetLastError()};
    }
    RequestFile file;
    file.Write(request.FileBytes());
    const std::wstring parameters =
        std::wstring(L"/") + kApplyForOption + L" " + sid + L" \"" + file.Path() + L"\"";

    // Disabled before the prompt: a prompt that is not on the secure desktop leaves the window
    // within reach while the call waits for it.
    const DisabledOwner disabled(owner);
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    execute.hwnd = owner;
    execute.lpVerb = L"runas";
    execute.lpFile = program.c_str();
    execute.lpParameters = parameters.c_str();
    execute.nShow = SW_HIDE;
    if (!ShellExecuteExW(&execute)) {
        const DWORD error = GetLastError();
        if (error == ERROR_CANCELLED) {
            return {ElevatedRun::Kind::Declined, 0, error};
        }
        return {ElevatedRun::Kind::NotStarted, 0, error != 0 ? error : ERROR_GEN_FAILURE};
    }
    const UniqueHandle process(execute.hProcess);
    if (!process) {
        return {ElevatedRun::Kind::NotStarted, 0, ERROR_INVALID_HANDLE};
    }
    WaitPumping(process.get());
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process.get(), &exitCode)) {
        // Approval was given and the step ran: it may well have made the change.
        return {ElevatedRun::Kind::Unread, 0, GetLastError()};
    }
    return {ElevatedRun::Kind::Finished, exitCode, ERROR_SUCCESS};
}

}  // namespace lumendock::shell
