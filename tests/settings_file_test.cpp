// Settings files against Wine's real registry, in a sandboxed HKEY_CURRENT_USER: the exact text
// the export writes, what the import refuses (and that a refused file changes nothing), the
// applier's undo when the registry refuses a change midway, and export/import round trips.
#include <cwchar>
#include <functional>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/Text.h"
#include "store/RegExport.h"
#include "store/RegImport.h"
#include "support/CaseName.h"
#include "support/NavigationKeys.h"
#include "support/OfficeKeys.h"
#include "support/PolicyKeys.h"
#include "support/RegistrySandbox.h"
#include "support/ScratchFile.h"

namespace lumendock::test {
namespace {

// The UTF-16 export starts with this line. The importer also takes "REGEDIT4", but only in a file
// that is not UTF-16.
constexpr wchar_t kHeader[] = L"Windows Registry Editor Version 5.00\r\n";
// The text between brackets for the common-dialog policy key. The PlacesBar key line is this text
// plus "\\PlacesBar".
constexpr const wchar_t* kBarLine = kComdlg32Line;

// Builds the text an export writes for one Office version when nothing is set. The Places key is
// written with ItemSize removed, then the five slot keys Place0 to Place4 are each removed. Every
// section is preceded by a blank line, as in regedit's own files.
std::wstring OfficeSection(const wchar_t* version) {
    const std::wstring places =
        L"HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\" + std::wstring(version) +
        L"\\Common\\Open Find\\Places";
    // The Places key itself is kept, not removed. Only its ItemSize value goes, because the slot
    // keys live under it.
    std::wstring text = L"\r\n[" + places + L"]\r\n\"ItemSize\"=-\r\n";
    for (int slot = 0; slot < 5; ++slot) {
        // Slots run from 0 to 4. The refusal case "Place5" shows that a sixth is foreign.
        text += L"\r\n[-" + places + L"\\UserDefinedPlaces\\Place" + std::to_wstring(slot) + L"]\r\n";
    }
    return text;
}

// What an empty registry exports, spelled out.
std::wstring EmptyExport() {
    // The expected text is assembled in the exporter's order: header, the PlacesBar key removed,
    // the comdlg32 switches removed, then one Office section per version and the removed root
    // sections.
    std::wstring text = kHeader;
    // The whole PlacesBar key is removed, while the comdlg32 key above it stays with its three
    // values removed. The importer refuses a file that removes the comdlg32 key itself.
    text += L"\r\n[-" + std::wstring(kBarLine) + L"\\PlacesBar]\r\n";
    text += L"\r\n[" + std::wstring(kBarLine) + L"]\r\n"
            L"\"NoPlacesBar\"=-\r\n\"NoBackButton\"=-\r\n\"NoFileMru\"=-\r\n";
    for (const wchar_t* version : kVersions) {
        text += OfficeSection(version);
    }
    return text + RootsRemovedSections();
}

// A file that cannot be read or written fails with the system's code as well as its words, from
// the file helpers through the importer to whoever reports it.
TEST(SettingsFileFailureTest, CarriesTheSystemsCodeWithItsWords) {
    // The folder is created so that reading it gives ERROR_ACCESS_DENIED and a file under it gives
    // ERROR_FILE_NOT_FOUND.
    ScratchFolder folder;
    folder.Create();
    // Because this folder is never made, a file inside it fails with ERROR_PATH_NOT_FOUND rather
    // than ERROR_FILE_NOT_FOUND.
    ScratchFolder missing;  // never created
    const std::wstring absent = folder.Path() + L"\\absent.reg";
    // Each case pairs a call that must throw with the exact message and the system code the
    // Exception must carry.
    const struct {
        const char* what;
        std::function<void()> call;
        std::wstring message;
        long systemError;
    } cases[] = {
        {"reading a file that is not there", [&] { ReadFileBytes(absent); },
         L"Cannot read " + absent + L": " + SystemErrorText(ERROR_FILE_NOT_FOUND),
         ERROR_FILE_NOT_FOUND},
        {"importing it", [&] { ReadSettingsFile(absent); },
         L"Cannot read " + absent + L": " + SystemErrorText(ERROR_FILE_NOT_FOUND),
         ERROR_FILE_NOT_FOUND},
        {"reading in a folder that is not there",
         [&] { ReadFileBytes(missing.Path() + L"\\x.reg"); },
         L"Cannot read " + missing.Path() + L"\\x.reg: " + SystemErrorText(ERROR_PATH_NOT_FOUND),
         ERROR_PATH_NOT_FOUND},
        // The system refuses a folder as access denied; the words say what it is.
        {"reading a folder", [&] { ReadFileBytes(folder.Path()); },
         L"Cannot read " + folder.Path() + L": it is a folder, not a file.", ERROR_ACCESS_DENIED},
    };
    // Each case runs in turn, and SCOPED_TRACE labels any failure with the case's description.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            // Reached only if the call returned normally. An exception of another type would
            // escape the loop and fail the test on its own.
            ADD_FAILURE() << "nothing was thrown";
        } catch (const Exception& e) {
            // The messages are compared as UTF-8 so that a mismatch prints as readable text.
            EXPECT_EQ(Utf8FromWide(e.Message()), Utf8FromWide(c.message));
            EXPECT_EQ(e.SystemError(), c.systemError);
        }
    }
}

