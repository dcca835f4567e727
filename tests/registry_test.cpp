// The registry accessor against Wine's real registry, in a sandboxed HKEY_CURRENT_USER.
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/Text.h"
#include "store/Registry.h"
#include "support/CaseName.h"
#include "support/RegistrySandbox.h"

namespace lumendock::test {
namespace {

// What a call gives: a value, or the message of the exception it throws.
struct Thrown {
    // The defaulted == compares this text exactly, so an expected Thrown matches only a message
    // identical to the one the accessor puts in its RegistryError.
    std::wstring message;
    bool operator==(const Thrown&) const = default;
};
// A case expects either a result or a failure in one field; variant equality needs the same
// alternative and equal contents, so a value never equals a Thrown, whatever it holds.
template <typename T>
using Outcome = std::variant<T, Thrown>;

// Only RegistryError becomes a Thrown; any other exception leaves the lambda and fails the test
// through gtest. T must be named at the call, since it cannot be deduced from F.
template <typename T, typename F>
Outcome<T> Capture(F&& call) {
    try {
        return call();
    } catch (const RegistryError& e) {
        return Thrown{e.Message()};
    }
}

// Builds the text shown when an outcome differs from what a case expects, for either alternative.
std::string Describe(const Outcome<int32_t>& outcome) {
    std::ostringstream out;
    if (const auto* value = std::get_if<int32_t>(&outcome)) {
        out << *value;
    } else {
        out << "throws \"" << Utf8FromWide(std::get<Thrown>(outcome).message) << '"';
    }
    return out.str();
}

// Prints at most the first 60 characters and the full length, so the megabyte case prints "xxx…"
// followed by "(1048576 chars)" instead of the whole value.
std::string Describe(const Outcome<std::wstring>& outcome) {
    std::ostringstream out;
    if (const auto* text = std::get_if<std::wstring>(&outcome)) {
        out << '"' << Utf8FromWide(text->substr(0, 60)) << "\" (" << text->size() << " chars)";
    } else {
        out << "throws \"" << Utf8FromWide(std::get<Thrown>(outcome).message) << '"';
    }
    return out.str();
}

// Bytes spelled out one by one, for data no helper builds: short DWORDs, odd byte counts, unknown
// types.
Bytes Raw(std::initializer_list<BYTE> bytes) {
    return Bytes(bytes);
}

// The accessor's calls in this file give paths with a leading backslash; the sandbox's helpers are
// handed the same string here.
constexpr wchar_t kKey[] = L"\\Software\\Lumendock Test";
// Every read case names its value V, so these two messages fit all of them: a type that does not
// suit the read, and data the registry would not hand over.
const Thrown kInvalid{L"Invalid data type for 'V'"};
const Thrown kGetFailed{L"Failed to get data for 'V'"};

// One value planted, or none, under kKey, with what ValueExists, GetDataType, ReadInteger and
// ReadString should each give for it.
struct ReadCase {
    const char* what;
    std::optional<RegValue> planted;  // none: no value of that name
    RegDataType type;
    Outcome<int32_t> integer;
    Outcome<std::wstring> text;
};

class RegistryReadTest : public SandboxTest, public ::testing::WithParamInterface<ReadCase> {};

// Each case starts from a sandbox holding only kKey and, if planted, the value V; all four reads
// run against the same value.
TEST_P(RegistryReadTest, ReadsEveryTypeAndSizeWithoutOverrun) {
    const ReadCase& c = GetParam();
    // The key is created even when nothing is planted, so OpenKey without create succeeds and the
    // missing-value case tests the value, not the key.
    sandbox.CreateKey(kKey);
    if (c.planted) {
        sandbox.Plant(kKey, L"V", c.planted->type, c.planted->data);
    }
    Registry registry;
    ASSERT_TRUE(registry.OpenKey(kKey, false));

    EXPECT_EQ(registry.ValueExists(L"V"), c.planted.has_value());
    EXPECT_EQ(registry.GetDataType(L"V"), c.type);
    const auto integer = Capture<int32_t>([&] { return registry.ReadInteger(L"V"); });
    EXPECT_EQ(integer, c.integer) << "ReadInteger gave " << Describe(integer) << ", expected "
                                  << Describe(c.integer);
    const auto text = Capture<std::wstring>([&] { return registry.ReadString(L"V"); });
    EXPECT_EQ(text, c.text) << "ReadString gave " << Describe(text) << ", expected "
                            << Describe(c.text);
}

// a is taken by value so it can be appended to and returned without touching the caller's bytes.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 1048576 characters, two megabytes as UTF-16, far past any first read, to show a long value is
// read whole.
const std::wstring kMegaText(1024 * 1024, L'x');
// A value is read in one call when it fits a path's worth of bytes (520), in two when it is longer.
const std::wstring kFillsFirstRead(MAX_PATH - 1, L'p');  // 520 bytes with its NUL
// Planted without its NUL it is 260 characters in exactly 520 bytes: the buffer of the first read
// is filled with no terminator in it, and all 260 characters must still come back.
const std::wstring kPastFirstRead(MAX_PATH, L'q');       // 522 bytes with its NUL

// The table pins a pattern: ReadInteger gives kGetFailed for any data longer than 4 bytes (8-byte
// DWORD, QWORD, long strings) and kInvalid for 4 bytes or fewer of another type, e.g. REG_SZ "0"
// with its NUL is 4 bytes. A short DWORD is zero-extended: bytes 34 12 give 0x1234. ReadString
// gives "" for a missing value and for empty data of any type, and kInvalid for other non-string
// data.
const ReadCase kReadCases[] = {
    {"missing value", std::nullopt, RegDataType::Unknown, kGetFailed, L""},
    {"DWORD", RegValue{REG_DWORD, DwordBytes(5)}, RegDataType::Integer, 5, kInvalid},
    {"DWORD all bits set", RegValue{REG_DWORD, DwordBytes(0xFFFFFFFF)}, RegDataType::Integer, -1,
     kInvalid},
    {"DWORD of 2 bytes is zero-extended", RegValue{REG_DWORD, Raw({0x34, 0x12})},
     RegDataType::Integer, 0x1234, kInvalid},
    {"DWORD without data", RegValue{REG_DWORD, {}}, RegDataType::Integer, 0, L""},
    {"DWORD of 8 bytes", RegValue{REG_DWORD, Concat(DwordBytes(1), DwordBytes(2))},
     RegDataType::Integer, kGetFailed, kInvalid},
    {"REG_SZ", RegValue{REG_SZ, TextBytes(L"C:\\Work\\")}, RegDataType::String, kGetFailed,
     L"C:\\Work\\"},
    {"REG_SZ of 4 bytes is no integer", RegValue{REG_SZ, TextBytes(L"0")}, RegDataType::String,
     kInvalid, L"0"},
    {"REG_SZ without its NUL", RegValue{REG_SZ, TextBytes(L"abc", false)}, RegDataType::String,
     kGetFailed, L"abc"},
    {"REG_SZ stops at the first NUL", RegValue{REG_SZ, TextBytes(std::wstring(L"ab\0cd", 5))},
     RegDataType::String, kGetFailed, L"ab"},
    {"REG_SZ with an odd byte count",
     RegValue{REG_SZ, Concat(TextBytes(L"abc", false), Raw({0x41}))}, RegDataType::String,
     kGetFailed, L"abc"},
    {"REG_SZ of one byte", RegValue{REG_SZ, Raw({0x41})}, RegDataType::String, kInvalid, L""},
    {"REG_SZ without data", RegValue{REG_SZ, {}}, RegDataType::String, kInvalid, L""},
    {"REG_SZ of a megabyte without NUL", RegValue{REG_SZ, TextBytes(kMegaText, false)},
     RegDataType::String, kGetFailed, kMegaText},
    {"REG_SZ filling the first read", RegValue{REG_SZ, TextBytes(kFillsFirstRead)},
     RegDataType::String, kGetFailed, kFillsFirstRead},
    {"REG_SZ of the first read without NUL", RegValue{REG_SZ, TextBytes(kPastFirstRead, false)},
     RegDataType::String, kGetFailed, kPastFirstRead},
    {"REG_SZ one character past the first read", RegValue{REG_SZ, TextBytes(kPastFirstRead)},
     RegDataType::String, kGetFailed, kPastFirstRead},
    {"REG_SZ outside any code page", RegValue{REG_SZ, TextBytes(L"D:\\表\\Ünïcödé")},
     RegDataType::String, kGetFailed, L"D:\\表\\Ünïcödé"},
    {"REG_EXPAND_SZ is not expanded", RegValue{REG_EXPAND_SZ, TextBytes(L"%USERPROFILE%\\Desktop")},
     RegDataType::ExpandString, kGetFailed, L"%USERPROFILE%\\Desktop"},
    {"REG_BINARY", RegValue{REG_BINARY, Raw({1, 2, 3})}, RegDataType::Binary, kInvalid, kInvalid},
    {"REG_BINARY without data", RegValue{REG_BINARY, {}}, RegDataType::Binary, kInvalid, L""},
    {"REG_MULTI_SZ", RegValue{REG_MULTI_SZ, TextBytes(std::wstring(L"a\0b\0", 4))},
     RegDataType::Unknown, kGetFailed, kInvalid},
    {"REG_QWORD", RegValue{REG_QWORD, Concat(DwordBytes(7), DwordBytes(0))}, RegDataType::Unknown,
     kGetFailed, kInvalid},
    {"REG_NONE of 4 bytes", RegValue{REG_NONE, DwordBytes(5)}, RegDataType::Unknown, kInvalid,
     kInvalid},
    {"an unknown type number", RegValue{0x12345, Raw({9})}, RegDataType::Unknown, kInvalid,
     kInvalid},
};

INSTANTIATE_TEST_SUITE_P(Cases, RegistryReadTest, ::testing::ValuesIn(kReadCases), CaseName());

using RegistryTest = SandboxTest;

// A failed open without create leaves both the accessor and the registry as they were.
TEST_F(RegistryTest, OpenKeyWithoutCreateNeitherCreatesNorDropsTheCurrentKey) {
    sandbox.CreateKey(L"Software\\Present");
    Registry registry;
    ASSERT_TRUE(registry.OpenKey(L"\\Software\\Present", false));
    const HKEY before = registry.CurrentKey();
    // A snapshot of the whole sandbox, to show that no part of the absent path was created on the
    // way.
    const RegistryTree tree = sandbox.Snapshot();

    LONG why = ERROR_SUCCESS;
    // Both Absent and Deeper are missing, so no intermediate key exists either.
    EXPECT_FALSE(registry.OpenKey(L"\\Software\\Absent\\Deeper", false, &why));
    EXPECT_EQ(why, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry.CurrentKey(), before);
    EXPECT_EQ(sandbox.Snapshot(), tree);
}

// A key is opened first, so an open relative to it would create Software\Elsewhere\Software\New…;
// the final check shows the path is taken from the root instead.
TEST_F(RegistryTest, OpenKeyCreatesThePathFromTheRootWhateverKeyIsOpen) {
    sandbox.CreateKey(L"Software\\Elsewhere");
    Registry registry;
    ASSERT_TRUE(registry.OpenKey(L"\\Software\\Elsewhere", false));

    ASSERT_TRUE(registry.OpenKey(L"\\Software\\New\\Deeper\\Key", true));
    registry.WriteInteger(L"N", 42);
    // Closed before the sandbox reads the value back through its own handle.
    registry.CloseKey();

    EXPECT_EQ(sandbox.Read(L"Software\\New\\Deeper\\Key", L"N"),
              (RegValue{REG_DWORD, DwordBytes(42)}));
    EXPECT_FALSE(sandbox.KeyExists(L"Software\\Elsewhere\\Software"));
}

TEST_F(RegistryTest, AKeyThatMayOnlyBeReadDoesNotOpen) {
    sandbox.PlantDword(L"Software\\Locked", L"N", 1);
    sandbox.MakeReadOnly(L"Software\\Locked");
    sandbox.CreateKey(L"Software\\Other");
    Registry registry;
    ASSERT_TRUE(registry.OpenKey(L"\\Software\\Other", false));
    const HKEY before = registry.CurrentKey();

    // With create as well, an existing key that may only be read is not opened, and no other key
    // replaces it; the key open before stays current each time.
    for (const bool canCreate : {false, true}) {
        SCOPED_TRACE(canCreate ? "with create" : "without create");
        LONG why = ERROR_SUCCESS;
        EXPECT_FALSE(registry.OpenKey(L"\\Software\\Locked", canCreate, &why));
        EXPECT_EQ(why, ERROR_ACCESS_DENIED);
        EXPECT_EQ(registry.CurrentKey(), before);
    }
}

// The sandbox makes Blocked's parent volatile, so a non-volatile child cannot be created there,
// and opening fails too because it does not exist.
TEST_F(RegistryTest, AKeyThatCanNeitherBeOpenedNorCreatedFails) {
    sandbox.MakeUncreatable(L"Software\\Volatile\\Blocked");
    Registry registry;
    LONG why = ERROR_SUCCESS;
    EXPECT_FALSE(registry.OpenKey(L"\\Software\\Volatile\\Blocked", true, &why));
    EXPECT_EQ(why, ERROR_CHILD_MUST_BE_VOLATILE);
    // No key was open before, and the failure does not leave one open.
    EXPECT_EQ(registry.CurrentKey(), nullptr);
    EXPECT_FALSE(sandbox.KeyExists(L"Software\\Volatile\\Blocked"));
}

// -1 is stored as four 0xFF bytes, 0x01020304 little-endian as 04 03 02 01, and an empty string as
// one UTF-16 NUL, two zero bytes, not as empty data.
TEST_F(RegistryTest, WritesStoreExactBytes) {
    Registry registry;
    ASSERT_TRUE(registry.OpenKey(kKey, true));
    registry.WriteInteger(L"Minus", -1);
    registry.WriteInteger(L"Number", 0x01020304);
    registry.WriteString(L"Text", L"C:\\表");
    registry.WriteString(L"Empty", L"");
    registry.CloseKey();

    EXPECT_EQ(sandbox.Read(kKey, L"Minus"), (RegValue{REG_DWORD, Raw({0xFF, 0xFF, 0xFF, 0xFF})}));
    EXPECT_EQ(sandbox.Read(kKey, L"Number"), (RegValue{REG_DWORD, Raw({4, 3, 2, 1})}));
    EXPECT_EQ(sandbox.Read(kKey, L"Text"), (RegValue{REG_SZ, TextBytes(L"C:\\表")}));
    EXPECT_EQ(sandbox.Read(kKey, L"Empty"), (RegValue{REG_SZ, Raw({0, 0})}));
}

TEST_F(RegistryTest, FailedWritesNameTheValue) {
    Registry registry;
    // The lambdas capture registry by reference, so they all write through the one accessor that
    // has no key open.
    struct {
        const char* what;
        std::function<void()> write;
        const wchar_t* message;
    } const cases[] = {
        {"integer, no key open", [&] { registry.WriteInteger(L"Place3", 1); },
         L"Failed to set data for 'Place3'"},
        {"string, no key open", [&] { registry.WriteString(L"Name", L"x"); },
         L"Failed to set data for 'Name'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Capture needs a value of type T, so the void write is followed by a dummy 0 that is
        // never compared.
        const auto outcome = Capture<int32_t>([&] {
            c.write();
            return 0;
        });
        EXPECT_EQ(outcome, Outcome<int32_t>(Thrown{c.message}));
    }

    // The open key is deleted under the accessor's feet.
    ASSERT_TRUE(registry.OpenKey(kKey, true));
    // A second accessor deletes the key while the first still holds it open; the write through
    // that stale handle must throw and name the value.
    Registry other;
    ASSERT_TRUE(other.DeleteKey(kKey));
    const auto outcome = Capture<int32_t>([&] {
        registry.WriteInteger(L"Gone", 1);
        return 0;
    });
    EXPECT_EQ(outcome, Outcome<int32_t>(Thrown{L"Failed to set data for 'Gone'"}));
}

// What a showing place words the failure from: the operation, the value and the system's code.
TEST_F(RegistryTest, AFailureSaysWhatWasDoneOnWhichValueAndTheSystemsCode) {
    sandbox.CreateKey(kKey);
    sandbox.Plant(kKey, L"Text", REG_SZ, TextBytes(L"0"));
    // Sentinel for the case whose system code is not pinned; the case then requires only a
    // non-zero code.
    constexpr long kAnyCode = -1;
    struct {
        const char* what;
        bool keyOpen;
        std::function<void(Registry&)> call;
        RegistryOperation attempted;
        const wchar_t* name;
        long systemError;  // kAnyCode: any but 0
    } const cases[] = {
        {"write, no key open", false, [](Registry& r) { r.WriteInteger(L"Place3", 1); },
         RegistryOperation::Write, L"Place3", ERROR_INVALID_HANDLE},
        {"read of a missing value", true, [](Registry& r) { r.ReadInteger(L"Missing"); },
         RegistryOperation::Read, L"Missing", ERROR_FILE_NOT_FOUND},
        // The registry read the value (4 bytes); its type is what failed.
        {"text read as a number", true, [](Registry& r) { r.ReadInteger(L"Text"); },
         RegistryOperation::CheckType, L"Text", 0},
        {"write to a key deleted meanwhile", true,
         [](Registry& r) {
             // The key is deleted after registry opened it, inside the call, so the write meets a
             // handle to a key that is gone.
             ASSERT_TRUE(Registry().DeleteKey(kKey));
             r.WriteString(L"Gone", L"x");
         },
         RegistryOperation::Write, L"Gone", kAnyCode},
    };
    // A fresh accessor for each case; the deleting case comes last, so earlier cases still find
    // kKey and its Text value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Registry registry;
        if (c.keyOpen) {
            ASSERT_TRUE(registry.OpenKey(kKey, true));
        }
        try {
            c.call(registry);
            // Reached only if the call returned normally; every case must throw a RegistryError.
            ADD_FAILURE() << "nothing was thrown";
        } catch (const RegistryError& e) {
            EXPECT_EQ(e.Attempted(), c.attempted);
            // Compared as UTF-8 so a mismatch prints readable names.
            EXPECT_EQ(Utf8FromWide(e.Name()), Utf8FromWide(c.name));
            if (c.systemError == kAnyCode) {
                EXPECT_NE(e.SystemError(), 0);
            } else {
                EXPECT_EQ(e.SystemError(), c.systemError);
            }
        }
    }
}

// Values and subkeys at several depths below Doomed, a value on its parent and another key held
// open, to show exactly how far the delete reaches.
TEST_F(RegistryTest, DeleteKeyTakesEverythingBelowAndLeavesTheParent) {
    sandbox.PlantDword(L"Software\\Top\\Doomed", L"A", 1);
    sandbox.PlantString(L"Software\\Top\\Doomed\\Sub1\\Deep", L"B", L"x");
    sandbox.CreateKey(L"Software\\Top\\Doomed\\Sub2");
    sandbox.PlantDword(L"Software\\Top", L"Kept", 2);
    sandbox.CreateKey(L"Software\\Open");
    Registry registry;
    ASSERT_TRUE(registry.OpenKey(L"\\Software\\Open", false));
    const HKEY before = registry.CurrentKey();

    EXPECT_TRUE(registry.DeleteKey(L"\\Software\\Top\\Doomed"));

    EXPECT_FALSE(sandbox.KeyExists(L"Software\\Top\\Doomed"));
    EXPECT_EQ(sandbox.Read(L"Software\\Top", L"Kept"), (RegValue{REG_DWORD, DwordBytes(2)}));
    // Deleting a tree elsewhere leaves the handle of the open key untouched.
    EXPECT_EQ(registry.CurrentKey(), before) << "the current key stays open";
}

TEST_F(RegistryTest, DeleteKeyReportsWhatItCouldNotDelete) {
    sandbox.PlantDword(L"Software\\Top\\Guarded", L"A", 1);
    sandbox.CreateKey(L"Software\\Top\\Guarded\\Free");
    sandbox.CreateKey(L"Software\\Top\\Guarded\\Locked");
    sandbox.MakeReadOnly(L"Software\\Top\\Guarded\\Locked");
    Registry registry;

    LONG why = ERROR_SUCCESS;
    EXPECT_FALSE(registry.DeleteKey(L"\\Software\\Absent", &why));
    EXPECT_EQ(why, ERROR_FILE_NOT_FOUND) << "an absent key says so";
    // Neither "\" nor "" deletes anything; Software remains afterwards.
    EXPECT_FALSE(registry.DeleteKey(L"\\")) << "the root is never deleted";
    EXPECT_FALSE(registry.DeleteKey(L""));
    EXPECT_TRUE(sandbox.KeyExists(L"Software"));

    // A subkey that may not be deleted keeps its parent, and the parent's values, alive.
    EXPECT_FALSE(registry.DeleteKey(L"\\Software\\Top\\Guarded", &why));
    EXPECT_EQ(why, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(sandbox.KeyExists(L"Software\\Top\\Guarded\\Locked"));
    EXPECT_EQ(sandbox.Read(L"Software\\Top\\Guarded", L"A"), (RegValue{REG_DWORD, DwordBytes(1)}));

    // The codes themselves, which an import's journal tells as the registry's reason.
    EXPECT_EQ(DeleteKeyTree(HKEY_CURRENT_USER, L"Software\\Absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DeleteKeyTree(HKEY_CURRENT_USER, L""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DeleteKeyTree(HKEY_CURRENT_USER, L"Software\\Top\\Guarded"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(sandbox.KeyExists(L"Software\\Top\\Guarded"));
}

// DeleteValue reports a missing value as a failure with ERROR_FILE_NOT_FOUND, while RemoveValue
// counts it as success; with no key open both fail with ERROR_INVALID_HANDLE.
TEST_F(RegistryTest, DeleteValue) {
    sandbox.PlantDword(kKey, L"ItemSize", 0);
    Registry registry;
    LONG why = ERROR_SUCCESS;
    EXPECT_FALSE(registry.DeleteValue(L"ItemSize", &why)) << "no key open";
    EXPECT_EQ(why, ERROR_INVALID_HANDLE);
    EXPECT_FALSE(registry.RemoveValue(L"ItemSize", &why)) << "no key open";
    EXPECT_EQ(why, ERROR_INVALID_HANDLE);
    ASSERT_TRUE(registry.OpenKey(kKey, false));
    EXPECT_TRUE(registry.DeleteValue(L"ItemSize", &why));
    EXPECT_EQ(why, ERROR_SUCCESS);
    EXPECT_FALSE(registry.DeleteValue(L"ItemSize", &why)) << "already gone";
    EXPECT_EQ(why, ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(registry.RemoveValue(L"ItemSize", &why)) << "gone is as asked";
    EXPECT_EQ(why, ERROR_SUCCESS);
    EXPECT_EQ(sandbox.Read(kKey, L"ItemSize"), std::nullopt);
}

}  // namespace
}  // namespace lumendock::test

namespace lumendock::test {
namespace {

// The fixtures every registry test stands on: if one stopped working, tests would pass for the
// wrong reason or write into the real hive.
TEST(RegistrySandboxTest, RedirectsHkcuAndLeavesNothingBehind) {
    std::wstring scratch;
    {
        RegistrySandbox sandbox;
        // Taken while the sandbox lives, to check after its destruction that its scratch key is
        // gone.
        scratch = sandbox.ScratchPath();
        Registry registry;
        ASSERT_TRUE(registry.OpenKey(L"\\Software\\Lumendock Sandbox Probe", true));
        registry.WriteInteger(L"N", 1);
        registry.CloseKey();
        EXPECT_TRUE(sandbox.KeyExists(L"Software\\Lumendock Sandbox Probe"));
    }
    UniqueHKey key;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Lumendock Sandbox Probe", 0, KEY_READ,
                            key.put()),
              ERROR_SUCCESS)
        << "the write reached the real HKEY_CURRENT_USER";
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, scratch.c_str(), 0, KEY_READ, key.put()),
              ERROR_SUCCESS)
        << "the scratch key was left behind";
}

TEST(RegistrySandboxTest, FaultTricksHoldUnderWine) {
    RegistrySandbox sandbox;
    sandbox.MakeReadOnly(L"Software\\ReadOnly");
    sandbox.MakeUncreatable(L"Software\\Volatile\\Blocked");
    UniqueHKey key;
    // Reading the read-only key is allowed, while asking for all access is denied.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ReadOnly", 0, KEY_READ, key.put()),
              ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ReadOnly", 0, KEY_ALL_ACCESS, key.put()),
              ERROR_ACCESS_DENIED);
    // Creating a non-volatile key under the volatile parent is refused with this code.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Volatile\\Blocked", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              ERROR_CHILD_MUST_BE_VOLATILE);
    // Passes if Elsewhere already exists or can be created as non-volatile under Software.
    EXPECT_TRUE(sandbox.KeyExists(L"Software\\Elsewhere") ||
                RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Elsewhere", 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.put(),
                                nullptr) == ERROR_SUCCESS)
        << "only the blocked key's parent is volatile";
}

}  // namespace
}  // namespace lumendock::test
