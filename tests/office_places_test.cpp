// The Office places store against Wine's real registry, in a sandboxed HKEY_CURRENT_USER. Key
// paths are spelled out here rather than taken from the store, so that a wrong path fails.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/Text.h"
#include "store/OfficePlaces.h"
#include "store/Slot.h"
#include "support/CaseName.h"
#include "support/OfficeKeys.h"
#include "support/RegistrySandbox.h"

namespace lumendock::test {
namespace {

// The per-version arrays in DetectCase and SwitchOffCase are sized by this count. Their rows list
// one entry per version in kVersions order: index 0 is 9.0, 1 is 10.0, 2 is 11.0 and 3 is 12.0, as
// the failure and detect tables show.
constexpr size_t kVersionCount = std::size(kVersions);

// The store names its keys from the root, with a leading backslash.
std::wstring FromRoot(std::wstring_view path) {
    // The sandbox helpers take paths without the leading backslash, and the store takes them with
    // it. For example, "Software\\Lumendock\\Values" becomes "\\Software\\Lumendock\\Values" here.
    return L"\\" + std::wstring(path);
}

// The bytes are taken by value, so the caller's buffer is untouched. The read table uses this to
// add one stray byte, which makes a value an odd number of bytes long.
Bytes Append(Bytes data, std::initializer_list<BYTE> more) {
    data.insert(data.end(), more);
    return data;
}

// What a successful write leaves in one version.
void AddPlace(RegistryTree& tree, std::wstring_view version, int slot, std::wstring_view name,
              std::wstring_view path) {
    // This mirrors a write onto an expected snapshot. Every key down to the place is added, and
    // Name and Path are stored as TextValue builds them. A write that stores another type, other
    // bytes or extra values then fails the comparison.
    const std::wstring key = PlaceKey(version, slot);
    AddKeyChain(tree, key);
    tree.values[{key, L"Name"}] = TextValue(name);
    tree.values[{key, L"Path"}] = TextValue(path);
}

// A null expected error becomes "". When a case that expects no error throws anyway, the
// comparison then fails and shows the real message instead of dereferencing null.
std::string Narrow(const wchar_t* text) {
    return text == nullptr ? "" : Utf8FromWide(text);
}

// Each test gets a fresh sandboxed registry through SandboxTest's sandbox member. That sandbox
// starts empty, which is why an empty RegistryTree can serve as the expected snapshot.
class OfficePlacesTest : public SandboxTest {
protected:
    // This must be declared before store: members are built in declaration order, and store is
    // constructed from it.
    Registry registry;
    OfficePlacesStore store{registry};
};

// ---------------------------------------------------------------------------------------------
// One version's switch

enum class KeyState { Absent, Present, ReadOnly, Uncreatable };

// One row covers a single Places key in version 10.0: how the key is set up, what ItemSize holds,
// and what the read must return, throw or report.
struct SwitchCase {
    const char* what;
    KeyState key;
    std::optional<RegValue> itemSize;  // none: no value
    bool on;
    const wchar_t* error;  // the RegistryError thrown, or null
    // When the key exists but refuses full access, or cannot be created, the read returns off
    // instead of throwing. It reports the system code through this out-parameter.
    long unopened = ERROR_SUCCESS;  // why the key did not open (it then reads as off)
};

// GoogleTest finds this overload by argument-dependent lookup. Failure output then names the row
// by its description instead of dumping its bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.what;
}

// Only REG_DWORD data of at most four bytes can be on. It is read as a little-endian number
// zero-extended to four bytes. So {0,0,1} is 0x10000, which is off, and 0x100 is off. Any value
// longer than four bytes fails with "Failed to get data". A shorter value of any other type fails
// with "Invalid data type": "0" with its NUL is 4 bytes, while "10" is 6.
const SwitchCase kSwitchCases[] = {
    {"no ItemSize", KeyState::Present, std::nullopt, false, nullptr},
    {"zero is on", KeyState::Present, DwordValue(0), true, nullptr},
    {"one is off", KeyState::Present, DwordValue(1), false, nullptr},
    {"minus one is off", KeyState::Present, DwordValue(0xFFFFFFFF), false, nullptr},
    // Its first byte is zero: a reader of one byte would call it on.
    {"256 is off", KeyState::Present, DwordValue(0x100), false, nullptr},
    {"one zero byte reads as zero", KeyState::Present, RegValue{REG_DWORD, Bytes{0}}, true,
     nullptr},
    {"three bytes zero-extended are not zero", KeyState::Present,
     RegValue{REG_DWORD, Bytes{0, 0, 1}}, false, nullptr},
    {"no data reads as zero", KeyState::Present, RegValue{REG_DWORD, {}}, true, nullptr},
    {"DWORD of 8 bytes", KeyState::Present, RegValue{REG_DWORD, Bytes(8, 0)}, false,
     L"Failed to get data for 'ItemSize'"},
    {"string zero of 4 bytes", KeyState::Present, TextValue(L"0"), false,
     L"Invalid data type for 'ItemSize'"},
    {"string of 6 bytes", KeyState::Present, TextValue(L"10"), false,
     L"Failed to get data for 'ItemSize'"},
    {"empty expandable string", KeyState::Present, TextValue(L"", REG_EXPAND_SZ), false,
     L"Invalid data type for 'ItemSize'"},
    {"binary of 4 zero bytes", KeyState::Present, RegValue{REG_BINARY, Bytes(4, 0)}, false,
     L"Invalid data type for 'ItemSize'"},
    {"binary of 5 zero bytes", KeyState::Present, RegValue{REG_BINARY, Bytes(5, 0)}, false,
     L"Failed to get data for 'ItemSize'"},
    {"binary without data", KeyState::Present, RegValue{REG_BINARY, {}}, false,
     L"Invalid data type for 'ItemSize'"},
    {"big-endian zero", KeyState::Present, RegValue{REG_DWORD_BIG_ENDIAN, Bytes(4, 0)}, false,
     L"Invalid data type for 'ItemSize'"},
    {"QWORD zero", KeyState::Present, RegValue{REG_QWORD, Bytes(8, 0)}, false,
     L"Failed to get data for 'ItemSize'"},
    {"key that refuses full access", KeyState::ReadOnly, DwordValue(0), false, nullptr,
     ERROR_ACCESS_DENIED},
    {"key that can be neither opened nor created", KeyState::Uncreatable, std::nullopt, false,
     nullptr, ERROR_CHILD_MUST_BE_VOLATILE},
};

class OfficeSwitchTest : public OfficePlacesTest,
                         public ::testing::WithParamInterface<SwitchCase> {};

// ReadsItemSizeOfAnyTypeAndSize stores each ItemSize form directly through the sandbox, bypassing
// the store. It then checks the result, the exception text, the reported open error, and that
// nothing changed.
TEST_P(OfficeSwitchTest, ReadsItemSizeOfAnyTypeAndSize) {
    const SwitchCase& c = GetParam();
    const std::wstring places = PlacesKey(L"10.0");
    if (c.key == KeyState::Uncreatable) {
        sandbox.MakeUncreatable(places);
    } else {
        sandbox.CreateKey(places);
        if (c.itemSize) {
            sandbox.Plant(places, kItemSize, c.itemSize->type, c.itemSize->data);
        }
        if (c.key == KeyState::ReadOnly) {
            // The value is planted first and the key is locked afterwards. That leaves a key
            // holding an on value that the store cannot open with full access, which must still
            // read as off.
            sandbox.MakeReadOnly(places);
        }
    }
    // In every row the key either exists or cannot be created. The create-when-absent path
    // exercised by the next test therefore never runs here, so the tree must stay identical.
    const RegistryTree before = sandbox.Snapshot();

    // This starts at ERROR_SUCCESS, so the rows where the key opens expect it unchanged.
    LONG unopened = ERROR_SUCCESS;
    try {
        // If the call throws, the boolean is never compared. If it returns, the row must expect no
        // error, so each row checks exactly one of the two outcomes.
        EXPECT_EQ(store.IsOfficeSwitchOn(FromRoot(places), &unopened), c.on);
        EXPECT_EQ(c.error, nullptr) << "nothing was thrown";
    } catch (const RegistryError& e) {
        EXPECT_EQ(Utf8FromWide(e.Message()), Narrow(c.error));
    }
    // This is checked after the try block, so the out-parameter is verified on the throwing rows
    // too.
    EXPECT_EQ(unopened, c.unopened);
    EXPECT_EQ(sandbox.Snapshot(), before) << "reading the switch changes nothing";
    // The key must be closed even when the read throws halfway through.
    EXPECT_EQ(registry.CurrentKey(), nullptr) << "no key stays open";
}

INSTANTIATE_TEST_SUITE_P(Cases, OfficeSwitchTest, ::testing::ValuesIn(kSwitchCases), CaseName());

// Reading the switch of a version without keys creates its Places key with every key above it and
// no values. This is unlike reading a place, which creates nothing.
TEST_F(OfficePlacesTest, AnAbsentPlacesKeyIsOffAndCreatedWithEveryKeyAboveIt) {
    const std::wstring places = PlacesKey(L"10.0");
    EXPECT_FALSE(store.IsOfficeSwitchOn(FromRoot(places)));

    RegistryTree expected;
    AddKeyChain(expected, places);
    EXPECT_EQ(sandbox.Snapshot(), expected);
    EXPECT_EQ(registry.CurrentKey(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Reading a place

struct ReadCase {
    const char* what;
    KeyState key;  // of Place3 in Office 9.0
    std::optional<RegValue> path;
    std::optional<RegValue> name;
    std::wstring expectedPath;
    std::wstring expectedName;
    const wchar_t* error;  // the RegistryError thrown, or null
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.what;
}

// These rows fix several rules. Path is read before Name. Text stops at its first NUL, and a
// missing NUL is accepted. An odd trailing byte is dropped, so a single byte reads as "".
// REG_EXPAND_SZ is returned unexpanded. Empty data of any type reads as "" without error.
// Non-empty data of any type other than REG_SZ or REG_EXPAND_SZ throws. A key refusing full access
// reads as empty.
const ReadCase kReadCases[] = {
    {"absent from 9.0 though present in 10.0 to 12.0", KeyState::Absent, std::nullopt, std::nullopt,
     L"", L"", nullptr},
    {"key without values", KeyState::Present, std::nullopt, std::nullopt, L"", L"", nullptr},
    {"name and path", KeyState::Present, TextValue(L"D:\\Work"), TextValue(L"Projects"),
     L"D:\\Work", L"Projects", nullptr},
    {"text as stored, blanks and backslash kept", KeyState::Present, TextValue(L" D:\\Work\\ "),
     TextValue(L"  Projects\t"), L" D:\\Work\\ ", L"  Projects\t", nullptr},
    {"expandable strings are not expanded", KeyState::Present,
     TextValue(L"%USERPROFILE%\\Documents", REG_EXPAND_SZ), TextValue(L"%USERNAME%", REG_EXPAND_SZ),
     L"%USERPROFILE%\\Documents", L"%USERNAME%", nullptr},
    {"path only", KeyState::Present, TextValue(L"C:\\"), std::nullopt, L"C:\\", L"", nullptr},
    {"name only", KeyState::Present, std::nullopt, TextValue(L"Projects"), L"", L"Projects",
     nullptr},
    {"strings without data", KeyState::Present, RegValue{REG_SZ, {}}, RegValue{REG_EXPAND_SZ, {}},
     L"", L"", nullptr},
    {"other types without data", KeyState::Present, RegValue{REG_DWORD, {}},
     RegValue{REG_BINARY, {}}, L"", L"", nullptr},
    {"no terminating NUL", KeyState::Present, RegValue{REG_SZ, TextBytes(L"D:\\Work", false)},
     RegValue{REG_SZ, TextBytes(L"Projects", false)}, L"D:\\Work", L"Projects", nullptr},
    {"odd length drops the half character", KeyState::Present,
     RegValue{REG_SZ, Append(TextBytes(L"D:\\Work", false), {'x'})},
     RegValue{REG_SZ, Append(TextBytes(L"Projects"), {'x'})}, L"D:\\Work", L"Projects", nullptr},
    {"a single byte", KeyState::Present, RegValue{REG_SZ, Bytes{'D'}}, RegValue{REG_SZ, Bytes{0}},
     L"", L"", nullptr},
    {"text ends at its first NUL", KeyState::Present,
     RegValue{REG_SZ, TextBytes(std::wstring_view(L"D:\\A\0B", 6))},
     RegValue{REG_EXPAND_SZ, TextBytes(std::wstring_view(L"\0Hidden", 7))}, L"D:\\A", L"", nullptr},
    {"text outside the ANSI code page", KeyState::Present, TextValue(L"D:\\表\\"),
     TextValue(L"Übersicht"), L"D:\\表\\", L"Übersicht", nullptr},
    {"a path of 70000 characters", KeyState::Present, TextValue(std::wstring(70000, L'p')),
     TextValue(L"Long"), std::wstring(70000, L'p'), L"Long", nullptr},
    {"path of number type", KeyState::Present, DwordValue(0), TextValue(L"Projects"), L"", L"",
     L"Invalid data type for 'Path'"},
    {"path of binary type", KeyState::Present, RegValue{REG_BINARY, TextBytes(L"D:\\Work")},
     TextValue(L"Projects"), L"", L"", L"Invalid data type for 'Path'"},
    {"name of multi-string type", KeyState::Present, TextValue(L"D:\\Work"),
     RegValue{REG_MULTI_SZ, TextBytes(L"Projects")}, L"", L"", L"Invalid data type for 'Name'"},
    {"name of number type", KeyState::Present, TextValue(L"D:\\Work"), DwordValue(1), L"", L"",
     L"Invalid data type for 'Name'"},
    {"both bad names the path, read first", KeyState::Present, DwordValue(0), DwordValue(0), L"",
     L"", L"Invalid data type for 'Path'"},
    {"key that refuses full access", KeyState::ReadOnly, TextValue(L"D:\\Work"),
     TextValue(L"Projects"), L"", L"", nullptr},
};

class OfficeReadTest : public OfficePlacesTest, public ::testing::WithParamInterface<ReadCase> {};

// ReadsTheSlotOfOffice2000Alone plants values in neighbouring slots of 9.0 and in the same slot of
// every later version. A result equal to the row's expectation then shows that slot 3 was read
// from 9.0 and nowhere else.
TEST_P(OfficeReadTest, ReadsTheSlotOfOffice2000Alone) {
    const ReadCase& c = GetParam();
    // Neighbours that a wrong slot or version would read.
    PlantPlace(sandbox, L"9.0", 2, L"Two", L"C:\\Two");
    PlantPlace(sandbox, L"9.0", 4, L"Four", L"C:\\Four");
    // The loop starts at 1 to skip 9.0, whose slot 3 is set up by the row itself.
    for (size_t v = 1; v < kVersionCount; ++v) {
        PlantPlace(sandbox, kVersions[v], 3, L"Later", L"C:\\Later");
    }
    const std::wstring key = PlaceKey(L"9.0", 3);
    if (c.key != KeyState::Absent) {
        sandbox.CreateKey(key);
        if (c.path) {
            sandbox.Plant(key, L"Path", c.path->type, c.path->data);
        }
        if (c.name) {
            sandbox.Plant(key, L"Name", c.name->type, c.name->data);
        }
        // As in the switch test, the values go in before the lock, so they exist but stay
        // unreadable with full access.
        if (c.key == KeyState::ReadOnly) {
            sandbox.MakeReadOnly(key);
        }
    }
    const RegistryTree before = sandbox.Snapshot();

    try {
        const OfficePlace place = store.ReadOfficePlace(3);
        EXPECT_EQ(c.error, nullptr) << "nothing was thrown";
        EXPECT_EQ(Utf8FromWide(place.path), Utf8FromWide(c.expectedPath));
        EXPECT_EQ(Utf8FromWide(place.name), Utf8FromWide(c.expectedName));
    } catch (const RegistryError& e) {
        EXPECT_EQ(Utf8FromWide(e.Message()), Narrow(c.error));
    }
    // Reading a place never creates or changes keys, even when the 9.0 place key is absent.
    EXPECT_EQ(sandbox.Snapshot(), before) << "reading changes nothing";
    EXPECT_EQ(registry.CurrentKey(), nullptr) << "no key stays open";
}

INSTANTIATE_TEST_SUITE_P(Cases, OfficeReadTest, ::testing::ValuesIn(kReadCases), CaseName());

// Each of the five slots gets a distinct name and path. This catches reads that share a key, shift
// by one, or ignore the slot.
TEST_F(OfficePlacesTest, EachSlotReadsItsOwnKey) {
    for (int slot = 0; slot < 5; ++slot) {
        PlantPlace(sandbox, L"9.0", slot, L"Name " + std::to_wstring(slot),
                   L"C:\\Path" + std::to_wstring(slot));
    }
    for (int slot = 0; slot < 5; ++slot) {
        const OfficePlace place = store.ReadOfficePlace(slot);
        EXPECT_EQ(place.name, L"Name " + std::to_wstring(slot)) << "slot " << slot;
        EXPECT_EQ(place.path, L"C:\\Path" + std::to_wstring(slot)) << "slot " << slot;
    }
}

// With an empty sandbox, every slot comes back blank. The snapshot shows that no Office key was
// created along the way.
TEST_F(OfficePlacesTest, WithoutOfficeKeysEverySlotIsEmptyAndNothingIsCreated) {
    const RegistryTree before = sandbox.Snapshot();
    for (int slot = 0; slot < 5; ++slot) {
        const OfficePlace place = store.ReadOfficePlace(slot);
        EXPECT_EQ(place.name, L"") << "slot " << slot;
        EXPECT_EQ(place.path, L"") << "slot " << slot;
    }
    EXPECT_EQ(sandbox.Snapshot(), before);
}

// ---------------------------------------------------------------------------------------------
// Writing a place

struct WriteCase {
    // The stored fields are what must land in the registry after trimming, as distinct from what
    // the caller passed.
    const char* what;
    int slot;
    std::wstring path;  // as passed
    std::wstring name;
    std::wstring storedPath;
    std::wstring storedName;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.what;
}

// In the name, characters at or below U+0020 are trimmed from both ends, and U+007F and U+00A0 are
// kept. Trailing trimming therefore stops at \x7F, which protects the \x1B before it. The path is
// never trimmed. Exactly one trailing backslash is removed, and only when it is the final
// character, so "D:\\Work\\\\" keeps one backslash. Paths are handled as whole UTF-16 characters,
// so U+5C5C is not taken for a backslash.
const WriteCase kWriteCases[] = {
    {"blanks trimmed from the name, one backslash from the path", 2, L"D:\\Work\\", L"  Projects ",
     L"D:\\Work", L"Projects"},
    {"a root loses its backslash", 0, L"C:\\", L"\tSystem\r\n", L"C:", L"System"},
    {"only one of two backslashes", 1, L"D:\\Work\\\\", L"Work", L"D:\\Work\\", L"Work"},
    {"a blank after the backslash keeps both", 3, L"D:\\Work\\ ", L"Work", L"D:\\Work\\ ", L"Work"},
    {"the path is not trimmed", 4, L"  D:\\Work\t", L"Work", L"  D:\\Work\t", L"Work"},
    {"a share loses its backslash", 0, L"\\\\server\\share\\", L"Share", L"\\\\server\\share",
     L"Share"},
    {"every control character is trimmed", 1, L"E:\\", L"\x01\x1F Docs\x1B\x7F\x1B\n", L"E:",
     L"Docs\x1B\x7F"},
    {"characters inside the name stay", 2, L"E:\\Docs", L"My\tDocs\x01", L"E:\\Docs", L"My\tDocs"},
    {"a no-break space is no blank", 3, L"E:\\Docs",
     L"\x00A0"
     L"Docs\x00A0",
     L"E:\\Docs",
     L"\x00A0"
     L"Docs\x00A0"},
    // 表 is 0x95 0x5C in Shift-JIS; a UTF-16 path has no such trail byte.
    {"a Unicode path is kept whole", 4, L"D:\\表", L"表", L"D:\\表", L"表"},
    {"a Unicode path loses its backslash", 0, L"D:\\表\\", L"表", L"D:\\表", L"表"},
    // U+5C5C: both of its bytes are a backslash's.
    {"a character made of backslash bytes", 1, L"D:\\\x5C5C", L"X", L"D:\\\x5C5C", L"X"},
};

class OfficeWriteTest : public OfficePlacesTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(OfficeWriteTest, WritesEveryVersionCreatingTheKeys) {
    const WriteCase& c = GetParam();
    // Another slot, which must be left alone.
    const int other = (c.slot + 1) % 5;
    PlantPlace(sandbox, L"9.0", other, L"Other", L"C:\\Other");
    PlantPlace(sandbox, L"12.0", other, L"Other", L"C:\\Other");
    // The expected tree starts from the planted neighbours. After the write, those must still be
    // there unchanged.
    RegistryTree expected = sandbox.Snapshot();

    // A successful write returns no failure.
    EXPECT_EQ(store.WriteOfficePlace(c.slot, c.path, c.name), std::nullopt);

    // Each version gets the place, including those whose keys did not exist before the call.
    for (const wchar_t* version : kVersions) {
        AddPlace(expected, version, c.slot, c.storedName, c.storedPath);
    }
    EXPECT_EQ(sandbox.Snapshot(), expected);
    EXPECT_EQ(registry.CurrentKey(), nullptr);

    // Reading back from 9.0 must return the trimmed form, showing that the stored values
    // round-trip through the reader.
    const OfficePlace back = store.ReadOfficePlace(c.slot);
    EXPECT_EQ(Utf8FromWide(back.name), Utf8FromWide(c.storedName));
    EXPECT_EQ(Utf8FromWide(back.path), Utf8FromWide(c.storedPath));
}

INSTANTIATE_TEST_SUITE_P(Cases, OfficeWriteTest, ::testing::ValuesIn(kWriteCases), CaseName());

// The old place and an ItemSize switch exist in every version. The write overwrites Name and Path
// in each version and leaves ItemSize as it was.
TEST_F(OfficePlacesTest, WritingReplacesTheEarlierPlaceInEveryVersion) {
    for (const wchar_t* version : kVersions) {
        PlantPlace(sandbox, version, 0, L"Old", L"C:\\Old");
        sandbox.PlantDword(PlacesKey(version), kItemSize, 0);
    }
    RegistryTree expected = sandbox.Snapshot();

    EXPECT_EQ(store.WriteOfficePlace(0, L"D:\\New\\", L"New"), std::nullopt);

    for (const wchar_t* version : kVersions) {
        AddPlace(expected, version, 0, L"New", L"D:\\New");
    }
    EXPECT_EQ(sandbox.Snapshot(), expected);
}

struct BlankCase {
    const char* what;
    std::wstring path;
    std::wstring name;
};

void PrintTo(const BlankCase& c, std::ostream* os) {
    *os << c.what;
}

// A name is blank when nothing is left after trimming. A path made only of blanks is refused too,
// even though a valid path is stored untrimmed. Either one being blank makes the whole write a
// no-op.
const BlankCase kBlankCases[] = {
    {"empty name", L"D:\\Work", L""},
    {"blank name", L"D:\\Work", L"   "},
    {"name of control characters", L"D:\\Work", L"\t\r\n\x01\x1F"},
    {"empty path", L"", L"Projects"},
    {"blank path", L" \t ", L"Projects"},
    {"both empty", L"", L""},
};

class OfficeBlankWriteTest : public OfficePlacesTest,
                             public ::testing::WithParamInterface<BlankCase> {};

TEST_P(OfficeBlankWriteTest, WritesNothingAndKeepsTheEarlierPlace) {
    const BlankCase& c = GetParam();
    // 10.0 and 12.0 have no key that a premature create could hide in.
    PlantPlace(sandbox, L"9.0", 2, L"Old", L"C:\\Old");
    PlantPlace(sandbox, L"11.0", 2, L"Old", L"C:\\Old");
    const RegistryTree before = sandbox.Snapshot();

    // A blank write is not reported as a failure. It returns no failure and changes nothing,
    // including the earlier place in slot 2.
    EXPECT_EQ(store.WriteOfficePlace(2, c.path, c.name), std::nullopt);

    EXPECT_EQ(sandbox.Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, OfficeBlankWriteTest, ::testing::ValuesIn(kBlankCases), CaseName());

struct FailureCase {
    const char* what;
    int slot;
    size_t blocked;  // index of the version whose place key is blocked
    bool readOnly;   // the key exists but refuses writing; otherwise it cannot be created
    const wchar_t* versionName;
    LONG error;
    const wchar_t* firstLine;  // of the description, before the system's text
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.what;
}

// The row number in the message is the slot plus one: slot 1 is row 2, and slot 4 is row 5. The
// name appears trimmed.
const FailureCase kFailureCases[] = {
    {"11.0 cannot be created", 1, 2, false, L"Office 2003", ERROR_CHILD_MUST_BE_VOLATILE,
     L"The Office place \"Projects\" in row 2 could not be saved for Office 2003 (11.0).\r\n"},
    {"9.0 refuses writing", 4, 0, true, L"Office 2000", ERROR_ACCESS_DENIED,
     L"The Office place \"Projects\" in row 5 could not be saved for Office 2000 (9.0).\r\n"},
    {"10.0 refuses writing", 0, 1, true, L"Office XP", ERROR_ACCESS_DENIED,
     L"The Office place \"Projects\" in row 1 could not be saved for Office XP (10.0).\r\n"},
    {"12.0 cannot be created", 3, 3, false, L"Office 2007", ERROR_CHILD_MUST_BE_VOLATILE,
     L"The Office place \"Projects\" in row 4 could not be saved for Office 2007 (12.0).\r\n"},
};

class OfficeWriteFailureTest : public OfficePlacesTest,
                               public ::testing::WithParamInterface<FailureCase> {};

TEST_P(OfficeWriteFailureTest, StopsAtTheFailingVersionAndReturnsIt) {
    const FailureCase& c = GetParam();
    // The blocked version is either a place key that exists but refuses writing, or one that
    // cannot be created at all.
    const std::wstring blockedKey = PlaceKey(kVersions[c.blocked], c.slot);
    if (c.readOnly) {
        PlantPlace(sandbox, kVersions[c.blocked], c.slot, L"Old", L"C:\\Old");
        sandbox.MakeReadOnly(blockedKey);
    } else {
        sandbox.MakeUncreatable(blockedKey);
    }
    // Versions after the blocked one hold an old place. If they stay as planted, the write stopped
    // at the failure instead of carrying on.
    for (size_t v = c.blocked + 1; v < kVersionCount; ++v) {
        PlantPlace(sandbox, kVersions[v], c.slot, L"Old", L"C:\\Old");
    }
    RegistryTree expected = sandbox.Snapshot();

    // The name has blanks on both sides, so the failure record must carry the trimmed name.
    const std::optional<OfficeWriteFailure> failure =
        store.WriteOfficePlace(c.slot, L"D:\\Work\\", L" Projects ");

    // Only the versions before the blocked index should have the new place, stored as "D:\\Work"
    // and "Projects".
    for (size_t v = 0; v < c.blocked; ++v) {
        AddPlace(expected, kVersions[v], c.slot, L"Projects", L"D:\\Work");
    }
    EXPECT_EQ(sandbox.Snapshot(), expected) << "the versions before the failure alone written";
    EXPECT_EQ(registry.CurrentKey(), nullptr);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->slot, c.slot);
    EXPECT_EQ(failure->name, L"Projects");
    EXPECT_EQ(Narrow(failure->version.key), Narrow(kVersions[c.blocked]));
    EXPECT_EQ(Narrow(failure->version.name), Narrow(c.versionName));
    EXPECT_EQ(failure->error, c.error);
    // The description is the first line followed directly by the system's text for the error code.
    EXPECT_EQ(Utf8FromWide(DescribeOfficeWriteFailure(*failure)),
              Utf8FromWide(c.firstLine + SystemErrorText(static_cast<unsigned long>(c.error))));
}

INSTANTIATE_TEST_SUITE_P(Cases, OfficeWriteFailureTest, ::testing::ValuesIn(kFailureCases),
                         CaseName());

// ---------------------------------------------------------------------------------------------
// Slots outside the five

TEST_F(OfficePlacesTest, ASlotOutsideTheFiveIsRefusedBeforeAnythingElse) {
    // InvalidSlot is thrown before any registry access and before the blank check. The last call,
    // slot 7 with blank arguments, would otherwise return no failure quietly. The valid range is 0
    // to 4.
    PlantPlace(sandbox, L"9.0", 0, L"Old", L"C:\\Old");
    const RegistryTree before = sandbox.Snapshot();
    const struct {
        const char* what;
        std::function<void()> call;
    } calls[] = {
        {"read slot 7", [&] { (void)store.ReadOfficePlace(7); }},
        {"read slot -1", [&] { (void)store.ReadOfficePlace(-1); }},
        {"write slot 5", [&] { (void)store.WriteOfficePlace(5, L"D:\\Work", L"Work"); }},
        {"write slot -1", [&] { (void)store.WriteOfficePlace(-1, L"D:\\Work", L"Work"); }},
        {"write slot 7 with a blank name and path",
         [&] { (void)store.WriteOfficePlace(7, L" ", L""); }},
    };
    // SCOPED_TRACE names the failing call. The snapshot is checked after each call, so an early
    // refusal that still wrote something is caught.
    for (const auto& call : calls) {
        SCOPED_TRACE(call.what);
        try {
            call.call();
            ADD_FAILURE() << "nothing was thrown";
        } catch (const InvalidSlot& e) {
            EXPECT_EQ(Utf8FromWide(e.Message()), "Invalid position specified!");
        }
        EXPECT_EQ(sandbox.Snapshot(), before);
    }
}

// ---------------------------------------------------------------------------------------------
// The value helpers

TEST_F(OfficePlacesTest, WriteRegZeroCreatesEveryMissingKey) {
    // A sibling value at a shared ancestor must survive the creation of the key chain below it.
    sandbox.PlantString(L"Software\\Microsoft", L"Keep", L"me");
    RegistryTree expected = sandbox.Snapshot();

    // The path is given with a leading backslash. Every missing key down to Places is created and
    // a four-byte DWORD zero is written.
    store.WriteRegZero(L"\\Software\\Microsoft\\Office\\9.0\\Common\\Open Find\\Places", L"Zero");

    AddKeyChain(expected, PlacesKey(L"9.0"));
    expected.values[{PlacesKey(L"9.0"), L"Zero"}] = DwordValue(0);
    EXPECT_EQ(sandbox.Snapshot(), expected);
    EXPECT_EQ(registry.CurrentKey(), nullptr);
}

// The path is passed both with and without its leading backslash. The message must quote it
// exactly as given, and the system code travels with the exception.
TEST_F(OfficePlacesTest, WriteRegZeroNamesTheKeyItCannotOpenAsPassed) {
    sandbox.MakeUncreatable(L"Software\\Blocked\\Key");
    const RegistryTree before = sandbox.Snapshot();
    for (const wchar_t* path : {L"\\Software\\Blocked\\Key", L"Software\\Blocked\\Key"}) {
        SCOPED_TRACE(Utf8FromWide(path));
        try {
            store.WriteRegZero(path, L"Zero");
            ADD_FAILURE() << "nothing was thrown";
        } catch (const Exception& e) {
            EXPECT_EQ(Utf8FromWide(e.Message()), "Error Opening Key : " + Utf8FromWide(path));
            EXPECT_EQ(e.SystemError(), ERROR_CHILD_MUST_BE_VOLATILE);
        }
        EXPECT_EQ(sandbox.Snapshot(), before);
        EXPECT_EQ(registry.CurrentKey(), nullptr);
    }
}

// DeleteRegValue returns a code and never throws. An absent value or key counts as success and
// creates nothing, and a key that refuses full access returns ERROR_ACCESS_DENIED unchanged.
TEST_F(OfficePlacesTest, DeleteRegValueDeletesOnlyFromAKeyThatOpens) {
    const std::wstring key = L"Software\\Lumendock\\Values";
    sandbox.PlantDword(key, L"Gone", 0);
    sandbox.PlantDword(key, L"Kept", 0);
    sandbox.PlantDword(L"Software\\Lumendock\\Locked", L"Gone", 0);
    sandbox.MakeReadOnly(L"Software\\Lumendock\\Locked");
    RegistryTree expected = sandbox.Snapshot();

    EXPECT_EQ(store.DeleteRegValue(FromRoot(key), L"Gone"), ERROR_SUCCESS);
    expected.values.erase({key, L"Gone"});
    EXPECT_EQ(sandbox.Snapshot(), expected);

    // An absent value, an absent key: nothing to tell. A key that refuses full access: no
    // change, and why. Nothing is thrown.
    EXPECT_EQ(store.DeleteRegValue(FromRoot(key), L"Gone"), ERROR_SUCCESS);
    EXPECT_EQ(store.DeleteRegValue(L"\\Software\\Lumendock\\Absent\\Deeper", L"Gone"),
              ERROR_SUCCESS);
    EXPECT_EQ(store.DeleteRegValue(L"\\Software\\Lumendock\\Locked", L"Gone"),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(sandbox.Snapshot(), expected);
    EXPECT_EQ(registry.CurrentKey(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Reset

struct ResetCase {
    const char* what;
    // The lambdas in the table capture nothing, so each one converts to this plain function
    // pointer.
    void (*plant)(RegistrySandbox&);
};

void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << c.what;
}

// In the first row the neighbours must survive: slot 5, a "Place0 copy" key, and the Order value
// under UserDefinedPlaces. Keys nested below Place1 and Place3 must go along with their place.
const ResetCase kResetCases[] = {
    {"every place, with keys below and neighbours",
     [](RegistrySandbox& s) {
         for (const wchar_t* version : kVersions) {
             for (int slot = 0; slot < 5; ++slot) {
                 PlantPlace(s, version, slot, L"Name", L"C:\\Path");
             }
             s.PlantDword(PlacesKey(version), kItemSize, 0);
             const std::wstring user = PlacesKey(version) + L"\\UserDefinedPlaces";
             s.PlantString(user, L"Order", L"01234");
             PlantPlace(s, version, 5, L"Sixth", L"C:\\Sixth");
             s.PlantString(user + L"\\Place0 copy", L"Name", L"Copy");
             s.PlantString(PlaceKey(version, 1) + L"\\Sub\\Deeper", L"X", L"y");
             s.CreateKey(PlaceKey(version, 3) + L"\\Empty");
         }
     }},
    {"a few places in some versions",
     [](RegistrySandbox& s) {
         PlantPlace(s, L"10.0", 2, L"Name", L"C:\\Path");
         PlantPlace(s, L"12.0", 4, L"Name", L"C:\\Path");
         s.PlantString(PlaceKey(L"12.0", 4) + L"\\Sub", L"X", L"y");
         s.PlantDword(PlacesKey(L"9.0"), kItemSize, 1);
     }},
    {"Office keys without places",
     [](RegistrySandbox& s) {
         s.PlantDword(PlacesKey(L"9.0"), kItemSize, 0);
         s.CreateKey(PlacesKey(L"11.0") + L"\\UserDefinedPlaces");
     }},
    {"nothing at all", [](RegistrySandbox&) {}},
};

class OfficeResetTest : public OfficePlacesTest, public ::testing::WithParamInterface<ResetCase> {};

// The expected tree removes every key and value that AtOrBelowAPlace picks out. A value's key path
// is the first part of its (key, name) pair.
TEST_P(OfficeResetTest, DeletesTheTwentyPlaceKeysAndNothingElse) {
    GetParam().plant(sandbox);
    RegistryTree expected = sandbox.Snapshot();
    std::erase_if(expected.keys, AtOrBelowAPlace);
    std::erase_if(expected.values,
                  [](const auto& value) { return AtOrBelowAPlace(value.first.first); });

    // This returns ERROR_SUCCESS even when nothing was there to delete, as in the "nothing at all"
    // row.
    EXPECT_EQ(store.ResetOfficePlaces(), ERROR_SUCCESS);

    EXPECT_EQ(sandbox.Snapshot(), expected);
    EXPECT_EQ(registry.CurrentKey(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, OfficeResetTest, ::testing::ValuesIn(kResetCases), CaseName());

// A place key that may not be deleted stays, the later ones go all the same, and the reset says
// why it stays.
TEST_F(OfficePlacesTest, ResetPassesOverAKeptPlaceAndSaysWhy) {
    // A read-only subkey under the 10.0 Place1 key blocks its deletion. The 12.0 slot 4 key comes
    // later in the walk and must still be deleted.
    PlantPlace(sandbox, L"10.0", 1, L"Kept", L"C:\\Kept");
    sandbox.CreateKey(PlaceKey(L"10.0", 1) + L"\\Locked");
    sandbox.MakeReadOnly(PlaceKey(L"10.0", 1) + L"\\Locked");
    PlantPlace(sandbox, L"12.0", 4, L"Gone", L"C:\\Gone");

    // The refusal comes back as the return value instead of being thrown.
    EXPECT_EQ(RestoreOfficePlacesDefaults(registry), ERROR_ACCESS_DENIED);

    EXPECT_TRUE(sandbox.KeyExists(PlaceKey(L"10.0", 1)));
    EXPECT_FALSE(sandbox.KeyExists(PlaceKey(L"12.0", 4)));
    EXPECT_EQ(registry.CurrentKey(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The switch across the versions

struct DetectCase {
    const char* what;
    std::optional<RegValue> itemSize[kVersionCount];  // none: no Office key for that version
    bool on;
    const wchar_t* error;  // the RegistryError thrown, or null
    // This says whether the version's Places key exists afterwards: either it was planted or the
    // walk opened it. It stays false for versions left unplanted after the walk stopped.
    bool placesKeyAfter[kVersionCount];
};

void PrintTo(const DetectCase& c, std::ostream* os) {
    *os << c.what;
}

// The walk goes through the versions from 9.0 to 12.0 and reads each one as IsOfficeSwitchOn does,
// creating Places keys that are absent. It stops at the first version that is on. An error in an
// earlier version propagates even when a later one is on. A bad value after an on version is never
// read.
const DetectCase kDetectCases[] = {
    {"no Office keys creates all four",
     {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
     false,
     nullptr,
     {true, true, true, true}},
    {"9.0 on leaves the later versions unopened",
     {DwordValue(0), std::nullopt, std::nullopt, std::nullopt},
     true,
     nullptr,
     {true, false, false, false}},
    {"10.0 on after 9.0 off",
     {DwordValue(1), DwordValue(0), std::nullopt, std::nullopt},
     true,
     nullptr,
     {true, true, false, false}},
    {"12.0 alone on",
     {std::nullopt, std::nullopt, std::nullopt, DwordValue(0)},
     true,
     nullptr,
     {true, true, true, true}},
    {"every version off",
     {DwordValue(1), DwordValue(1), DwordValue(1), DwordValue(1)},
     false,
     nullptr,
     {true, true, true, true}},
    {"a string in 9.0 throws though 10.0 is on",
     {TextValue(L"0"), DwordValue(0), std::nullopt, std::nullopt},
     false,
     L"Invalid data type for 'ItemSize'",
     {true, true, false, false}},
    {"a bad value after an on version is never read",
     {DwordValue(0), TextValue(L"0"), std::nullopt, std::nullopt},
     true,
     nullptr,
     {true, true, false, false}},
};

class OfficeDetectTest : public OfficePlacesTest,
                         public ::testing::WithParamInterface<DetectCase> {};

TEST_P(OfficeDetectTest, StopsAtTheFirstVersionThatIsOn) {
    const DetectCase& c = GetParam();
    for (size_t v = 0; v < kVersionCount; ++v) {
        if (c.itemSize[v]) {
            sandbox.Plant(PlacesKey(kVersions[v]), kItemSize, c.itemSize[v]->type,
                          c.itemSize[v]->data);
        }
    }
    RegistryTree expected = sandbox.Snapshot();

    try {
        // When the read throws, the expected tree still adds the keys of every version the walk
        // reached before the failure.
        EXPECT_EQ(store.DetectOfficeSwitch(), c.on);
        EXPECT_EQ(c.error, nullptr) << "nothing was thrown";
    } catch (const RegistryError& e) {
        EXPECT_EQ(Utf8FromWide(e.Message()), Narrow(c.error));
    }

    for (size_t v = 0; v < kVersionCount; ++v) {
        if (c.placesKeyAfter[v]) {
            // AddKeyChain also runs for planted versions. Those keys are already in the snapshot,
            // so adding them again does not change the expected tree.
            AddKeyChain(expected, PlacesKey(kVersions[v]));
        }
    }
    EXPECT_EQ(sandbox.Snapshot(), expected);
    EXPECT_EQ(registry.CurrentKey(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, OfficeDetectTest, ::testing::ValuesIn(kDetectCases), CaseName());

struct SwitchOnCase {
    const char* what;
    std::optional<RegValue> earlier;  // ItemSize in 9.0 and 11.0; none: no Office keys at all
};

void PrintTo(const SwitchOnCase& c, std::ostream* os) {
    *os << c.what;
}

// Any earlier ItemSize is replaced by a four-byte DWORD zero, whatever its type or length.
const SwitchOnCase kSwitchOnCases[] = {
    {"no Office keys", std::nullopt},
    {"over a string", TextValue(L"1")},
    {"over binary of 8 bytes", RegValue{REG_BINARY, Bytes(8, 0xFF)}},
    {"over one", DwordValue(1)},
    {"over a DWORD of 2 bytes", RegValue{REG_DWORD, Bytes{1, 0}}},
};

class OfficeSwitchOnTest : public OfficePlacesTest,
                           public ::testing::WithParamInterface<SwitchOnCase> {};

TEST_P(OfficeSwitchOnTest, WritesAFourByteZeroIntoEveryVersion) {
    const SwitchOnCase& c = GetParam();
    if (c.earlier) {
        // Only 9.0 and 11.0 are planted, so switching on must also create the Places keys of 10.0
        // and 12.0. The "Other" value must survive.
        for (const wchar_t* version : {L"9.0", L"11.0"}) {
            sandbox.Plant(PlacesKey(version), kItemSize, c.earlier->type, c.earlier->data);
            sandbox.PlantString(PlacesKey(version), L"Other", L"kept");
        }
    }
    RegistryTree expected = sandbox.Snapshot();

    store.SwitchOfficePlacesOn();

    for (const wchar_t* version : kVersions) {
        AddKeyChain(expected, PlacesKey(version));
        expected.values[{PlacesKey(version), kItemSize}] = DwordValue(0);
    }
    EXPECT_EQ(sandbox.Snapshot(), expected);
    EXPECT_EQ(registry.CurrentKey(), nullptr);
    // The switch written here must read back as on.
    EXPECT_TRUE(store.DetectOfficeSwitch());
}

INSTANTIATE_TEST_SUITE_P(Cases, OfficeSwitchOnTest, ::testing::ValuesIn(kSwitchOnCases),
                         CaseName());

// Versions are switched on in order. Once 10.0 cannot be created, 9.0 is already on and 11.0 and
// 12.0 are never touched. The exception quotes the path with its leading backslash.
TEST_F(OfficePlacesTest, SwitchingOnStopsAtTheFirstKeyThatCannotBeCreated) {
    sandbox.MakeUncreatable(PlacesKey(L"10.0"));
    RegistryTree expected = sandbox.Snapshot();

    try {
        store.SwitchOfficePlacesOn();
        ADD_FAILURE() << "nothing was thrown";
    } catch (const Exception& e) {
        EXPECT_EQ(Utf8FromWide(e.Message()),
                  "Error Opening Key : \\Software\\Microsoft\\Office\\10.0\\Common\\Open "
                  "Find\\Places");
        EXPECT_EQ(e.SystemError(), ERROR_CHILD_MUST_BE_VOLATILE);
    }

    AddKeyChain(expected, PlacesKey(L"9.0"));
    expected.values[{PlacesKey(L"9.0"), kItemSize}] = DwordValue(0);
    EXPECT_EQ(sandbox.Snapshot(), expected) << "9.0 switched on, 11.0 and 12.0 untouched";
    EXPECT_EQ(registry.CurrentKey(), nullptr);
}

struct SwitchOffCase {
    const char* what;
    bool hasPlacesKey[kVersionCount];
};

void PrintTo(const SwitchOffCase& c, std::ostream* os) {
    *os << c.what;
}

const SwitchOffCase kSwitchOffCases[] = {
    {"every version", {true, true, true, true}},
    {"9.0 and 11.0 only", {true, false, true, false}},
    {"12.0 only", {false, false, false, true}},
    {"none", {false, false, false, false}},
};

class OfficeSwitchOffTest : public OfficePlacesTest,
                            public ::testing::WithParamInterface<SwitchOffCase> {};

// DeletesItemSizeWhereThePlacesKeyExists removes ItemSize alone. Other values and the place keys
// stay. A version without a Places key must not get one, so the result is ERROR_SUCCESS and only
// ItemSize values disappear.
TEST_P(OfficeSwitchOffTest, DeletesItemSizeWhereThePlacesKeyExists) {
    const SwitchOffCase& c = GetParam();
    for (size_t v = 0; v < kVersionCount; ++v) {
        const std::wstring places = PlacesKey(kVersions[v]);
        if (c.hasPlacesKey[v]) {
            sandbox.PlantDword(places, kItemSize, 0);
            sandbox.PlantString(places, L"Other", L"kept");
            PlantPlace(sandbox, kVersions[v], 0, L"Name", L"C:\\Path");
        } else {
            // Up to the key above Places, which must not be created.
            sandbox.CreateKey(places.substr(0, places.rfind(L'\\')));
        }
    }
    RegistryTree expected = sandbox.Snapshot();

    EXPECT_EQ(store.SwitchOfficePlacesOff(), ERROR_SUCCESS);

    for (const wchar_t* version : kVersions) {
        expected.values.erase({PlacesKey(version), kItemSize});
    }
    EXPECT_EQ(sandbox.Snapshot(), expected);
    EXPECT_EQ(registry.CurrentKey(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, OfficeSwitchOffTest, ::testing::ValuesIn(kSwitchOffCases),
                         CaseName());

// A Places key that refuses full access keeps its switch; the others are switched off, and the
// walk says why one stays on.
TEST_F(OfficePlacesTest, SwitchingOffPassesOverAKeyThatRefusesAndSaysWhy) {
    for (const wchar_t* version : kVersions) {
        sandbox.PlantDword(PlacesKey(version), kItemSize, 0);
    }
    sandbox.MakeReadOnly(PlacesKey(L"11.0"));

    // Switching off keeps going past the refused key and returns its code instead of throwing.
    EXPECT_EQ(store.SwitchOfficePlacesOff(), ERROR_ACCESS_DENIED);

    for (const wchar_t* version : kVersions) {
        // ItemSize must remain in 11.0 only and be gone from every other version.
        EXPECT_EQ(sandbox.Read(PlacesKey(version), kItemSize).has_value(),
                  std::wstring(version) == L"11.0")
            << Narrow(version);
    }
    EXPECT_EQ(registry.CurrentKey(), nullptr);
}

}  // namespace
}  // namespace lumendock::test
