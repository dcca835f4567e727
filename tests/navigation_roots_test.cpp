// The navigation pane's roots in a sandboxed HKEY_CURRENT_USER: the plan for a mix of places
// against every key and value of Microsoft's twelve steps in both views, Wine's desktop folder
// listing them, another program's root kept byte for byte through writes, moves and removals,
// the all-or-nothing undo, the reader, settings files (the round trip and the hostile shapes an
// import must refuse whole), and the shell side: which place can be a root, and its target.
#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/Text.h"
#include "cli/CommandLine.h"
#include "shell/NavigationPlaces.h"
#include "shell/ShellServices.h"
#include "store/ElevatedChange.h"
#include "store/NavigationRoots.h"
#include "store/RegExport.h"
#include "store/RegImport.h"
#include "support/CaseName.h"
#include "support/NavigationKeys.h"
#include "support/RegistrySandbox.h"
#include "support/ScratchFile.h"

namespace lumendock::test {
namespace {

using shell::RootCandidate;
using shell::RootState;

std::wstring Env(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    const DWORD cch = GetEnvironmentVariableW(name, value, MAX_PATH);
    return cch > 0 && cch < MAX_PATH ? value : L"";
}

// Roots as a Save would give them, without the shell: slots 0, 1 and 4.
NavigationRoots SomeRoots() {
    NavigationRoots roots;
    roots[0] = NavigationRoot{L"Documents", L"%SystemRoot%\\system32\\imageres.dll,-112",
                              L"%USERPROFILE%\\Documents", 0x42};
    roots[1] = NavigationRoot{L"Projekte & \"Q\"", L"%SystemRoot%\\system32\\shell32.dll,3",
                              L"D:\\Projekte\\日本語", 0x43};
    roots[4] = NavigationRoot{L"share", L"%SystemRoot%\\system32\\shell32.dll,3",
                              L"\\\\server\\share", 0x46};
    return roots;
}

RegistryTree TreeOf(const NavigationRoots& roots) {
    return RootsTree(roots);
}

// ---------------------------------------------------------------------------------------------
// The plans

// A mix of places through the shell: a special folder in the profile, a custom folder typed with
// a variable, two virtual folders and an empty slot; written, they are exactly the twelve steps
// in both views in slot order, and nothing else.
TEST_F(SandboxTest, AMixOfPlacesBecomesExactlyTheirRootsInBothViews) {
    ScratchFolder custom;
    custom.Create();
    const std::wstring temp = Env(L"TEMP");
    ASSERT_TRUE(custom.Path().starts_with(temp)) << Utf8FromWide(custom.Path());
    const std::wstring typed = L"%TEMP%" + custom.Path().substr(temp.size());
    const std::array<WindowsPlace, kSlotCount> places = {{{CSIDL_PERSONAL, L""},
                                                          {-1, typed},
                                                          {CSIDL_DRIVES, L""},
                                                          {-1, L""},
                                                          {CSIDL_BITBUCKET, L""}}};
    const shell::ShellPlaceLookup lookup(nullptr);

    // The custom folder as its check found it.
    const shell::RootCandidates candidates =
        shell::NavigationRootCandidates(places, lookup, {{typed, shell::FolderState::Exists}});

    const RootState states[] = {RootState::Root, RootState::Root, RootState::NotFileSystem,
                                RootState::EmptySlot, RootState::NotFileSystem};
    for (size_t slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(candidates[slot].state, states[slot]) << "slot " << slot;
    }
    // The names are the Places Bar preview's labels.
    const std::vector<shell::PreviewPlace> preview =
        shell::BuildPlacesPreview({places[0]}, lookup, {});
    EXPECT_EQ(candidates[0].root.name, preview[0].label);
    EXPECT_EQ(candidates[1].root.name, lookup.FolderAt(custom.Path())->label);
    // A special folder in the profile is written for every user; a custom folder as typed.
    EXPECT_TRUE(candidates[0].root.target.starts_with(L"%USERPROFILE%\\"))
        << Utf8FromWide(candidates[0].root.target);
    EXPECT_EQ(candidates[1].root.target, typed);
    for (const size_t slot : {0u, 1u}) {
        EXPECT_NE(candidates[slot].root.icon.find(L','), std::wstring::npos)
            << Utf8FromWide(candidates[slot].root.icon);
    }

    const NavigationRoots roots = shell::RootsOf(candidates);
    ApplySettingsPlan(HKEY_CURRENT_USER, NavigationRootsPlan(roots, true));

    RegistryTree expected;
    AddRoot(expected, kRootIds[0], candidates[0].root.name, candidates[0].root.icon,
            candidates[0].root.target, 0x42);
    AddRoot(expected, kRootIds[1], candidates[1].root.name, candidates[1].root.icon, typed, 0x43);
    // The shell keeps its own record below Explorer's key, beside the NameSpace entries.
    EXPECT_EQ(RootsPart(sandbox.Snapshot(), true), RootsPart(expected, true));
    EXPECT_EQ(WithoutShellFolders(sandbox.Snapshot()), WithoutShellFolders(expected));
    EXPECT_EQ(RootsPart(sandbox.Snapshot(), false).values, RootsPart(expected, false).values);
    EXPECT_TRUE(AnyNavigationRootRegistered(HKEY_CURRENT_USER));
    EXPECT_EQ(ReadNavigationRoots(HKEY_CURRENT_USER), roots);
}

TEST_F(SandboxTest, WinesDesktopFolderListsExactlyTheProgramsRoots) {
    EXPECT_EQ(OurIdsOnTheDesktop(), std::set<std::wstring>{});
    ApplySettingsPlan(HKEY_CURRENT_USER, NavigationRootsPlan(SomeRoots(), true));
    EXPECT_EQ(OurIdsOnTheDesktop(),
              (std::set<std::wstring>{kRootIds[0], kRootIds[1], kRootIds[4]}));
    ApplySettingsPlan(HKEY_CURRENT_USER, NavigationRootsRemovalPlan());
    EXPECT_EQ(OurIdsOnTheDesktop(), std::set<std::wstring>{});
}

// After the roots of SomeRoots were written over another program's root, each change leaves the
// program's roots exactly as asked and the other program's root byte for byte as planted.
struct ChangeCase {
    const char* what;
    std::function<NavigationRoots()> roots;  // none: the removal plan
};

const ChangeCase kChangeCases[] = {
    {"a place changed",
     [] {
         NavigationRoots roots = SomeRoots();
         roots[1]->target = L"E:\\Elsewhere";
         roots[1]->name = L"Elsewhere";
         return roots;
     }},
    {"a place that is no folder any more",
     [] {
         NavigationRoots roots = SomeRoots();
         roots[4].reset();
         return roots;
     }},
    {"a place moved to another slot",
     [] {
         NavigationRoots roots = SomeRoots();
         roots[3] = roots[0];
         roots[3]->sortOrderIndex = 0x45;
         roots[0].reset();
         return roots;
     }},
    {"the switch off or Defaults", nullptr},
};

class ChangeTest : public SandboxTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeTest, LeavesNoStaleValueAndAnotherProgramsRootAsItWas) {
    PlantForeignRoot(sandbox);
    const RegistryTree theirs = RootsPart(sandbox.Snapshot(), false);
    ApplySettingsPlan(HKEY_CURRENT_USER, NavigationRootsPlan(SomeRoots(), true));
    // A stale value of the program's own, which a rewrite must not keep.
    sandbox.PlantString(std::wstring(kClasses) + L"\\" + kRootIds[1] + L"\\ShellFolder", L"Stale",
                        L"x");
    const NavigationRoots roots = GetParam().roots ? GetParam().roots() : NavigationRoots{};

