// The start counter against Wine's real registry, in a sandboxed HKEY_CURRENT_USER. The key and
// value names are spelled out here rather than taken from the counter, so that a wrong name fails.
#include <windows.h>
#include <oleauto.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "store/StartCounter.h"
#include "support/CaseName.h"
#include "support/RegistrySandbox.h"

namespace lumendock::test {
namespace {

// Key path relative to HKEY_CURRENT_USER, as the sandbox's paths are, where a default-constructed
// StartCounter is expected to keep both values; UsesTheGivenRootAndKey checks that it stays absent
// when another root and key are given.
const std::wstring kKey = L"Software\\Quorvatex\\Lumendock\\Default";
constexpr wchar_t kCounterName[] = L"Start Counter";
constexpr wchar_t kInstallName[] = L"InstallTime";

// The fixed clock, and an install time from an earlier start.
constexpr double kNow = 45678.625;
// An install time that is neither zero nor kNow, so the cases can tell a kept install time from
// one rewritten with the clock.
constexpr double kEarlier = 43000.25;

// The cast keeps the 32-bit pattern of negative counters, so -5 is planted and compared as
// 0xFFFFFFFB and INT_MIN as 0x80000000.
RegValue Dword(int32_t value) {
    return DwordValue(static_cast<uint32_t>(value));
}

// Install times are the raw bytes of a double under REG_BINARY; comparing bytes is what lets the
// NaN case expect equality at all.
RegValue Binary(double value) {
    return {REG_BINARY, DoubleBytes(value)};
}

// A counter with the clock fixed that records its first-start callback.
struct Counting {
    StartCounter counter;
    int firstStarts = 0;
    Counting() {
        counter.clock = [] { return kNow; };
        // The lambda captures this, so a Counting must stay where it was built; a copy or move
        // would still count into the original object.
        counter.onFirstStart = [this] { ++firstStarts; };
    }
};

// ReadOnly means the key exists but refuses writes; Uncreatable means the key cannot be created.
enum class KeyState { Writable, ReadOnly, Uncreatable };

struct StartCase {
    const char* what;
    std::optional<RegValue> counterBefore;  // none: no such value
    std::optional<RegValue> installBefore;
    std::optional<RegValue> counterAfter;
    std::optional<RegValue> installAfter;
    // Whether onFirstStart ran, exactly once, during this single CountStart.
    bool firstStart;
    // What Counter() reads back after the start, which for a refused write is the planted value or
    // 0.
    int counterReads;  // Counter() after the start
    KeyState key = KeyState::Writable;
};

class StartCaseTest : public SandboxTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartCaseTest, CountsOneStart) {
    const StartCase& c = GetParam();
    if (c.counterBefore) {
        sandbox.Plant(kKey, kCounterName, c.counterBefore->type, c.counterBefore->data);
    }
    if (c.installBefore) {
        sandbox.Plant(kKey, kInstallName, c.installBefore->type, c.installBefore->data);
    }
    if (c.key == KeyState::ReadOnly) {
        sandbox.MakeReadOnly(kKey);
    } else if (c.key == KeyState::Uncreatable) {
        sandbox.MakeUncreatable(kKey);
    }
    // Taken after planting and locking, so the only difference left to check is what CountStart
    // itself did.
    const RegistryTree before = sandbox.Snapshot();

    Counting counting;
    counting.counter.CountStart();

    EXPECT_EQ(sandbox.Read(kKey, kCounterName), c.counterAfter);
    EXPECT_EQ(sandbox.Read(kKey, kInstallName), c.installAfter);
    EXPECT_EQ(counting.firstStarts, c.firstStart ? 1 : 0);
    EXPECT_EQ(counting.counter.Counter(), c.counterReads);

