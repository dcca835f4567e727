#include "shell/FolderProbe.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "base/Handle.h"

namespace lumendock::shell {

namespace {

// The runtime's mutex makes a kernel event the first time two threads meet on it, which then
// lives as long as the window; a handle count taken before and after some work would depend on
// when that first meeting happened. A critical section waits without one (Vista on, Wine) or has
// it made at once (the high bit of the spin count, XP).
class Lock {
public:
    Lock() { InitializeCriticalSectionAndSpinCount(&section_, 0x80000000u); }
    ~Lock() { DeleteCriticalSection(&section_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    void lock() { EnterCriticalSection(&section_); }
    void unlock() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

}  // namespace

FolderState CheckFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FolderState::Exists
                                                             : FolderState::Missing;
    }
    // Only an answer that the folder is not there makes it missing: a check refused, out of
    // memory or timed out cannot tell, and must never mark an existing folder missing.
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_NOT_READY:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return FolderState::Missing;
        default:
            return FolderState::Unknown;
    }
}

// Lives as long as the last thread that checks: a check that hangs past the window's end still
// has somewhere to put its answer (which nobody takes).
struct FolderProbe::Shared {
    struct Slot {
        unsigned generation = 0;
        std::optional<std::wstring> pending;  // asked, not yet taken up by the worker
        bool working = false;                 // a thread checks for this key now
        std::optional<Answer> answer;         // checked, not yet taken by the window
    };
    Lock mutex;
    HWND window;
    UINT message;
    FolderCheck check;
    bool cancelled = false;
    std::map<int, Slot> slots;
};

FolderProbe::FolderProbe(HWND window, UINT message, FolderCheck check)
    : shared_(std::make_shared<Shared>()) {
    shared_->window = window;
    shared_->message = message;
    shared_->check = std::move(check);
}

FolderProbe::~FolderProbe() {
    const std::lock_guard lock(shared_->mutex);
    shared_->cancelled = true;
    shared_->slots.clear();
}

void FolderProbe::Ask(int key, const std::wstring& path) {
    bool start = false;
    {
        const std::lock_guard lock(shared_->mutex);
        Shared::Slot& slot = shared_->slots[key];
        ++slot.generation;
        slot.pending = path;
        slot.answer.reset();
        start = !slot.working;
        slot.working = true;
    }
    // One thread per key at a time: a hanging share holds up only its own edit. Nobody waits for
    // the thread, so its handle is closed at once.
    if (start) {
        auto work = std::make_unique<std::pair<std::shared_ptr<Shared>, int>>(shared_, key);
        const UniqueHandle thread(CreateThread(nullptr, 0, &FolderProbe::ThreadMain, work.get(),
                                                0, nullptr));
        if (thread) {
            work.release();  // the thread owns it now
        } else {
            // No thread to be had: the folder stays unchecked, and the next ask tries again.
            const std::lock_guard lock(shared_->mutex);
            shared_->slots[key].working = false;
        }
    }
}

DWORD WINAPI FolderProbe::ThreadMain(void* parameter) {
    const std::unique_ptr<std::pair<std::shared_ptr<Shared>, int>> work(
        static_cast<std::pair<std::shared_ptr<Shared>, int>*>(parameter));
    try {
        Work(work->first, work->second);
    } catch (...) {
        // Out of memory in a worker: its answer is lost, and nothing else may be.
    }
    return 0;
}

void FolderProbe::Forget(int key) {
    const std::lock_guard lock(shared_->mutex);
    Shared::Slot& slot = shared_->slots[key];
    ++slot.generation;
    slot.pending.reset();
    slot.answer.reset();
}

std::optional<FolderProbe::Answer> FolderProbe::TakeAnswer(WPARAM wParam) {
    const std::lock_guard lock(shared_->mutex);
    const auto found = shared_->slots.find(static_cast<int>(wParam));
    if (found == shared_->slots.end()) {
        return std::nullopt;
    }
    return std::exchange(found->second.answer, std::nullopt);
}

void FolderProbe::Work(std::shared_ptr<Shared> shared, int key) {
    for (;;) {
        std::wstring path;
        unsigned generation = 0;
        {
            const std::lock_guard lock(shared->mutex);
            const auto found = shared->slots.find(key);
            if (shared->cancelled || found == shared->slots.end() || !found->second.pending) {
                if (found != shared->slots.end()) {
                    found->second.working = false;
                }
                return;
            }
            path = std::exchange(found->second.pending, std::nullopt).value();
            generation = found->second.generation;
        }
        FolderState state = FolderState::Unknown;
        try {
            state = shared->check(path);
        } catch (...) {
            // A check that cannot tell says nothing of the folder.
            state = FolderState::Unknown;
        }
        const std::lock_guard lock(shared->mutex);
        const auto found = shared->slots.find(key);
        if (!shared->cancelled && found != shared->slots.end() &&
            found->second.generation == generation) {
            found->second.answer = Answer{key, path, state};
            PostMessageW(shared->window, shared->message, static_cast<WPARAM>(key), 0);
        }
    }
}

}  // namespace lumendock::shell
