// The Office page in the real window under Wine: the start-up, the switch and its loop with the
// page's reload, the rows, the keyboard and what a save writes, against a private HKCU.
#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/Text.h"
#include "store/OfficePlaces.h"
#include "support/CaseName.h"
#include "support/MainWindowHarness.h"
#include "support/OfficeKeys.h"
#include "ui/pages/Layout.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::test {
namespace {

using ui::HwndGetText;

// What a row shows.
struct Row {
    // Text expected in the row's name edit.
    const wchar_t* name;
    // Text expected in the row's folder control, checked through Folder(row).Text() rather than
    // the window text.
    const wchar_t* folder;
};

// A row whose name and folder both show empty text.
const Row kEmpty{L"", L""};

// The four versions' "ItemSize" after the start-up: 0 for REG_DWORD 0, -1 for no value.
struct Switches {
    // Indexed in kVersions order. SwitchValue's -2, for a value of another type or size, also
    // appears in the error cases of the table.
    int values[4];
};
// Every version holds ItemSize as REG_DWORD 0.
const Switches kAllOn{{0, 0, 0, 0}};
// No version holds an ItemSize value at all.
const Switches kAllOff{{-1, -1, -1, -1}};

// The switch and which edits are enabled.
struct PageState {
    // Whether the page's switch box is checked.
    bool ticked;
    // Whether every row's name edit is enabled.
    bool namesEnabled;
    // Whether every row's folder control and its button are enabled.
    bool foldersEnabled;
};
// Box clear and every edit of every row disabled.
const PageState kOff{false, false, false};
const PageState kOn{true, true, true};
// As laid out: a read error at start-up stops before anything was set.
const PageState kAsLaidOut{false, true, false};

using Rows = std::array<Row, 5>;
// All five rows show empty name and folder.
const Rows kNoRows{kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};

// One start-up scenario. The registry is planted first, the window is opened, and then the page,
// the rows, every version's ItemSize, the handler count and any error box are compared with the
// fields.
struct StartCase {
    const char* what;
    // Runs against the sandbox before OpenWindow, so the start-up reads what it plants.
    std::function<void(RegistrySandbox&)> plant;
    PageState page;
    Rows rows;
    Switches after;
    int handlerRuns;       // including the direct call of the window's creation
    const wchar_t* error;  // the default error box, or null
};

// gtest finds this overload by argument-dependent lookup and prints the case's description instead
// of raw bytes when a parameter is reported.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.what;
}

// Writes the same raw ItemSize value into the Places key of each version in kVersions.
void PlantEverywhere(RegistrySandbox& s, DWORD type, const Bytes& data) {
    for (const wchar_t* version : kVersions) {
        s.Plant(PlacesKey(version), L"ItemSize", type, data);
    }
}

