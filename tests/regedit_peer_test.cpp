// Wine's regedit as the real peer of settings files. regedit runs in its own process and sees the
// real HKEY_CURRENT_USER, so its side of each round trip uses the real settings keys, saved and
// emptied for the test and put back afterwards; Lumendock's side runs in a sandbox.
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/Text.h"
#include "store/RegExport.h"
#include "store/RegImport.h"
#include "store/SettingsKeys.h"
#include "support/ChildProcess.h"
#include "support/OfficeKeys.h"
#include "support/PolicyKeys.h"
#include "support/RealRegistry.h"
#include "support/RegistrySandbox.h"
#include "support/ScratchFile.h"

namespace lumendock::test {
namespace {

// The settings keys that exist and every value of ours in them, below root.
struct SettingsState {
    std::set<std::wstring> keys;
    std::map<std::pair<std::wstring, std::wstring>, RegValue> values;
};

SettingsState ReadSettingsState(HKEY root) {
    SettingsState state;
    for (const SettingsKey& key : SettingsKeys()) {
        UniqueHKey handle;
        if (RegOpenKeyExW(root, key.path.c_str(), 0, KEY_QUERY_VALUE, handle.put()) !=
            ERROR_SUCCESS) {
            continue;
        }
        state.keys.insert(key.path);
        for (const SettingsValue& value : key.values) {
            RegValue read;
            if (QueryRawValue(handle.get(), value.name, read.type, read.data)) {
                state.values[{key.path, value.name}] = read;
            }
        }
    }
    return state;
}

void Plant(HKEY root, const std::wstring& key, const wchar_t* name, const RegValue& value) {
    UniqueHKey handle;
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              handle.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetRawValue(handle.get(), name, value.type, value.data), ERROR_SUCCESS);
}

// Every form a file carries: numbers, paths with quotes and backslashes, expandable text long
// enough to wrap, Unicode, switches on and off.
void PlantEveryForm(HKEY root) {
    Plant(root, kBar, L"Place0", DwordValue(5));
    Plant(root, kBar, L"Place1", TextValue(L"\\\\srv\\a \"b\"\\"));
    Plant(root, kBar, L"Place3",
          TextValue(L"%USERPROFILE%\\Documents\\Reports\\Quarterly\\Archive", REG_EXPAND_SZ));
    Plant(root, kComdlg32, L"NoPlacesBar", DwordValue(1));
    Plant(root, kComdlg32, L"NoFileMru", DwordValue(0));
    Plant(root, PlacesKey(L"9.0"), L"ItemSize", DwordValue(0));
    Plant(root, PlaceKey(L"9.0", 0), L"Name", TextValue(L"Проекты 项目"));
    Plant(root, PlaceKey(L"9.0", 0), L"Path", TextValue(L"C:\\Données\\项目"));
    Plant(root, PlaceKey(L"9.0", 2), L"Name", TextValue(L"Share"));
    Plant(root, PlaceKey(L"9.0", 2), L"Path", TextValue(L"\\\\server\\share"));
}

DWORD Regedit(const std::wstring& arguments) {
    const ChildResult result = RunChild(L"regedit.exe " + arguments);
    EXPECT_TRUE(result.started) << "regedit.exe did not start";
    return result.exitCode;
}

class RegeditPeerTest : public ::testing::Test {
protected:
    RealRegistry real;  // first: it must see the real hive
    RegistrySandbox sandbox;
};

TEST_F(RegeditPeerTest, RegeditImportsTheExportIntoAFreshRegistryWithTheSameValues) {
    PlantEveryForm(HKEY_CURRENT_USER);
    // Stale values in the fresh registry that the file must remove.
    Plant(real.Root(), kBar, L"Place4", DwordValue(17));
    Plant(real.Root(), PlaceKey(L"9.0", 4), L"Name", TextValue(L"Stale"));
    ScratchFile file;
    ExportSettingsFile(HKEY_CURRENT_USER, file.Path());

    EXPECT_EQ(Regedit(L"/s \"" + file.Path() + L"\""), 0u);

    const SettingsState expected = ReadSettingsState(HKEY_CURRENT_USER);
    ASSERT_FALSE(expected.values.empty());
    SettingsState imported = ReadSettingsState(real.Root());
    EXPECT_EQ(imported.values, expected.values);
    // regedit creates every key it is given; the sandbox has those of the planted values.
    for (const std::wstring& key : expected.keys) {
        EXPECT_TRUE(imported.keys.contains(key)) << Utf8FromWide(key);
    }
    for (const wchar_t* version : kVersions) {
        for (int slot = 0; slot < 5; ++slot) {
            EXPECT_EQ(imported.keys.contains(PlaceKey(version, slot)),
                      expected.keys.contains(PlaceKey(version, slot)))
                << Utf8FromWide(PlaceKey(version, slot));
        }
    }
}

TEST_F(RegeditPeerTest, ImportAcceptsWhatRegeditExportsForTheseKeys) {
    PlantEveryForm(real.Root());
    ScratchFile policies;
    ScratchFile office;
    EXPECT_EQ(Regedit(L"/e \"" + policies.Path() + L"\" \"" + kComdlg32Line + L"\""), 0u);
    EXPECT_EQ(Regedit(L"/e \"" + office.Path() +
                      L"\" \"HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Common\\Open "
                      L"Find\\Places\""),
              0u);
    ASSERT_TRUE(policies.Exists() && office.Exists());
    // regedit's own bytes: UTF-16LE with a byte-order mark.
    EXPECT_TRUE(policies.Read().starts_with("\xFF\xFEW\0i\0"));

    for (const ScratchFile* file : {&policies, &office}) {
        SCOPED_TRACE(Utf8FromWide(file->Path()));
        try {
            ImportSettingsFile(HKEY_CURRENT_USER, file->Path());
        } catch (const Exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_EQ(ReadSettingsState(HKEY_CURRENT_USER).values, ReadSettingsState(real.Root()).values);
}

}  // namespace
}  // namespace lumendock::test
