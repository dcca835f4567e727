// The file dialogs' three switches against Wine's real registry, in a sandboxed HKEY_CURRENT_USER.
// The store shows nothing: what went wrong is thrown or returned to the page that tells the user.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "store/DialogOptions.h"
#include "support/RegistrySandbox.h"

namespace lumendock::test {
namespace {

// The key whose values the three switches are; tests delete it or plant values in it, and the
// uncreatable case never lets it exist.
constexpr wchar_t kComdlg32[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32";
// The Places Bar subkey sits below the switches' key, so tests plant a value here to show that
// Save and Defaults on the switches leave it alone.
constexpr wchar_t kBar[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32\\PlacesBar";
// The ancestor made uncreatable in the failure cases, so that comdlg32 below it can never be
// created.
constexpr wchar_t kPolicies[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies";

// Each test gets the fixture's sandboxed HKEY_CURRENT_USER; the Registry member is what Save and
// Defaults write through.
class DialogOptionsTest : public SandboxTest {
protected:
    Registry registry;
};

// One value planted under an option's name, and whether that option should then read as set.
struct ReadCase {
    const char* what;
    RegValue planted;
    bool set;
};

// Only a REG_DWORD of exactly four bytes that is not zero counts as set. For example, 0xFFFFFFFF
// is set, while a 2-byte DWORD or a QWORD 1 is not.
const ReadCase kReadCases[] = {
    {"DWORD 1", {REG_DWORD, DwordBytes(1)}, true},
    {"any non-zero DWORD", {REG_DWORD, DwordBytes(0xFFFFFFFF)}, true},
    {"DWORD 0", {REG_DWORD, DwordBytes(0)}, false},
    {"DWORD of 2 bytes", {REG_DWORD, Bytes{1, 0}}, false},
    {"DWORD of 8 bytes", {REG_DWORD, Bytes{1, 0, 0, 0, 0, 0, 0, 0}}, false},
    {"DWORD without data", {REG_DWORD, {}}, false},
    {"string \"1\"", TextValue(L"1"), false},
    {"binary 01000000", {REG_BINARY, DwordBytes(1)}, false},
    {"big-endian DWORD", {REG_DWORD_BIG_ENDIAN, DwordBytes(1)}, false},
    {"QWORD 1", {REG_QWORD, Bytes{1, 0, 0, 0, 0, 0, 0, 0}}, false},
};

// The key is deleted before each plant, so exactly one value exists. The expected result has only
// index i, set to c.set, and every other switch cleared.
TEST_F(DialogOptionsTest, ReadsOnlyAFourByteNonZeroDwordAsSet) {
    for (const ReadCase& c : kReadCases) {
        for (size_t i = 0; i < kDialogOptionCount; ++i) {
            sandbox.DeleteKey(kComdlg32);
            sandbox.Plant(kComdlg32, kDialogOptions[i].valueName, c.planted.type, c.planted.data);
            DialogOptions expected{};
            expected[i] = c.set;
            EXPECT_EQ(ReadDialogOptions(HKEY_CURRENT_USER), expected)
                << c.what << " as " << i;
        }
    }
}

// With no key, the read gives all cleared and must not create the key. A read-only key can still
// be read: NoBackButton is index 1, giving {false, true, false}.
TEST_F(DialogOptionsTest, ReadsAReadOnlyKeyAndCreatesNothing) {
    EXPECT_EQ(ReadDialogOptions(HKEY_CURRENT_USER), DialogOptions{});
    EXPECT_FALSE(sandbox.KeyExists(kComdlg32));

    sandbox.PlantDword(kComdlg32, L"NoBackButton", 1);
    sandbox.MakeReadOnly(kComdlg32);
    EXPECT_EQ(ReadDialogOptions(HKEY_CURRENT_USER), (DialogOptions{false, true, false}));
}

// A set switch is written as DWORD 1, and a cleared one is deleted rather than written as 0. Here
// NoPlacesBar 7 is removed even though it was non-zero. Values and subkeys that are not switches
// survive, and Save leaves no key open in the registry.
TEST_F(DialogOptionsTest, SaveWritesSetOptionsAndDeletesClearedOnes) {
    sandbox.PlantDword(kComdlg32, L"NoPlacesBar", 7);
    sandbox.PlantDword(kComdlg32, L"NoFileMru", 1);
    sandbox.PlantString(kComdlg32, L"Unrelated", L"stays");
    sandbox.PlantDword(kBar, L"Place0", 5);

    SaveDialogOptions(registry, {false, true, false});

    EXPECT_FALSE(sandbox.Read(kComdlg32, L"NoPlacesBar"));
    EXPECT_EQ(sandbox.Read(kComdlg32, L"NoBackButton"), DwordValue(1));
    EXPECT_FALSE(sandbox.Read(kComdlg32, L"NoFileMru"));
    EXPECT_EQ(sandbox.Read(kComdlg32, L"Unrelated"), TextValue(L"stays"));
    EXPECT_EQ(sandbox.Read(kBar, L"Place0"), DwordValue(5));
    EXPECT_EQ(ReadDialogOptions(HKEY_CURRENT_USER), (DialogOptions{false, true, false}));
    EXPECT_EQ(registry.CurrentKey(), nullptr);
}

// Clearing everything on an absent key creates nothing; setting all three then creates the key and
// writes all three values.
TEST_F(DialogOptionsTest, SavingAllClearedCreatesNoKey) {
    SaveDialogOptions(registry, {});
    EXPECT_FALSE(sandbox.KeyExists(kComdlg32));

    SaveDialogOptions(registry, {true, true, true});
    EXPECT_EQ(ReadDialogOptions(HKEY_CURRENT_USER), (DialogOptions{true, true, true}));
}

enum class Fault { ReadOnlyHoldingBackButton, ReadOnlyEmpty, Uncreatable };

struct FailureCase {
    const char* what;
    Fault fault;
    DialogOptions options;
    const wchar_t* failing;  // the value the failure names; none when Save succeeds
    long systemError;        // and the system's reason it carries
};

// The key's reason, when the value's write could not even begin.
const FailureCase kFailureCases[] = {
    {"set on a read-only key", Fault::ReadOnlyHoldingBackButton, {true, false, false},
     L"NoPlacesBar", ERROR_ACCESS_DENIED},
    {"a read-only key already holding the set option needs no write",
     Fault::ReadOnlyHoldingBackButton, {false, true, false}, nullptr, ERROR_SUCCESS},
    {"clearing a value a read-only key holds", Fault::ReadOnlyHoldingBackButton, {},
     L"NoBackButton", ERROR_ACCESS_DENIED},
    {"clearing values a read-only key lacks is no write", Fault::ReadOnlyEmpty, {}, nullptr,
     ERROR_SUCCESS},
    {"set below an uncreatable key", Fault::Uncreatable, {false, false, true}, L"NoFileMru",
     ERROR_CHILD_MUST_BE_VOLATILE},
    {"all cleared below an uncreatable key", Fault::Uncreatable, {}, nullptr, ERROR_SUCCESS},
};

// A case with no failing value expects no throw: its writes are already in place, or its deletes
// have nothing to delete. Otherwise RegistryError names the first value whose write could not
// proceed. For example, {true, false, false} on a read-only key fails at NoPlacesBar with
// ERROR_ACCESS_DENIED.
TEST(DialogOptionsFailures, SaveThrowsTheValueAndTheSystemsReason) {
    for (const FailureCase& c : kFailureCases) {
        RegistrySandbox own;  // a fresh tree per case: a fault key cannot be undone in place
        Registry reg;
        if (c.fault == Fault::Uncreatable) {
            own.MakeUncreatable(kPolicies);
        } else {
            if (c.fault == Fault::ReadOnlyHoldingBackButton) {
                own.PlantDword(kComdlg32, L"NoBackButton", 1);
            }
            own.MakeReadOnly(kComdlg32);
        }
        if (c.failing == nullptr) {
            EXPECT_NO_THROW(SaveDialogOptions(reg, c.options)) << c.what;
            continue;
        }
        try {
            SaveDialogOptions(reg, c.options);
            ADD_FAILURE() << c.what << ": nothing was thrown";
        } catch (const RegistryError& e) {
            EXPECT_EQ(e.Message(), L"Failed to set data for '" + std::wstring(c.failing) + L"'")
                << c.what;
            EXPECT_EQ(e.SystemError(), c.systemError) << c.what;
        }
        // Even after a throw, Save must have closed the key it opened.
        EXPECT_EQ(reg.CurrentKey(), nullptr) << c.what;
    }
}

// Defaults deletes the three switch values only; unrelated values and the Places Bar subkey stay.
TEST_F(DialogOptionsTest, DefaultsDeleteTheThreeValuesOnly) {
    for (const DialogOptionInfo& info : kDialogOptions) {
        sandbox.PlantDword(kComdlg32, info.valueName, 1);
    }
    sandbox.PlantDword(kComdlg32, L"Unrelated", 3);
    sandbox.PlantDword(kBar, L"Place2", 17);

    EXPECT_TRUE(RestoreDialogOptionsDefaults(registry));

    EXPECT_EQ(ReadDialogOptions(HKEY_CURRENT_USER), DialogOptions{});
    for (const DialogOptionInfo& info : kDialogOptions) {
        EXPECT_FALSE(sandbox.Read(kComdlg32, info.valueName)) << info.valueName;
    }
    EXPECT_EQ(sandbox.Read(kComdlg32, L"Unrelated"), DwordValue(3));
    EXPECT_EQ(sandbox.Read(kBar, L"Place2"), DwordValue(17));
    // A second run with nothing left to delete still counts as success.
    EXPECT_TRUE(RestoreDialogOptionsDefaults(registry)) << "nothing left to delete";
}

// A refused delete makes Defaults return false and report the system's reason through the optional
// out-pointer. The value stays as it was.
TEST_F(DialogOptionsTest, DefaultsReportAValueTheyCouldNotDelete) {
    sandbox.PlantDword(kComdlg32, L"NoFileMru", 1);
    sandbox.MakeReadOnly(kComdlg32);
    LONG why = ERROR_SUCCESS;
    EXPECT_FALSE(RestoreDialogOptionsDefaults(registry, &why));
    EXPECT_EQ(why, ERROR_ACCESS_DENIED);
    EXPECT_EQ(sandbox.Read(kComdlg32, L"NoFileMru"), DwordValue(1));
}

}  // namespace
}  // namespace lumendock::test
