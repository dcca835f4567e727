// The window against Group Policy's keys as Windows has them (read-only for the user): the
// shield on Save and Defaults, and the one elevated step a change of the policy values goes
// through, with ShellExecuteExW stood in for so that no prompt shows and no program starts.
#include <windows.h>

#include <commctrl.h>

#include <array>
#include <deque>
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
#include "store/RegImport.h"
#include "store/SettingsPlans.h"
#include "store/UserSid.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"
#include "support/ElevationStandIn.h"
#include "support/MainWindowHarness.h"
#include "support/OfficeKeys.h"
#include "support/PolicyKeys.h"
#include "support/ScratchFile.h"
#include "ui/dialogs/ErrorGuard.h"
#include "ui/controls/Win32Helpers.h"
#include "ui/pages/Layout.h"

namespace lumendock::test {
namespace {

// Prefix that PolicyBranch keeps: a snapshot key or value counts as policy only if its key path
// starts with this text, so the Office keys never enter the comparisons made before and after a
// step.
constexpr wchar_t kPolicies[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies";
constexpr wchar_t kSaved[] = L"PlacesBar changes made successfully.";
// The trailing line break lets RefusedWrite put the failure description on its own line after this
// text, which is how the window is expected to join them.
constexpr wchar_t kRefused[] = L"You do not have permisions to edit the registry.\r\n";
// Warning after a declined Save, compared word for word; Defaults gets kNotChanged instead,
// because it has no Office part to have saved.
constexpr wchar_t kNotSaved[] =
    L"Administrator approval was not given: nothing of the Windows places or the file dialogs' "
    L"switches was saved. The Office places were saved.";
constexpr wchar_t kNotChanged[] =
    L"Administrator approval was not given: nothing of the Windows places or the file dialogs' "
    L"switches was changed.";
// Appended to the Save tooltip only while the command carries the shield; the Shield cases expect
// the bare tooltip text otherwise.
constexpr wchar_t kApprovalHint[] = L". Windows will ask for administrator approval.";
// The question Defaults asks first; tests answer it through dialogs.answers, and it is the first
// of the shown messages whenever Defaults runs.
const ShownMessage kConfirm{MessageKind::Confirmation,
                            L"Are you sure you want to set the defaults?", MessageButtons::YesNo};
// Slot numbers picked in the lists and stored as DWORD values; untouched rows go into the expected
// plan as kDesktop.
constexpr int kDesktop = 0;
constexpr int kMyDocuments = 5;
constexpr int kMyComputer = 17;

// The running test executable, since the window runs in this process and must name its own program
// as the file to start elevated.
std::wstring ProgramPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Reads request bytes back into a plan. On a refusal it records a non-fatal failure and returns an
// empty plan, so the comparison that follows fails with a message rather than the test aborting.
SettingsPlan PlanOf(const std::string& request) {
    std::variant<SettingsPlan, ImportRefusal> parsed = ParseSettingsFile(request);
    if (const ImportRefusal* refusal = std::get_if<ImportRefusal>(&parsed)) {
        ADD_FAILURE() << "the request does not read back: " << Utf8FromWide(refusal->Message());
        return {};
    }
    return std::get<SettingsPlan>(parsed);
}

// The index of the plan's operation on that value.
size_t OperationOn(const SettingsPlan& plan, std::wstring_view name) {
    // Linear search for the first operation with that name, whether it sets or deletes. On a miss
    // it returns 0 after the failure, pointing at the plan's first operation.
    for (size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].name == name) {
            return i;
        }
    }
    ADD_FAILURE() << "no operation on " << Utf8FromWide(name);
    return 0;
}

std::optional<RegOperation> SetOf(const SettingsPlan& plan, std::wstring_view name) {
    // Only SetValue operations count, so a deletion with the same name is passed over; the first
    // match is returned by value.
    for (const RegOperation& op : plan) {
        if (op.kind == RegOperation::Kind::SetValue && op.name == name) {
            return op;
        }
    }
    return std::nullopt;
}

// Everything below the policy keys.
RegistryTree PolicyBranch(const RegistrySandbox& sandbox) {
    // Snapshot takes the whole sandbox; the two erasures below drop every key and every value
    // outside the policy keys.
    RegistryTree tree = sandbox.Snapshot();
    std::erase_if(tree.keys, [](const std::wstring& key) { return !key.starts_with(kPolicies); });
    // A value's key path sits in value.first.first, so a value is kept or dropped along with its
    // key.
    std::erase_if(tree.values,
                  [](const auto& value) { return !value.first.first.starts_with(kPolicies); });
    return tree;
}

// Export is always cancelled. Import returns whatever `answer` holds, which the Import tests set
// to a scratch file; left empty, it acts as a cancelled pick.
class RecordingFilePicker : public ui::SettingsFilePicker {
public:
    std::optional<std::wstring> PickExportFile(HWND) override { return std::nullopt; }
    std::optional<std::wstring> PickImportFile(HWND) override { return answer; }
    std::optional<std::wstring> answer;
};

class ElevationTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(standIn.Installed()) << "the program imports no ShellExecuteExW";
        // The harness is handed the picker here, before any test calls OpenWindow.
        settingsFiles = &files;
    }
    void ClickCommand(int id) { Click(form->ribbon().Button(id)); }
    // True only if both commands carry the shield; Unshielded needs neither, so a half-shielded
    // ribbon fails both checks.
    bool Shielded() const {
        return form->ribbon().HasShield(ui::kIdSave) && form->ribbon().HasShield(ui::kIdDefaults);
    }
    bool Unshielded() const {
        return !form->ribbon().HasShield(ui::kIdSave) && !form->ribbon().HasShield(ui::kIdDefaults);
    }
    // The step as an approved elevated program runs it: the request applied to the user's hive,
    // whose policy keys an administrator may write.
    ElevationStandIn::Reply Approved(std::function<void()> also = {}) {
        // Runs in place of the elevated program: the keys are opened first because this process
        // does the writing, the parsed request goes to the sandboxed HKCU, then `also` may plant
        // more, and exit code 0 tells the window the step succeeded.
        return ElevationStandIn::Ran([this, also](const ElevationStandIn::Call& call) {
            UnprotectPolicyKeys(sandbox);
            ApplySettingsPlan(HKEY_CURRENT_USER, PlanOf(call.request));
            if (also) {
                also();
            }
            return DWORD{0};
        });
    }
    // Edits on both policy pages and the Office page that Save would write.
    void EditEveryPage() {
        // Slot 1 becomes My Documents, slot 2 a custom folder typed without its closing backslash,
        // option 0 is checked, and Office row 0 gets a name and a folder.
        SelectCsidl(1, kMyDocuments);
        windows().CustomBox(2).SetChecked(true);
        windows().Folder(2).SetText(L"D:\\Work");
        optionsMade().OptionBox(0).SetChecked(true);
        ui::HwndSetText(officeMade().NameEdit(0), L"Docs");
        officeMade().Folder(0).SetText(L"E:\\Docs");
    }
    void ExpectEditsStillShown() {
        // Only the policy edits are checked: the Office row has already been saved before any
        // approval is asked.
        EXPECT_EQ(SelectedCsidl(1), kMyDocuments);
        EXPECT_TRUE(windows().CustomBox(2).Checked());
        EXPECT_EQ(windows().Folder(2).Text(), L"D:\\Work");
        EXPECT_TRUE(optionsMade().OptionBox(0).Checked());
    }

    ElevationStandIn standIn;
    RecordingFilePicker files;
};