    // Exactly the two values change, and the key with its parents appears when it was written.
    RegistryTree expected = before;
    // Only a writable key can have been created by the start; a refused key must leave the tree as
    // it was.
    if (c.key == KeyState::Writable) {
        AddKeyChain(expected, kKey);
    }
    // A value expected absent afterwards gets no entry, so it must have been absent before as
    // well.
    for (const auto& [name, value] :
         {std::pair{kCounterName, c.counterAfter}, std::pair{kInstallName, c.installAfter}}) {
        if (value) {
            expected.values[{kKey, name}] = *value;
        }
    }
    EXPECT_EQ(sandbox.Snapshot(), expected);
}

// The first start follows the counter read before the start being 0, whether missing, empty,
// longer than 4 bytes or really 0, not the counter written afterwards: -1 steps to 0 without a
// first start. The counter is read little-endian and zero extended, so 34 12 00 00 reads 0x1234
// and is rewritten as REG_DWORD 0x1235, and FF FF FF reads 0x00FFFFFF and becomes 0x01000000. The
// install time is replaced with kNow only when it reads as zero (0, minus 0, no data, more than 8
// bytes); NaN, 4 bytes or another type are kept.
const StartCase kStartCases[] = {
    {"fresh profile", std::nullopt, std::nullopt, Dword(1), Binary(kNow), true, 1},
    {"second start", Dword(1), Binary(kEarlier), Dword(2), Binary(kEarlier), false, 2},
    {"third start", Dword(2), Binary(kEarlier), Dword(3), Binary(kEarlier), false, 3},
    {"install time set but counter missing", std::nullopt, Binary(kEarlier), Dword(1),
     Binary(kEarlier), true, 1},
    {"install time 0 is replaced", Dword(3), Binary(0.0), Dword(4), Binary(kNow), false, 4},
    {"install time minus 0 is replaced", Dword(3), Binary(-0.0), Dword(4), Binary(kNow), false, 4},
    {"install time without data is replaced", Dword(3), RegValue{REG_BINARY, {}}, Dword(4),
     Binary(kNow), false, 4},
    {"install time of 4 bytes is kept", Dword(3), RegValue{REG_BINARY, Bytes{1, 2, 3, 4}}, Dword(4),
     RegValue{REG_BINARY, Bytes{1, 2, 3, 4}}, false, 4},
    {"install time of 12 bytes is replaced", Dword(3),
     RegValue{REG_BINARY, Bytes{0, 0, 0, 0, 0, 0xF0, 0x3F, 0x40, 1, 2, 3, 4}}, Dword(4),
     Binary(kNow), false, 4},
    {"install time NaN is kept", Dword(3), Binary(std::numeric_limits<double>::quiet_NaN()),
     Dword(4), Binary(std::numeric_limits<double>::quiet_NaN()), false, 4},
    {"install time of another type is kept", Dword(3), RegValue{REG_SZ, DoubleBytes(kEarlier)},
     Dword(4), RegValue{REG_SZ, DoubleBytes(kEarlier)}, false, 4},
    {"counter as REG_SZ of 4 bytes", RegValue{REG_SZ, Bytes{7, 0, 0, 0}}, Binary(kEarlier),
     Dword(8), Binary(kEarlier), false, 8},
    {"counter as REG_BINARY of 4 bytes", RegValue{REG_BINARY, Bytes{0x34, 0x12, 0, 0}},
     Binary(kEarlier), Dword(0x1235), Binary(kEarlier), false, 0x1235},
    {"counter of 2 bytes", RegValue{REG_DWORD, Bytes{0x01, 0x02}}, Binary(kEarlier), Dword(0x0202),
     Binary(kEarlier), false, 0x0202},
    {"counter of 3 bytes is zero extended", RegValue{REG_DWORD, Bytes{0xFF, 0xFF, 0xFF}},
     Binary(kEarlier), Dword(0x01000000), Binary(kEarlier), false, 0x01000000},
    {"counter without data", RegValue{REG_DWORD, {}}, Binary(kEarlier), Dword(1), Binary(kEarlier),
     true, 1},
    {"counter of 8 bytes", RegValue{REG_QWORD, Bytes{5, 0, 0, 0, 0, 0, 0, 0}}, Binary(kEarlier),
     Dword(1), Binary(kEarlier), true, 1},
    {"counter INT_MAX wraps", Dword(INT_MAX), Binary(kEarlier), Dword(INT_MIN), Binary(kEarlier),
     false, INT_MIN},
    {"negative counter", Dword(-5), Binary(kEarlier), Dword(-4), Binary(kEarlier), false, -4},
    {"counter minus 1 steps to 0", Dword(-1), Binary(kEarlier), Dword(0), Binary(kEarlier), false,
     0},
    {"read only key with a counter", Dword(4), Binary(kEarlier), Dword(4), Binary(kEarlier), false,
     4, KeyState::ReadOnly},
    {"read only key without values", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true,
     0, KeyState::ReadOnly},
    {"read only key with counter 0", Dword(0), Binary(0.0), Dword(0), Binary(0.0), true, 0,
     KeyState::ReadOnly},
    {"key cannot be created", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, 0,
     KeyState::Uncreatable},
};

INSTANTIATE_TEST_SUITE_P(Cases, StartCaseTest, ::testing::ValuesIn(kStartCases), CaseName());

using StartCounterTest = SandboxTest;

// With nothing ever stored, the counter reads 0 on each start, so each of the three starts fires
// the callback.
TEST_F(StartCounterTest, WithoutStorageEveryStartIsTheFirst) {
    sandbox.MakeUncreatable(kKey);
    const RegistryTree before = sandbox.Snapshot();
    Counting counting;
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        counting.counter.CountStart();
        EXPECT_EQ(counting.firstStarts, start);
        EXPECT_EQ(counting.counter.Counter(), 0);
        // An unreadable install time reads as 0.0 rather than failing.
        EXPECT_EQ(counting.counter.InstallTime(), 0.0);
    }
    // Failed writes leave no partial key or parent behind.
    EXPECT_EQ(sandbox.Snapshot(), before);
}

