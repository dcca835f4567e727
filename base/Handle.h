// Move-only owners for the handles the program holds, and a one-off cleanup guard.
#pragma once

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