// ---------------------------------------------------------------------------------------------
// The shield

struct ShieldCase {
    // Name printed by PrintTo and turned into the case name.
    const char* what;
    bool protectedKeys;
    int page;
    bool shield;
};
void PrintTo(const ShieldCase& c, std::ostream* os) {
    *os << c.what;
}
// Only a policy page whose keys are protected is shielded; the Office page never is, its keys
// needing no approval.
const ShieldCase kShieldCases[] = {
    {"windows page, protected", true, ui::kWindowsPageTag, true},
    {"office page, protected", true, ui::kOfficePageTag, false},
    {"options page, protected", true, ui::kOptionsPageTag, true},
    {"windows page, writable", false, ui::kWindowsPageTag, false},
    {"office page, writable", false, ui::kOfficePageTag, false},
    {"options page, writable", false, ui::kOptionsPageTag, false},
};

class Shield : public ElevationTest, public ::testing::WithParamInterface<ShieldCase> {};

TEST_P(Shield, MarksSaveAndDefaultsOfAPolicyPageWhereTheKeysAreProtected) {
    // Protection is applied before the window opens, so the first read of the rights already sees
    // it.
    const ShieldCase& c = GetParam();
    if (c.protectedKeys) {
        ProtectPolicyKeys(sandbox);
    }
    OpenWindow();
    form->SetActivePage(c.page);
    ui::Ribbon& ribbon = form->ribbon();
    for (const int id : {ui::kIdSave, ui::kIdDefaults}) {
        EXPECT_EQ(form->ribbon().HasShield(id), c.shield) << "command " << id;
    }
    // Commands that write no policy value must never carry the shield, whatever the page.
    for (const int id : {ui::kIdTest, ui::kIdExit, ui::kIdAbout}) {
        EXPECT_FALSE(form->ribbon().HasShield(id)) << "command " << id;
    }
    // Reads back the Save button's tooltip text. The tool is found by the ribbon window plus the
    // button handle as its id, and wParam gives the buffer size in characters.
    wchar_t hint[256] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = ribbon.Window();
    tool.uId = reinterpret_cast<UINT_PTR>(ribbon.Button(ui::kIdSave));
    tool.lpszText = hint;
    SendMessageW(form->ribbon().Tooltips(), TTM_GETTEXTW, std::size(hint),
                 reinterpret_cast<LPARAM>(&tool));
    // Example: on a shielded page the expected text is "Save Settings. Windows will ask for
    // administrator approval."
    EXPECT_EQ(std::wstring(hint),
              std::wstring(L"Save Settings") + (c.shield ? kApprovalHint : L""));
    // Nothing asks at start-up.
    EXPECT_TRUE(standIn.calls.empty());
    EXPECT_TRUE(dialogs.shown.empty()) << ::testing::PrintToString(dialogs.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, Shield, ::testing::ValuesIn(kShieldCases), CaseName());

// The rights are asked when a policy page shows and again before each write, never assumed from
// an earlier answer.
TEST_F(ElevationTest, ShieldFollowsTheRightsAsAPageShowsAndBeforeAWrite) {
    OpenWindow();
    ASSERT_TRUE(Unshielded());
    // The keys are protected only after the window is open, so each shield change below shows the
    // rights being read again as the page switches.
    ProtectPolicyKeys(sandbox);
    form->SetActivePage(ui::kOptionsPageTag);
    EXPECT_TRUE(Shielded()) << "asked when the Options page showed";
    form->SetActivePage(ui::kOfficePageTag);
    EXPECT_TRUE(Unshielded());
    form->SetActivePage(ui::kWindowsPageTag);
    EXPECT_TRUE(Shielded()) << "asked when the Windows page showed";

    // The keys become writable without a page switch; only the check Save makes before writing can
    // clear the shield.
    UnprotectPolicyKeys(sandbox);
    SelectCsidl(0, kMyComputer);
    ClickCommand(ui::kIdSave);
    EXPECT_TRUE(Unshielded()) << "asked before the write";
    EXPECT_TRUE(standIn.calls.empty()) << "writable keys need no approval";
    // Written directly by this process, with no step launched.
    EXPECT_EQ(sandbox.Read(kBar, L"Place0"), DwordValue(kMyComputer));
}

// ---------------------------------------------------------------------------------------------
// Save

// The request: this program, run as administrator for this user, owned by the window (which
// takes no input meanwhile), with the combined change of both policy pages in a file that reads
// back as the same plan. Declined, it changes no policy value, keeps the edits and says so; the
// Office places, which need no approval, were saved first.
TEST_F(ElevationTest, DeclinedSaveChangesNoPolicyValueAndKeepsTheEdits) {
    // Planted before protection, because planting writes the key; the window can still read it, so
    // slot 0 goes into the plan as My Computer.
    sandbox.PlantDword(kBar, L"Place0", kMyComputer);
    ProtectPolicyKeys(sandbox);
    OpenWindow();
    EditEveryPage();
    const RegistryTree before = PolicyBranch(sandbox);
    // One reply is used for each call; a single Declined reply stands for the prompt being
    // refused.
    standIn.replies = {ElevationStandIn::Declined()};

    ClickCommand(ui::kIdSave);

    ASSERT_EQ(standIn.calls.size(), 1u);
    const ElevationStandIn::Call& call = standIn.calls[0];
    // runas on the program's own path is the elevation request; NOCLOSEPROCESS keeps a process
    // handle to wait on, and NOASYNC makes the call complete before it returns.
    EXPECT_EQ(call.verb, L"runas");
    EXPECT_EQ(call.file, ProgramPath());
    EXPECT_EQ(call.owner, form->Handle());
    EXPECT_EQ(call.mask & (SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC),
              ULONG{SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC});
    // The request file's path is quoted; the current user's SID names the hive the elevated
    // program writes to, since elevation may run as another account.
    EXPECT_EQ(call.parameters,
              L"/apply-for " + CurrentUserSid() + L" \"" + call.requestPath + L"\"");
    // Recorded during the call, while approval is pending; the window must be enabled again
    // afterwards.
    EXPECT_FALSE(call.ownerEnabled) << "the window took input while approval was asked";
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));

    // The expected plan is built with the same helpers the window uses: the Windows places first,
    // then the dialog options appended, because EXPECT_EQ compares operations in order.
    const SettingsPlan plan = PlanOf(call.request);
    std::array<WindowsPlace, kSlotCount> places{};
    places[1].number = kMyDocuments;
    places[2].path = L"D:\\Work";
    // The key may only be read, and the row shows what it holds all the same.
    places[0].number = kMyComputer;
    // Untouched rows still appear in the plan, as kDesktop.
    for (const size_t slot : {3u, 4u}) {
        places[slot].number = kDesktop;
    }
    SettingsPlan expected = WindowsPlacesPlan(places);
    const SettingsPlan options = DialogOptionsPlan(DialogOptions{true, false, false});
    expected.insert(expected.end(), options.begin(), options.end());
    EXPECT_EQ(plan, expected);
    const std::optional<RegOperation> place2 = SetOf(plan, L"Place2");
    ASSERT_TRUE(place2.has_value());
    // The folder typed as D:\Work is stored as REG_SZ with a closing backslash added.
    EXPECT_EQ(place2->type, DWORD{REG_SZ});
    EXPECT_EQ(place2->data, TextBytes(L"D:\\Work\\"));
    // Checking option 0 sets NoPlacesBar.
    EXPECT_TRUE(SetOf(plan, L"NoPlacesBar").has_value());

    // The request file is removed even when approval is declined.
    EXPECT_FALSE(FileExists(call.requestPath)) << "the request file stayed";
    // A declined prompt leaves every key and value under the policy keys exactly as they were.
    EXPECT_EQ(PolicyBranch(sandbox), before);
    // The Office name landed under every version key, written before approval was asked.
    for (const wchar_t* version : kVersions) {
        EXPECT_EQ(sandbox.Read(PlaceKey(version, 0), L"Name"), TextValue(L"Docs"))
            << Utf8FromWide(version);
    }
    ExpectEditsStillShown();
    // Only the warning is shown: neither the success message nor an error.
    EXPECT_EQ(dialogs.shown,
              (std::vector<ShownMessage>{{MessageKind::Warning, kNotSaved, MessageButtons::Ok}}));
}

