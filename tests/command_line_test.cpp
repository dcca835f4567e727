// The command line: every form with its exit code, what it prints and what it leaves in a
// sandboxed registry; then the real program run with arguments, as a logon script runs it.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Version.h"
#include "base/Errors.h"
#include "base/Text.h"
#include "cli/CommandLine.h"
#include "store/NavigationRoots.h"
#include "store/PolicyFile.h"
#include "store/RegExport.h"
#include "store/RegFileSyntax.h"
#include "store/StartCounter.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"
#include "support/NavigationKeys.h"
#include "support/OfficeKeys.h"
#include "support/PolicyKeys.h"
#include "support/RealRegistry.h"
#include "support/RegistrySandbox.h"
#include "support/ScratchFile.h"

namespace lumendock::test {
namespace {

constexpr wchar_t kFile[] = L"<file>";      // stands for the test's scratch file
constexpr wchar_t kFolder[] = L"<folder>";  // and for a scratch folder that exists
constexpr wchar_t kQuorvatex[] = L"Software\\Quorvatex";

// A root of the navigation pane in slot 2, as Save writes it.
bool HasRoot(const RegistrySandbox& s) {
    return s.KeyExists(std::wstring(kClasses) + L"\\" + kRootIds[2]) ||
           s.KeyExists(std::wstring(kClasses32) + L"\\" + kRootIds[2]) ||
           s.KeyExists(std::wstring(kNameSpace) + L"\\" + kRootIds[2]) ||
           s.Read(kNewStartPanel, kRootIds[2]);
}

// A small state with something on every page.
void PlantSettings(RegistrySandbox& s) {
    NavigationRoots roots;
    roots[2] = NavigationRoot{L"Projects", L"%SystemRoot%\\system32\\shell32.dll,3", L"D:\\Projects"};
    ApplySettingsPlan(HKEY_CURRENT_USER, NavigationRootsPlan(roots, true));
    s.PlantDword(kBar, L"Place0", 5);
    s.PlantDword(kComdlg32, L"NoBackButton", 1);
    s.PlantDword(PlacesKey(L"10.0"), L"ItemSize", 0);
    s.PlantString(PlaceKey(L"10.0", 1), L"Name", L"Projects");
    s.PlantString(PlaceKey(L"10.0", 1), L"Path", L"D:\\Projects");
}

const std::wstring kGoodFile =
    L"Windows Registry Editor Version 5.00\r\n\r\n[" + std::wstring(kComdlg32Line) +
    L"\\PlacesBar]\r\n\"Place3\"=\"C:\\\\Shared\\\\\"\r\n";

bool AnyPlaceKey(const RegistrySandbox& s) {
    for (const wchar_t* version : kVersions) {
        for (int slot = 0; slot < 5; ++slot) {
            if (s.KeyExists(PlaceKey(version, slot))) {
                return true;
            }
        }
    }
    return false;
}

struct CliCase {
    const char* what;
    std::vector<std::wstring> args;
    std::string fileBytes;  // written to the scratch file first when not empty
    int exitCode;
    std::wstring out;  // the output begins with it ("" for none); <file> and <folder> stand in
    std::wstring err;  // the errors begin with it ("" for none)
    std::function<void(const RegistrySandbox&)> check;
    std::function<void(RegistrySandbox&)> plant = nullptr;  // besides PlantSettings
};

void Unchanged(const RegistrySandbox& s) {
    EXPECT_EQ(s.Read(kBar, L"Place0"), DwordValue(5));
    EXPECT_EQ(s.Read(kComdlg32, L"NoBackButton"), DwordValue(1));
    EXPECT_EQ(s.Read(PlaceKey(L"10.0", 1), L"Name"), TextValue(L"Projects"));
    EXPECT_FALSE(s.Read(kBar, L"Place3"));
    EXPECT_TRUE(HasRoot(s));
}

constexpr wchar_t kUsage[] = L"Usage: Lumendock.exe";
const std::wstring kBarName = std::wstring(kComdlg32Line) + L"\\PlacesBar";
const std::wstring kNotARegistryFile =
    L" is not a registry file: it does not start with \"Windows Registry Editor Version 5.00\" or "
    L"\"REGEDIT4\". Import takes a .reg file that Lumendock or regedit exported.\r\n";
// The first bytes of a PNG picture.
const std::string kPicture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20);

const CliCase kCases[] = {
    {"help", {L"/?"}, "", 0, kUsage, L"", Unchanged},
    {"help by name", {L"/help"}, "", 0, kUsage, L"", Unchanged},
    {"help with a dash in capitals", {L"-HELP"}, "", 0, kUsage, L"", Unchanged},
    {"export", {L"/export", kFile}, "", 0, L"Exported the settings to ", L"", Unchanged},
    {"export with a dash in mixed case", {L"-Export", kFile}, "", 0, L"Exported the settings to ",
     L"", Unchanged},
    {"import",
     {L"/import", kFile},
     Utf16File(kGoodFile),
     0,
     L"Imported the settings from ",
     L"",
     [](const RegistrySandbox& s) {
         EXPECT_EQ(s.Read(kBar, L"Place3"), TextValue(L"C:\\Shared\\"));
         EXPECT_EQ(s.Read(kBar, L"Place0"), DwordValue(5));
     }},
    {"import of a refused file",
     {L"-IMPORT", kFile},
     Utf16File(kGoodFile + L"\"NoSuchValue\"=dword:00000001\r\n"),
     1,
     L"",
     L"<file> was not imported: line 5: the value \"NoSuchValue\" is not one Lumendock writes "
     L"in [" + kBarName + L"]\r\n",
     Unchanged},
    {"import of a missing file", {L"/import", L"C:\\no\\such\\file.reg"}, "", 1, L"",
     L"Cannot read C:\\no\\such\\file.reg: ", Unchanged},
    {"import of a picture", {L"/import", kFile}, kPicture, 1, L"", kFile + kNotARegistryFile,
     Unchanged},
    {"import of a text that is no registry file", {L"/import", kFile}, "[General]\r\nPlace0=5\r\n",
     1, L"", kFile + kNotARegistryFile, Unchanged},
    {"import of a folder", {L"/import", kFolder}, "", 1, L"",
     L"Cannot read <folder>: it is a folder, not a file.\r\n", Unchanged},
    {"import of an empty name", {L"/import", L""}, "", 2, L"",
     L"/import takes a file, not an empty argument.\r\nUsage: ", Unchanged},
    {"export into a folder", {L"/export", kFolder}, "", 1, L"",
     L"Cannot write <folder>: it is a folder, not a file.\r\n", Unchanged},
    {"export into an empty name", {L"/export", L""}, "", 2, L"",
     L"/export takes a file, not an empty argument.\r\nUsage: ", Unchanged},
    // Still done: the README says such values are removed; each is named on the error stream.
    {"export leaving out values the dialogs do not take",
     {L"/export", kFile},
     "",
     0,
     L"Exported the settings to <file>.\r\n",
     L"Warning: " + kBarName +
         L"\\Place1 is a REG_BINARY value, which the dialogs do not take: the file removes it.\r\n"
         L"Warning: HKEY_CURRENT_USER\\" + PlacesKey(L"11.0") +
         L"\\ItemSize is a REG_DWORD value of 2 bytes, which the dialogs do not take: the file "
         L"removes it.\r\n",
     Unchanged,
     [](RegistrySandbox& s) {
         s.Plant(kBar, L"Place1", REG_BINARY, DwordBytes(17));
         s.Plant(PlacesKey(L"11.0"), L"ItemSize", REG_DWORD, Bytes{0, 0});
     }},
    {"version", {L"/version"}, "", 0, L"Lumendock " + std::wstring(kProductVersion) + L"\r\n", L"",
     Unchanged},
    {"version with a dash in capitals", {L"-VERSION"}, "", 0, L"Lumendock ", L"", Unchanged},
    {"version with an argument", {L"/version", L"1.0"}, "", 2, L"",
     L"/version takes nothing after it.\r\nUsage: ", Unchanged},
    {"reset windows", {L"/reset", L"windows"}, "", 0,
     L"Restored the defaults of the Windows places.\r\n", L"",
     [](const RegistrySandbox& s) {
         EXPECT_FALSE(s.KeyExists(kBar));
         EXPECT_EQ(s.Read(kComdlg32, L"NoBackButton"), DwordValue(1));
         EXPECT_TRUE(AnyPlaceKey(s));
         EXPECT_TRUE(HasRoot(s));
     }},
    {"reset office", {L"/RESET", L"Office"}, "", 0,
     L"Restored the defaults of the Office places.\r\n", L"",
     [](const RegistrySandbox& s) {
         EXPECT_FALSE(AnyPlaceKey(s));
         EXPECT_FALSE(s.Read(PlacesKey(L"10.0"), L"ItemSize"));
         EXPECT_EQ(s.Read(kBar, L"Place0"), DwordValue(5));
     }},
    {"reset options", {L"-reset", L"options"}, "", 0,
     L"Restored the defaults of the file dialogs' switches.\r\n", L"",
     [](const RegistrySandbox& s) {
         EXPECT_FALSE(s.Read(kComdlg32, L"NoBackButton"));
         EXPECT_EQ(s.Read(kBar, L"Place0"), DwordValue(5));
     }},
    {"reset navigation", {L"/reset", L"Navigation"}, "", 0,
     L"Restored the defaults of the navigation pane.\r\n", L"",
     [](const RegistrySandbox& s) {
         EXPECT_FALSE(HasRoot(s));
         EXPECT_EQ(s.Read(kBar, L"Place0"), DwordValue(5));
         EXPECT_TRUE(AnyPlaceKey(s));
     }},
    {"reset all", {L"/reset", L"ALL"}, "", 0,
     L"Restored the defaults of the Windows places.\r\n"
     L"Restored the defaults of the Office places.\r\n"
     L"Restored the defaults of the file dialogs' switches.\r\n"
     L"Restored the defaults of the navigation pane.\r\n",
     L"",
     [](const RegistrySandbox& s) {
         EXPECT_FALSE(s.KeyExists(kBar));
         EXPECT_FALSE(AnyPlaceKey(s));
         EXPECT_FALSE(s.Read(kComdlg32, L"NoBackButton"));
         EXPECT_FALSE(HasRoot(s));
     }},
    {"no arguments", {}, "", 2, L"", L"No option given.\r\nUsage: ", Unchanged},
    {"unknown option", {L"/bogus"}, "", 2, L"", L"Unknown option: /bogus\r\nUsage: ", Unchanged},
    {"option without its slash", {L"export", kFile}, "", 2, L"", L"Unknown option: export\r\n",
     Unchanged},
    {"export for Group Policy into a missing folder", {L"/EXPORT-GPO", kFile}, "", 1, L"",
     L"The folder <file> does not exist: create it first (the Group Policy files go into User "
     L"below it, which is made when missing).\r\n",
     Unchanged},
    {"export for Group Policy into a file", {L"/export-gpo", kFile}, "REGEDIT4\r\n", 1, L"",
     L"Cannot write into <file>: it is a file, not a folder.\r\n", Unchanged},
    {"export for Group Policy without a folder", {L"-export-gpo"}, "", 2, L"",
     L"/export-gpo takes exactly one argument.\r\nUsage: ", Unchanged},
    {"export for Group Policy into an empty name", {L"/export-gpo", L""}, "", 2, L"",
     L"/export-gpo takes a folder, not an empty argument.\r\nUsage: ", Unchanged},
    {"export without a file", {L"/export"}, "", 2, L"",
     L"/export takes exactly one argument.\r\nUsage: ", Unchanged},
    {"import with two files", {L"/import", kFile, kFile}, "", 2, L"",
     L"/import takes exactly one argument.\r\nUsage: ", Unchanged},
    {"reset of something unknown", {L"/reset", L"everything"}, "", 2, L"",
     L"/reset takes windows, office, options, navigation or all, not \"everything\".\r\nUsage: ",
     Unchanged},
    {"help with an argument", {L"/?", L"x"}, "", 2, L"", L"/? takes nothing after it.\r\n",
     Unchanged},
};

std::wstring WithCrLf(std::wstring text) {
    for (size_t at = text.find(L'\n'); at != std::wstring::npos; at = text.find(L'\n', at + 2)) {
        text.insert(at, 1, L'\r');
    }
    return text;
}

// The arguments with kFile standing for the scratch file's path.
std::vector<std::wstring> WithFile(const std::vector<std::wstring>& args, const ScratchFile& file) {
    std::vector<std::wstring> out;
    for (const std::wstring& arg : args) {
        out.push_back(arg == kFile ? file.Path() : arg);
    }
    return out;
}

std::wstring Replaced(std::wstring text, std::wstring_view stand, const std::wstring& by) {
    for (size_t at = text.find(stand); at != std::wstring::npos; at = text.find(stand, at)) {
        text.replace(at, stand.size(), by);
        at += by.size();
    }
    return text;
}

class CommandLineTest : public SandboxTest, public ::testing::WithParamInterface<CliCase> {};

TEST_P(CommandLineTest, ExitsWithItsCodeAndPrintsWhatItDid) {
    const CliCase& c = GetParam();
    PlantSettings(sandbox);
    if (c.plant) {
        c.plant(sandbox);
    }
    ScratchFile file;
    if (!c.fileBytes.empty()) {
        file.Write(c.fileBytes);
    }
    ScratchFolder folder;
    folder.Create();
    std::vector<std::wstring> args = WithFile(c.args, file);
    for (std::wstring& arg : args) {
        arg = arg == kFolder ? folder.Path() : arg;
    }
    const auto expected = [&](const std::wstring& text) {
        return Replaced(Replaced(text, kFile, file.Path()), kFolder, folder.Path());
    };
    Registry registry;
    std::wstring out, err;

    EXPECT_EQ(cli::RunCommandLine(args, registry, out, err), c.exitCode);

    const std::wstring outText = WithCrLf(out);
    const std::wstring errText = WithCrLf(err);
    EXPECT_TRUE(outText.starts_with(expected(c.out)) && outText.empty() == c.out.empty())
        << Utf8FromWide(outText);
    EXPECT_TRUE(errText.starts_with(expected(c.err)) && errText.empty() == c.err.empty())
        << Utf8FromWide(errText);
    EXPECT_TRUE(c.exitCode == 0 || !errText.empty());
    if (c.exitCode == 2) {
        EXPECT_NE(errText.find(kUsage), std::wstring::npos);
    }
    c.check(sandbox);
    if (c.exitCode == 0 && c.args.size() == 2 && c.args[0].ends_with(L"xport")) {
        EXPECT_EQ(file.Read(), Utf16File(ExportSettings(HKEY_CURRENT_USER)));
    }
    // Not a start: the counter and its key stay untouched.
    EXPECT_FALSE(sandbox.KeyExists(kQuorvatex));
}

INSTANTIATE_TEST_SUITE_P(Forms, CommandLineTest, ::testing::ValuesIn(kCases), CaseName());

TEST_F(SandboxTest, AResetTheRegistryRefusesExitsWithOne) {
    sandbox.PlantDword(kComdlg32, L"NoPlacesBar", 1);
    sandbox.PlantDword(kBar, L"Place0", 5);
    sandbox.MakeReadOnly(kComdlg32);
    Registry registry;
    std::wstring out, err;
    EXPECT_EQ(cli::RunCommandLine({L"/reset", L"all"}, registry, out, err), 1);
    EXPECT_NE(err.find(L"The defaults of the file dialogs' switches could not be restored"),
              std::wstring::npos)
        << Utf8FromWide(err);
    EXPECT_EQ(sandbox.Read(kComdlg32, L"NoPlacesBar"), DwordValue(1));
}

// The Group Policy keys as Windows has them for a standard user: readable, not writable. The
// command line asks no approval: it names the key and the two ways that work, and changes nothing.
constexpr wchar_t kPolicies[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies";
const std::wstring kBarLine = std::wstring(kComdlg32Line) + L"\\PlacesBar";
const std::wstring kOfficeOnlyFile =
    L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" + PlaceKey(L"11.0", 2) +
    L"]\r\n\"Name\"=\"Shared\"\r\n\"Path\"=\"S:\\\\\"\r\n";

struct ProtectedCase {
    const char* what;
    std::function<void(RegistrySandbox&)> setUp;
    std::vector<std::wstring> args;
    std::wstring fileText;  // written to the scratch file first when not empty
    int exitCode;
    std::vector<std::wstring> named;  // the keys the message names
    std::function<void(const RegistrySandbox&)> check;
};

void ReadOnlyPolicies(RegistrySandbox& s) {
    s.MakeReadOnly(kPolicies);
    s.MakeReadOnly(kComdlg32);
    s.MakeReadOnly(kBar);
}

const ProtectedCase kProtectedCases[] = {
    {"reset windows with a read-only Places Bar key holding values",
     [](RegistrySandbox& s) { s.MakeReadOnly(kBar); }, {L"/reset", L"windows"}, L"", 1, {kBarLine},
     [](const RegistrySandbox& s) { EXPECT_EQ(s.Read(kBar, L"Place0"), DwordValue(5)); }},
    {"reset options with read-only policy keys", ReadOnlyPolicies, {L"/reset", L"options"}, L"", 1,
     {kComdlg32Line},
     [](const RegistrySandbox& s) { EXPECT_EQ(s.Read(kComdlg32, L"NoBackButton"), DwordValue(1)); }},
    {"reset all with read-only policy keys", ReadOnlyPolicies, {L"/reset", L"all"}, L"", 1,
     {kBarLine, kComdlg32Line},
     [](const RegistrySandbox& s) {
         EXPECT_EQ(s.Read(kBar, L"Place0"), DwordValue(5));
         EXPECT_FALSE(AnyPlaceKey(s));  // the user's own keys are reset all the same
     }},
    {"reset windows with nothing to remove below a read-only Policies key",
     [](RegistrySandbox& s) {
         s.DeleteKey(kPolicies);
         s.MakeReadOnly(kPolicies);
     },
     {L"/reset", L"windows"}, L"", 0, {}, [](const RegistrySandbox&) {}},
    {"import of the Places Bar below a read-only Policies key",
     [](RegistrySandbox& s) {
         s.DeleteKey(kPolicies);
         s.MakeReadOnly(kPolicies);
     },
     {L"/import", kFile}, kGoodFile, 1, {kBarLine},
     [](const RegistrySandbox& s) { EXPECT_FALSE(s.KeyExists(kComdlg32)); }},
    {"import of a file holding only Office places", ReadOnlyPolicies, {L"/import", kFile},
     kOfficeOnlyFile, 0, {},
     [](const RegistrySandbox& s) {
         EXPECT_EQ(s.Read(PlaceKey(L"11.0", 2), L"Path"), TextValue(L"S:\\"));
     }},
};

TEST(ProtectedKeysTest, ExitWithOneNamingTheKeyAndTheTwoWays) {
    for (const ProtectedCase& c : kProtectedCases) {
        SCOPED_TRACE(c.what);
        RegistrySandbox sandbox;
        PlantSettings(sandbox);
        c.setUp(sandbox);
        const RegistryTree before = sandbox.Snapshot();
        ScratchFile file;
        if (!c.fileText.empty()) {
            file.Write(Utf16File(c.fileText));
        }
        const std::vector<std::wstring> args = WithFile(c.args, file);
        Registry registry;
        std::wstring out, err;

        EXPECT_EQ(cli::RunCommandLine(args, registry, out, err), c.exitCode);

        for (const std::wstring& key : c.named) {
            EXPECT_NE(err.find(key + L" is a Group Policy key, which only administrators may "
                                     L"change: " + SystemErrorText(ERROR_ACCESS_DENIED)),
                      std::wstring::npos)
                << Utf8FromWide(key) << " in " << Utf8FromWide(err);
        }
        if (!c.named.empty()) {
            EXPECT_NE(err.find(L"elevated prompt"), std::wstring::npos) << Utf8FromWide(err);
            EXPECT_NE(err.find(L"Group Policy (/export-gpo)"), std::wstring::npos);
        } else {
            EXPECT_EQ(err, L"");
        }
        if (c.exitCode == 1 && c.args[0] == L"/import") {
            EXPECT_EQ(sandbox.Snapshot(), before);
        }
        c.check(sandbox);
    }
}

// An exported file holds every policy line; where they would change nothing, the Office places
// it brings import for a user who may not write the policy keys.
TEST_F(SandboxTest, AnImportLeavesOutPolicyLinesThatChangeNothing) {
    PlantSettings(sandbox);
    const std::string exported = EncodeUnicodeRegFile(ExportSettings(HKEY_CURRENT_USER));
    sandbox.PlantString(PlaceKey(L"10.0", 1), L"Name", L"Renamed");
    ReadOnlyPolicies(sandbox);
    ScratchFile file;
    file.Write(exported);
    Registry registry;
    std::wstring out, err;

    EXPECT_EQ(cli::RunCommandLine({L"/import", file.Path()}, registry, out, err), 0)
        << Utf8FromWide(err);

    EXPECT_EQ(sandbox.Read(PlaceKey(L"10.0", 1), L"Name"), TextValue(L"Projects"));
    EXPECT_EQ(sandbox.Read(kBar, L"Place0"), DwordValue(5));
}

// A key the reset may not delete stays: the reset must say so with the registry's reason, not
// report success.
struct KeptCase {
    const char* what;
    const wchar_t* target;
    std::function<void(RegistrySandbox&)> plant;
    std::wstring kept;        // the key that stays
    const wchar_t* defaults;  // what the line names
};

const KeptCase kKeptCases[] = {
    {"a Places Bar key that may be written but not deleted", L"windows",
     [](RegistrySandbox& s) {
         s.PlantDword(kBar, L"Place0", 5);
         // Reading, setting values and making subkeys; no DELETE.
         s.Restrict(kBar, L"D:(A;;0x2001F;;;WD)");
     },
     kBar, L"the Windows places"},
    {"an Office place with a subkey that may only be read", L"office",
     [](RegistrySandbox& s) {
         PlantPlace(s, L"10.0", 1, L"Kept", L"C:\\Kept");
         s.CreateKey(PlaceKey(L"10.0", 1) + L"\\Locked");
         s.MakeReadOnly(PlaceKey(L"10.0", 1) + L"\\Locked");
     },
     PlaceKey(L"10.0", 1), L"the Office places"},
};

TEST(ResetKeptTest, AResetSucceedsOnlyWhenTheKeyIsGoneAndSaysWhy) {
    for (const KeptCase& c : kKeptCases) {
        SCOPED_TRACE(c.what);
        RegistrySandbox sandbox;
        c.plant(sandbox);
        Registry registry;
        std::wstring out, err;

        EXPECT_EQ(cli::RunCommandLine({L"/reset", c.target}, registry, out, err), 1);

        EXPECT_NE(err.find(L"The defaults of " + std::wstring(c.defaults) +
                           L" could not be restored: the registry kept a value or key. " +
                           SystemErrorText(ERROR_ACCESS_DENIED)),
                  std::wstring::npos)
            << Utf8FromWide(err);
        EXPECT_TRUE(sandbox.KeyExists(c.kept));
    }
}

TEST_F(SandboxTest, ExportForGroupPolicyWritesBothFilesAndNamesThem) {
    PlantSettings(sandbox);
    ScratchFolder folder;
    folder.Create();
    const std::wstring policy = folder.Path() + L"\\User\\Registry.pol";
    const std::wstring preferences =
        folder.Path() + L"\\User\\Preferences\\Registry\\Registry.xml";
    Registry registry;
    std::wstring out, err;

    EXPECT_EQ(cli::RunCommandLine({L"/export-gpo", folder.Path()}, registry, out, err), 0);

    EXPECT_EQ(out, L"Exported the settings for Group Policy to " + policy + L" and " + preferences +
                       L".\n");
    EXPECT_EQ(err, L"");
    EXPECT_EQ(BytesOfFile(policy), PolicyFileBytes(HKEY_CURRENT_USER));
    EXPECT_NE(BytesOfFile(preferences).find("value=\"Projects\""), std::string::npos);

    // A place XML cannot carry: exit 1 with the reason, and the files stay as they were.
    const std::string before = BytesOfFile(preferences);
    sandbox.PlantString(PlaceKey(L"10.0", 1), L"Path", std::wstring(L"D:\\\x001b"));
    out.clear();
    EXPECT_EQ(cli::RunCommandLine({L"/export-gpo", folder.Path()}, registry, out, err), 1);
    EXPECT_EQ(out, L"");
    EXPECT_TRUE(err.starts_with(L"The Path of the Office place in row 2 for Office XP (10.0) holds "
                                L"U+001B, a character XML cannot carry"))
        << Utf8FromWide(err);
    EXPECT_EQ(BytesOfFile(preferences), before);
}

TEST(ArgumentsTest, SplitsAsTheRuntimeDoes) {
    EXPECT_EQ(cli::ArgumentsOf(L"Lumendock.exe"), std::vector<std::wstring>{});
    EXPECT_EQ(cli::ArgumentsOf(L"\"C:\\Program Files\\Lumendock.exe\" /import "
                               L"\"\\\\server\\share\\my places.reg\""),
              (std::vector<std::wstring>{L"/import", L"\\\\server\\share\\my places.reg"}));
}

// The real program, as a logon script starts it: standard output and error in pipes. A window
// would keep it running in its message loop; it must end by itself with the code.
class ProgramTest : public ::testing::Test {
protected:
    ChildResult Run(const std::wstring& arguments) {
        return RunChild(L"\"" + TestProgramFolder() + L"..\\Lumendock.exe\" " + arguments);
    }
    RealRegistry real;
};

TEST_F(ProgramTest, RunsEachFormWithoutAWindowAndExitsWithItsCode) {
    const int startsBefore = StartCounter().Counter();
    ScratchFile file;
    file.Write(Utf16File(kGoodFile));

    ChildResult help = Run(L"/?");
    ASSERT_TRUE(help.started);
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_TRUE(help.out.starts_with("Usage: Lumendock.exe")) << help.out;
    EXPECT_EQ(help.err, "");

    ChildResult imported = Run(L"-import \"" + file.Path() + L"\"");
    EXPECT_EQ(imported.exitCode, 0u) << imported.err;
    EXPECT_EQ(imported.out, "Imported the settings from " + Utf8FromWide(file.Path()) + ".\r\n");
    Registry check(real.Root());
    ASSERT_TRUE(check.OpenKey(kBar, false));
    EXPECT_EQ(check.ReadString(L"Place3"), L"C:\\Shared\\");
    check.CloseKey();

    ScratchFile exported;
    ChildResult exportRun = Run(L"/EXPORT \"" + exported.Path() + L"\"");
    EXPECT_EQ(exportRun.exitCode, 0u) << exportRun.err;
    EXPECT_EQ(exported.Read(), Utf16File(ExportSettings(real.Root())));

    ChildResult reset = Run(L"/reset windows");
    EXPECT_EQ(reset.exitCode, 0u) << reset.err;
    EXPECT_FALSE(check.OpenKey(kBar, false));

    file.Write("not a registry file");
    ChildResult refused = Run(L"/import \"" + file.Path() + L"\"");
    EXPECT_EQ(refused.exitCode, 1u);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, Utf8FromWide(file.Path() + kNotARegistryFile));

    ChildResult version = Run(L"/version");
    EXPECT_EQ(version.exitCode, 0u);
    EXPECT_EQ(version.out, "Lumendock " + Utf8FromWide(kProductVersion) + "\r\n");
    EXPECT_EQ(version.err, "");

    ChildResult bad = Run(L"/reset");
    EXPECT_EQ(bad.exitCode, 2u);
    EXPECT_TRUE(bad.err.starts_with("/reset takes exactly one argument.\r\nUsage: ")) << bad.err;

    EXPECT_EQ(StartCounter().Counter(), startsBefore);
}

}  // namespace
}  // namespace lumendock::test
