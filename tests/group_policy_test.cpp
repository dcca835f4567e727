// The Group Policy export in process: which values Registry.pol carries, byte for byte; a
// character XML cannot carry refused before anything is written; the files' places in a GPO's
// folder. Samba's reader and an XML parser check the files in group_policy_peer_check.py.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/Text.h"
#include "store/GroupPolicyExport.h"
#include "store/PolicyFile.h"
#include "store/PreferenceItems.h"
#include "support/CaseName.h"
#include "support/OfficeKeys.h"
#include "support/PolicyKeys.h"
#include "support/RegistrySandbox.h"
#include "support/ScratchFile.h"

namespace lumendock::test {
namespace {

struct Planted {
    const wchar_t* key;
    const wchar_t* name;
    RegValue value;
};

struct PolEntry {
    const wchar_t* key;
    const wchar_t* name;
    RegValue value;
};

// The file as the format spells it: "PReg", version 1, then [key;value;type;size;data] with the
// brackets, separators and NUL-terminated names in UTF-16LE.
std::string PolBytes(const std::vector<PolEntry>& entries) {
    std::string out("PReg\x01\0\0\0", 8);
    const auto text = [&](std::wstring_view s) {
        for (wchar_t c : s) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
    };
    const auto number = [&](uint32_t n) { out.append(reinterpret_cast<const char*>(&n), 4); };
    for (const PolEntry& e : entries) {
        text(L"[");
        text(e.key);
        text(std::wstring(1, L'\0') + L";");
        text(e.name);
        text(std::wstring(1, L'\0') + L";");
        number(e.value.type);
        text(L";");
        number(static_cast<uint32_t>(e.value.data.size()));
        text(L";");
        out.append(e.value.data.begin(), e.value.data.end());
        text(L"]");
    }
    return out;
}

struct PolicyCase {
    const char* what;
    std::vector<Planted> planted;
    std::vector<PolEntry> expected;
};

const PolicyCase kPolicyCases[] = {
    {"nothing configured", {}, {}},
    {"each kind of place and the switches that are on",
     {{kBar, L"Place4", TextValue(L"%USERPROFILE%\\Work", REG_EXPAND_SZ)},
      {kBar, L"Place0", DwordValue(17)},
      {kBar, L"Place1", TextValue(L"\\\\srv\\Документы\\")},
      {kComdlg32, L"NoFileMru", DwordValue(1)},
      {kComdlg32, L"NoPlacesBar", DwordValue(1)},
      // Values of ours only: the key's other values stay out.
      {kBar, L"Place5", DwordValue(3)},
      {kComdlg32, L"NoNetConnectDisconnect", DwordValue(1)}},
     // The places in slot order, then the switches in the page's order.
     {{kBar, L"Place0", DwordValue(17)},
      {kBar, L"Place1", TextValue(L"\\\\srv\\Документы\\")},
      {kBar, L"Place4", TextValue(L"%USERPROFILE%\\Work", REG_EXPAND_SZ)},
      {kComdlg32, L"NoPlacesBar", DwordValue(1)},
      {kComdlg32, L"NoFileMru", DwordValue(1)}}},
    {"values the dialogs ignore are not configured; a place's bytes go as they are",
     {{kBar, L"Place0", {REG_BINARY, {1, 2, 3, 4}}},
      {kBar, L"Place1", {REG_DWORD, {5, 0}}},
      {kBar, L"Place2", {REG_SZ, {'C', 0, ':'}}},  // odd length, no NUL
      {kBar, L"Place3", {REG_SZ, {}}},
      {kComdlg32, L"NoPlacesBar", DwordValue(0)},
      {kComdlg32, L"NoBackButton", TextValue(L"1")},
      {kComdlg32, L"NoFileMru", DwordValue(7)}},
     {{kBar, L"Place2", {REG_SZ, {'C', 0, ':'}}},
      {kBar, L"Place3", {REG_SZ, {}}},
      {kComdlg32, L"NoFileMru", DwordValue(1)}}},
};

class PolicyFileTest : public SandboxTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(PolicyFileTest, CarriesThePlacesAsStoredAndTheSwitchesThatAreOn) {
    for (const Planted& p : GetParam().planted) {
        sandbox.Plant(p.key, p.name, p.value.type, p.value.data);
    }
    EXPECT_EQ(PolicyFileBytes(HKEY_CURRENT_USER), PolBytes(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, PolicyFileTest, ::testing::ValuesIn(kPolicyCases), CaseName());

// The files as an export leaves them in a GPO's folder.
struct GpoFolder {
    explicit GpoFolder(const ScratchFolder& folder)
        : policy(folder.Path() + L"\\User\\Registry.pol"),
          preferences(folder.Path() + L"\\User\\Preferences\\Registry\\Registry.xml") {}
    std::wstring policy;
    std::wstring preferences;
};

TEST_F(SandboxTest, ExportWritesBothFilesWhereAGpoKeepsThem) {
    sandbox.PlantDword(kBar, L"Place0", 5);
    sandbox.PlantString(PlaceKey(L"11.0", 2), L"Name", L"Team");
    ScratchFolder folder;
    folder.Create();
    const GpoFolder gpo(folder);

    // A trailing backslash, as a picker may give a drive's root.
    const GroupPolicyFiles files = ExportGroupPolicy(HKEY_CURRENT_USER, folder.Path() + L"\\");

    EXPECT_EQ(files.policy, gpo.policy);
    EXPECT_EQ(files.preferences, gpo.preferences);
    EXPECT_EQ(BytesOfFile(gpo.policy), PolicyFileBytes(HKEY_CURRENT_USER));
    EXPECT_TRUE(BytesOfFile(gpo.preferences).starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                              "<RegistrySettings "));
    EXPECT_NE(BytesOfFile(gpo.preferences).find("value=\"Team\""), std::string::npos);

    // Again over the folders and files of the first time.
    sandbox.PlantDword(kComdlg32, L"NoBackButton", 1);
    ExportGroupPolicy(HKEY_CURRENT_USER, folder.Path());
    EXPECT_EQ(BytesOfFile(gpo.policy), PolicyFileBytes(HKEY_CURRENT_USER));
}

TEST_F(SandboxTest, ExportIntoAMissingFolderNamesItAndCreatesNothing) {
    ScratchFolder folder;  // not created
    try {
        ExportGroupPolicy(HKEY_CURRENT_USER, folder.Path());
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // Not "Cannot create ...\\User: Path not found.": the folder that must exist is named.
        EXPECT_EQ(Utf8FromWide(e.Message()),
                  Utf8FromWide(L"The folder " + folder.Path() +
                               L" does not exist: create it first (the Group Policy files go into "
                               L"User below it, which is made when missing)."));
    }
    EXPECT_EQ(GetFileAttributesW(folder.Path().c_str()), INVALID_FILE_ATTRIBUTES);
}

struct UnfitCase {
    const char* what;
    const wchar_t* version;
    int slot;
    const wchar_t* valueName;
    std::wstring text;
    const wchar_t* message;
};

const UnfitCase kUnfitCases[] = {
    {"a control character in a name", L"11.0", 3, L"Name", std::wstring(L"Q1\x0001Q2"),
     L"The Name of the Office place in row 4 for Office 2003 (11.0) holds U+0001, a character "
     L"XML cannot carry: nothing was exported."},
    {"half of a surrogate pair in a path", L"9.0", 0, L"Path", std::wstring(L"C:\\a\xD83D"),
     L"The Path of the Office place in row 1 for Office 2000 (9.0) holds U+D83D, a character "
     L"XML cannot carry: nothing was exported."},
    {"a non-character in a name", L"12.0", 4, L"Name", std::wstring(L"\xFFFF"),
     L"The Name of the Office place in row 5 for Office 2007 (12.0) holds U+FFFF, a character "
     L"XML cannot carry: nothing was exported."},
};

class UnfitCharacterTest : public SandboxTest, public ::testing::WithParamInterface<UnfitCase> {};

TEST_P(UnfitCharacterTest, IsRefusedNamingThePlaceAndNeitherFileIsWritten) {
    const UnfitCase& c = GetParam();
    PlantPlace(sandbox, L"10.0", 1, L"Fine", L"D:\\Fine");
    PlantPlace(sandbox, c.version, c.slot, L"Name", L"D:\\Path");
    sandbox.PlantString(PlaceKey(c.version, c.slot), c.valueName, c.text);
    ScratchFolder folder;
    folder.Create();
    const GpoFolder gpo(folder);
    // A GPO's earlier files stay as they were.
    CreateDirectoryW((folder.Path() + L"\\User").c_str(), nullptr);
    WriteFileBytes(gpo.policy, "earlier");

    try {
        ExportGroupPolicy(HKEY_CURRENT_USER, folder.Path());
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(BytesOfFile(gpo.policy), "earlier");
    EXPECT_FALSE(FileExists(gpo.preferences));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnfitCharacterTest, ::testing::ValuesIn(kUnfitCases), CaseName());

TEST_F(SandboxTest, APairBeyondTheFirstPlaneAndTabsAndLineEndsAreCarried) {
    PlantPlace(sandbox, L"9.0", 0, L"Smile \xD83D\xDE00", L"C:\\a\tb\r\nc");
    const std::string xml = PreferenceItemsXml(HKEY_CURRENT_USER);
    EXPECT_NE(xml.find("value=\"Smile \xF0\x9F\x98\x80\""), std::string::npos);
    // Written as they are, a parser would read each as a blank.
    EXPECT_NE(xml.find("value=\"C:\\a&#9;b&#13;&#10;c\""), std::string::npos);
}

// The Properties an item for the key of a place carries.
std::string KeyItemProperties(const std::string& xml, std::wstring_view version, int slot) {
    const std::string key = "key=\"" + Utf8FromWide(PlaceKey(version, slot)) + "\"";
    const size_t at = xml.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const size_t begin = xml.rfind("<Properties", at);
    return xml.substr(begin, xml.find("/>", at) + 2 - begin);
}

TEST_F(SandboxTest, AMissingPlaceKeyIsDeletedByAnItemWithNameTypeAndValueBlank) {
    PlantPlace(sandbox, L"11.0", 1, L"Team", L"D:\\Team");
    const std::string xml = PreferenceItemsXml(HKEY_CURRENT_USER);

    EXPECT_EQ(KeyItemProperties(xml, L"11.0", 0),
              "<Properties action=\"D\" displayDecimal=\"0\" default=\"0\" "
              "hive=\"HKEY_CURRENT_USER\" key=\"" +
                  Utf8FromWide(PlaceKey(L"11.0", 0)) + "\" name=\"\" type=\"\" value=\"\"/>");
    // A key that is there gets items for its values, none for the key.
    EXPECT_NE(xml.find("key=\"" + Utf8FromWide(PlaceKey(L"11.0", 1)) + "\" name=\"Name\""),
              std::string::npos);
    EXPECT_EQ(xml.find("key=\"" + Utf8FromWide(PlaceKey(L"11.0", 1)) + "\" name=\"\""),
              std::string::npos);
}

}  // namespace
}  // namespace lumendock::test