// Approved: the pages show what the registry holds now (here one place more than the edits, which
// only a reload can show), and the usual success.
TEST_F(ElevationTest, ApprovedSaveReloadsThePolicyPagesFromTheRegistry) {
    ProtectPolicyKeys(sandbox);
    OpenWindow();
    EditEveryPage();
    // Place3 is planted inside the step, after the request is applied. Only a reload from the
    // registry can make row 3 show it, because the edits never touched that row.
    standIn.replies = {Approved([this] { sandbox.PlantString(kBar, L"Place3", L"E:\\Set\\"); })};

    ClickCommand(ui::kIdSave);

    ASSERT_EQ(standIn.calls.size(), 1u);
    EXPECT_FALSE(FileExists(standIn.calls[0].requestPath));
    EXPECT_EQ(sandbox.Read(kBar, L"Place1"), DwordValue(kMyDocuments));
    EXPECT_EQ(sandbox.Read(kBar, L"Place2"), TextValue(L"D:\\Work\\"));
    EXPECT_EQ(sandbox.Read(kComdlg32, L"NoPlacesBar"), DwordValue(1));
    EXPECT_TRUE(windows().CustomBox(3).Checked()) << "the Windows page was not reloaded";
    EXPECT_EQ(windows().Folder(3).Text(), L"E:\\Set\\");
    // Now shows the closing backslash that was written, not the typed D:\Work, which again proves
    // the page was reloaded.
    EXPECT_EQ(windows().Folder(2).Text(), L"D:\\Work\\");
    EXPECT_TRUE(optionsMade().OptionBox(0).Checked());
    EXPECT_EQ(dialogs.shown,
              (std::vector<ShownMessage>{{MessageKind::Information, kSaved, MessageButtons::Ok}}));
}