// The program formats its numbers by hand (the exported files, the messages): the digits must be
// the C runtime's, at the edges of each range too.
TEST(NumberText, GivesTheCRuntimesDigits) {
    // cDigits is a minimum width, as with printf. A value with more digits keeps all of them: 256
    // with 2 digits is "256" in decimal and "100" in hex.
    const struct {
        long long value;
        int cDigits;
    } kCases[] = {
        {0, 1},          {0, 4},           {7, 2},          {-1, 1},
        {9, 1},          {10, 1},          {255, 2},        {256, 2},
        {0xFEED, 4},     {0x10FFFF, 4},    {2026, 4},       {0x7FFFFFFF, 8},
        {-0x7FFFFFFF - 1, 1},              {0xFFFFFFFFLL, 8},
        {0x7FFFFFFFFFFFFFFFLL, 1},         {-0x7FFFFFFFFFFFFFFFLL - 1, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.value) + ", " + std::to_string(c.cDigits) + " digits");
        wchar_t expected[32] = {};
        // The expected text comes from swprintf's zero-padded form. For example, 7 with width 2
        // gives "07".
        swprintf(expected, 32, L"%0*lld", c.cDigits, c.value);
        // The padded decimal form is checked only for non-negative values. Negative values are
        // checked only without a width, against std::to_wstring.
        if (c.value >= 0) {
            EXPECT_EQ(DecimalText(c.value, c.cDigits), expected);
        }
        EXPECT_EQ(DecimalText(c.value), std::to_wstring(c.value));
        // A negative value is reinterpreted as its two's-complement bits. So -1 must come out as
        // sixteen F's in hex, and the lowest value as 8 followed by fifteen zeros.
        const auto bits = static_cast<unsigned long long>(c.value);
        swprintf(expected, 32, L"%0*llX", c.cDigits, bits);
        // 0xFEED with width 4 must give "FEED". The third argument true selects lower case, which
        // must match %llx.
        EXPECT_EQ(HexText(bits, c.cDigits), expected);
        swprintf(expected, 32, L"%0*llx", c.cDigits, bits);
        EXPECT_EQ(HexText(bits, c.cDigits, true), expected);
    }
}

TEST_F(SandboxTest, AnEmptyRegistryExportsEveryKeyAsRemovedInRegeditsBytes) {
    // Comparing the whole text makes the test fail on any difference at all, down to a missing
    // blank line.
    EXPECT_EQ(Utf8FromWide(ExportSettings(HKEY_CURRENT_USER)), Utf8FromWide(EmptyExport()));

    ScratchFile file;
    ExportSettingsFile(HKEY_CURRENT_USER, file.Path());
    // The raw file bytes, so the encoding itself can be checked and not only the decoded text.
    const std::string bytes = file.Read();
    // Byte-order mark, then "Wi" in UTF-16LE; the line ends are CR LF.
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(bytes.substr(0, 6), std::string("\xFF\xFEW\0i\0", 6));
    // Offset 72 is the header's last character: 2 bytes of byte-order mark plus 35 characters at 2
    // bytes each. From there the six bytes are '0', CR and LF in UTF-16LE.
    EXPECT_EQ(bytes.substr(72, 6), std::string("0\0\r\0\n\0", 6)) << "after the header";
    EXPECT_EQ(bytes, Utf16File(EmptyExport()));
}

