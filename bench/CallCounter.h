// Counts this program's calls into chosen system functions: every import whose DLL and name match
// is pointed at a small stub that adds one to its counter and jumps on to the real function.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/ImportPatch.h"

namespace lumendock::bench {

struct CallStub;

class CallCounter {
public:
    struct Count {
        std::string dll;
        std::string function;
        uint64_t calls;
    };

    // Watches every import of dll whose name starts with one of the prefixes.
    void Watch(const char* dll, const std::vector<std::string>& prefixes);
    // Sets every counter back to zero.
    void Reset();
    // The counts, most calls first.
    std::vector<Count> Counts() const;

    CallCounter();
    ~CallCounter();
    CallCounter(const CallCounter&) = delete;
    CallCounter& operator=(const CallCounter&) = delete;

private:
    struct Watched {
        std::string dll;
        std::string function;
        CallStub* stub;
        std::unique_ptr<test::ImportPatch> patch;
    };

    CallStub* stubs_ = nullptr;  // executable memory, one stub per watched function
    std::vector<Watched> watched_;
};

}  // namespace lumendock::bench