// The elevated step that fails or cannot start: the messages of a refused write (or the reason),
// no success, no policy value changed and the edits still on the page.
struct FailureCase {
    const char* what;
    std::function<ElevationStandIn::Reply()> reply;
    // The messages, given the plan the request held.
    std::function<std::vector<ShownMessage>(const SettingsPlan&)> shown;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.what;
}

// A refused write shows two messages: a warning that starts with kRefused, then an application
// error carrying the same description. Both are built from DescribeElevatedFailure, and the
// per-case lambdas pin what that description contains.
std::vector<ShownMessage> RefusedWrite(const SettingsPlan& plan, const ElevatedOutcome& outcome) {
    const std::wstring message = DescribeElevatedFailure(ElevatedRequest(plan), outcome);
    return {{MessageKind::Warning, kRefused + message, MessageButtons::Ok},
            {MessageKind::ApplicationError, DefaultErrorText(message), MessageButtons::Ok}};
}

// The operation index comes from the request's own plan, so the outcome names Place2 wherever it
// falls in that plan.
ElevatedOutcome RefusedAtPlace2(const SettingsPlan& plan) {
    return {ElevatedOutcome::Kind::RegistryRefused, OperationOn(plan, L"Place2"),
            ERROR_ACCESS_DENIED};
}

// A refusal before any write, because the request could not be read; the fields not named keep
// their defaults.
const ElevatedOutcome kUnreadable = {.kind = ElevatedOutcome::Kind::Refused,
                                     .error = ERROR_ACCESS_DENIED,
                                     .cause = RefusalCause::Unreadable};

const FailureCase kFailureCases[] = {
    {"a value refused",
     [] {
         // The step actually runs and exits with the encoded outcome, so the window must decode
         // the exit code.
         return ElevationStandIn::Ran([](const ElevationStandIn::Call& call) {
             return ExitCodeOf(RefusedAtPlace2(PlanOf(call.request)));
         });
     },
     [](const SettingsPlan& plan) {
         const std::vector<ShownMessage> shown = RefusedWrite(plan, RefusedAtPlace2(plan));
         EXPECT_NE(shown[0].text.find(L"'Place2'"), std::wstring::npos);
         EXPECT_NE(shown[0].text.find(SystemErrorText(ERROR_ACCESS_DENIED)), std::wstring::npos);
         return shown;
     }},
    {"the request refused", [] { return ElevationStandIn::Ended(ExitCodeOf(kUnreadable)); },
     [](const SettingsPlan& plan) {
         const std::vector<ShownMessage> shown = RefusedWrite(plan, kUnreadable);
         EXPECT_NE(shown[0].text.find(L"The request could not be read: " +
                                      SystemErrorText(ERROR_ACCESS_DENIED)),
                   std::wstring::npos);
         return shown;
     }},
    {"not started", [] { return ElevationStandIn::Failing(ERROR_FILE_NOT_FOUND); },
     [](const SettingsPlan&) {
         return std::vector<ShownMessage>{
             {MessageKind::ApplicationError,
              DefaultErrorText(L"Administrator approval could not be asked for: " +
                               SystemErrorText(ERROR_FILE_NOT_FOUND)),
              MessageButtons::Ok}};
     }},
};