// One registry state to plant and a piece of text its export must contain. The same cases also
// drive the round-trip test below.
struct ExportCase {
    const char* what;
    std::function<void(RegistrySandbox&)> plant;
    std::wstring section;  // must appear in the export as it stands
};

// A table of registry states and the export text each one must produce.
const ExportCase kExportCases[] = {
    {"all set",
     [](RegistrySandbox& s) {
         // A dword place is exported as dword:00000005, with eight lower-case... eight hex digits.
         s.PlantDword(kBar, L"Place0", 5);
         // A REG_SZ path is written as a quoted string with every backslash doubled.
         s.PlantString(kBar, L"Place1", L"C:\\Work\\");
         // REG_EXPAND_SZ is written as hex(2): the string's UTF-16LE bytes, its terminating 00,00,
         // and lines continued with a trailing backslash.
         s.PlantString(kBar, L"Place2", L"%USERPROFILE%\\Documents\\Reports", REG_EXPAND_SZ);
         // The expected text has no Place3 line. A binary place is left out of the export, so
         // after an import it is gone.
         s.Plant(kBar, L"Place3", REG_BINARY, DwordBytes(17));  // the dialogs ignore it
         s.PlantDword(kComdlg32, L"NoPlacesBar", 1);
         s.PlantDword(kComdlg32, L"NoBackButton", 0);
         // NoFileMru as a string is exported as removed ("=-"), while the two dword switches keep
         // their values.
         s.PlantString(kComdlg32, L"NoFileMru", L"1");
         s.PlantDword(PlacesKey(L"9.0"), L"ItemSize", 0);
         s.PlantString(PlaceKey(L"9.0", 0), L"Name", L"Projects");
         // Only slot 0 of version 9.0 is planted, so slot 1 appears in the expected text as a
         // removed key.
         s.PlantString(PlaceKey(L"9.0", 0), L"Path", L"D:\\Projects");
     },
     L"\r\n[-" + std::wstring(kBarLine) + L"\\PlacesBar]\r\n"
     L"\r\n[" + std::wstring(kBarLine) + L"\\PlacesBar]\r\n"
     L"\"Place0\"=dword:00000005\r\n"
     L"\"Place1\"=\"C:\\\\Work\\\\\"\r\n"
     L"\"Place2\"=hex(2):25,00,55,00,53,00,45,00,52,00,50,00,52,00,4f,00,46,00,49,00,4c,\\\r\n"
     L"  00,45,00,25,00,5c,00,44,00,6f,00,63,00,75,00,6d,00,65,00,6e,00,74,00,73,00,\\\r\n"
     L"  5c,00,52,00,65,00,70,00,6f,00,72,00,74,00,73,00,00,00\r\n"
     L"\r\n[" + std::wstring(kBarLine) + L"]\r\n"
     L"\"NoPlacesBar\"=dword:00000001\r\n\"NoBackButton\"=dword:00000000\r\n\"NoFileMru\"=-\r\n"
     L"\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Common\\Open Find\\Places]\r\n"
     L"\"ItemSize\"=dword:00000000\r\n"
     L"\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Common\\Open Find\\Places"
     L"\\UserDefinedPlaces\\Place0]\r\n"
     L"\"Name\"=\"Projects\"\r\n\"Path\"=\"D:\\\\Projects\"\r\n"
     L"\r\n[-HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Common\\Open Find\\Places"
     L"\\UserDefinedPlaces\\Place1]\r\n"},
    {"Unicode names",
     [](RegistrySandbox& s) {
         // Non-ASCII names are written as plain quoted text, not as hex, because the file is
         // UTF-16.
         s.PlantString(PlaceKey(L"12.0", 4), L"Name", L"Проекты 项目");
         s.PlantString(PlaceKey(L"12.0", 4), L"Path", L"C:\\Données\\项目");
     },
     L"\\UserDefinedPlaces\\Place4]\r\n\"Name\"=\"Проекты 项目\"\r\n"
     L"\"Path\"=\"C:\\\\Données\\\\项目\"\r\n"},
    {"a path with quotes and backslashes",
     [](RegistrySandbox& s) { s.PlantString(kBar, L"Place4", L"\\\\srv\\a \"b\"\\"); },
     L"\"Place4\"=\"\\\\\\\\srv\\\\a \\\"b\\\"\\\\\"\r\n"},
    {"control characters and a missing value in a place",
     [](RegistrySandbox& s) {
         // A tab forces the hex(1) form. The bytes are a, tab, b and the terminating NUL in
         // UTF-16LE.
         s.PlantString(PlaceKey(L"10.0", 1), L"Name", L"a\tb");
         // A dword where a Path string belongs is exported as removed.
         s.PlantDword(PlaceKey(L"10.0", 1), L"Path", 3);
     },
     L"\\UserDefinedPlaces\\Place1]\r\n\"Name\"=hex(1):61,00,09,00,62,00,00,00\r\n"
     L"\"Path\"=-\r\n"},
    {"an item size of the wrong size",
     [](RegistrySandbox& s) { s.Plant(PlacesKey(L"11.0"), L"ItemSize", REG_DWORD, Bytes{0, 0}); },
     L"11.0\\Common\\Open Find\\Places]\r\n\"ItemSize\"=-\r\n"},
};

