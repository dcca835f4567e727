#include "CallCounter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace lumendock::bench {

#if !defined(__x86_64__)
#error "The counting stubs are x86-64 code; the benchmark runs the 64-bit build."
#endif

// Machine code rather than one C++ wrapper per function: the stub touches no argument register
// and no stack slot, so it serves every signature, and a function the program starts to import
// later is counted without anyone listing it here.
struct CallStub {
    uint8_t code[16];
    uint64_t calls;
    void* target;
};
static_assert(offsetof(CallStub, calls) == 16 && offsetof(CallStub, target) == 24);

namespace {

constexpr size_t kMaxStubs = 512;

void WriteStub(uint8_t* code) {
    // lock inc qword ptr [rip+8]: the counter 16 bytes on from the start, 8 from the next opcode.
    const uint8_t increment[] = {0xF0, 0x48, 0xFF, 0x05, 0x08, 0x00, 0x00, 0x00};
    // jmp qword ptr [rip+10]: the target at 24, 10 bytes on from the end of this instruction.
    const uint8_t jump[] = {0xFF, 0x25, 0x0A, 0x00, 0x00, 0x00};
    std::memcpy(code, increment, sizeof increment);
    std::memcpy(code + sizeof increment, jump, sizeof jump);
    code[14] = code[15] = 0xCC;  // int3: never reached
}

bool StartsWithAny(const std::string& name, const std::vector<std::string>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const std::string& prefix) { return name.rfind(prefix, 0) == 0; });
}

}  // namespace

CallCounter::CallCounter() {
    stubs_ = static_cast<CallStub*>(VirtualAlloc(nullptr, kMaxStubs * sizeof(CallStub),
                                                 MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
}

CallCounter::~CallCounter() {
    // The import table points back at the real functions before the stubs go.
    watched_.clear();
    if (stubs_ != nullptr) {
        VirtualFree(stubs_, 0, MEM_RELEASE);
    }
}

void CallCounter::Watch(const char* dll, const std::vector<std::string>& prefixes) {
    const auto watch = [&](const char* function, test::ImportSlot* slot) {
        if (!StartsWithAny(function, prefixes) || stubs_ == nullptr ||
            watched_.size() == kMaxStubs) {
            return;
        }
        CallStub* stub = &stubs_[watched_.size()];
        WriteStub(stub->code);
        stub->calls = 0;
        // Nothing calls through the table between the swap and the next line: one thread.
        auto patch = std::make_unique<test::ImportPatch>(slot, stub);
        stub->target = patch->Original();
        FlushInstructionCache(GetCurrentProcess(), stub, sizeof *stub);
        watched_.push_back({dll, function, stub, std::move(patch)});
    };
    test::ForEachImport(GetModuleHandleW(nullptr), dll, watch);
}

void CallCounter::Reset() {
    for (Watched& watched : watched_) {
        watched.stub->calls = 0;
    }
}

std::vector<CallCounter::Count> CallCounter::Counts() const {
    std::vector<Count> counts;
    for (const Watched& watched : watched_) {
        counts.push_back({watched.dll, watched.function, watched.stub->calls});
    }
    std::stable_sort(counts.begin(), counts.end(),
                     [](const Count& a, const Count& b) { return a.calls > b.calls; });
    return counts;
}

}  // namespace lumendock::bench