const StartCase kStartCases[] = {
    {"no Office keys at all", [](RegistrySandbox&) {}, kOff, kNoRows, kAllOff, 1, nullptr},
    {"other numbers everywhere are deleted",
     [](RegistrySandbox& s) {
         // A REG_DWORD 1 in every version ends as kAllOff: only 0 counts as on, and the start-up
         // removes every other number.
         PlantEverywhere(s, REG_DWORD, DwordBytes(1));
         // With the switch off, this place in Office 2000 does not reach the rows, so they stay
         // empty.
         PlantPlace(s, L"9.0", 0, L"Projects", L"D:\\Work");
     },
     kOff, kNoRows, kAllOff, 1, nullptr},
    {"zero in Office 2007 alone turns every version on",
     [](RegistrySandbox& s) {
         // A 0 in one version is enough. The box is ticked, the handler runs a second time, and
         // every version ends with 0.
         s.PlantDword(PlacesKey(L"12.0"), L"ItemSize", 0);
         // The 7 here is replaced by 0, as kAllOn below shows.
         s.PlantDword(PlacesKey(L"10.0"), L"ItemSize", 7);
         PlantPlace(s, L"9.0", 0, L"Projects", L"D:\\Work");
         // Row 4 shows all thirty characters. The fifteen-character cap applies only to typing, as
         // the typing test shows.
         PlantPlace(s, L"9.0", 4, L"A name far longer than fifteen", L"\\\\server\\share");
         // Read from Office 2000 alone: a place of Office 2003 does not show.
         PlantPlace(s, L"11.0", 2, L"Elsewhere", L"E:\\");
     },
     kOn,
     {{{L"Projects", L"D:\\Work"},
       kEmpty,
       kEmpty,
       kEmpty,
       {L"A name far longer than fifteen", L"\\\\server\\share"}}},
     kAllOn,
     2,
     nullptr},
    {"texts as stored, not expanded, missing halves empty",
     [](RegistrySandbox& s) {
         s.PlantDword(PlacesKey(L"9.0"), L"ItemSize", 0);
         s.PlantString(PlaceKey(L"9.0", 1), L"Name", L"Profile");
         // REG_EXPAND_SZ reaches the folder exactly as stored, with the variable unexpanded and
         // the non-ASCII character intact.
         s.PlantString(PlaceKey(L"9.0", 1), L"Path", L"%USERPROFILE%\\表", REG_EXPAND_SZ);
         // A place with only a name gets an empty folder, and one with only a path gets an empty
         // name.
         s.PlantString(PlaceKey(L"9.0", 2), L"Name", L"Only a name");
         s.PlantString(PlaceKey(L"9.0", 3), L"Path", L"C:\\Only a path");
         // An empty REG_BINARY name leaves row 4 empty and raises no error box, unlike the
         // REG_DWORD name in the last case.
         s.Plant(PlaceKey(L"9.0", 4), L"Name", REG_BINARY, {});
     },
     kOn,
     {{kEmpty,
       {L"Profile", L"%USERPROFILE%\\表"},
       {L"Only a name", L""},
       {L"", L"C:\\Only a path"},
       kEmpty}},
     kAllOn,
     2,
     nullptr},
    // The detection stops at the first version that is on: the text in Office XP is never read.
    {"on in Office 2000 before a bad value in Office XP",
     [](RegistrySandbox& s) {
         s.PlantDword(PlacesKey(L"9.0"), L"ItemSize", 0);
         // Because detection already stopped at 9.0, this REG_SZ is overwritten with DWORD 0 when
         // every version is switched on, as kAllOn shows.
         s.PlantString(PlacesKey(L"10.0"), L"ItemSize", L"0");
     },
     kOn, kNoRows, kAllOn, 2, nullptr},
    // A read error ends the loading and skips the direct call: the layout's states stay.
    {"a switch of another type",
     [](RegistrySandbox& s) {
         // A REG_SZ switch in the first version gives the type error at once. The 0 in 10.0 is
         // never reached but stays stored, as {-2, 0, -1, -1} shows.
         s.PlantString(PlacesKey(L"9.0"), L"ItemSize", L"0");
         s.PlantDword(PlacesKey(L"10.0"), L"ItemSize", 0);
     },
     kAsLaidOut,
     kNoRows,
     {{-2, 0, -1, -1}},
     0,
     L"Invalid data type for 'ItemSize'"},
    {"a switch too large for a number",
     [](RegistrySandbox& s) { s.Plant(PlacesKey(L"11.0"), L"ItemSize", REG_BINARY, Bytes(8, 0)); },
     kAsLaidOut,
     kNoRows,
     {{-1, -1, -2, -1}},
     0,
     L"Failed to get data for 'ItemSize'"},
    {"a name of another type stops the loading at its row",
     [](RegistrySandbox& s) {
         // 9.0 is on, so the rows load, until the REG_DWORD name in Place1 ends the loading.
         s.PlantDword(PlacesKey(L"9.0"), L"ItemSize", 0);
         PlantPlace(s, L"9.0", 0, L"First", L"C:\\First");
         // Row 0 is already filled when this fails. Rows 1 and 2 stay empty, the other versions
         // never get their 0, and the box is never ticked.
         s.PlantDword(PlaceKey(L"9.0", 1), L"Name", 5);
         s.PlantString(PlaceKey(L"9.0", 1), L"Path", L"C:\\Second");
         PlantPlace(s, L"9.0", 2, L"Third", L"C:\\Third");
     },
     kAsLaidOut,
     {{{L"First", L"C:\\First"}, kEmpty, kEmpty, kEmpty, kEmpty}},
     {{0, -1, -1, -1}},
     0,
     L"Invalid data type for 'Name'"},
};

// Combines the window harness with the table's parameter. Each case gets a fresh sandbox and
// window.
class OfficeStartUp : public MainWindowTest, public ::testing::WithParamInterface<StartCase> {};

// "ItemSize" as the table writes it: 0.. for a REG_DWORD, -1 for none, -2 for another type.
int SwitchValue(const RegistrySandbox& sandbox, const wchar_t* version) {
    const std::optional<RegValue> value = sandbox.Read(PlacesKey(version), L"ItemSize");
    if (!value) {
        return -1;
    }
    if (value->type != REG_DWORD || value->data.size() != 4) {
        return -2;
    }
    // Assembles the four stored bytes little-endian. For example, bytes 07 00 00 00 give 7, and a
    // stored 0 gives 0.
    return static_cast<int>(value->data[0] | value->data[1] << 8 | value->data[2] << 16 |
                            value->data[3] << 24);
}

