// Watching the blocks of COM's task allocator.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <mutex>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace lumendock::test {

// Every block of COM's task allocator (the shell's too) that is alive, so that a test can tell
// which blocks an operation left behind. Registered once for the whole program: COM does not
// revoke a spy while blocks allocated under it are alive, and the shell keeps some for good.
class AllocationSpy : public IMallocSpy {
public:
    static AllocationSpy& Instance() {
        static AllocationSpy spy;
        static const HRESULT hr = CoRegisterMallocSpy(&spy);
        EXPECT_EQ(hr, S_OK) << "CoRegisterMallocSpy";
        return spy;
    }

    std::set<void*> Live() {
        std::lock_guard lock(mutex_);
        return live_;
    }
    bool IsLive(void* block) {
        std::lock_guard lock(mutex_);
        return live_.count(block) != 0;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IMallocSpy) {
            *object = static_cast<IMallocSpy*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives as long as the program.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T cbRequest) override { return cbRequest; }
    void* STDMETHODCALLTYPE PostAlloc(void* actual) override {
        std::lock_guard lock(mutex_);
        if (actual != nullptr) {
            live_.insert(actual);
        }
        return actual;
    }
    void* STDMETHODCALLTYPE PreFree(void* request, BOOL) override {
        std::lock_guard lock(mutex_);
        live_.erase(request);
        return request;
    }
    void STDMETHODCALLTYPE PostFree(BOOL) override {}
    SIZE_T STDMETHODCALLTYPE PreRealloc(void* request, SIZE_T cbRequest, void** newRequest,
                                        BOOL) override {
        std::lock_guard lock(mutex_);
        live_.erase(request);
        reallocating_ = request;
        *newRequest = request;
        return cbRequest;
    }
    void* STDMETHODCALLTYPE PostRealloc(void* actual, BOOL) override {
        std::lock_guard lock(mutex_);
        // A failed reallocation leaves the old block in place.
        void* alive = actual != nullptr ? actual : reallocating_;
        if (alive != nullptr) {
            live_.insert(alive);
        }
        reallocating_ = nullptr;
        return actual;
    }
    void* STDMETHODCALLTYPE PreGetSize(void* request, BOOL) override { return request; }
    SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T cbActual, BOOL) override { return cbActual; }
    void* STDMETHODCALLTYPE PreDidAlloc(void* request, BOOL) override { return request; }
    int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int actual) override { return actual; }
    void STDMETHODCALLTYPE PreHeapMinimize() override {}
    void STDMETHODCALLTYPE PostHeapMinimize() override {}

private:
    AllocationSpy() = default;
    std::mutex mutex_;
    std::set<void*> live_;
    void* reallocating_ = nullptr;
};

inline std::vector<void*> NewSince(const std::set<void*>& before, const std::set<void*>& after) {
    std::vector<void*> added;
    for (void* block : after) {
        if (before.count(block) == 0) {
            added.push_back(block);
        }
    }
    return added;
}

}  // namespace lumendock::test