class SaveFailure : public ElevationTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFailure, ShowsWhyAndChangesNoPolicyValue) {
    const FailureCase& c = GetParam();
    ProtectPolicyKeys(sandbox);
    OpenWindow();
    EditEveryPage();
    const RegistryTree before = PolicyBranch(sandbox);
    // The reply is made fresh for each case run.
    standIn.replies = {c.reply()};

    ClickCommand(ui::kIdSave);

    ASSERT_EQ(standIn.calls.size(), 1u);
    // The expected messages depend on the plan the request held, for example the index of Place2,
    // so they are computed from it after the call.
    EXPECT_EQ(dialogs.shown, c.shown(PlanOf(standIn.calls[0].request)));
    EXPECT_FALSE(FileExists(standIn.calls[0].requestPath));
    EXPECT_EQ(PolicyBranch(sandbox), before);
    ExpectEditsStillShown();
    // The window is enabled again however the step ended.
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFailure, ::testing::ValuesIn(kFailureCases), CaseName());

// A Save that changes no policy value asks for no approval: the Office places are saved as usual
// and the policy keys stay as they were, whether the policy pages were left alone (a fresh
// profile's absent Places Bar, a number the lists lack) or show what the keys hold already.
struct NoApprovalCase {
    const char* what;
    void (*plant)(RegistrySandbox&);
    // Null means the policy pages are left as loaded.
    void (*edit)(MainWindowRig&);  // on a policy page; none for no change there
};
void PrintTo(const NoApprovalCase& c, std::ostream* os) {
    *os << c.what;
}
// Three ways Save has nothing to write under the policy keys: nothing planted, an unknown number
// the row cannot show, and a typed folder that normalizes to what the key holds.
const NoApprovalCase kNoApprovalCases[] = {
    {"no places bar values", [](RegistrySandbox&) {}, nullptr},
    {"a number the lists lack",
     [](RegistrySandbox& s) { s.PlantDword(kBar, L"Place3", 46); }, nullptr},
    // A folder typed without its closing backslash: a change, which Save writes as the key has
    // it already.
    {"the values the keys hold",
     [](RegistrySandbox& s) {
         // All five slots hold kDesktop, and then Place2 is overwritten with the folder, closing
         // backslash included.
         for (int slot = 0; slot < 5; ++slot) {
             s.PlantDword(kBar, L"Place" + std::to_wstring(slot), kDesktop);
         }
         s.PlantString(kBar, L"Place2", L"D:\\Work\\");
     },
     [](MainWindowRig& rig) { rig.windows().Folder(2).SetText(L"D:\\Work"); }},
};

class SaveWithoutApproval : public ElevationTest,
                            public ::testing::WithParamInterface<NoApprovalCase> {};

TEST_P(SaveWithoutApproval, SavesTheOfficePlacesAndLeavesThePolicyKeys) {
    const NoApprovalCase& c = GetParam();
    // Values are planted before protection, since planting writes the keys.
    c.plant(sandbox);
    ProtectPolicyKeys(sandbox);
    OpenWindow();
    // The keys are protected, so the absence of a call below means no change was found, not that
    // the keys were writable.
    ASSERT_TRUE(Shielded());
    if (c.edit != nullptr) {
        c.edit(*this);
    }
    // A change on the Office page alone, which Save writes without approval under the 12.0 key.
    ui::HwndSetText(officeMade().NameEdit(2), L"Team");
    officeMade().Folder(2).SetText(L"T:\\");
    const RegistryTree before = PolicyBranch(sandbox);
    ClickCommand(ui::kIdSave);
    EXPECT_TRUE(standIn.calls.empty()) << "approval asked for";
    EXPECT_EQ(PolicyBranch(sandbox), before);
    EXPECT_EQ(sandbox.Read(PlaceKey(L"12.0", 2), L"Name"), TextValue(L"Team"));
    EXPECT_EQ(dialogs.shown,
              (std::vector<ShownMessage>{{MessageKind::Information, kSaved, MessageButtons::Ok}}));
    // After Save the rows match the keys, including the normalized folder, so no unsaved change
    // remains.
    EXPECT_FALSE(form->HasUnsavedChanges()) << "the rows show what the keys hold";
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveWithoutApproval, ::testing::ValuesIn(kNoApprovalCases),
                         CaseName());

