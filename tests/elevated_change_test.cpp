// The policy keys' rights and the change handed to an elevated instance: whether this process may
// write the keys, the plans that stand for Save and Defaults, the request file, the exit code, and
// the elevated step itself, run as the real program against another user's branch of HKEY_USERS.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/Text.h"
#include "store/DialogOptions.h"
#include "store/ElevatedChange.h"
#include "store/NavigationRoots.h"
#include "store/PlanModel.h"
#include "store/PolicyRights.h"
#include "store/RegExport.h"
#include "store/RegImport.h"
#include "store/SettingsPlans.h"
#include "store/UserSid.h"
#include "store/WindowsPlaces.h"
#include "support/ChildProcess.h"
#include "support/OfficeKeys.h"
#include "support/PolicyKeys.h"
#include "support/RealRegistry.h"
#include "support/RegistrySandbox.h"
#include "support/ScratchFile.h"

namespace lumendock::test {
namespace {

using Kind = RegOperation::Kind;
using Outcome = ElevatedOutcome::Kind;

constexpr wchar_t kPolicies[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies";
constexpr wchar_t kReadOnly[] = L"D:(A;;KR;;;WD)";
constexpr wchar_t kFullAccess[] = L"D:(A;;KA;;;WD)";

SettingsPlan Joined(SettingsPlan a, const SettingsPlan& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

SettingsPlan ReadBack(const std::string& bytes) {
    std::variant<SettingsPlan, ImportRefusal> parsed = ParseSettingsFile(bytes);
    if (const ImportRefusal* refusal = std::get_if<ImportRefusal>(&parsed)) {
        ADD_FAILURE() << "refused: " << Utf8FromWide(refusal->Message());
        return {};
    }
    return std::get<SettingsPlan>(parsed);
}

// ---- Whether this process may write the policy keys

struct RightsCase {
    const char* what;
    std::vector<const wchar_t*> writable;  // created first
    std::vector<const wchar_t*> readOnly;  // then given a read-only access list of their own
    bool mayWrite;
};

const RightsCase kRightsCases[] = {
    {"no keys at all", {}, {}, true},
    {"keys writable", {kBar}, {}, true},
    {"Policies read-only, nothing below it", {}, {kPolicies}, false},
    {"comdlg32 read-only, no PlacesBar", {}, {kComdlg32}, false},
    {"PlacesBar read-only below a writable comdlg32", {kComdlg32}, {kBar}, false},
    // The nearest key that exists is asked, not the keys above it.
    {"Policies read-only above writable comdlg32 and PlacesBar", {kBar}, {kPolicies}, true},
};

TEST(PolicyRightsTest, AsksTheNearestExistingKeyAndWritesNothing) {
    for (const RightsCase& c : kRightsCases) {
        RegistrySandbox sandbox;
        for (const wchar_t* key : c.writable) {
            sandbox.CreateKey(key);
        }
        for (const wchar_t* key : c.readOnly) {
            sandbox.MakeReadOnly(key);
        }
        const RegistryTree before = sandbox.Snapshot();
        EXPECT_EQ(MayWritePolicyKeys(HKEY_CURRENT_USER), c.mayWrite) << c.what;
        EXPECT_EQ(sandbox.Snapshot(), before) << c.what;
    }
}

// ---- The plans leave the registry as the stores do

const std::array<WindowsPlace, kSlotCount> kPlaces = {{
    {5, L""},
    {-1, L"C:\\Old\\"},
    {-1, L"D:\\Work"},  // Save adds the backslash
    {-1, L""},
    {17, L""},
}};
const DialogOptions kOptions = {true, false, true};
const NavigationRoots kRoot = {
    NavigationRoot{L"Projects", L"%SystemRoot%\\system32\\shell32.dll,3", L"D:\\Projects"}};

void PlantAsSaved(RegistrySandbox& s) {
    s.PlantDword(kBar, L"Place0", 5);
    s.PlantString(kBar, L"Place1", L"C:\\Old\\");
    s.PlantString(kBar, L"Place2", L"D:\\Work\\");
    s.PlantDword(kBar, L"Place3", 0xFFFFFFFF);
    s.PlantDword(kBar, L"Place4", 17);
    s.PlantDword(kComdlg32, L"NoPlacesBar", 1);
    s.PlantDword(kComdlg32, L"NoFileMru", 1);
}

struct State {
    const char* what;
    std::function<void(RegistrySandbox&)> plant;
};

const State kStates[] = {
    {"nothing", [](RegistrySandbox&) {}},
    {"values of other types, foreign values and a subkey",
     [](RegistrySandbox& s) {
         s.PlantDword(kBar, L"Place0", 17);
         s.PlantString(kBar, L"Place3", L"C:\\Old", REG_EXPAND_SZ);
         s.PlantString(kBar, L"Foreign", L"kept or not");
         s.CreateKey(std::wstring(kBar) + L"\\Below");
         s.PlantDword(kComdlg32, L"NoBackButton", 1);
         s.PlantString(kComdlg32, L"NoFileMru", L"1");
         s.PlantDword(kComdlg32, L"Foreign", 7);
     }},
    {"as Save leaves it", PlantAsSaved},
    {"an empty comdlg32 key", [](RegistrySandbox& s) { s.CreateKey(kComdlg32); }},
};

struct Action {
    const char* what;
    SettingsPlan plan;
    std::function<void(Registry&)> store;
};

std::vector<Action> Actions() {
    return {
        {"Save on the Windows page", WindowsPlacesPlan(kPlaces),
         [](Registry& r) {
             WindowsPlacesStore store(r);
             for (int slot = 0; slot < kSlotCount; ++slot) {
                 store.WriteWin2KPlace(slot, kPlaces[slot].number, kPlaces[slot].path);
             }
         }},
        {"Defaults on the Windows page", WindowsPlacesDefaultsPlan(), RestoreWindowsPlacesDefaults},
        {"Save on the Options page", DialogOptionsPlan(kOptions),
         [](Registry& r) { SaveDialogOptions(r, kOptions); }},
        {"Save on the Options page with every switch cleared", DialogOptionsPlan({}),
         [](Registry& r) { SaveDialogOptions(r, {}); }},
        {"Defaults on the Options page", DialogOptionsDefaultsPlan(),
         [](Registry& r) { RestoreDialogOptionsDefaults(r); }},
    };
}

// The plan applied leaves the registry as the store does. The asker sends it only when it would
// change something, and the elevated step applies the request as it reads it back (with a key
// named for the values, which makes the key): that too must end as the store leaves it.
TEST(PlanTest, LeavesTheRegistryAsTheStoreDoes) {
    for (const State& state : kStates) {
        for (const Action& action : Actions()) {
            SCOPED_TRACE(std::string(state.what) + ", " + action.what);
            RegistryTree before, byStore;
            {
                RegistrySandbox sandbox;
                state.plant(sandbox);
                before = sandbox.Snapshot();
                Registry registry;
                action.store(registry);
                byStore = sandbox.Snapshot();
            }
            for (const bool throughRequest : {false, true}) {
                SCOPED_TRACE(throughRequest ? "the request read back" : "the plan itself");
                RegistrySandbox sandbox;
                state.plant(sandbox);
                const bool changes = PlanWouldChange(HKEY_CURRENT_USER, action.plan);
                EXPECT_EQ(changes, byStore != before);
                if (!throughRequest) {
                    ApplySettingsPlan(HKEY_CURRENT_USER, action.plan);
                } else if (changes) {
                    ApplySettingsPlan(HKEY_CURRENT_USER,
                                      ReadBack(ElevatedRequest(action.plan).FileBytes()));
                }
                EXPECT_EQ(sandbox.Snapshot(), byStore);
            }
        }
    }
}

// The request lists the plan as its file does: read back, the file is the request's operations
// one for one, so that the step's operation index needs no second count. A plan that names each
// key before its values is listed as it stands; where it does not, the key is named before them.
TEST(RequestFileTest, ReadsBackAsItsOperationsOneForOne) {
    const std::wstring bar = RelativeKeyPath(kPlacesBarKey);
    const std::wstring options = RelativeKeyPath(kComdlg32PolicyKey);
    const auto value = [&bar](const wchar_t* name, DWORD type, Bytes data) {
        return RegOperation{Kind::SetValue, bar, name, type, std::move(data)};
    };
    const auto removal = [&options](const wchar_t* name) {
        return RegOperation{Kind::RemoveValue, options, name, REG_NONE, {}};
    };
    const RegOperation namesBar{Kind::CreateKey, bar, {}, REG_NONE, {}};
    const RegOperation namesOptions{Kind::CreateKey, options, {}, REG_NONE, {}};
    const RegOperation removesBar{Kind::RemoveKey, bar, {}, REG_NONE, {}};
    Bytes long300(300, 0x41);
    const SettingsPlan awkward = {
        namesBar,
        value(L"Place0", REG_SZ, TextBytes(L"C:\\\"quoted\" \x00e9\x4e2d\\")),
        value(L"Place1", REG_EXPAND_SZ, TextBytes(L"%USERPROFILE%\\x")),
        value(L"Place2", REG_SZ, TextBytes(L"esc\x001b")),
        value(L"Place3", REG_SZ, long300),  // no terminating NUL, and long enough to wrap
        value(L"Place4", REG_DWORD, DwordBytes(0x80000001)),
    };
    const SettingsPlan both =
        Joined(Joined(WindowsPlacesDefaultsPlan(), DialogOptionsPlan(kOptions)),
               WindowsPlacesPlan(kPlaces));
    const struct {
        const char* what;
        SettingsPlan plan;
        std::optional<SettingsPlan> listed;  // none: only read back
    } cases[] = {
        {"Save on the Windows page", WindowsPlacesPlan(kPlaces), WindowsPlacesPlan(kPlaces)},
        {"Defaults on the Windows page", WindowsPlacesDefaultsPlan(), WindowsPlacesDefaultsPlan()},
        {"Save on the Options page", DialogOptionsPlan(kOptions), DialogOptionsPlan(kOptions)},
        {"strings regedit cannot quote, expandable text, long data", awkward, awkward},
        {"a plan of both pages", both, both},
        // Keys named for their values, and another program's key (NewStartPanel) named but
        // never made.
        {"navigation pane roots", NavigationRootsPlan(kRoot, true), std::nullopt},
        {"Defaults on the Options page: removals in a key not named", DialogOptionsDefaultsPlan(),
         Joined({namesOptions}, DialogOptionsDefaultsPlan())},
        {"a value after its key was removed",
         {removesBar, value(L"Place0", REG_DWORD, DwordBytes(5))},
         SettingsPlan{removesBar, namesBar, value(L"Place0", REG_DWORD, DwordBytes(5))}},
        {"a key's values on either side of another key's",
         {removal(L"NoPlacesBar"), namesBar, value(L"Place0", REG_DWORD, DwordBytes(5)),
          removal(L"NoBackButton")},
         SettingsPlan{namesOptions, removal(L"NoPlacesBar"), namesBar,
                      value(L"Place0", REG_DWORD, DwordBytes(5)), namesOptions,
                      removal(L"NoBackButton")}},
    };
    for (const auto& c : cases) {
        const ElevatedRequest request(c.plan);
        if (c.listed) {
            EXPECT_EQ(request.Operations(), *c.listed) << c.what;
        }
        EXPECT_EQ(ReadBack(request.FileBytes()), request.Operations()) << c.what;
    }
}

// An exported file read back is a plan of everything: removals, keys made again, Office places;
// whether applying it would change anything is checked against applying it.
struct ChangeCase {
    const char* what;
    std::function<void(RegistrySandbox&)> alter;  // after the export
    bool changes;
};

const ChangeCase kChangeCases[] = {
    {"the registry as exported", [](RegistrySandbox&) {}, false},
    {"a place changed since", [](RegistrySandbox& s) { s.PlantDword(kBar, L"Place0", 6); }, true},
    {"a foreign value in the Places Bar key",
     [](RegistrySandbox& s) { s.PlantDword(kBar, L"Foreign", 1); }, true},
    {"a key below the Places Bar key",
     [](RegistrySandbox& s) { s.CreateKey(std::wstring(kBar) + L"\\Below"); }, true},
    {"an Office place added", [](RegistrySandbox& s) { s.PlantString(PlaceKey(L"11.0", 4), L"Name", L"New"); },
     true},
    {"a switch of another type",
     [](RegistrySandbox& s) { s.PlantString(kComdlg32, L"NoFileMru", L"1"); }, true},
};

TEST(PlanWouldChangeTest, TellsWhetherApplyingChangesAnything) {
    for (const ChangeCase& c : kChangeCases) {
        RegistrySandbox sandbox;
        PlantAsSaved(sandbox);
        sandbox.PlantString(PlaceKey(L"10.0", 1), L"Name", L"Projects");
        sandbox.PlantString(PlaceKey(L"10.0", 1), L"Path", L"D:\\Projects");
        const SettingsPlan plan = ReadBack(EncodeUnicodeRegFile(ExportSettings(HKEY_CURRENT_USER)));
        // The file names every version's Places key: imported once, it has made them.
        ApplySettingsPlan(HKEY_CURRENT_USER, plan);
        c.alter(sandbox);
        const RegistryTree before = sandbox.Snapshot();

        EXPECT_EQ(PlanWouldChange(HKEY_CURRENT_USER, plan), c.changes) << c.what;
        ApplySettingsPlan(HKEY_CURRENT_USER, plan);
        EXPECT_EQ(sandbox.Snapshot() != before, c.changes) << c.what;
    }
}

// ---- The exit code and what the asker says

ElevatedOutcome Refusal(RefusalCause cause, LONG error = ERROR_SUCCESS, size_t line = 0,
                        size_t operation = 0) {
    return {.kind = Outcome::Refused,
            .operation = operation,
            .error = error,
            .cause = cause,
            .line = line};
}

// Save on both policy pages: the switches' key and three switches (0-3), the Places Bar key and
// five places (4-9).
const ElevatedRequest kSaveRequest(Joined(DialogOptionsPlan(kOptions), WindowsPlacesPlan(kPlaces)));

// Each cause of a refusal: the outcome the step gives, its exit code, the outcome the asker reads
// from it (the same, or with a detail that does not fit taken to its field's edge) and what the
// asker says.
TEST(ExitCodeTest, SaysWhichCauseARefusalHad) {
    const std::wstring refused = L"The elevated step refused the request: nothing was changed.\r\n";
    const std::wstring optionsKey = L"HKEY_CURRENT_USER\\" + std::wstring(kComdlg32);
    const struct {
        const char* what;
        ElevatedOutcome given;
        DWORD exitCode;
        ElevatedOutcome read;
        std::wstring text;
    } cases[] = {
        {"bad arguments", Refusal(RefusalCause::BadArguments), 0x11000000,
         Refusal(RefusalCause::BadArguments),
         refused + L"It was not given a user and a request file."},
        {"a malformed SID", Refusal(RefusalCause::MalformedSid), 0x12000000,
         Refusal(RefusalCause::MalformedSid),
         refused + L"The user's security identifier is malformed."},
        {"a SID the system would not convert",
         Refusal(RefusalCause::MalformedSid, ERROR_OUTOFMEMORY), 0x1200000E,
         Refusal(RefusalCause::MalformedSid, ERROR_OUTOFMEMORY),
         refused + L"The user's security identifier is malformed: " +
             SystemErrorText(ERROR_OUTOFMEMORY)},
        {"no loaded hive", Refusal(RefusalCause::NoHive, ERROR_FILE_NOT_FOUND), 0x13000002,
         Refusal(RefusalCause::NoHive, ERROR_FILE_NOT_FOUND),
         refused + L"The user's registry hive could not be opened: " +
             SystemErrorText(ERROR_FILE_NOT_FOUND)},
        {"an unreadable request", Refusal(RefusalCause::Unreadable, ERROR_ACCESS_DENIED),
         0x14000005, Refusal(RefusalCause::Unreadable, ERROR_ACCESS_DENIED),
         refused + L"The request could not be read: " + SystemErrorText(ERROR_ACCESS_DENIED)},
        {"the largest error that fits", Refusal(RefusalCause::Unreadable, 0xFFFFFF), 0x14FFFFFF,
         Refusal(RefusalCause::Unreadable, 0xFFFFFF),
         refused + L"The request could not be read: " + SystemErrorText(0xFFFFFF)},
        {"an error too large: none", Refusal(RefusalCause::Unreadable, 0x1000000), 0x14000000,
         Refusal(RefusalCause::Unreadable), refused + L"The request could not be read."},
        {"a negative error: none", Refusal(RefusalCause::Unreadable, E_FAIL), 0x14000000,
         Refusal(RefusalCause::Unreadable), refused + L"The request could not be read."},
        {"a line the importer refused", Refusal(RefusalCause::NotImportable, 0, 7), 0x15000007,
         Refusal(RefusalCause::NotImportable, 0, 7),
         refused + L"The request is not a settings file the import takes (line 7)."},
        {"no registry file at all", Refusal(RefusalCause::NotImportable), 0x15000000,
         Refusal(RefusalCause::NotImportable),
         refused + L"The request is not a settings file the import takes."},
        {"the last line that fits", Refusal(RefusalCause::NotImportable, 0, 0xFFFFFF), 0x15FFFFFF,
         Refusal(RefusalCause::NotImportable, 0, 0xFFFFFF),
         refused + L"The request is not a settings file the import takes (line 16777215)."},
        {"a line past the field: the last", Refusal(RefusalCause::NotImportable, 0, 0x1000000),
         0x15FFFFFF, Refusal(RefusalCause::NotImportable, 0, 0xFFFFFF),
         refused + L"The request is not a settings file the import takes (line 16777215)."},
        {"an operation on another key", Refusal(RefusalCause::NotPolicy, 0, 0, 2), 0x16000002,
         Refusal(RefusalCause::NotPolicy, 0, 0, 2),
         refused + L"The request holds more than the policy values: " + optionsKey + L"."},
        {"an operation past the field: the last, past the request",
         Refusal(RefusalCause::NotPolicy, 0, 0, 0x1000000), 0x16FFFFFF,
         Refusal(RefusalCause::NotPolicy, 0, 0, 0xFFFFFF),
         refused + L"The request holds more than the policy values."},
        {"too many operations", Refusal(RefusalCause::TooLong), 0x17000000,
         Refusal(RefusalCause::TooLong),
         refused + L"The request holds more changes than the step can number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExitCodeOf(c.given), c.exitCode);
        EXPECT_TRUE(OutcomeOf(c.exitCode) == c.read);
        EXPECT_EQ(Utf8FromWide(DescribeElevatedFailure(kSaveRequest, c.read)),
                  Utf8FromWide(c.text));
    }
}

TEST(ExitCodeTest, CarriesTheRegistryOutcomesToTheEdgesOfTheirFields) {
    const struct {
        ElevatedOutcome given;
        DWORD exitCode;
        ElevatedOutcome read;
    } cases[] = {
        {{Outcome::Applied}, 0, {Outcome::Applied}},
        {{Outcome::RegistryRefused, 0, ERROR_ACCESS_DENIED},
         0x20000005,
         {Outcome::RegistryRefused, 0, ERROR_ACCESS_DENIED}},
        {{Outcome::RegistryRefused, 0xFFE, 0xFFFF},
         0x2FFEFFFF,
         {Outcome::RegistryRefused, 0xFFE, 0xFFFF}},
        {{Outcome::LeftPartlyChanged, 3, ERROR_FILE_NOT_FOUND},
         0x30030002,
         {Outcome::LeftPartlyChanged, 3, ERROR_FILE_NOT_FOUND}},
        // The step refuses a request this long; an error that does not fit is none.
        {{Outcome::RegistryRefused, 0x1000, 0x10000},
         0x2FFF0000,
         {Outcome::RegistryRefused, 0xFFF, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("exit code " + std::to_string(c.exitCode));
        EXPECT_EQ(ExitCodeOf(c.given), c.exitCode);
        EXPECT_TRUE(OutcomeOf(c.exitCode) == c.read);
    }
}

// Codes the step never gives (1 and 2 of a program that ended some other way, abort()'s 3, still
// running, a crash, a refusal's field that no cause has) are no success and no clean refusal:
// nobody knows how far the step got. Every code is one or the other: either the step's own,
// given again for the outcome read from it, or an unknown end.
TEST(ExitCodeTest, TakesAnyOtherCodeForAnEndNobodyKnows) {
    for (const DWORD code : std::initializer_list<DWORD>{
             1, 2, 3, STILL_ACTIVE, 0xFFFF, 0x0FFFFFFF, 0xC0000005, 0x80000003, 0x40000000,
             0x10000000, 0x18000000, 0x1F000005, 0x11000001, 0x17000002}) {
        const ElevatedOutcome outcome = OutcomeOf(code);
        EXPECT_EQ(outcome.kind, Outcome::LeftPartlyChanged) << code;
        EXPECT_EQ(outcome.operation, kUnknownOperation) << code;
        EXPECT_EQ(static_cast<DWORD>(outcome.error), code) << code;
    }
    for (DWORD high = 0; high < 0x100; ++high) {
        for (const DWORD low : {0u, 1u, 5u, 0xFFFFu, 0x10000u, 0xFFFFFFu}) {
            const DWORD code = high << 24 | low;
            const ElevatedOutcome outcome = OutcomeOf(code);
            if (outcome.operation != kUnknownOperation) {
                EXPECT_EQ(ExitCodeOf(outcome), code) << code;
            }
        }
    }
}

TEST(DescribeTest, NamesTheValueAsARefusedWriteDoes) {
    const std::wstring denied = L"\r\n" + SystemErrorText(ERROR_ACCESS_DENIED);
    const struct {
        const char* what;
        ElevatedRequest request;
        ElevatedOutcome outcome;
        std::wstring text;
    } cases[] = {
        {"a value",
         kSaveRequest,
         {Outcome::RegistryRefused, 7, ERROR_ACCESS_DENIED},
         L"Failed to set data for 'Place2'" + denied},
        {"a key, by the first value set in it",
         kSaveRequest,
         {Outcome::RegistryRefused, 4, ERROR_ACCESS_DENIED},
         L"Failed to set data for 'Place0'" + denied},
        {"the key a request names before its removals",
         ElevatedRequest(DialogOptionsDefaultsPlan()),
         {Outcome::RegistryRefused, 0, ERROR_ACCESS_DENIED},
         L"Failed to set data for 'NoPlacesBar'" + denied},
        {"a removal of the key",
         ElevatedRequest(WindowsPlacesDefaultsPlan()),
         {Outcome::RegistryRefused, 0, ERROR_ACCESS_DENIED},
         L"The registry refused to remove HKEY_CURRENT_USER\\" + std::wstring(kBar) + L": " +
             SystemErrorText(ERROR_ACCESS_DENIED)},
        {"an undo that failed too",
         kSaveRequest,
         {Outcome::LeftPartlyChanged, 5, ERROR_ACCESS_DENIED},
         L"Failed to set data for 'Place0'" + denied + L"\r\nThe registry is left partly changed."},
        {"an exit code the step never gives", kSaveRequest, OutcomeOf(0xC0000005),
         L"The elevated step ended unexpectedly (exit code 3221225477).\r\n"
         L"The registry may be left partly changed."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8FromWide(DescribeElevatedFailure(c.request, c.outcome)), Utf8FromWide(c.text))
            << c.what;
    }
}

// ---- The elevated step, run as the real program

// Under Wine as on Windows, HKEY_USERS\<the user's SID> is HKEY_CURRENT_USER itself: an elevated
// step for its own user writes where the asker reads.
TEST(CurrentUserSidTest, NamesTheHiveOfHkeyCurrentUser) {
    const std::wstring sid = CurrentUserSid();
    ASSERT_TRUE(sid.starts_with(L"S-1-")) << Utf8FromWide(sid);
    const std::wstring key = sid + L"\\Software\\LumendockTests";
    const std::wstring name = L"SidProbe-" + std::to_wstring(GetCurrentProcessId());
    UniqueHKey viaUsers, viaCurrentUser;
    ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              viaUsers.put(), nullptr),
              ERROR_SUCCESS);
    const DWORD probe = 0x5EED;
    ASSERT_EQ(RegSetValueExW(viaUsers.get(), name.c_str(), 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&probe), sizeof probe),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\LumendockTests", 0, KEY_ALL_ACCESS,
                            viaCurrentUser.put()),
              ERROR_SUCCESS);
    DWORD read = 0;
    DWORD cbRead = sizeof read;
    EXPECT_EQ(RegQueryValueExW(viaCurrentUser.get(), name.c_str(), nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&read), &cbRead),
              ERROR_SUCCESS);
    EXPECT_EQ(read, probe);
    EXPECT_EQ(RegDeleteValueW(viaCurrentUser.get(), name.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(viaUsers.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
}

constexpr wchar_t kOtherUser[] = L"S-1-5-21-1-2-3-1001";
constexpr wchar_t kNoFile[] = L"<no file>";

// The program's keys of a hive, whole; an absent key has an empty tree.
std::vector<RegistryTree> ProgramKeysOf(HKEY root) {
    std::vector<RegistryTree> trees;
    for (const wchar_t* key : {kPolicies, L"Software\\Microsoft\\Office"}) {
        UniqueHKey handle;
        trees.push_back(RegOpenKeyExW(root, key, 0, KEY_READ, handle.put()) == ERROR_SUCCESS
                            ? SnapshotOf(handle.get())
                            : RegistryTree{});
    }
    return trees;
}

// Another user's hive, as an elevated administrator sees it below HKEY_USERS; the real
// HKEY_CURRENT_USER's program keys stand for the elevated instance's own.
class ElevatedStepTest : public ::testing::Test {
protected:
    void SetUp() override { Branch(kOtherUser); }

    void TearDown() override {
        Clean();
        for (const std::wstring& branch : branches_) {
            RegDeleteTreeW(HKEY_USERS, branch.c_str());
            RegDeleteKeyW(HKEY_USERS, branch.c_str());
        }
    }

    // HKEY_USERS\<name> with a Software key, opened.
    HKEY Branch(const std::wstring& name) {
        UniqueHKey software;
        EXPECT_EQ(RegCreateKeyExW(HKEY_USERS, (name + L"\\Software").c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, software.put(), nullptr),
                  ERROR_SUCCESS);
        branches_.push_back(name);
        EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, name.c_str(), 0, KEY_ALL_ACCESS,
                                handles_.emplace_back().put()),
                  ERROR_SUCCESS);
        return handles_.back().get();
    }
    HKEY Other() const { return handles_.front().get(); }

    // Takes the other user's branch back to its bare Software key.
    void Clean() {
        for (const auto& [root, key] : restricted_) {
            SetKeyAccess(root, key, kFullAccess);
        }
        restricted_.clear();
        RegDeleteTreeW(Other(), L"Software\\Microsoft");
        RegDeleteKeyW(Other(), L"Software\\Microsoft");
    }

    void MakeReadOnly(HKEY root, const std::wstring& key) {
        UniqueHKey created;
        RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, created.put(),
                        nullptr);
        SetKeyAccess(root, key, kReadOnly);
        restricted_.emplace_back(root, key);
    }

    // Lumendock.exe /apply-for "SID" "FILE".
    DWORD Run(const std::wstring& sid, const std::wstring& file) {
        std::wstring command = L"\"" + TestProgramFolder() + L"..\\Lumendock.exe\" /apply-for \"" +
                               sid + L"\"";
        if (file != kNoFile) {
            command += L" \"" + file + L"\"";
        }
        const ChildResult child = RunChild(command);
        EXPECT_TRUE(child.started);
        EXPECT_EQ(child.out, "");
        EXPECT_EQ(child.err, "");
        return child.exitCode;
    }

    RealRegistry real;

private:
    std::vector<std::wstring> branches_;
    std::vector<UniqueHKey> handles_;
    std::vector<std::pair<HKEY, std::wstring>> restricted_;
};

const SettingsPlan kSave = Joined(DialogOptionsPlan(kOptions), WindowsPlacesPlan(kPlaces));
const std::wstring kBarSection = L"\r\n[HKEY_CURRENT_USER\\" + std::wstring(kBar) +
                                 L"]\r\n\"Place0\"=dword:00000005\r\n";

// The Places Bar key and as many Place0 lines after it as make count operations.
std::string RequestOf(size_t count) {
    std::wstring text = L"Windows Registry Editor Version 5.00\r\n" + kBarSection;
    for (size_t i = 2; i < count; ++i) {
        text += L"\"Place0\"=dword:00000005\r\n";
    }
    return Utf16File(text);
}

struct StepCase {
    const char* what;
    std::wstring sid;
    std::string request;  // the file's bytes; none for a missing file
    bool fileArgument;
    bool branchForSid;  // HKEY_USERS\<sid> made, so that only the SID's form can refuse it
    ElevatedOutcome outcome;
};

const std::string kSaveBytes = ElevatedRequest(kSave).FileBytes();

const StepCase kStepCases[] = {
    {"a request for the user's hive", kOtherUser, kSaveBytes, true, false, {Outcome::Applied}},
    {"a SID with text after it", std::wstring(kOtherUser) + L"_Classes", kSaveBytes, true, true,
     Refusal(RefusalCause::MalformedSid)},
    {"a SID by an alias", L"BA", kSaveBytes, true, true, Refusal(RefusalCause::MalformedSid)},
    {"a SID with a hex authority", L"S-1-0x5-21-1-2-3-1001", kSaveBytes, true, true,
     Refusal(RefusalCause::MalformedSid)},
    {"an empty SID", L"", kSaveBytes, true, false, Refusal(RefusalCause::MalformedSid)},
    {"a SID with no loaded hive", L"S-1-5-21-1-2-3-1002", kSaveBytes, true, false,
     Refusal(RefusalCause::NoHive, ERROR_FILE_NOT_FOUND)},
    {"a request holding a foreign key", kOtherUser,
     Utf16File(L"Windows Registry Editor Version 5.00\r\n" + kBarSection +
               L"\r\n[HKEY_CURRENT_USER\\Software\\Quorvatex]\r\n"),
     true, false, Refusal(RefusalCause::NotImportable, 0, 6)},
    {"a request holding a foreign value", kOtherUser,
     Utf16File(L"Windows Registry Editor Version 5.00\r\n" + kBarSection +
               L"\"Place5\"=dword:00000001\r\n"),
     true, false, Refusal(RefusalCause::NotImportable, 0, 5)},
    {"a request that is no registry file", kOtherUser, "Place0=5\r\n", true, false,
     Refusal(RefusalCause::NotImportable)},
    // The user writes his own keys himself: an approval is lent to the policy values alone.
    {"a request holding an Office place", kOtherUser,
     Utf16File(L"Windows Registry Editor Version 5.00\r\n" + kBarSection +
               L"\r\n[HKEY_CURRENT_USER\\" + PlaceKey(L"9.0", 0) + L"]\r\n\"Name\"=\"x\"\r\n"),
     true, false, Refusal(RefusalCause::NotPolicy, 0, 0, 2)},
    {"a request holding a navigation pane root", kOtherUser,
     ElevatedRequest(Joined(kSave, NavigationRootsPlan(kRoot, true))).FileBytes(), true, false,
     Refusal(RefusalCause::NotPolicy, 0, 0, kSave.size())},
    {"a request of as many operations as the step can number",
     kOtherUser,
     RequestOf(kMaxRequestOperations - 1),
     true,
     false,
     {Outcome::Applied}},
    {"a request of one operation more", kOtherUser, RequestOf(kMaxRequestOperations), true, false,
     Refusal(RefusalCause::TooLong)},
    {"a missing request file", kOtherUser, "", true, false,
     Refusal(RefusalCause::Unreadable, ERROR_FILE_NOT_FOUND)},
    {"no request file named", kOtherUser, "", false, false, Refusal(RefusalCause::BadArguments)},
};

TEST_F(ElevatedStepTest, AppliesARequestOnlyToTheAskingUsersHive) {
    for (const StepCase& c : kStepCases) {
        SCOPED_TRACE(c.what);
        if (c.branchForSid) {
            Branch(c.sid);
        }
        ScratchFile file;
        if (!c.request.empty()) {
            file.Write(c.request);
        }
        const RegistryTree otherBefore = SnapshotOf(Other());
        const std::vector<RegistryTree> ownBefore = ProgramKeysOf(real.Root());

        const DWORD code = Run(c.sid, c.fileArgument ? file.Path() : kNoFile);
        const ElevatedOutcome read = OutcomeOf(code);
        EXPECT_EQ(read.kind, c.outcome.kind) << std::hex << code;
        EXPECT_EQ(read.cause, c.outcome.cause) << std::hex << code;
        // The system's reason for a SID it will not take differs from system to system (Wine
        // gives ERROR_INVALID_SID for text after one, none for an empty one).
        if (c.outcome.cause != RefusalCause::MalformedSid) {
            EXPECT_EQ(code, ExitCodeOf(c.outcome)) << std::hex << code;
        }

        EXPECT_EQ(ProgramKeysOf(real.Root()), ownBefore);
        if (c.outcome.kind != Outcome::Applied) {
            EXPECT_EQ(SnapshotOf(Other()), otherBefore);
            continue;
        }
        RegistrySandbox expected;
        expected.CreateKey(L"Software");
        ApplySettingsPlan(HKEY_CURRENT_USER, ReadBack(c.request));
        EXPECT_EQ(SnapshotOf(Other()), expected.Snapshot());
        Clean();
    }
}

TEST_F(ElevatedStepTest, ARegistryRefusalComesBackAsTheValueAndItsReason) {
    const struct {
        const char* what;
        SettingsPlan plan;
        const wchar_t* readOnly;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> planted;  // REG_DWORD 1 in kComdlg32
        size_t operation;
        std::wstring text;
    } cases[] = {
        {"the Places Bar key after the switches", kSave, kBar, {}, 4,
         L"Failed to set data for 'Place0'"},
        {"the switches' key, for Defaults", DialogOptionsDefaultsPlan(), kComdlg32,
         {{kComdlg32, L"NoBackButton"}}, 0, L"Failed to set data for 'NoPlacesBar'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [key, name] : c.planted) {
            UniqueHKey handle;
            RegCreateKeyExW(Other(), key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, handle.put(),
                            nullptr);
            const DWORD one = 1;
            RegSetValueExW(handle.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                           sizeof one);
        }
        MakeReadOnly(Other(), c.readOnly);
        ScratchFile file;
        const ElevatedRequest request(c.plan);
        file.Write(request.FileBytes());
        const RegistryTree before = SnapshotOf(Other());

        const ElevatedOutcome outcome = OutcomeOf(Run(kOtherUser, file.Path()));

        EXPECT_EQ(outcome.kind, Outcome::RegistryRefused);
        EXPECT_EQ(outcome.operation, c.operation);
        EXPECT_EQ(outcome.error, ERROR_ACCESS_DENIED);
        EXPECT_EQ(Utf8FromWide(DescribeElevatedFailure(request, outcome)),
                  Utf8FromWide(c.text + L"\r\n" + SystemErrorText(ERROR_ACCESS_DENIED)));
        EXPECT_EQ(SnapshotOf(Other()), before);
        Clean();
    }
}

}  // namespace
}  // namespace lumendock::test