    ApplySettingsPlan(HKEY_CURRENT_USER, GetParam().roots ? NavigationRootsPlan(roots, true)
                                                          : NavigationRootsRemovalPlan());

    const RegistryTree now = sandbox.Snapshot();
    EXPECT_EQ(RootsPart(now, true), RootsPart(TreeOf(roots), true));
    EXPECT_EQ(RootsPart(now, false), theirs);
    EXPECT_EQ(AnyNavigationRootLeft(HKEY_CURRENT_USER), GetParam().roots != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangeTest, ::testing::ValuesIn(kChangeCases), CaseName());

// The class trees are opened in the native view (KEY_WOW64_64KEY): the journal still takes every
// class tree back, in both views, when the registry refuses the last change.
TEST_F(SandboxTest, ARefusalAtTheEndPutsEveryRootBack) {
    PlantForeignRoot(sandbox);
    ApplySettingsPlan(HKEY_CURRENT_USER, NavigationRootsPlan(SomeRoots(), true));
    sandbox.MakeReadOnly(kNewStartPanel);
    const RegistryTree before = sandbox.Snapshot();
    NavigationRoots roots = SomeRoots();
    roots[0]->name = L"Renamed";
    roots[2] = roots[1];
    roots[4].reset();

    try {
        ApplySettingsPlan(HKEY_CURRENT_USER, NavigationRootsPlan(roots, true));
        ADD_FAILURE() << "the read-only key was written";
    } catch (const PlanRefusal& e) {
        EXPECT_NE(e.Message().find(L"HKEY_CURRENT_USER\\" + std::wstring(kNewStartPanel)),
                  std::wstring::npos)
            << Utf8FromWide(e.Message());
        EXPECT_FALSE(e.UndoFailed()) << Utf8FromWide(e.Message());
    }
    EXPECT_EQ(sandbox.Snapshot(), before);
    sandbox.MakeWritable(kNewStartPanel);
}

// ---------------------------------------------------------------------------------------------
// Reading

struct ReadCase {
    const char* what;
    std::function<void(RegistrySandbox&)> alter;  // after SomeRoots were written
    bool slot1;                                   // slot 1 still reads as a root
    bool registered;                              // AnyNavigationRootRegistered
};

const std::wstring kSlot1 = std::wstring(kClasses) + L"\\" + kRootIds[1];

const ReadCase kReadCases[] = {
    {"as written", [](RegistrySandbox&) {}, true, true},
    {"the second view gone",
     [](RegistrySandbox& s) { s.DeleteKey(std::wstring(kClasses32) + L"\\" + kRootIds[1]); }, true,
     true},
    {"the target as REG_SZ",
     [](RegistrySandbox& s) {
         s.PlantString(kSlot1 + L"\\Instance\\InitPropertyBag", L"TargetFolderPath", L"D:\\x");
     },
     false, true},
    {"another server",
     [](RegistrySandbox& s) {
         s.PlantString(kSlot1 + L"\\InProcServer32", L"", L"C:\\other.dll", REG_EXPAND_SZ);
     },
     false, true},
    {"a flag of two bytes",
     [](RegistrySandbox& s) {
         s.Plant(kSlot1 + L"\\ShellFolder", L"FolderValueFlags", REG_DWORD, Bytes{0x28, 0});
     },
     false, true},
    {"no NameSpace entry",
     [](RegistrySandbox& s) { s.DeleteKey(std::wstring(kNameSpace) + L"\\" + kRootIds[1]); }, false,
     true},
    {"every NewStartPanel value gone", [](RegistrySandbox& s) { s.DeleteKey(kNewStartPanel); },
     false, false},
};

TEST_F(SandboxTest, ReadsARootOnlyWhenItIsWhole) {
    for (const ReadCase& c : kReadCases) {
        sandbox.DeleteKey(L"Software");
        ApplySettingsPlan(HKEY_CURRENT_USER, NavigationRootsPlan(SomeRoots(), true));
        c.alter(sandbox);
        NavigationRoots expected = SomeRoots();
        if (!c.slot1) {
            expected[1].reset();
        }
        if (!c.registered) {
            expected = NavigationRoots{};  // every slot lost its NewStartPanel value
        }
        EXPECT_EQ(ReadNavigationRoots(HKEY_CURRENT_USER), expected) << c.what;
        EXPECT_EQ(AnyNavigationRootRegistered(HKEY_CURRENT_USER), c.registered) << c.what;
    }
    sandbox.DeleteKey(L"Software");
    EXPECT_EQ(ReadNavigationRoots(HKEY_CURRENT_USER), NavigationRoots{});
    EXPECT_FALSE(AnyNavigationRootLeft(HKEY_CURRENT_USER));
}

// ---------------------------------------------------------------------------------------------
// Settings files

TEST_F(SandboxTest, ExportResetAndImportGiveBackTheSameKeys) {
    PlantForeignRoot(sandbox);
    ApplySettingsPlan(HKEY_CURRENT_USER, NavigationRootsPlan(SomeRoots(), true));
    ScratchFile file;
    Registry registry;
    std::wstring out, err;
    // An import makes the keys the file names for the other pages: once made, they stay.
    ASSERT_EQ(cli::RunCommandLine({L"/export", file.Path()}, registry, out, err), 0);
    ASSERT_EQ(cli::RunCommandLine({L"/import", file.Path()}, registry, out, err), 0);
    const RegistryTree before = sandbox.Snapshot();

    ASSERT_EQ(cli::RunCommandLine({L"/export", file.Path()}, registry, out, err), 0)
        << Utf8FromWide(err);
    const std::wstring text = DecodeRegFile(file.Read()).text;
    EXPECT_NE(text.find(L"\r\n[HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\" +
                        std::wstring(kRootIds[1]) + L"]\r\n@=\"Projekte & \\\"Q\\\"\"\r\n"),
              std::wstring::npos)
        << Utf8FromWide(text);
    EXPECT_EQ(text.find(kForeignId), std::wstring::npos) << "another program's root exported";

    ASSERT_EQ(cli::RunCommandLine({L"/reset", L"navigation"}, registry, out, err), 0)
        << Utf8FromWide(err);
    EXPECT_EQ(out.substr(out.find(L"Restored")),
              L"Restored the defaults of the navigation pane.\n");
    EXPECT_FALSE(AnyNavigationRootLeft(HKEY_CURRENT_USER));
    EXPECT_EQ(RootsPart(sandbox.Snapshot(), false), RootsPart(before, false));

    ASSERT_EQ(cli::RunCommandLine({L"/import", file.Path()}, registry, out, err), 0)
        << Utf8FromWide(err);
    EXPECT_EQ(sandbox.Snapshot(), before);
}

// An export names both views, so that one file serves every Windows; on 32-bit Windows the
// import leaves the second view out.
TEST(FitTest, LeavesTheSecondViewOutOnlyWhereThereIsNone) {
    SettingsPlan fitted = NavigationRootsPlan(SomeRoots(), true);
    FitNavigationRootsToViews(fitted, false);
    EXPECT_EQ(fitted, NavigationRootsPlan(SomeRoots(), false));
    fitted = NavigationRootsPlan(SomeRoots(), true);
    FitNavigationRootsToViews(fitted, true);
    EXPECT_EQ(fitted, NavigationRootsPlan(SomeRoots(), true));
}

// Hostile shapes of an exported root: each is refused whole, naming the line, and nothing is
// written. Each is the plan of slot 0's root changed, written out as the export writes it.
struct HostileCase {
    const char* what;
    std::function<void(SettingsPlan&)> change;
    const wchar_t* line;  // the refused line holds it
    const wchar_t* why;   // the refusal says it
};

const std::wstring kRoot0 = std::wstring(kClasses) + L"\\" + kRootIds[0];

RegOperation* Find(SettingsPlan& plan, const std::wstring& key, const wchar_t* name) {
    for (RegOperation& op : plan) {
        if (op.kind == RegOperation::Kind::SetValue && op.key == key && op.name == name) {
            return &op;
        }
    }
    ADD_FAILURE() << "no operation for " << Utf8FromWide(key);
    static RegOperation none;
    return &none;
}

RegBytes Text(const wchar_t* text) {
    const Bytes bytes = TextBytes(text);
    return RegBytes(bytes.begin(), bytes.end());
}

void Add(SettingsPlan& plan, const std::wstring& key, const wchar_t* name, DWORD type,
         RegBytes data) {
    plan.push_back({RegOperation::Kind::SetValue, key, name, type, std::move(data)});
}

const HostileCase kHostileCases[] = {
    {"InProcServer32 elsewhere",
     [](SettingsPlan& p) {
         Find(p, kRoot0 + L"\\InProcServer32", L"")->data = Text(L"C:\\Evil\\evil.dll");
     },
     L"@=hex(2):43,00,3a", L"may only be hex(2):25,00,53,00"},
    {"another instance class",
     [](SettingsPlan& p) {
         Find(p, kRoot0 + L"\\Instance", L"CLSID")->data =
             Text(L"{11111111-2222-3333-4444-555555555555}");
     },
     L"\"CLSID\"=\"{11111111", L"may only be \"{0E5AAE11-A475-4c5b-AB00-C66DE400274E}\""},
    {"a LocalServer32",
     [](SettingsPlan& p) { Add(p, kRoot0 + L"\\LocalServer32", L"", REG_SZ, Text(L"C:\\e.exe")); },
     L"\\LocalServer32]", L"is not one Lumendock writes"},
    {"a shellex key",
     [](SettingsPlan& p) {
         Add(p, kRoot0 + L"\\shellex\\ContextMenuHandlers\\Evil", L"", REG_SZ, Text(kForeignId));
     },
     L"\\shellex\\ContextMenuHandlers\\Evil]", L"is not one Lumendock writes"},
    {"a sixth class id",
     [](SettingsPlan& p) {
         Add(p, std::wstring(kClasses) + L"\\" + kForeignId, L"", REG_SZ, Text(L"Sixth"));
     },
     kForeignId, L"is not one Lumendock writes"},
    {"an extra NameSpace entry",
     [](SettingsPlan& p) {
         Add(p, std::wstring(kNameSpace) + L"\\" + kForeignId, L"", REG_SZ, Text(L"Extra"));
     },
     kForeignId, L"is not one Lumendock writes"},
    {"a wrong type",
     [](SettingsPlan& p) {
         Find(p, kRoot0 + L"\\Instance\\InitPropertyBag", L"TargetFolderPath")->type = REG_SZ;
     },
     L"\"TargetFolderPath\"=\"", L"takes hex(2), an expandable string, not a string"},
    {"other flags",
     [](SettingsPlan& p) {
         Find(p, kRoot0 + L"\\ShellFolder", L"Attributes")->data = RegBytes{0, 0, 0, 0};
     },
     L"\"Attributes\"=dword:00000000", L"may only be dword:f080004d"},
    {"an extra value",
     [](SettingsPlan& p) {
         Add(p, kRoot0 + L"\\InProcServer32", L"ThreadingModel", REG_SZ, Text(L"Both"));
     },
     L"\"ThreadingModel\"", L"is not one Lumendock writes"},
    {"a root without its target",
     [](SettingsPlan& p) {
         std::erase_if(p, [](const RegOperation& op) { return op.name == L"TargetFolderPath"; });
     },
     L"[-HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\{7749", L"\"TargetFolderPath\""},
    {"a NameSpace entry without its class",
     [](SettingsPlan& p) {
         std::erase_if(p, [](const RegOperation& op) {
             return op.kind == RegOperation::Kind::SetValue &&
                    op.key.starts_with(L"Software\\Classes");
         });
     },
     L"[-HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\{7749", L"is not whole"},
};

class HostileImport : public SandboxTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileImport, IsRefusedWholeNamingTheLineAndWritesNothing) {
    NavigationRoots roots;
    roots[0] = SomeRoots()[0];
    SettingsPlan plan = NavigationRootsPlan(roots, true);
    GetParam().change(plan);
    const std::wstring text = std::wstring(kRegeditHeader) + L"\r\n" + PlanSections(plan);
    ScratchFile file;
    file.Write(Utf16File(text));
    PlantForeignRoot(sandbox);
    const RegistryTree before = sandbox.Snapshot();

