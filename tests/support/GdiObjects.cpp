#include "support/GdiObjects.h"

#include <windows.h>

#include <cstddef>

namespace lumendock::test {

// GDI objects alive in this process. GetGuiResources answers 0 under Wine, but Wine keeps its
// GDI handle table where Windows does, behind the PEB (GdiSharedHandleTable), one 24-byte entry
// per handle with its type at byte 14 (0 = free). Empty when the table cannot be read.
std::optional<int> LiveGdiObjects() {
#if defined(__x86_64__)
    const BYTE* peb = nullptr;
    asm("movq %%gs:0x60, %0" : "=r"(peb));
    const auto* table = *reinterpret_cast<const BYTE* const*>(peb + 0xF8);
    if (table == nullptr) {
        return std::nullopt;
    }
    int live = 0;
    for (size_t i = 0; i < 0x10000; ++i) {
        live += table[i * 24 + 14] != 0;
    }
    return live;
#else
    return std::nullopt;
#endif
}

// True once the counter is seen to follow objects being created and freed.
bool GdiCounterWorks() {
    const std::optional<int> before = LiveGdiObjects();
    if (!before) {
        return false;
    }
    HBRUSH brushes[10];
    for (HBRUSH& brush : brushes) {
        brush = CreateSolidBrush(RGB(1, 2, 3));
    }
    const std::optional<int> during = LiveGdiObjects();
    for (HBRUSH brush : brushes) {
        DeleteObject(brush);
    }
    const std::optional<int> after = LiveGdiObjects();
    return during && after && *during == *before + 10 && *after == *before;
}

}  // namespace lumendock::test