// Decoys with the same value names in the parent, a sibling, an unrelated key and at the ancestor
// must neither be read nor touched.
TEST_F(StartCounterTest, LeavesEverythingOutsideItsValuesAlone) {
    sandbox.PlantDword(L"Software\\Quorvatex\\Lumendock", L"Start Counter", 9);
    sandbox.PlantString(L"Software\\Quorvatex\\Lumendock\\Other", L"InstallTime", L"x");
    sandbox.PlantString(L"Software\\Quorvatex", L"Name", L"Quorvatex");
    sandbox.PlantDword(L"Software\\Elsewhere", L"Start Counter", 1);
    const RegistryTree before = sandbox.Snapshot();

    Counting counting;
    counting.counter.CountStart();
    counting.counter.CountStart();

    EXPECT_EQ(Without(sandbox.Snapshot(), kKey), Without(before, kKey));
    // Two starts from nothing give 2; the parent's counter of 9 was not picked up.
    EXPECT_EQ(sandbox.Read(kKey, kCounterName), Dword(2));
    EXPECT_EQ(counting.firstStarts, 1);
}

// Writing the counter and install time must not clear or rewrite the key's other values.
TEST_F(StartCounterTest, KeepsOtherValuesOfItsKey) {
    sandbox.PlantString(kKey, L"Language", L"en");
    sandbox.PlantDword(kKey, kCounterName, 6);
    StartCounter counter;
    counter.clock = [] { return kNow; };
    counter.CountStart();
    EXPECT_EQ(sandbox.Read(kKey, L"Language"), (RegValue{REG_SZ, TextBytes(L"en")}));
}

TEST_F(StartCounterTest, ReadingCreatesNothing) {
    const RegistryTree before = sandbox.Snapshot();
    // Counter() and InstallTime() work on a const counter, and reading a key that does not exist
    // gives 0 without creating it.
    const StartCounter counter;
    EXPECT_EQ(counter.Counter(), 0);
    EXPECT_EQ(counter.InstallTime(), 0.0);
    EXPECT_EQ(sandbox.Snapshot(), before);
}