// One instance per entry of kStartCases: plant, open the window, then compare the page and the
// registry with the case.
TEST_P(OfficeStartUp, PageAndRegistryFollowTheSwitch) {
    const StartCase& c = GetParam();
    c.plant(sandbox);
    OpenWindow();

    // Every later check needs the real window up. If it is not visible, the rest is meaningless,
    // so this assertion stops the case.
    ASSERT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_EQ(officeMade().Switch().Checked(), c.page.ticked);
    // Counts the direct call made while the window is created as well as any run caused by ticking
    // the box.
    EXPECT_EQ(officeSwitchRuns(), c.handlerRuns);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(HwndGetText(officeMade().NameEdit(row)), c.rows[row].name);
        EXPECT_EQ(officeMade().Folder(row).Text(), c.rows[row].folder);
        EXPECT_EQ(IsWindowEnabled(officeMade().NameEdit(row)) != FALSE, c.page.namesEnabled);
        EXPECT_EQ(officeMade().Folder(row).Enabled(), c.page.foldersEnabled);
        // A folder's button follows the folder's enabled state in every case.
        EXPECT_EQ(IsWindowEnabled(officeMade().Folder(row).Button()) != FALSE, c.page.foldersEnabled);
    }
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(Utf8FromWide(kVersions[v]));
        EXPECT_EQ(SwitchValue(sandbox, kVersions[v]), c.after.values[v]);
    }
    if (c.error != nullptr) {
        // An error case must show exactly one box. Printing every box shown makes extra ones
        // visible in the failure.
        ASSERT_EQ(dialogs.shown.size(), 1u) << ::testing::PrintToString(dialogs.shown);
        EXPECT_EQ(dialogs.shown[0].kind, MessageKind::ApplicationError);
        EXPECT_EQ(Utf8FromWide(dialogs.shown[0].text), Utf8FromWide(c.error));
    } else {
        EXPECT_TRUE(dialogs.shown.empty()) << ::testing::PrintToString(dialogs.shown);
        // A start-up that ran through leaves every version's Places key in place.
        for (const wchar_t* version : kVersions) {
            EXPECT_TRUE(sandbox.KeyExists(PlacesKey(version))) << Utf8FromWide(version);
        }
    }
}

// Each instance is named through CaseName() rather than by its index.
INSTANTIATE_TEST_SUITE_P(Cases, OfficeStartUp, ::testing::ValuesIn(kStartCases), CaseName());

// The hidden page makes its controls when it first shows; until then its loading and switch keep
// what they read, its Save writes that (the Save command, with nothing changed, does not), and
// the controls show it once made.
TEST_F(MainWindowTest, OfficePageMadeWhenFirstShownShowsAndSavesWhatItsLoadingRead) {
    // Only Office 2003 is on, yet every version ends with 0, as the loop below checks.
    sandbox.PlantDword(PlacesKey(L"11.0"), L"ItemSize", 0);
    // A place planted in Office 2000 only. The page reads its rows from that version alone.
    PlantPlace(sandbox, L"9.0", 1, L"Projects", L"D:\\Work");
    OpenWindow();
    // The page has not been shown yet, so neither its controls nor any child window exist.
    ASSERT_FALSE(office().ControlsMade());
    EXPECT_EQ(GetWindow(office().Handle(), GW_CHILD), nullptr);
    // The switch logic ran twice even though no controls exist: the state is kept apart from the
    // controls.
    EXPECT_EQ(officeSwitchRuns(), 2);
    for (const wchar_t* version : kVersions) {
        EXPECT_EQ(SwitchValue(sandbox, version), 0) << Utf8FromWide(version);
    }

    // The ribbon's Save command, with nothing changed, writes no place: slot 1 of Office 2007 is
    // still absent.
    Click(form->ribbon().Button(ui::kIdSave));
    EXPECT_FALSE(sandbox.KeyExists(PlaceKey(L"12.0", 1))) << "nothing changed, nothing written";
    // Calling the page's Save directly writes the loaded row to every version and returns no
    // failures.
    EXPECT_TRUE(office().Save().empty());
    for (const wchar_t* version : kVersions) {
        SCOPED_TRACE(Utf8FromWide(version));
        EXPECT_EQ(sandbox.Read(PlaceKey(version, 1), L"Name"),
                  (RegValue{REG_SZ, TextBytes(L"Projects")}));
        EXPECT_EQ(sandbox.Read(PlaceKey(version, 1), L"Path"),
                  (RegValue{REG_SZ, TextBytes(L"D:\\Work")}));
        // Row 0 was empty when loaded, so slot 0 is created in no version.
        EXPECT_FALSE(sandbox.KeyExists(PlaceKey(version, 0)));
    }
    // Saving does not make the controls. Only showing the page does.
    EXPECT_FALSE(office().ControlsMade());

    form->SetActivePage(ui::kOfficePageTag);
    EXPECT_TRUE(office().ControlsMade());
    // Once made, the info label is the page's first child window.
    EXPECT_EQ(GetWindow(office().Handle(), GW_CHILD), officeMade().InfoLabel());
    EXPECT_TRUE(officeMade().Switch().Checked());
    // The controls take the kept state directly: the box appears ticked without another handler
    // run.
    EXPECT_EQ(officeSwitchRuns(), 2) << "making the controls runs no handler";
    EXPECT_EQ(HwndGetText(officeMade().NameEdit(1)), L"Projects");
    EXPECT_EQ(officeMade().Folder(1).Text(), L"D:\\Work");
    for (int row = 0; row < 5; ++row) {
        EXPECT_TRUE(IsWindowEnabled(officeMade().NameEdit(row))) << "row " << row;
        EXPECT_TRUE(officeMade().Folder(row).Enabled()) << "row " << row;
    }
    // Save's own report alone.
    ASSERT_EQ(dialogs.shown.size(), 1u) << ::testing::PrintToString(dialogs.shown);
    // The Save command at the top showed no box, so this single report comes from the direct Save
    // call.
    EXPECT_EQ(dialogs.shown[0].text, L"PlacesBar changes made successfully.");
}