// SandboxTest supplies the sandbox member; the parameter supplies one ExportCase.
class ExportTest : public SandboxTest, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportTest, WritesTheStateInRegeditsForms) {
    // Each instance starts from the fixture's sandbox, so only this case's values are present.
    GetParam().plant(sandbox);
    const std::wstring text = ExportSettings(HKEY_CURRENT_USER);
    EXPECT_TRUE(text.starts_with(kHeader));
    // The section is searched for as a substring. On failure both the section and the whole export
    // are printed.
    EXPECT_NE(text.find(GetParam().section), std::wstring::npos)
        << Utf8FromWide(GetParam().section) << "\nin\n" << Utf8FromWide(text);
}

INSTANTIATE_TEST_SUITE_P(States, ExportTest, ::testing::ValuesIn(kExportCases),
                         CaseName());

// Everything below the keys a settings file covers.
RegistryTree Settings(const RegistrySandbox& sandbox) {
    // Snapshot holds every key and value in the sandbox. Only those under comdlg32 or the Office
    // tree are kept, because a settings file covers nothing else.
    RegistryTree tree = sandbox.Snapshot();
    RegistryTree settings;
    // starts_with is case-sensitive, so this relies on the sandbox reporting keys in the case they
    // were created with.
    const auto ours = [](const std::wstring& key) {
        return key.starts_with(kComdlg32) || key.starts_with(L"Software\\Microsoft\\Office\\");
    };
    for (const std::wstring& key : tree.keys) {
        if (ours(key)) {
            settings.keys.insert(key);
        }
    }
    // Values are keyed by key path and value name (where.first, where.second).
    for (const auto& [where, value] : tree.values) {
        if (ours(where.first)) {
            settings.values[where] = value;
        }
    }
    return settings;
}

