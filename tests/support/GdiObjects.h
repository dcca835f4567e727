// Counting the GDI objects this process holds, for the leak checks.
#pragma once

#include <optional>

namespace lumendock::test {

// GDI objects alive in this process; empty when they cannot be counted here.
std::optional<int> LiveGdiObjects();

// True once the counter is seen to follow objects being created and freed.
bool GdiCounterWorks();

}  // namespace lumendock::test