// ---------------------------------------------------------------------------------------------
// The switch

class OfficePageTest : public MainWindowTest {
protected:
    // Checks each row's name edit, folder control and folder button against one expected state.
    void ExpectEditsEnabled(bool enabled) {
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            EXPECT_EQ(IsWindowEnabled(officeMade().NameEdit(row)) != FALSE, enabled);
            EXPECT_EQ(officeMade().Folder(row).Enabled(), enabled);
            EXPECT_EQ(IsWindowEnabled(officeMade().Folder(row).Button()) != FALSE, enabled);
        }
    }
    // Every version's ItemSize must read as the given SwitchValue result.
    void ExpectSwitches(int value) {
        for (const wchar_t* version : kVersions) {
            EXPECT_EQ(SwitchValue(sandbox, version), value) << Utf8FromWide(version);
        }
    }
    // The text stored as REG_SZ in the slot's place of every version.
    void ExpectStoredEverywhere(int slot, const wchar_t* value, const wchar_t* text) {
        // Each failure message names the version, the slot and the value that differ.
        for (const wchar_t* version : kVersions) {
            EXPECT_EQ(sandbox.Read(PlaceKey(version, slot), value),
                      (RegValue{REG_SZ, TextBytes(text)}))
                << Utf8FromWide(version) << " Place" << slot << " " << Utf8FromWide(value);
        }
    }
    // Sends each character as WM_CHAR so the edit's own length limit applies, unlike HwndSetText.
    // The lParam 1 is a repeat count of one.
    void Type(HWND edit, const std::wstring& text) {
        // Focus comes first so the edit handles the characters as typed input.
        SetFocus(edit);
        for (wchar_t ch : text) {
            SendMessageW(edit, WM_CHAR, ch, 1);
        }
    }
};

TEST_F(OfficePageTest, TickingSwitchesOnAndReloadsTheRowsFromOffice2000) {
    // No switch is planted, so the page starts off and this place is not shown yet.
    PlantPlace(sandbox, L"9.0", 1, L"Projects", L"D:\\Work");
    OpenWindow();
    form->SetActivePage(ui::kOfficePageTag);
    ASSERT_FALSE(officeMade().Switch().Checked());
    // Unsaved text is replaced by what the registry holds.
    ui::HwndSetText(officeMade().NameEdit(0), L"Unsaved");
    // Zeroed so only the click below is counted.
    officeSwitchRuns() = 0;

    Click(officeMade().Switch().Handle());
    EXPECT_TRUE(officeMade().Switch().Checked());
    EXPECT_EQ(officeSwitchRuns(), 1) << "the reload finds the box already ticked";
    ExpectEditsEnabled(true);
    ExpectSwitches(0);
    // The reload replaced the unsaved text with the registry's empty slot 0.
    EXPECT_EQ(HwndGetText(officeMade().NameEdit(0)), L"");
    EXPECT_EQ(HwndGetText(officeMade().NameEdit(1)), L"Projects");
    EXPECT_EQ(officeMade().Folder(1).Text(), L"D:\\Work");
    EXPECT_TRUE(dialogs.shown.empty()) << ::testing::PrintToString(dialogs.shown);
}

// Starts with every version on and a place in slot 0, then clears the box by a click.
TEST_F(OfficePageTest, ClearingSwitchesOffAndKeepsTheRowsDisabled) {
    for (const wchar_t* version : kVersions) {
        sandbox.PlantDword(PlacesKey(version), L"ItemSize", 0);
    }
    PlantPlace(sandbox, L"9.0", 0, L"Projects", L"D:\\Work");
    OpenWindow();
    form->SetActivePage(ui::kOfficePageTag);
    ui::HwndSetText(officeMade().NameEdit(3), L"Typed");
    officeSwitchRuns() = 0;

    Click(officeMade().Switch().Handle());
    EXPECT_FALSE(officeMade().Switch().Checked());
    EXPECT_EQ(officeSwitchRuns(), 1);
    // Clearing disables every edit and removes ItemSize from every version.
    ExpectEditsEnabled(false);
    ExpectSwitches(-1);
    EXPECT_EQ(HwndGetText(officeMade().NameEdit(0)), L"Projects");
    EXPECT_EQ(officeMade().Folder(0).Text(), L"D:\\Work");
    // Clearing does not reload: the typed text in row 3 stays.
    EXPECT_EQ(HwndGetText(officeMade().NameEdit(3)), L"Typed");
    // The place itself stays: only the switch went.
    EXPECT_TRUE(sandbox.KeyExists(PlaceKey(L"9.0", 0)));
}