    const std::variant<SettingsPlan, ImportRefusal> parsed = ParseSettingsFile(file.Read());
    ASSERT_TRUE(std::holds_alternative<ImportRefusal>(parsed)) << Utf8FromWide(text);
    const ImportRefusal& refusal = std::get<ImportRefusal>(parsed);
    const std::vector<std::wstring> lines = SplitRegLines(text);
    ASSERT_GE(refusal.line, 1);
    ASSERT_LE(static_cast<size_t>(refusal.line), lines.size());
    EXPECT_NE(lines[static_cast<size_t>(refusal.line - 1)].find(GetParam().line),
              std::wstring::npos)
        << Utf8FromWide(refusal.Message());
    EXPECT_NE(refusal.what.find(GetParam().why), std::wstring::npos)
        << Utf8FromWide(refusal.Message());
    EXPECT_THROW(ImportSettingsFile(HKEY_CURRENT_USER, file.Path()), Exception);
    EXPECT_EQ(sandbox.Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Shapes, HostileImport, ::testing::ValuesIn(kHostileCases), CaseName());

// ---------------------------------------------------------------------------------------------
// The shell side

WindowsPlace Number(int number) {
    return WindowsPlace{number, L""};
}
WindowsPlace Path(const wchar_t* path) {
    return WindowsPlace{-1, path};
}

struct CandidateCase {
    const char* what;
    WindowsPlace place;
    shell::KnownFolders checked;  // what the checks of the rows' folders said
    RootState state;
    std::wstring name;    // "*" for any the shell gives
    std::wstring target;  // when the state is a root
};

constexpr auto kExists = shell::FolderState::Exists;
constexpr wchar_t kTeam[] = L"\\\\server\\share\\team";

const CandidateCase kCandidateCases[] = {
    {"empty slot", Number(-1), {}, RootState::EmptySlot, L"", L""},
    {"My Computer", Number(CSIDL_DRIVES), {}, RootState::NotFileSystem, L"*", L""},
    {"Network", Number(CSIDL_NETWORK), {}, RootState::NotFileSystem, L"*", L""},
    {"Control Panel", Number(CSIDL_CONTROLS), {}, RootState::NotFileSystem, L"*", L""},
    {"a number the shell does not know", Number(0x7E), {}, RootState::NoSuchFolder, L"126", L""},
    {"the desktop folder",
     Number(CSIDL_DESKTOPDIRECTORY),
     {},
     RootState::Root,
     L"*",
     L"%USERPROFILE%\\Desktop"},
    {"a folder that does not exist",
     Path(L"C:\\No\\Such\\Folder\\"),
     {{L"C:\\No\\Such\\Folder\\", shell::FolderState::Missing}},
     RootState::Missing,
     L"Folder",
     L"C:\\No\\Such\\Folder\\"},
    {"a relative path", Path(L"Projects"), {}, RootState::NotFileSystem, L"Projects", L""},
    // Nothing is asked of the shell before the folder's check answered: a share may block it.
    {"a share not checked yet", Path(kTeam), {}, RootState::Checking, L"team", kTeam},
    {"a share the check could not tell of",
     Path(kTeam),
     {{kTeam, shell::FolderState::Unknown}},
     RootState::NotReached,
     L"team",
     kTeam},
    {"a share there that the shell cannot open",
     Path(kTeam),
     {{kTeam, kExists}},
     RootState::NotReached,
     L"team",
     kTeam},
    {"another folder's answer", Path(kTeam), {{L"C:\\", kExists}}, RootState::Checking, L"team",
     kTeam},
    // The check's answer is for the text as typed, which the root's target keeps.
    {"the Windows folder",
     Path(L"%SystemRoot%"),
     {{L"%SystemRoot%", kExists}},
     RootState::Root,
     L"*",
     L"%SystemRoot%"},
};

class CandidateTest : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(CandidateTest, SaysWhetherAPlaceCanBeARootAndWhatItOpens) {
    const CandidateCase& c = GetParam();
    const shell::RootCandidates candidates =
        shell::NavigationRootCandidates({{{-1, L""}, c.place, {-1, L""}, {-1, L""}, {-1, L""}}},
                                        shell::ShellPlaceLookup(nullptr), c.checked);
    const RootCandidate& got = candidates[1];
    EXPECT_EQ(got.state, c.state);
    if (c.name == L"*") {
        EXPECT_FALSE(got.root.name.empty());
    } else {
        EXPECT_EQ(got.root.name, c.name);
    }
    EXPECT_EQ(got.icon >= 0, got.state == RootState::Root) << got.icon;
    if (!got.IsRoot()) {
        return;
    }
    EXPECT_EQ(got.root.sortOrderIndex, 0x43u);
    EXPECT_EQ(got.root.target, c.target);
    if (c.name != L"*") {
        EXPECT_EQ(got.root.icon, L"%SystemRoot%\\system32\\shell32.dll,3");
    }
}

INSTANTIATE_TEST_SUITE_P(Places, CandidateTest, ::testing::ValuesIn(kCandidateCases), CaseName());

// The profile's folder (or any variable's) is matched on whole path components, in any case.
TEST(WithVariableTest, WritesTheVariableOnlyForAWholeLeadingFolder) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"LUMENDOCK_HOME", L"C:\\Users\\Jürgen\\"));
    const struct {
        const wchar_t* path;
        const wchar_t* written;
    } cases[] = {
        {L"C:\\Users\\Jürgen", L"%LUMENDOCK_HOME%"},
        {L"C:\\Users\\Jürgen\\Documents", L"%LUMENDOCK_HOME%\\Documents"},
        {L"c:\\USERS\\JÜRGEN\\Music\\", L"%LUMENDOCK_HOME%\\Music\\"},
        {L"C:\\Users\\Jürgen2\\Documents", L"C:\\Users\\Jürgen2\\Documents"},
        {L"C:\\Users", L"C:\\Users"},
        {L"D:\\Users\\Jürgen\\Documents", L"D:\\Users\\Jürgen\\Documents"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::WithVariable(c.path, L"LUMENDOCK_HOME"), c.written)
            << Utf8FromWide(c.path);
    }
    SetEnvironmentVariableW(L"LUMENDOCK_HOME", nullptr);
    EXPECT_EQ(shell::WithVariable(L"C:\\Users\\Jürgen", L"LUMENDOCK_HOME"), L"C:\\Users\\Jürgen");
}

}  // namespace
}  // namespace lumendock::test
