// Seeded random registry data for the hostile-registry test: any type, any size, bytes without
// meaning, and often enough a value a real profile holds, so that the normal paths run too.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "support/RegistrySandbox.h"

namespace lumendock::test {

// splitmix64: a few lines, and the same sequence on every compiler and library, which the
// standard distributions do not promise; a replayed seed must plant the same bytes.
class HostileRandom {
public:
    explicit HostileRandom(uint64_t seed) : state_(seed) {}

    uint64_t Next();
    // 0 .. bound-1 (bound > 0).
    uint32_t Below(uint32_t bound);
    bool OneIn(uint32_t n) { return Below(n) == 0; }
    template <typename T, size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(static_cast<uint32_t>(N))];
    }
    Bytes RandomBytes(size_t cb);

private:
    uint64_t state_;
};

// The seed of the iteration after the one seeded with `seed`: each iteration can be replayed
// alone from its own seed.
uint64_t NextIterationSeed(uint64_t seed);

// What the program reads from a value; it decides what a plausible value looks like.
enum class ValueRole {
    WindowsPlace,  // PlacesBar\PlaceN: a special-folder number or a folder path
    ItemSize,      // the Office switch: REG_DWORD 0 is on
    PlaceName,     // an Office place's Name
    PlacePath,     // an Office place's Path
    StartCounter,  // REG_DWORD number of starts
    InstallTime,   // REG_BINARY OLE date
    Neighbour,     // something the program must leave alone
};

// How far from a real profile a value strays.
enum class Hostility {
    Tame,  // left out, or what a real profile holds
    Wild,  // often any type, size and bytes
    Huge,  // 1 MiB or a byte more: each costs time, so the caller decides how rarely
};

// A random value for the role, or none (the value is left out).
std::optional<RegValue> HostileValue(HostileRandom& random, ValueRole role, Hostility hostility);

// A random text for an edit of the window: folders, names, blanks, control characters, long.
std::wstring HostileText(HostileRandom& random);

// The text with the case of each letter chosen at random: the registry ignores case in names.
std::wstring ScrambleCase(HostileRandom& random, const std::wstring& text);

}  // namespace lumendock::test