TEST_F(OfficePageTest, ResetThenClearingFromCodeLeavesTheDeletedPlacesShown) {
    for (const wchar_t* version : kVersions) {
        sandbox.PlantDword(PlacesKey(version), L"ItemSize", 0);
        // The place exists in every version, so the reset has to remove it from each one.
        PlantPlace(sandbox, version, 2, L"Projects", L"D:\\Work");
    }
    OpenWindow();
    officeSwitchRuns() = 0;

    // What Defaults does on this page.
    OfficePlacesStore(*form->registry()).ResetOfficePlaces();
    // Clearing from code runs the handler once, just as a click would.
    officeMade().Switch().SetChecked(false);
    EXPECT_EQ(officeSwitchRuns(), 1);
    ExpectEditsEnabled(false);
    ExpectSwitches(-1);
    // The rows keep showing the deleted place until something reloads them.
    EXPECT_EQ(HwndGetText(officeMade().NameEdit(2)), L"Projects");
    for (const wchar_t* version : kVersions) {
        EXPECT_FALSE(sandbox.KeyExists(PlaceKey(version, 2))) << Utf8FromWide(version);
    }

    // Ticking again shows what is left: nothing.
    Click(officeMade().Switch().Handle());
    EXPECT_EQ(HwndGetText(officeMade().NameEdit(2)), L"");
    EXPECT_EQ(officeMade().Folder(2).Text(), L"");

    // Already cleared: clearing again runs nothing and touches no switch.
    Click(officeMade().Switch().Handle());
    // Planted while the box is already clear, to show that the next call leaves it untouched.
    sandbox.PlantDword(PlacesKey(L"11.0"), L"ItemSize", 0);
    officeSwitchRuns() = 0;
    // Setting an already clear box to clear runs no handler, so 11.0's 0 survives.
    officeMade().Switch().SetChecked(false);
    EXPECT_EQ(officeSwitchRuns(), 0);
    EXPECT_EQ(SwitchValue(sandbox, L"11.0"), 0);
}

TEST_F(OfficePageTest, TickingFailsWhenOffice2000CannotBeSwitchedOn) {
    // The Places key of Office 2000 cannot be created. At start-up this reads only as off, with no
    // box.
    sandbox.MakeUncreatable(PlacesKey(L"9.0"));
    OpenWindow();
    ASSERT_TRUE(dialogs.shown.empty()) << "an uncreatable key only reads as off";
    ASSERT_FALSE(officeMade().Switch().Checked());

    Click(officeMade().Switch().Handle());
    // The failure to switch Office 2000 on is reported in one error box.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::ApplicationError);
    // The default box ends the message with a full stop.
    EXPECT_EQ(Utf8FromWide(dialogs.shown[0].text),
              "Error Opening Key : \\Software\\Microsoft\\Office\\9.0\\Common\\Open Find\\Places.");
    // The box stays ticked and the edits enabled even though writing the switch failed.
    EXPECT_TRUE(officeMade().Switch().Checked());
    ExpectEditsEnabled(true);
    // The failure in the first version stops the loop, so no later version gets its 0.
    for (const wchar_t* version : {L"10.0", L"11.0", L"12.0"}) {
        EXPECT_EQ(SwitchValue(sandbox, version), -1) << Utf8FromWide(version);
    }
}

TEST_F(OfficePageTest, TickingAfterAReadErrorRepairsTheSwitch) {
    // A REG_SZ switch makes the start-up fail with one error box and leaves the box clear.
    sandbox.Plant(PlacesKey(L"9.0"), L"ItemSize", REG_SZ, TextBytes(L"0"));
    PlantPlace(sandbox, L"9.0", 0, L"Projects", L"D:\\Work");
    OpenWindow();
    ASSERT_EQ(dialogs.shown.size(), 1u);

    // Ticking rewrites the switch as REG_DWORD 0 in every version and reloads row 0 without a
    // second error.
    Click(officeMade().Switch().Handle());
    EXPECT_EQ(dialogs.shown.size(), 1u) << ::testing::PrintToString(dialogs.shown);
    EXPECT_TRUE(officeMade().Switch().Checked());
    ExpectEditsEnabled(true);
    ExpectSwitches(0);
    EXPECT_EQ(HwndGetText(officeMade().NameEdit(0)), L"Projects");

    // From then on the page works as usual.
    Click(officeMade().Switch().Handle());
    EXPECT_FALSE(officeMade().Switch().Checked());
    ExpectSwitches(-1);
}

// ---------------------------------------------------------------------------------------------
// The rows

TEST_F(OfficePageTest, TypingStopsAtFifteenButALongerStoredNameIsKeptWhole) {
    sandbox.PlantDword(PlacesKey(L"9.0"), L"ItemSize", 0);
    // A stored name of twenty characters, longer than typing allows.
    PlantPlace(sandbox, L"9.0", 1, L"Twenty characters ok", L"D:\\Long");
    OpenWindow();
    form->SetActivePage(ui::kOfficePageTag);

    // Twenty characters are typed, and the edit keeps the first fifteen.
    Type(officeMade().NameEdit(0), L"abcdefghijklmnopqrst");
    EXPECT_EQ(HwndGetText(officeMade().NameEdit(0)), L"abcdefghijklmno");
    EXPECT_EQ(HwndGetText(officeMade().NameEdit(1)), L"Twenty characters ok");

    // The trailing backslash is dropped when the folder is saved, as the Path check below shows.
    officeMade().Folder(0).SetText(L"C:\\Typed\\");
    // The direct call returns the failed writes and shows nothing. An empty list means every write
    // succeeded.
    EXPECT_TRUE(office().SavePlaces().empty());
    ExpectStoredEverywhere(0, L"Name", L"abcdefghijklmno");
    ExpectStoredEverywhere(0, L"Path", L"C:\\Typed");
    // A stored name above the typing limit is written back whole.
    ExpectStoredEverywhere(1, L"Name", L"Twenty characters ok");
}

