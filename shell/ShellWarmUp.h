// Readies the shell on a worker thread while the window builds its controls.
#pragma once

#include <string>
#include <thread>

namespace lumendock::shell {

// The first request for the system image lists and the first icon lookup cost a cold process
// a hundred milliseconds and more; made here beforehand, the same calls on the window's thread
// find the shell's caches filled. Only caches are touched: what the window asks for later, it
// still asks for itself.
class ShellWarmUp {
public:
    // Starts at once; imageListPath as for GetSystemImageLists.
    explicit ShellWarmUp(std::wstring imageListPath);
    // Waits for the worker.
    ~ShellWarmUp();
    ShellWarmUp(const ShellWarmUp&) = delete;
    ShellWarmUp& operator=(const ShellWarmUp&) = delete;

    // Returns when the worker is done; then the shell is the window's thread's alone again.
    void Wait();

private:
    std::thread worker_;
};

}  // namespace lumendock::shell
