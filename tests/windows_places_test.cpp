// The Windows Places Bar store against Wine's real registry, in a sandboxed HKEY_CURRENT_USER. The
// store shows nothing: it throws or returns what happened, and the page tells the user.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/Text.h"
#include "store/Slot.h"
#include "store/WindowsPlaces.h"
#include "support/CaseName.h"
#include "support/RegistrySandbox.h"

namespace lumendock::test {
namespace {

// The same key that kPlacesBarKey names for the store; the reset tests depend on the two being one
// key.
constexpr wchar_t kBar[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32\\PlacesBar";
constexpr wchar_t kComdlg32[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32";

// Each test gets a fresh, empty sandbox, and a store that works through this Registry. That lets a
// test check that the store leaves the Registry with no current key.
class WindowsPlacesTest : public SandboxTest {
protected:
    Registry registry;
    WindowsPlacesStore store{registry};
};

// One stored form of slot 3. number -1 with an empty path means no place; a non-empty error means
// the read must throw exactly that message.
struct ReadCase {
    const char* what;
    std::optional<RegValue> planted;  // none: no value
    bool readOnlyKey;
    int32_t number;
    std::wstring path;
    std::wstring error;  // the message thrown, when the read fails
    // Whether the slot counts as holding a value the dialogs read (with none in any slot, they
    // show their own places).
    bool stored = true;
};

// Worth noting: an empty REG_SZ reads as not set yet still counts as stored, while a REG_BINARY or
// REG_MULTI_SZ value with no data counts as not stored and does not throw. The same types with
// data throw "Invalid data type". 0xFFFFFFFE reads as the signed -2.
const ReadCase kReadCases[] = {
    {"no value", std::nullopt, false, -1, L"", L"", false},
    {"special folder", RegValue{REG_DWORD, DwordBytes(5)}, false, 5, L"", L""},
    {"a number of no listed folder", RegValue{REG_DWORD, DwordBytes(99)}, false, 99, L"", L""},
    {"-1 stored reads as not set", RegValue{REG_DWORD, DwordBytes(0xFFFFFFFF)}, false, -1, L"",
     L""},
    {"a negative number", RegValue{REG_DWORD, DwordBytes(0xFFFFFFFE)}, false, -2, L"", L""},
    {"DWORD of 8 bytes", RegValue{REG_DWORD, Bytes(8, 1)}, false, -1, L"",
     L"Failed to get data for 'Place3'"},
    {"custom folder keeps its backslash", RegValue{REG_SZ, TextBytes(L"D:\\Projects\\")}, false, -1,
     L"D:\\Projects\\", L""},
    {"expandable string is not expanded",
     RegValue{REG_EXPAND_SZ, TextBytes(L"%USERPROFILE%\\Desktop")}, false, -1,
     L"%USERPROFILE%\\Desktop", L""},
    {"empty string reads as not set", RegValue{REG_SZ, TextBytes(L"")}, false, -1, L"", L""},
    {"binary with data", RegValue{REG_BINARY, Bytes{1, 2}}, false, -1, L"",
     L"Invalid data type for 'Place3'"},
    {"binary without data", RegValue{REG_BINARY, {}}, false, -1, L"", L"", false},
    {"multi-string without data", RegValue{REG_MULTI_SZ, {}}, false, -1, L"", L"", false},
    {"multi-string with data", RegValue{REG_MULTI_SZ, TextBytes(L"C:\\")}, false, -1, L"",
     L"Invalid data type for 'Place3'"},
    {"QWORD", RegValue{REG_QWORD, Bytes(8, 0)}, false, -1, L"", L"Invalid data type for 'Place3'"},
    // As Windows keeps the policy keys for a user: the places still show.
    {"key that may only be read", RegValue{REG_DWORD, DwordBytes(5)}, true, 5, L"", L""},
};

class WindowsPlacesReadTest : public WindowsPlacesTest,
                              public ::testing::WithParamInterface<ReadCase> {};

TEST_P(WindowsPlacesReadTest, ReadsEachStoredForm) {
    const ReadCase& c = GetParam();
    sandbox.CreateKey(kBar);
    if (c.planted) {
        sandbox.Plant(kBar, L"Place3", c.planted->type, c.planted->data);
    }
    if (c.readOnlyKey) {
        sandbox.MakeReadOnly(kBar);
    }
    // The snapshot is taken after planting and restricting, so only changes made by the read
    // itself can differ afterwards.
    const RegistryTree before = sandbox.Snapshot();

    try {
        // When this throws, the checks below are skipped and only the message is compared. When it
        // does not throw, an error case fails on the first check.
        const WindowsPlace place = store.ReadWin2KPlace(3);
        EXPECT_EQ(c.error, L"") << "read did not fail";
        EXPECT_EQ(place.number, c.number);
        EXPECT_EQ(Utf8FromWide(place.path), Utf8FromWide(c.path));
        // ReadStoredPlace must give the same place as ReadWin2KPlace and adds only the stored
        // flag.
        const StoredWindowsPlace read = store.ReadStoredPlace(3);
        EXPECT_EQ(read.place, place);
        EXPECT_EQ(read.stored, c.stored);
    } catch (const RegistryError& e) {
        EXPECT_EQ(Utf8FromWide(e.Message()), Utf8FromWide(c.error));
    }
    // The store must close every key it opened, also on the throwing paths.
    EXPECT_EQ(registry.CurrentKey(), nullptr) << "no key stays open";
    EXPECT_EQ(sandbox.Snapshot(), before) << "reading changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsPlacesReadTest, ::testing::ValuesIn(kReadCases), CaseName());

// Even with the whole policy branch absent, all five slots read as no place, and no key on the way
// is created.
TEST_F(WindowsPlacesTest, ReadingWithoutTheKeyCreatesNothing) {
    const RegistryTree before = sandbox.Snapshot();
    for (int slot = 0; slot < 5; ++slot) {
        const WindowsPlace place = store.ReadWin2KPlace(slot);
        EXPECT_EQ(place.number, -1) << "slot " << slot;
        EXPECT_EQ(place.path, L"") << "slot " << slot;
    }
    EXPECT_EQ(sandbox.Snapshot(), before);
}

struct WriteCase {
    const char* what;
    int slot;
    int32_t number;
    std::wstring path;
    RegValue stored;
};

// A non-empty path wins over the number and is stored as REG_SZ, with one backslash added unless
// it already ends in one. An empty path stores the number as REG_DWORD, so -1 becomes 0xFFFFFFFF.
const WriteCase kWriteCases[] = {
    {"special folder", 1, 5, L"", {REG_DWORD, DwordBytes(5)}},
    {"a backslash is appended", 0, -1, L"C:\\Work", {REG_SZ, TextBytes(L"C:\\Work\\")}},
    {"a root keeps its one backslash", 2, -1, L"C:\\", {REG_SZ, TextBytes(L"C:\\")}},
    {"a drive gets its backslash", 3, -1, L"D:", {REG_SZ, TextBytes(L"D:\\")}},
    {"the path wins over the number", 4, 17, L"C:\\Work", {REG_SZ, TextBytes(L"C:\\Work\\")}},
    {"-1 is stored with all bits set", 0, -1, L"", {REG_DWORD, DwordBytes(0xFFFFFFFF)}},
    // 表 is 0x95 0x5C in Shift-JIS: its trail byte is no backslash here.
    {"a path outside the ANSI code page", 2, -1, L"C:\\表", {REG_SZ, TextBytes(L"C:\\表\\")}},
    {"text is not validated", 1, -1, L"  not a folder", {REG_SZ, TextBytes(L"  not a folder\\")}},
};

class WindowsPlacesWriteTest : public WindowsPlacesTest,
                               public ::testing::WithParamInterface<WriteCase> {};

// The write starts from an empty sandbox, so the whole chain of keys down to the bar must appear,
// with exactly one value and nothing else.
TEST_P(WindowsPlacesWriteTest, StoresOneValueAndCreatesTheKey) {
    const WriteCase& c = GetParam();
    const std::wstring name = L"Place" + std::to_wstring(c.slot);

    store.WriteWin2KPlace(c.slot, c.number, c.path);

    RegistryTree expected;
    // L"" is the sandbox root itself, as Snapshot lists it.
    expected.keys = {L"",
                     L"Software",
                     L"Software\\Microsoft",
                     L"Software\\Microsoft\\Windows",
                     L"Software\\Microsoft\\Windows\\CurrentVersion",
                     L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies",
                     kComdlg32,
                     kBar};
    expected.values[{kBar, name}] = c.stored;
    EXPECT_EQ(sandbox.Snapshot(), expected);
    EXPECT_EQ(registry.CurrentKey(), nullptr);

    // What was written reads back as the same place (a path with its backslash).
    const WindowsPlace back = store.ReadWin2KPlace(c.slot);
    // A number comes back unchanged. A path comes back with number -1 and begins with the written
    // text; only the added backslash follows it.
    if (c.path.empty()) {
        EXPECT_EQ(back.number, c.number);
    } else {
        EXPECT_EQ(back.number, -1);
        EXPECT_EQ(back.path.substr(0, c.path.size()), c.path);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsPlacesWriteTest, ::testing::ValuesIn(kWriteCases),
                         CaseName());

// The slot's REG_SZ value is replaced by a REG_DWORD under the same name, and the neighbouring
// slot keeps its value.
TEST_F(WindowsPlacesTest, WritingReplacesTheOtherFormAndKeepsTheOtherSlots) {
    sandbox.PlantString(kBar, L"Place0", L"C:\\Old\\");
    sandbox.PlantDword(kBar, L"Place1", 6);
    store.WriteWin2KPlace(0, 17, L"");
    EXPECT_EQ(sandbox.Read(kBar, L"Place0"), (RegValue{REG_DWORD, DwordBytes(17)}));
    EXPECT_EQ(sandbox.Read(kBar, L"Place1"), (RegValue{REG_DWORD, DwordBytes(6)}));
}

// Only slots 0 to 4 exist. Every other slot must throw InvalidSlot, for reading and for writing,
// before any key is opened, created or changed.
TEST_F(WindowsPlacesTest, ASlotOutsideTheBarIsRefusedBeforeAnythingElse) {
    sandbox.PlantDword(kBar, L"Place0", 5);
    const RegistryTree before = sandbox.Snapshot();
    for (const int slot : {5, -1, 100}) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        for (const bool writing : {false, true}) {
            SCOPED_TRACE(writing ? "write" : "read");
            try {
                // The read's result is discarded with a void cast so that both arms of the
                // conditional have the same type.
                writing ? store.WriteWin2KPlace(slot, 5, L"C:\\")
                        : (void)store.ReadWin2KPlace(slot);
                ADD_FAILURE() << "nothing was thrown";
            } catch (const InvalidSlot& e) {
                EXPECT_EQ(Utf8FromWide(e.Message()), "Invalid position specified!");
            }
            EXPECT_EQ(registry.CurrentKey(), nullptr);
        }
    }
    EXPECT_EQ(sandbox.Snapshot(), before);
}

// A write the registry refuses throws the value's failure with the system's reason: the key's
// when it would not open, which the write itself could not give.
struct BlockedCase {
    const char* what;
    // The sandbox member that blocks kBar; both blockers take only the key's path.
    void (RegistrySandbox::*block)(std::wstring_view);
    // The code that RegistryError::SystemError must report for that kind of block.
    long systemError;
};

const BlockedCase kBlockedCases[] = {
    // As Windows keeps the policy keys for a user.
    {"key may only be read", &RegistrySandbox::MakeReadOnly, ERROR_ACCESS_DENIED},
    // A non-volatile key below a volatile one.
    {"key can be neither opened nor created", &RegistrySandbox::MakeUncreatable,
     ERROR_CHILD_MUST_BE_VOLATILE},
};

class WindowsPlacesBlockedTest : public WindowsPlacesTest,
                                 public ::testing::WithParamInterface<BlockedCase> {};

// The fixture's sandbox starts empty, which MakeUncreatable needs: the parent of kBar must not
// exist yet.
TEST_P(WindowsPlacesBlockedTest, AFailedWriteThrowsTheValueAndTheSystemsReason) {
    const BlockedCase& c = GetParam();
    (sandbox.*c.block)(kBar);
    // A key left open by someone else must not receive the value instead.
    sandbox.CreateKey(L"Software\\Bystander");
    // This makes Bystander the Registry's current key before the write, so a write that fell back
    // on the current key would land there and change the snapshot.
    ASSERT_TRUE(registry.OpenKey(L"\\Software\\Bystander", false));
    const RegistryTree before = sandbox.Snapshot();

    try {
        // Slot 2 with a path, so the failure must be the REG_SZ write of Place2.
        store.WriteWin2KPlace(2, -1, L"C:\\Work");
        ADD_FAILURE() << "the write did not fail";
    } catch (const RegistryError& e) {
        // The message and name identify the value, while SystemError carries the reason from the
        // key, because a write that never got its key has none of its own.
        EXPECT_EQ(Utf8FromWide(e.Message()), "Failed to set data for 'Place2'");
        EXPECT_EQ(e.Attempted(), RegistryOperation::Write);
        EXPECT_EQ(Utf8FromWide(e.Name()), "Place2");
        EXPECT_EQ(e.SystemError(), c.systemError);
    }
    EXPECT_EQ(sandbox.Snapshot(), before);
    EXPECT_EQ(registry.CurrentKey(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsPlacesBlockedTest, ::testing::ValuesIn(kBlockedCases),
                         CaseName());

// The bar and its nested subkeys go, but the value in the parent comdlg32 key stays. Afterwards
// every slot reads as no place.
TEST_F(WindowsPlacesTest, ResetTakesTheBarWithItsSubkeysAndKeepsComdlg32) {
    for (int slot = 0; slot < 5; ++slot) {
        sandbox.PlantDword(kBar, L"Place" + std::to_wstring(slot), 5);
    }
    // Two levels of subkeys under the bar, so the delete must remove the whole branch and not just
    // one level.
    sandbox.PlantString(std::wstring(kBar) + L"\\Sub\\Deeper", L"X", L"y");
    sandbox.PlantDword(kComdlg32, L"NoPlacesBar", 0);

    EXPECT_EQ(store.DeleteRegKey(kPlacesBarKey), ERROR_SUCCESS);

    EXPECT_FALSE(sandbox.KeyExists(kBar));
    EXPECT_EQ(sandbox.Read(kComdlg32, L"NoPlacesBar"), (RegValue{REG_DWORD, DwordBytes(0)}));
    EXPECT_EQ(registry.CurrentKey(), nullptr);
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(store.ReadWin2KPlace(slot).number, -1) << "slot " << slot;
    }
}

TEST_F(WindowsPlacesTest, ResetThatCannotDeleteChangesNothingAndSaysWhy) {
    // Absent key: nothing to tell.
    sandbox.CreateKey(kComdlg32);
    RegistryTree before = sandbox.Snapshot();
    // An absent bar counts as already reset: ERROR_SUCCESS, and the comdlg32 key is left as it
    // was.
    EXPECT_EQ(store.DeleteRegKey(kPlacesBarKey), ERROR_SUCCESS);
    EXPECT_EQ(sandbox.Snapshot(), before);

    // A subkey that may not be deleted keeps the bar and its values, and says why.
    sandbox.PlantDword(kBar, L"Place0", 5);
    // The locked key is below the bar, so deleting the bar has to go through it.
    sandbox.CreateKey(std::wstring(kBar) + L"\\Locked");
    sandbox.MakeReadOnly(std::wstring(kBar) + L"\\Locked");
    before = sandbox.Snapshot();
    // The whole bar survives, Place0 included: the delete does not first remove the parts it could
    // and then stop at the locked subkey.
    EXPECT_EQ(RestoreWindowsPlacesDefaults(registry), ERROR_ACCESS_DENIED);
    EXPECT_EQ(sandbox.Snapshot(), before);

    EXPECT_EQ(registry.CurrentKey(), nullptr);
}

}  // namespace
}  // namespace lumendock::test