TEST_F(OfficePageTest, SaveWritesCompleteRowsWhateverTheSwitchShows) {
    // An earlier place in slot 3 of Office 2007 only, used to show that an incomplete row leaves
    // it alone.
    PlantPlace(sandbox, L"12.0", 3, L"Earlier", L"C:\\Earlier");
    OpenWindow();
    // The switch is off, yet Save still writes. Saving does not depend on the box.
    ASSERT_FALSE(officeMade().Switch().Checked());
    // Leading and trailing spaces are trimmed before writing: slot 0 stores "Projects".
    ui::HwndSetText(officeMade().NameEdit(0), L"  Projects ");
    officeMade().Folder(0).SetText(L"D:\\Work\\");
    // A name without a folder writes nothing: slot 2 is created in no version.
    ui::HwndSetText(officeMade().NameEdit(2), L"No folder");
    // A folder without a name writes nothing either, so 12.0's Place3 keeps "Earlier".
    officeMade().Folder(3).SetText(L"E:\\No name");
    ui::HwndSetText(officeMade().NameEdit(4), L"Share");
    // A UNC path loses only its trailing backslash.
    officeMade().Folder(4).SetText(L"\\\\server\\share\\");

    EXPECT_TRUE(office().SavePlaces().empty());
    ExpectStoredEverywhere(0, L"Name", L"Projects");
    ExpectStoredEverywhere(0, L"Path", L"D:\\Work");
    ExpectStoredEverywhere(4, L"Path", L"\\\\server\\share");
    for (const wchar_t* version : kVersions) {
        SCOPED_TRACE(Utf8FromWide(version));
        // Row 1 is empty in both halves, so no Place1 key appears.
        EXPECT_FALSE(sandbox.KeyExists(PlaceKey(version, 1)));
        EXPECT_FALSE(sandbox.KeyExists(PlaceKey(version, 2)));
    }
    // A blank half leaves an earlier place alone.
    EXPECT_EQ(sandbox.Read(PlaceKey(L"12.0", 3), L"Name"),
              (RegValue{REG_SZ, TextBytes(L"Earlier")}));
    // Saving neither reloads the page nor touches the switch.
    EXPECT_FALSE(officeMade().Switch().Checked());
    // The edit still shows the untrimmed text: the page was not reloaded from what was stored.
    EXPECT_EQ(HwndGetText(officeMade().NameEdit(0)), L"  Projects ");
    ExpectSwitches(-1);
}

TEST_F(OfficePageTest, SaveReturnsThePlacesItCouldNotWriteAndTriesTheRest) {
    PlantPlace(sandbox, L"11.0", 1, L"Locked", L"C:\\Locked");
    // The Office 2003 copy of slot 1 cannot be written.
    sandbox.MakeReadOnly(PlaceKey(L"11.0", 1));
    // An existing place in Office 2007 shows that a failure in an earlier version leaves later
    // versions untouched.
    PlantPlace(sandbox, L"12.0", 1, L"Earlier", L"C:\\Earlier");
    OpenWindow();
    for (int row : {1, 3}) {
        ui::HwndSetText(officeMade().NameEdit(row), L"Place " + std::to_wstring(row));
        officeMade().Folder(row).SetText(L"D:\\Row" + std::to_wstring(row));
    }

    const std::vector<OfficeWriteFailure> failures = office().SavePlaces();
    // Only the locked version of row 1 fails. Row 3 raises nothing.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].slot, 1);
    EXPECT_EQ(failures[0].name, L"Place 1");
    EXPECT_STREQ(failures[0].version.key, L"11.0");
    EXPECT_EQ(failures[0].error, ERROR_ACCESS_DENIED);
    // The text counts rows from 1, so slot 1 appears as "row 2". The version's label and key are
    // followed by the system's text for the error code.
    EXPECT_EQ(Utf8FromWide(DescribeOfficeWriteFailure(failures[0])),
              Utf8FromWide(L"The Office place \"Place 1\" in row 2 could not be saved for Office "
                           L"2003 (11.0).\r\n" +
                           SystemErrorText(ERROR_ACCESS_DENIED)));
    // Versions before the failure have the place, the ones after it keep theirs.
    EXPECT_TRUE(sandbox.Read(PlaceKey(L"10.0", 1), L"Name").has_value());
    // The read-only place keeps its old name.
    EXPECT_EQ(sandbox.Read(PlaceKey(L"11.0", 1), L"Name"),
              (RegValue{REG_SZ, TextBytes(L"Locked")}));
    EXPECT_EQ(sandbox.Read(PlaceKey(L"12.0", 1), L"Name"),
              (RegValue{REG_SZ, TextBytes(L"Earlier")}));
    // The row after the failed one is written everywhere.
    ExpectStoredEverywhere(3, L"Path", L"D:\\Row3");
    // SavePlaces only returns the failures. Showing them is up to whoever called it.
    EXPECT_TRUE(dialogs.shown.empty()) << "the caller tells the user";
}