TEST_F(ElevationTest, WritableKeysAreWrittenAsBeforeWithoutAsking) {
    OpenWindow();
    // The keys stay writable throughout, so both Save and Defaults write directly.
    EditEveryPage();
    ClickCommand(ui::kIdSave);
    form->SetActivePage(ui::kOptionsPageTag);
    optionsMade().OptionBox(0).SetChecked(false);
    dialogs.answers = {MessageResult::Yes};
    // Defaults on the Options page removes the options' values; unchecking the box first shows
    // that the removal comes from Defaults and not from an unsaved edit.
    ClickCommand(ui::kIdDefaults);

    EXPECT_TRUE(standIn.calls.empty());
    EXPECT_EQ(sandbox.Read(kBar, L"Place1"), DwordValue(kMyDocuments));
    EXPECT_EQ(sandbox.Read(kBar, L"Place2"), TextValue(L"D:\\Work\\"));
    EXPECT_FALSE(sandbox.Read(kComdlg32, L"NoPlacesBar").has_value()) << "Defaults removed it";
    // Save's success message, then Defaults' question, and no message after Defaults.
    EXPECT_EQ(dialogs.shown,
              (std::vector<ShownMessage>{{MessageKind::Information, kSaved, MessageButtons::Ok},
                                         kConfirm}));
}

// The real program as the elevated step, for a made-up user's branch below HKEY_USERS (Wine lets
// any process write there): the request the window writes is one the program takes, and what
// it answers comes back as the window tells it, done or refused.
struct RealStepCase {
    const char* what;
    // True makes the bar key read only so the real program's write is refused.
    bool barReadOnly;  // in the other user's branch
};
void PrintTo(const RealStepCase& c, std::ostream* os) {
    *os << c.what;
}
// One case where the real program writes, one where its write is refused.
const RealStepCase kRealStepCases[] = {{"applied", false}, {"refused", true}};

class RealStep : public ElevationTest, public ::testing::WithParamInterface<RealStepCase> {
protected:
    void SetUp() override {
        ElevationTest::SetUp();
        // The branch is named like a user SID with this process id as its last part, so runs in
        // separate processes get separate branches.
        RegCreateKeyExW(HKEY_USERS, (sid_ + L"\\Software").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, UniqueHKey().put(), nullptr);
        ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, sid_.c_str(), 0, KEY_ALL_ACCESS, other_.put()),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        ElevationTest::TearDown();
        // Access on the bar key is reset first so the refused case's read-only key can be deleted;
        // this runs after the base teardown.
        SetKeyAccess(other_.get(), kBar, L"D:(A;;KA;;;WD)");
        other_.reset();
        RegDeleteTreeW(HKEY_USERS, sid_.c_str());
        RegDeleteKeyW(HKEY_USERS, sid_.c_str());
    }

    // Made-up SID that /apply-for will write under HKEY_USERS, away from the sandboxed HKCU.
    const std::wstring sid_ = L"S-1-5-21-1-2-3-" + std::to_wstring(GetCurrentProcessId());
    UniqueHKey other_;
};

