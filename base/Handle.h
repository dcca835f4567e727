// Move-only owners for the handles the program holds, each declared here once, and a one-off
// cleanup guard. The owners of what is drawn (GDI objects, icons, image lists) live beside the
// drawing helpers in base/Gdi.h; an item-id list, freed through the shell's allocator, in
// shell/ShellServices.h.
#pragma once
#include <windows.h>
#include <oaidl.h>

#include <utility>

namespace lumendock {

// Owns one handle and closes it with Close. Copying is blocked; put() frees the old handle first,
// so an owner can be passed straight to an API that returns a handle through a pointer.
template <typename T, auto Close>
class Owner {
public:
    Owner() = default;
    explicit Owner(T handle) : handle_(handle) {}
    ~Owner() { reset(); }

    Owner(Owner&& other) noexcept : handle_(other.release()) {}
    Owner& operator=(Owner&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    T get() const { return handle_; }
    explicit operator bool() const { return handle_ != T{}; }

    T release() { return std::exchange(handle_, T{}); }
    void reset(T handle = T{}) {
        T old = std::exchange(handle_, handle);
        if (old != T{}) {
            Close(old);
        }
    }
    T* put() {
        reset();
        return &handle_;
    }

private:
    T handle_{};
};

// Releases a COM interface; nothing for null.
inline void ReleaseInterface(IUnknown* unknown) {
    if (unknown != nullptr) {
        unknown->Release();
    }
}

// CommandLineToArgvW's array, one block of local memory.
inline void FreeArgv(wchar_t** argv) {
    LocalFree(argv);
}

// A kernel object: a file, process, thread or token. A file's "no handle" is
// INVALID_HANDLE_VALUE, which is never put into an owner.
using UniqueHandle = Owner<HANDLE, &CloseHandle>;
using UniqueHKey = Owner<HKEY, &RegCloseKey>;
// Memory the system allocated for the caller with LocalAlloc (FormatMessageW, SID strings).
using UniqueLocal = Owner<HLOCAL, &LocalFree>;
using UniqueArgv = Owner<wchar_t**, &FreeArgv>;
// A menu no window owns (a popup menu the program tracks).
using UniqueMenu = Owner<HMENU, &DestroyMenu>;
using UniqueUnknown = Owner<IUnknown*, &ReleaseInterface>;
using UniqueDispatch = Owner<IDispatch*, &ReleaseInterface>;
using UniqueMalloc = Owner<IMalloc*, &ReleaseInterface>;

// Runs a cleanup when the scope ends, however it ends.
template <typename F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() {
        if (armed_) {
            f_();
        }
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    void release() { armed_ = false; }

private:
    F f_;
    bool armed_ = true;
};

template <typename F>
[[nodiscard]] ScopeExit<F> scope_exit(F f) {
    return ScopeExit<F>(std::move(f));
}

}  // namespace lumendock