TEST_F(OfficePageTest, FolderButtonsOpenThePickerOnlyWhileTheSwitchIsOn) {
    OpenWindow();
    form->SetActivePage(ui::kOfficePageTag);
    // With the switch off the button is disabled, so the click reaches no picker.
    Click(officeMade().Folder(2).Button());
    EXPECT_TRUE(picker.calls.empty()) << "a disabled button does nothing";

    Click(officeMade().Switch().Handle());
    // Queued answers: the first click picks a folder and the second cancels.
    picker.answers = {std::wstring(L"F:\\Picked"), std::nullopt};
    Click(officeMade().Folder(2).Button());
    ASSERT_EQ(picker.calls.size(), 1u);
    // The picker is owned by the main form, not by the page.
    EXPECT_EQ(picker.calls[0].owner, form->Handle());
    EXPECT_EQ(picker.calls[0].title, L"Select a directory");
    EXPECT_EQ(officeMade().Folder(2).Text(), L"F:\\Picked");
    // Cancelled: the text stays.
    Click(officeMade().Folder(2).Button());
    EXPECT_EQ(officeMade().Folder(2).Text(), L"F:\\Picked");
}

TEST_F(OfficePageTest, DisabledEditsPaintTheWorkspaceColour) {
    OpenWindow();
    form->SetActivePage(ui::kOfficePageTag);
    // A memory device context is enough to receive the background colour the parent sets.
    const HDC dc = CreateCompatibleDC(nullptr);
    auto colourOf = [&](HWND edit) {
        // Win32 asks the parent with WM_CTLCOLORSTATIC for a disabled edit and with
        // WM_CTLCOLOREDIT for an enabled one, so each case is sent the message it would really
        // get.
        const UINT message = IsWindowEnabled(edit) ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
        // A fixed starting colour, so that the colour read back comes from the parent's answer to
        // this one message.
        SetBkColor(dc, RGB(1, 2, 3));
        const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(edit), message,
                                                                 reinterpret_cast<WPARAM>(dc),
                                                                 reinterpret_cast<LPARAM>(edit)));
        return std::make_pair(brush, GetBkColor(dc));
    };
    // Checks row 0's name edit and row 4's folder control.
    for (HWND edit : {officeMade().NameEdit(0), officeMade().Folder(4).Handle()}) {
        SCOPED_TRACE(edit == officeMade().NameEdit(0) ? "row 0's name" : "row 4's folder");
        const auto [brush, colour] = colourOf(edit);
        // While the switch is off, both the returned brush and the background colour are the
        // system workspace colour.
        EXPECT_EQ(brush, GetSysColorBrush(COLOR_APPWORKSPACE));
        EXPECT_EQ(colour, GetSysColor(COLOR_APPWORKSPACE));
    }
    Click(officeMade().Switch().Handle());
    for (HWND edit : {officeMade().NameEdit(0), officeMade().Folder(4).Handle()}) {
        SCOPED_TRACE(edit == officeMade().NameEdit(0) ? "row 0's name" : "row 4's folder");
        // Enabled edits keep the system's window colour.
        const auto [brush, colour] = colourOf(edit);
        // After ticking, neither the brush nor the colour is the workspace one.
        EXPECT_NE(brush, GetSysColorBrush(COLOR_APPWORKSPACE));
        EXPECT_NE(colour, GetSysColor(COLOR_APPWORKSPACE));
    }
    DeleteDC(dc);
}

TEST_F(OfficePageTest, TabWalksTheSwitchThenEachRowSkippingDisabledEdits) {
    OpenWindow();
    form->SetActivePage(ui::kOfficePageTag);
    SetFocus(officeMade().Switch().Handle());
    // Every edit is disabled, so Tab from the switch jumps straight to the ribbon's Save button.
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), form->ribbon().Button(ui::kIdSave)) << "every edit is disabled";

    Click(officeMade().Switch().Handle());
    SetFocus(officeMade().Switch().Handle());
    // Expected stops in order: each row's name, then its folder, then Save. The folder buttons are
    // not among the stops.
    std::vector<HWND> expected;
    for (int row = 0; row < 5; ++row) {
        expected.push_back(officeMade().NameEdit(row));
        expected.push_back(officeMade().Folder(row).Handle());
    }
    expected.push_back(form->ribbon().Button(ui::kIdSave));
    for (size_t i = 0; i < expected.size(); ++i) {
        PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), expected[i]) << "stop " << i;
    }
    // Space on the focused switch clears it, as a click does.
    SetFocus(officeMade().Switch().Handle());
    // The lParam gives a repeat count of 1 and the space bar's scan code. The key-up form also
    // sets the previous-state and transition bits, as real input would.
    SendMessageW(officeMade().Switch().Handle(), WM_KEYDOWN, VK_SPACE, 0x00390001);
    SendMessageW(officeMade().Switch().Handle(), WM_KEYUP, VK_SPACE, 0xC0390001);
    // Pumping lets the button's click notification reach the page before the state is checked.
    PumpMessages(form.get());
    EXPECT_FALSE(officeMade().Switch().Checked());
    ExpectEditsEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Nothing outside the places and the switches