TEST_F(SandboxTest, AnExportImportedIntoAnEmptiedRegistryGivesTheSameValues) {
    // All cases run in one test. The sandbox's Software key is deleted before each plant, so no
    // case sees another's values.
    for (const ExportCase& c : kExportCases) {
        sandbox.DeleteKey(L"Software");
        c.plant(sandbox);
        RegistryTree before = Settings(sandbox);
        ScratchFile file;
        ExportSettingsFile(HKEY_CURRENT_USER, file.Path());

        // Emptied again before the import, so everything after it comes from the file alone.
        sandbox.DeleteKey(L"Software");
        ASSERT_NO_THROW(ImportSettingsFile(HKEY_CURRENT_USER, file.Path())) << c.what;
        const RegistryTree after = Settings(sandbox);
        // Each planted value must either come back equal or, when it is a form the export writes
        // as removed, be absent.
        for (const auto& [where, value] : before.values) {
            // What the dialogs would not take is exported as removed.
            const bool dropped = value.type == REG_BINARY ||
                                 (value.type == REG_DWORD && value.data.size() != 4) ||
                                 (where.second == L"Path" && value.type == REG_DWORD) ||
                                 (where.second == L"NoFileMru" && value.type == REG_SZ);
            // These four conditions match the states the export cases show as removed: a binary
            // place, a two-byte ItemSize, a dword Path and a string NoFileMru.
            if (dropped) {
                EXPECT_FALSE(after.values.contains(where)) << c.what;
            } else {
                // A missing value is compared as an empty RegValue, so the failure shows the
                // expected value instead of throwing from at().
                EXPECT_EQ(after.values.count(where) ? after.values.at(where) : RegValue{}, value)
                    << c.what << ": " << Utf8FromWide(where.first + L" " + where.second);
            }
        }
        // Absent place keys stay absent; the switches' keys exist as they must for the values.
        for (const wchar_t* version : kVersions) {
            // Slots 0 to 4 for every version: a slot key must exist after the import exactly when
            // it existed before the export.
            for (int slot = 0; slot < 5; ++slot) {
                EXPECT_EQ(after.keys.contains(PlaceKey(version, slot)),
                          before.keys.contains(PlaceKey(version, slot)))
                    << c.what << " " << Utf8FromWide(PlaceKey(version, slot));
            }
        }
        // A second export of the imported state is the same file.
        EXPECT_EQ(Utf8FromWide(ExportSettings(HKEY_CURRENT_USER)),
                  Utf8FromWide(DecodeRegFile(file.Read()).text))
            << c.what;
    }
}

// One file's bytes and the reason the parser must give for refusing it.
struct RefusalCase {
    const char* what;
    std::string bytes;
    // The caller tells the two kinds of reason apart by the leading "line ".
    std::wstring message;  // "line 3: ..." for a registry file, else why it is none
};

// The reason for bytes that carry neither header in any accepted encoding.
constexpr wchar_t kNotARegistryFile[] =
    L"it does not start with \"Windows Registry Editor Version 5.00\" or \"REGEDIT4\". Import "
    L"takes a .reg file that Lumendock or regedit exported.";