TEST_P(RealStep, TakesTheWindowsRequestAndAnswersIt) {
    const RealStepCase& c = GetParam();
    if (c.barReadOnly) {
        // Created with full access and only then given the read-only descriptor, so the key exists
        // but refuses writes.
        UniqueHKey bar;
        RegCreateKeyExW(other_.get(), kBar, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, bar.put(),
                        nullptr);
        SetKeyAccess(other_.get(), kBar, L"D:(A;;KR;;;WD)");
    }
    ProtectPolicyKeys(sandbox);
    OpenWindow();
    SelectCsidl(1, kMyDocuments);
    // The real program, one folder above the test program, is started with the request path the
    // window wrote, targeting sid_; its exit code becomes the step's result.
    standIn.replies = {ElevationStandIn::Ran([this](const ElevationStandIn::Call& call) {
        const ChildResult child =
            RunChild(L"\"" + TestProgramFolder() + L"..\\Lumendock.exe\" /apply-for " + sid_ +
                     L" \"" + call.requestPath + L"\"");
        EXPECT_TRUE(child.started);
        return child.exitCode;
    })};

    ClickCommand(ui::kIdSave);

    ASSERT_EQ(standIn.calls.size(), 1u);
    UniqueHKey bar;
    DWORD place1 = 0;
    DWORD cbPlace1 = sizeof place1;
    // Place1 counts as written only if the bar key opens and the value reads back.
    const bool written =
        RegOpenKeyExW(other_.get(), kBar, 0, KEY_READ, bar.put()) == ERROR_SUCCESS &&
        RegQueryValueExW(bar.get(), L"Place1", nullptr, nullptr, reinterpret_cast<BYTE*>(&place1),
                         &cbPlace1) == ERROR_SUCCESS;
    if (c.barReadOnly) {
        EXPECT_FALSE(written);
        // The real program stops at Place0, the first value the plan sets, so Place1 is never
        // reached; the window turns its exit code into this description.
        const std::wstring message =
            L"Failed to set data for 'Place0'\r\n" + SystemErrorText(ERROR_ACCESS_DENIED);
        EXPECT_EQ(
            dialogs.shown,
            (std::vector<ShownMessage>{
                {MessageKind::Warning, kRefused + message, MessageButtons::Ok},
                {MessageKind::ApplicationError, DefaultErrorText(message), MessageButtons::Ok}}));
    } else {
        EXPECT_TRUE(written);
        EXPECT_EQ(place1, DWORD{kMyDocuments});
        EXPECT_EQ(
            dialogs.shown,
            (std::vector<ShownMessage>{{MessageKind::Information, kSaved, MessageButtons::Ok}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RealStep, ::testing::ValuesIn(kRealStepCases), CaseName());

// ---------------------------------------------------------------------------------------------
// Defaults

struct DefaultsCase {
    const char* what;
    int page;
    // The defaults plan that the page's Defaults should send, built by the same library function.
    SettingsPlan (*plan)();
};
void PrintTo(const DefaultsCase& c, std::ostream* os) {
    *os << c.what;
}
const DefaultsCase kDefaultsCases[] = {
    {"windows page", ui::kWindowsPageTag, &WindowsPlacesDefaultsPlan},
    {"options page", ui::kOptionsPageTag, &DialogOptionsDefaultsPlan},
};

class Defaults : public ElevationTest, public ::testing::WithParamInterface<DefaultsCase> {
protected:
    void Open() {
        // One value per page: each Defaults has something to remove, and the other page's value
        // must survive.
        sandbox.PlantDword(kBar, L"Place0", kMyComputer);
        sandbox.PlantDword(kComdlg32, L"NoBackButton", 1);
        ProtectPolicyKeys(sandbox);
        OpenWindow();
        form->SetActivePage(GetParam().page);
        // Unsaved edits, which a reload takes back.
        windows().CustomBox(4).SetChecked(true);
        optionsMade().OptionBox(2).SetChecked(true);
        dialogs.answers = {MessageResult::Yes};
    }
};

TEST_P(Defaults, DeclinedKeepsTheRegistryAndThePage) {
    Open();
    const RegistryTree before = PolicyBranch(sandbox);
    standIn.replies = {ElevationStandIn::Declined()};
    ClickCommand(ui::kIdDefaults);

    ASSERT_EQ(standIn.calls.size(), 1u);
    // The request is byte-for-byte the encoding of the page's defaults plan.
    EXPECT_EQ(standIn.calls[0].request, ElevatedRequest(GetParam().plan()).FileBytes());
    EXPECT_EQ(PolicyBranch(sandbox), before);
    // A declined Defaults reloads nothing, so both edits stay.
    EXPECT_TRUE(windows().CustomBox(4).Checked());
    EXPECT_TRUE(optionsMade().OptionBox(2).Checked());
    EXPECT_EQ(dialogs.shown,
              (std::vector<ShownMessage>{kConfirm,
                                         {MessageKind::Warning, kNotChanged, MessageButtons::Ok}}));
}

TEST_P(Defaults, ApprovedReloadsWhatTheRegistryHolds) {
    Open();
    standIn.replies = {Approved()};
    ClickCommand(ui::kIdDefaults);

    ASSERT_EQ(standIn.calls.size(), 1u);
    // Only the question is shown: an approved Defaults adds no success message.
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{kConfirm}) << "silent, as Defaults is";
    if (GetParam().page == ui::kWindowsPageTag) {
        // The Windows defaults remove the whole bar key, while the options value is kept.
        EXPECT_FALSE(sandbox.KeyExists(kBar));
        EXPECT_FALSE(windows().CustomBox(4).Checked()) << "the page was not reloaded";
        EXPECT_EQ(sandbox.Read(kComdlg32, L"NoBackButton"), DwordValue(1));
    } else {
        // Removing the options value leaves every option unchecked after the reload, while Place0
        // is kept.
        EXPECT_FALSE(sandbox.Read(kComdlg32, L"NoBackButton").has_value());
        EXPECT_EQ(options().ShownOptions(), (DialogOptions{false, false, false}))
            << "the page was not reloaded";
        EXPECT_EQ(sandbox.Read(kBar, L"Place0"), DwordValue(kMyComputer));
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, Defaults, ::testing::ValuesIn(kDefaultsCases), CaseName());

// Nothing is planted, so Defaults has no policy value to remove and launches no step even though
// the keys are protected.
TEST_F(ElevationTest, DefaultsWithNothingToRemoveAsksNothing) {
    ProtectPolicyKeys(sandbox);
    OpenWindow();
    form->SetActivePage(ui::kOptionsPageTag);
    optionsMade().OptionBox(1).SetChecked(true);
    dialogs.answers = {MessageResult::Yes};
    ClickCommand(ui::kIdDefaults);
    EXPECT_TRUE(standIn.calls.empty());
    EXPECT_FALSE(optionsMade().OptionBox(1).Checked()) << "reloaded, as Defaults does";
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{kConfirm});
}

// ---------------------------------------------------------------------------------------------
// Import

const std::wstring kOfficeLines =
    L"\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Common\\Open "
    L"Find\\Places]\r\n\"ItemSize\"=dword:00000000\r\n"
    L"\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Common\\Open "
    L"Find\\Places\\UserDefinedPlaces\\Place2]\r\n\"Name\"=\"Team\"\r\n\"Path\"=\"D:\\\\Team\"\r\n";
// One string value under the policy Places Bar key; the doubled backslashes are the .reg escaping
// of C:\Shared\.
const std::wstring kPolicyLines =
    L"\r\n[" + std::wstring(kComdlg32Line) + L"\\PlacesBar]\r\n\"Place3\"=\"C:\\\\Shared\\\\\"\r\n";

struct ImportCase {
    const char* what;
    bool policyValues;
    bool protectedKeys;
    bool asks;
};
void PrintTo(const ImportCase& c, std::ostream* os) {
    *os << c.what;
}
// Approval is asked only when the file holds policy values and the keys are protected.
const ImportCase kImportCases[] = {
    {"policy values, protected", true, true, true},
    {"only office places, protected", false, true, false},
    {"policy values, writable", true, false, false},
};

class Import : public ElevationTest, public ::testing::WithParamInterface<ImportCase> {};

// A file with policy values: its policy values go into the one elevated step, the rest is
// written here first and taken back when the approval is declined (as here: nothing of the file
// lands); one the process may write is imported as before.
TEST_P(Import, AsksForApprovalOnlyForPolicyValuesItMayNotWrite) {
    const ImportCase& c = GetParam();
    if (c.protectedKeys) {
        ProtectPolicyKeys(sandbox);
    }
    OpenWindow();
    ScratchFile file;
    // A .reg file in UTF-16 with the version header; kPolicyLines goes in only for cases that have
    // policy values.
    const std::string bytes = Utf16File(L"Windows Registry Editor Version 5.00\r\n" +
                                        (c.policyValues ? kPolicyLines : L"") + kOfficeLines);
    file.Write(bytes);
    files.answer = file.Path();
    // The whole sandbox is compared, not just the policy keys, because a declined import must also
    // take back the Office values it wrote.
    const RegistryTree before = sandbox.Snapshot();
    standIn.replies = {ElevationStandIn::Declined()};

    // Called directly instead of through the ribbon; the picker answers with the scratch file.
    form->OnImportSettings();

    if (c.asks) {
        ASSERT_EQ(standIn.calls.size(), 1u);
        // The policy values alone: the Office places were written here, and taken back.
        EXPECT_EQ(PlanOf(standIn.calls[0].request),
                  PlanOf(Utf16File(L"Windows Registry Editor Version 5.00\r\n" + kPolicyLines)));
        EXPECT_EQ(sandbox.Snapshot(), before);
        EXPECT_EQ(dialogs.shown,
                  (std::vector<ShownMessage>{{MessageKind::Warning,
                                              L"Administrator approval was not given: nothing of " +
                                                  file.Path() + L" was imported.",
                                              MessageButtons::Ok}}));
    } else {
        EXPECT_TRUE(standIn.calls.empty());
        // Written under the 9.0 key named in the file.
        EXPECT_EQ(sandbox.Read(PlaceKey(L"9.0", 2), L"Name"), TextValue(L"Team"));
        if (c.policyValues) {
            EXPECT_EQ(sandbox.Read(kBar, L"Place3"), TextValue(L"C:\\Shared\\"));
        }
        EXPECT_EQ(
            dialogs.shown,
            (std::vector<ShownMessage>{{MessageKind::Information,
                                        L"The settings were imported from " + file.Path() + L".",
                                        MessageButtons::Ok}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Import, ::testing::ValuesIn(kImportCases), CaseName());

TEST_F(ElevationTest, ApprovedImportReloadsThePages) {
    ProtectPolicyKeys(sandbox);
    OpenWindow();
    ScratchFile file;
    file.Write(
        Utf16File(L"Windows Registry Editor Version 5.00\r\n" + kPolicyLines + kOfficeLines));
    files.answer = file.Path();
    // Approved applies the policy part to the sandbox, as the elevated program would.
    standIn.replies = {Approved()};

    form->OnImportSettings();

    ASSERT_EQ(standIn.calls.size(), 1u);
    EXPECT_EQ(sandbox.Read(kBar, L"Place3"), TextValue(L"C:\\Shared\\"));
    // Row 3 shows the imported Place3 only after the Windows page has been reloaded.
    EXPECT_TRUE(windows().CustomBox(3).Checked());
    // The Office page also shows what was imported, D:\Team, from the file's escaped path.
    EXPECT_EQ(officeMade().Folder(2).Text(), L"D:\\Team");
    // Exactly one message, the import's information message; an extra warning or error would fail
    // here.
    ASSERT_EQ(dialogs.shown.size(), 1u) << ::testing::PrintToString(dialogs.shown);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Information);
}

}  // namespace
}  // namespace lumendock::test