// Every value type and odd size under the Office keys; the start-up and a save may change only
// the four switches and the twenty place keys, and create the keys on the way to them.
TEST_F(OfficePageTest, StartUpAndSaveTouchNothingButTheSwitchesAndThePlaces) {
    // Three bytes that are valid as no particular type, planted under several value types below.
    const Bytes odd{0x41, 0x00, 0x42};
    for (const wchar_t* version : kVersions) {
        const std::wstring office = L"Software\\Microsoft\\Office\\" + std::wstring(version);
        // Values around the Places keys that neither the start-up nor a save may alter.
        sandbox.Plant(office + L"\\Common", L"Other", REG_MULTI_SZ, TextBytes(L"keep"));
        // An ItemSize one level above the Places key does not count as a switch.
        sandbox.Plant(office + L"\\Common\\Open Find", L"ItemSize", REG_DWORD, DwordBytes(0));
        sandbox.Plant(PlacesKey(version), L"Sibling", REG_BINARY, odd);
        sandbox.Plant(PlacesKey(version) + L"\\UserDefinedPlaces", L"Name", REG_SZ,
                      TextBytes(L"not a place"));
        // Place5 lies beyond the five slots (0 to 4) that the rows cover.
        sandbox.Plant(PlacesKey(version) + L"\\UserDefinedPlaces\\Place5", L"Path", REG_SZ,
                      TextBytes(L"C:\\"));
        sandbox.Plant(PlacesKey(version) + L"\\StandardPlaces\\Desktop", L"Show", REG_DWORD,
                      DwordBytes(1));
        // TextBytes with false for this text and the name below. The name still shows as "No NUL"
        // in row 0.
        sandbox.Plant(PlaceKey(version, 0), L"Extra", REG_EXPAND_SZ, TextBytes(L"%TEMP%", false));
        sandbox.Plant(PlaceKey(version, 0), L"Name", REG_SZ, TextBytes(L"No NUL", false));
        // The odd bytes as a REG_EXPAND_SZ path appear as "A" in the folder with no error box.
        sandbox.Plant(PlaceKey(version, 0), L"Path", REG_EXPAND_SZ, odd);
    }
    // Office XP is on, so the start-up ticks the box and writes a 0 into every version.
    sandbox.PlantDword(PlacesKey(L"10.0"), L"ItemSize", 0);
    // The same two filters are applied to the later snapshot, so only the page's own writes can
    // differ.
    const RegistryTree before = WithoutStartCounter(WithoutShellFolders(sandbox.Snapshot()));

    OpenWindow();
    ASSERT_TRUE(dialogs.shown.empty()) << ::testing::PrintToString(dialogs.shown);
    ASSERT_TRUE(officeMade().Switch().Checked());
    EXPECT_EQ(HwndGetText(officeMade().NameEdit(0)), L"No NUL");
    EXPECT_EQ(officeMade().Folder(0).Text(), L"A");
    ui::HwndSetText(officeMade().NameEdit(1), L"New");
    officeMade().Folder(1).SetText(L"D:\\New");
    EXPECT_TRUE(office().SavePlaces().empty());
    const RegistryTree after = WithoutStartCounter(WithoutShellFolders(sandbox.Snapshot()));

    // A value may change only if it lies at or below a place key, or if it is ItemSize directly on
    // a version's Places key.
    auto mayChange = [](const std::wstring& key, const std::wstring& value) {
        if (AtOrBelowAPlace(key)) {
            return true;
        }
        for (const wchar_t* version : kVersions) {
            if (key == PlacesKey(version) && value == L"ItemSize") {
                return true;
            }
        }
        return false;
    };
    // Every value outside those may neither vanish nor change its type or data.
    for (const auto& [where, value] : before.values) {
        if (!mayChange(where.first, where.second)) {
            const auto now = after.values.find(where);
            ASSERT_NE(now, after.values.end()) << Utf8FromWide(where.first + L" " + where.second);
            EXPECT_EQ(now->second, value) << Utf8FromWide(where.first + L" " + where.second);
        }
    }
    // No value appears outside the places and the switches.
    for (const auto& [where, value] : after.values) {
        EXPECT_TRUE(before.values.count(where) != 0 || mayChange(where.first, where.second))
            << "created " << Utf8FromWide(where.first + L" " + where.second);
    }
    // Nothing, including the odd values planted above, causes a key to be deleted.
    for (const std::wstring& key : before.keys) {
        EXPECT_TRUE(after.keys.count(key) != 0) << "deleted " << Utf8FromWide(key);
    }
    for (const std::wstring& key : after.keys) {
        // Row 1 is the only new place, so any new key must be on the path to a Place1 key.
        EXPECT_TRUE(before.keys.count(key) != 0 || key.find(L"\\Place1") != std::wstring::npos)
            << "created " << Utf8FromWide(key);
    }
}

}  // namespace
}  // namespace lumendock::test