// UTF-16BE after its byte-order mark.
std::string BigEndian(std::wstring_view text) {
    // The big-endian byte-order mark. Each 16-bit character then follows high byte first, so 'W'
    // becomes 00 57.
    std::string bytes = "\xFE\xFF";
    for (const wchar_t c : text) {
        bytes += static_cast<char>((c >> 8) & 0xFF);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

std::string Unicode(std::wstring_view body) { return Utf16File(kHeader + std::wstring(body)); }

// The PlacesBar key line, shared by many cases below.
const std::wstring kBarKey = L"[" + std::wstring(kBarLine) + L"\\PlacesBar]\r\n";

// The parser must refuse each of these, and nothing may be applied.
const RefusalCase kRefusals[] = {
    {"foreign key",
     Unicode(L"\r\n" + kBarKey + L"\"Place0\"=dword:00000005\r\n\r\n"
             L"[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"),
     L"line 6: the key [HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run] "
     L"is not one Lumendock writes"},
    {"another hive",
     Unicode(L"\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies"
             L"\\comdlg32\\PlacesBar]\r\n"),
     L"line 3: the key [HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies"
     L"\\comdlg32\\PlacesBar] is not one Lumendock writes"},
    {"removing a key that is not removable",
     Unicode(L"\r\n[-" + std::wstring(kBarLine) + L"]\r\n"),
     L"line 3: the key [" + std::wstring(kBarLine) + L"] may not be removed"},
    {"foreign value",
     Unicode(L"\r\n" + kBarKey + L"\"Place0\"=dword:00000005\r\n\"Place5\"=dword:00000001\r\n"),
     L"line 5: the value \"Place5\" is not one Lumendock writes in [" + std::wstring(kBarLine) +
         L"\\PlacesBar]"},
    {"default value", Unicode(L"\r\n" + kBarKey + L"@=\"x\"\r\n"),
     L"line 4: the default value is not one Lumendock writes"},
    {"value before any key", Unicode(L"\r\n\"Place0\"=dword:00000005\r\n"),
     L"line 3: the value \"Place0\" stands outside a key"},
    {"wrong type for a switch",
     Unicode(L"\r\n[" + std::wstring(kBarLine) + L"]\r\n\"NoPlacesBar\"=\"1\"\r\n"),
     L"line 4: \"NoPlacesBar\" takes a dword, not a string"},
    {"wrong type for a place",
     Unicode(L"\r\n" + kBarKey + L"\"Place2\"=hex:01,00,00,00\r\n"),
     L"line 4: \"Place2\" takes a dword or a string, not hex"},
    {"multi-string for a name",
     Unicode(L"\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Common\\Open Find\\Places"
             L"\\UserDefinedPlaces\\Place0]\r\n\"Name\"=hex(7):41,00,00,00,00,00\r\n"),
     L"line 4: \"Name\" takes a string, not hex(7)"},
    {"bad syntax: key line", Unicode(L"\r\n[" + std::wstring(kBarLine) + L"\r\n"),
     L"line 3: the key line does not end with \"]\""},
    {"bad syntax: dword", Unicode(L"\r\n" + kBarKey + L"\"Place0\"=dword:5x\r\n"),
     L"line 4: a dword takes one to eight hex digits"},
    {"bad syntax: stray text", Unicode(L"\r\n" + kBarKey + L"Place0=5\r\n"),
     L"line 4: \"Place0=5\" is not a key, a value or a comment"},
    {"bad syntax: hex byte", Unicode(L"\r\n" + kBarKey + L"\"Place1\"=hex(2):41,100,00\r\n"),
     L"line 4: the hex data is not a list of bytes"},
    {"truncated file: unterminated string",
     Unicode(L"\r\n" + kBarKey + L"\"Place1\"=\"C:\\\\Wor"),
     L"line 4: the string is not closed or holds an unknown escape"},
    {"truncated file: dangling continuation",
     Unicode(L"\r\n" + kBarKey + L"\"Place1\"=hex(2):41,00,\\\r\n"
             L"  42,00,\\\r\n"),
     L"line 4: the file ends inside continued hex data"},
    {"truncated file: half a character",
     Unicode(L"\r\n" + kBarKey).substr(0, Unicode(L"\r\n" + kBarKey).size() - 1),
     L"line 1: the file ends in the middle of a character"},
    {"wrong encoding: version 5 header in UTF-8",
     "Windows Registry Editor Version 5.00\r\n\r\n",
     L"line 1: \"Windows Registry Editor Version 5.00\" needs a UTF-16 file with a byte-order "
     L"mark"},
    {"wrong encoding: REGEDIT4 in UTF-16", Utf16File(L"REGEDIT4\r\n\r\n"),
     L"line 1: a UTF-16 file must start with \"Windows Registry Editor Version 5.00\""},
    {"wrong encoding: UTF-16 without a byte-order mark",
     Utf16File(kHeader).substr(2),
     L"line 1: the file holds NUL bytes: UTF-16 needs a byte-order mark"},
    {"wrong encoding: big-endian", BigEndian(kHeader),
     L"line 1: big-endian UTF-16 is not an encoding regedit reads"},
    // Neither header in any encoding: no registry file at all, whatever the bytes.
    {"not a registry file: a web page", "<html></html>", kNotARegistryFile},
    {"not a registry file: a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
     kNotARegistryFile},
    {"not a registry file: empty", "", kNotARegistryFile},
    {"not a registry file: UTF-16 text", Utf16File(L"Place0=5\r\n"), kNotARegistryFile},
    {"not a registry file: a header further down", "; places\r\nREGEDIT4\r\n", kNotARegistryFile},
};

class RefusalTest : public SandboxTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, NamesTheLineAndAppliesNothing) {
    // State that every refused import must leave exactly as it is.
    sandbox.PlantDword(kBar, L"Place0", 17);
    sandbox.PlantString(PlaceKey(L"9.0", 0), L"Name", L"Kept");
    const RegistryTree before = sandbox.Snapshot();

    // The parser alone must already return the refusal, with the exact message.
    const auto parsed = ParseSettingsFile(GetParam().bytes);
    ASSERT_TRUE(std::holds_alternative<ImportRefusal>(parsed));
    EXPECT_EQ(Utf8FromWide(std::get<ImportRefusal>(parsed).Message()),
              Utf8FromWide(GetParam().message));

    ScratchFile file;
    file.Write(GetParam().bytes);
    // A message with a line number means a registry file that was refused; otherwise the file is
    // not a registry file, and the import message wording differs.
    const bool registryFile = GetParam().message.starts_with(L"line ");
    try {
        ImportSettingsFile(HKEY_CURRENT_USER, file.Path());
        ADD_FAILURE() << "imported";
    } catch (const Exception& e) {
        EXPECT_EQ(Utf8FromWide(e.Message()),
                  Utf8FromWide(file.Path() +
                               (registryFile ? L" was not imported: " : L" is not a registry file: ") +
                               GetParam().message));
    }
    // Equal snapshots mean the refused file changed no key or value at all.
    EXPECT_EQ(sandbox.Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusalTest, ::testing::ValuesIn(kRefusals),
                         CaseName());

TEST_F(SandboxTest, ImportAcceptsRegedit4AndRegeditsOwnLiberties) {
    // UTF-8 with its mark, lower-case key names, comments, blanks, short dwords, LF line ends.
    const std::string file =
        "\xEF\xBB\xBFREGEDIT4\n\n; by hand\n"
        "[hkey_current_user\\software\\microsoft\\windows\\currentversion\\policies\\comdlg32\\"
        "placesbar]\n"
        "  \"place0\" = dword:5\n"
        "\"Place1\"=\"C:\\\\Donn\xC3\xA9" "es\\\\\"\n"
        "\"Place2\"=hex(2):25,00,54,00,\\\n    45,00,00,00\n"
        "\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Common\\Open Find\\Places\\"
        "UserDefinedPlaces]\n";
    // On failure the refusal's message is printed. The << is evaluated only when the assertion
    // fails, so std::get is never called on a plan.
    const auto parsed = ParseSettingsFile(file);
    ASSERT_TRUE(std::holds_alternative<SettingsPlan>(parsed))
        << Utf8FromWide(std::get<ImportRefusal>(parsed).Message());
    ApplySettingsPlan(HKEY_CURRENT_USER, std::get<SettingsPlan>(parsed));
    // "place0" was written in lower case with spaces around "=" and a one-digit dword, yet it
    // reads back as Place0 = 5.
    EXPECT_EQ(sandbox.Read(kBar, L"Place0"), DwordValue(5));
    // The UTF-8 bytes C3 A9 after the byte-order mark are decoded as é.
    EXPECT_EQ(sandbox.Read(kBar, L"Place1"), TextValue(L"C:\\Données\\"));
    // The continuation line joins the two halves of the hex(2) data into one REG_EXPAND_SZ string.
    EXPECT_EQ(sandbox.Read(kBar, L"Place2"), TextValue(L"%TE", REG_EXPAND_SZ));
    // A key line with no values still creates the key.
    EXPECT_TRUE(sandbox.KeyExists(PlacesKey(L"9.0") + L"\\UserDefinedPlaces"));

    // An ANSI file: é in the system code page is not valid UTF-8.
    const auto ansi = ParseSettingsFile(
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Common\\Open Find\\"
        "Places\\UserDefinedPlaces\\Place0]\r\n\"Name\"=\"Caf\xE9\"\r\n");
    // The ANSI file is accepted: bytes that are not valid UTF-8 are read in the system code page.
    // The expectation holds where that code page maps E9 to é.
    ASSERT_TRUE(std::holds_alternative<SettingsPlan>(ansi));
    const wchar_t cafe[] = L"Caf\u00e9";
    // The Name write is the plan's last operation, because it is the file's last line.
    const RegOperation& name = std::get<SettingsPlan>(ansi).back();
    EXPECT_EQ(name.data, TextBytes(cafe));
}

TEST_F(SandboxTest, TheShippedExampleImports) {
    // The stale slot must be gone afterwards, which shows that the example file removes that slot
    // key.
    sandbox.PlantString(PlaceKey(L"12.0", 3), L"Name", L"Stale");
    ASSERT_NO_THROW(ImportSettingsFile(HKEY_CURRENT_USER, LUMENDOCK_EXAMPLE_REG));
    EXPECT_EQ(sandbox.Read(kBar, L"Place2"), TextValue(L"\\\\server\\share\\Projects\\"));
    EXPECT_EQ(sandbox.Read(PlaceKey(L"11.0", 0), L"Path"), TextValue(L"\\\\server\\share\\Projects"));
    EXPECT_FALSE(sandbox.KeyExists(PlaceKey(L"12.0", 3)));
}

// Every earlier step of this file succeeds on its own. Only the write into the read-only key
// fails, and the state before the import must come back in full.
TEST_F(SandboxTest, ARegistryRefusalMidwayUndoesEverythingBefore) {
    sandbox.PlantDword(kBar, L"Place0", 17);
    sandbox.PlantString(kBar, L"Place1", L"C:\\Old\\");
    sandbox.PlantDword(PlacesKey(L"9.0"), L"ItemSize", 0);
    sandbox.PlantString(PlaceKey(L"9.0", 3), L"Name", L"Old");
    // A value the file does not mention. It must survive even though the file removes this whole
    // slot key.
    sandbox.PlantString(PlaceKey(L"9.0", 3), L"Foreign", L"kept");
    // The last section of the file writes here, so the failure comes after all the other changes.
    sandbox.MakeReadOnly(PlaceKey(L"11.0", 0));
    const RegistryTree before = sandbox.Snapshot();

    ScratchFile file;
    file.Write(Unicode(
        L"\r\n[-" + std::wstring(kBarLine) + L"\\PlacesBar]\r\n\r\n" + kBarKey +
        L"\"Place0\"=dword:00000005\r\n"
        L"\r\n[" + std::wstring(kBarLine) + L"]\r\n\"NoPlacesBar\"=dword:00000001\r\n"
        L"\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Common\\Open Find\\Places]\r\n"
        L"\"ItemSize\"=-\r\n"
        L"\r\n[-HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Common\\Open Find\\Places"
        L"\\UserDefinedPlaces\\Place3]\r\n"
        L"\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\10.0\\Common\\Open Find\\Places"
        L"\\UserDefinedPlaces\\Place0]\r\n\"Name\"=\"New\"\r\n"
        L"\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\11.0\\Common\\Open Find\\Places"
        L"\\UserDefinedPlaces\\Place0]\r\n\"Name\"=\"New\"\r\n"));
    // ImportSettingsFile must throw rather than return after a partial apply.
    try {
        ImportSettingsFile(HKEY_CURRENT_USER, file.Path());
        ADD_FAILURE() << "imported into a read-only key";
    } catch (const RegistryError& e) {
        // The message must name the key that refused the write.
        EXPECT_NE(e.Message().find(L"Office\\11.0\\Common\\Open Find\\Places\\UserDefinedPlaces"
                                   L"\\Place0"),
                  std::wstring::npos)
            << e.what();
    }
    // Identical snapshots show that the removed PlacesBar key, the ItemSize value, the removed 9.0
    // slot with its foreign value and the new 10.0 slot were all undone.
    EXPECT_EQ(sandbox.Snapshot(), before);
}

}  // namespace
}  // namespace lumendock::test