// No value is cached: each read goes back to the registry, so values planted after the start are
// seen at once.
TEST_F(StartCounterTest, ReadsAnewOnEveryCall) {
    Counting counting;
    counting.counter.CountStart();
    ASSERT_EQ(counting.counter.Counter(), 1);

    sandbox.PlantDword(kKey, kCounterName, 41);
    sandbox.Plant(kKey, kInstallName, REG_BINARY, DoubleBytes(kEarlier));
    EXPECT_EQ(counting.counter.Counter(), 41);
    EXPECT_EQ(counting.counter.InstallTime(), kEarlier);

    // Five bytes are too many for the counter and nine too many for the install time; each reads
    // as 0.
    sandbox.Plant(kKey, kCounterName, REG_BINARY, Bytes{1, 2, 3, 4, 5});
    sandbox.Plant(kKey, kInstallName, REG_BINARY, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(counting.counter.Counter(), 0) << "more than 4 bytes cannot be read";
    EXPECT_EQ(counting.counter.InstallTime(), 0.0) << "more than 8 bytes cannot be read";
}

TEST_F(StartCounterTest, InstallTimeReadsShortDataZeroExtended) {
    // The low half of an 8-byte pattern whose high half is zero reads as the same double.
    const Bytes full = Bytes{0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0};
    // The install time is read whatever its type, and four bytes are padded with zero high bytes
    // before being taken as a double.
    sandbox.Plant(kKey, kInstallName, REG_DWORD, Bytes{0x11, 0x22, 0x33, 0x44});
    double expected = 0;
    std::memcpy(&expected, full.data(), sizeof expected);
    EXPECT_EQ(StartCounter().InstallTime(), expected);
}

TEST_F(StartCounterTest, UsesTheGivenRootAndKey) {
    sandbox.CreateKey(L"Software\\Root");
    UniqueHKey root;
    // The counter is handed this open handle as its root, so the key name it gets is resolved
    // below Software\Root.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Root", 0, KEY_ALL_ACCESS, root.put()),
              ERROR_SUCCESS);
    // Both levels of the relative key path are missing and must be created by the start.
    StartCounter counter(root.get(), L"Deeper\\Counter");
    counter.clock = [] { return kNow; };
    counter.CountStart();

    EXPECT_EQ(sandbox.Read(L"Software\\Root\\Deeper\\Counter", kCounterName), Dword(1));
    EXPECT_EQ(sandbox.Read(L"Software\\Root\\Deeper\\Counter", kInstallName), Binary(kNow));
    EXPECT_FALSE(sandbox.KeyExists(kKey));
}

TEST_F(StartCounterTest, FirstStartCallbackIsOptionalAndItsExceptionsPassThrough) {
    StartCounter counter;
    counter.clock = [] { return kNow; };
    // Leaving onFirstStart unset must not make a first start fail.
    EXPECT_NO_THROW(counter.CountStart());
    EXPECT_EQ(counter.Counter(), 1);

    // Resetting the counter to 0 makes the next start count as a first start again.
    sandbox.PlantDword(kKey, kCounterName, 0);
    counter.onFirstStart = [] { throw std::runtime_error("first start failed"); };
    EXPECT_THROW(counter.CountStart(), std::runtime_error);
    // The counter of 1 is already written when the callback throws, and the exception is not
    // swallowed.
    EXPECT_EQ(counter.Counter(), 1) << "the start is counted before the callback runs";
}

TEST_F(StartCounterTest, DefaultClockIsTheLocalTime) {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    double expected = 0;
    // The expected value is an OLE automation date: days since 30 December 1899, with the time of
    // day as the fraction.
    ASSERT_TRUE(SystemTimeToVariantTime(&local, &expected));
    // One minute in days, 1/1440, the allowed drift between the two clock readings.
    constexpr double kMinute = 1.0 / (24 * 60);
    EXPECT_NEAR(CurrentLocalOleDate(), expected, kMinute);

    StartCounter counter;
    // No clock is set here, so the install time written on this fresh start comes from the default
    // clock.
    counter.CountStart();
    EXPECT_NEAR(counter.InstallTime(), expected, kMinute);
}

}  // namespace
}  // namespace lumendock::test
