// Whether folders exist, asked off the window's thread: a share that does not answer can keep
// GetFileAttributes waiting for many seconds, and the window must go on answering meanwhile.
// Each answer is posted to the window; the window takes it with TakeAnswer.
#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace lumendock::shell {

// What a check says of a folder; the page's mark and the Places Bar preview both show it.
enum class FolderState {
    Exists,   // a folder is there
    Missing,  // the system said nothing is there, or a file
    Unknown,  // the check could not tell: refused, out of memory, a share that does not answer
};

// The state of the folder at path. May block; never called on the window's thread.
using FolderCheck = std::function<FolderState(const std::wstring& path)>;
FolderState CheckFolder(const std::wstring& path);

// What the checks said, by path.
using KnownFolders = std::map<std::wstring, FolderState>;

class FolderProbe {
public:
    struct Answer {
        int key;
        std::wstring path;
        FolderState state;
    };

    // Answers arrive as `message` posted to window, wParam the key.
    FolderProbe(HWND window, UINT message, FolderCheck check = CheckFolder);
    // Answers not yet taken are dropped. A check still running is not waited for: it ends on
    // its own thread and posts nothing.
    ~FolderProbe();
    FolderProbe(const FolderProbe&) = delete;
    FolderProbe& operator=(const FolderProbe&) = delete;

    // Checks path for key (one key per edit); a newer ask for the same key replaces an older one
    // that has not answered, which then never answers.
    void Ask(int key, const std::wstring& path);
    // Forgets what was asked for key: no answer for it comes any more.
    void Forget(int key);
    // The answer that the posted message with this wParam announces; none when it was replaced
    // or already taken.
    std::optional<Answer> TakeAnswer(WPARAM wParam);

private:
    struct Shared;
    static void Work(std::shared_ptr<Shared> shared, int key);
    static DWORD WINAPI ThreadMain(void* parameter);
    std::shared_ptr<Shared> shared_;
};

}  // namespace lumendock::shell
