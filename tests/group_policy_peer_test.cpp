// The Wine half of the Group Policy peer test. Each case sets the registry up, as Save does or as
// another program may have left it, exports for Group Policy into its own folder and writes there
// what the registry then holds (registry.txt). Samba's reader and Python's XML parser run on the
// host, where Wine cannot start them: group_policy_peer_check.py reads both files against
// registry.txt after this program has run (a ctest fixture orders the two).
#include <string>

#include <gtest/gtest.h>

#include "base/FileBytes.h"
#include "base/Text.h"
#include "store/DialogOptions.h"
#include "store/GroupPolicyExport.h"
#include "store/KeyImage.h"
#include "store/NavigationRoots.h"
#include "store/OfficePlaces.h"
#include "store/SettingsKeys.h"
#include "store/WindowsPlaces.h"
#include "support/CaseName.h"
#include "support/OfficeKeys.h"
#include "support/PolicyKeys.h"
#include "support/RegistrySandbox.h"

#ifndef LUMENDOCK_GPO_PEER_DIR
#error "LUMENDOCK_GPO_PEER_DIR names the folder the host-side check reads"
#endif

namespace lumendock::test {
namespace {

// A path of 259 characters, the longest a path may be with its NUL in MAX_PATH; `end` closes it.
std::wstring LongPath(std::wstring_view end) {
    std::wstring path = L"C:\\Projekte\\";
    while (path.size() + end.size() < 259) {
        path += L"Ordner\\";
    }
    path.resize(259 - end.size(), L'x');
    return path + std::wstring(end);
}

// What Save writes from the three pages: every Windows row (a number, a custom folder or no
// entry), the switches, the Office places and their switch.
void SaveEverything(RegistrySandbox&) {
    Registry registry;
    WindowsPlacesStore windows(registry);
    windows.WriteWin2KPlace(0, 17, L"");
    windows.WriteWin2KPlace(1, -1, L"D:\\Q&A <draft> \"final\" 'x'");
    windows.WriteWin2KPlace(2, -1, LongPath(L"\\").substr(0, 258));  // Save adds the backslash
    windows.WriteWin2KPlace(3, -1, L"");
    windows.WriteWin2KPlace(4, -1, L"\\\\srv\\Документы\\项目 \xD83D\xDE00");
    SaveDialogOptions(registry, {true, false, true});
    OfficePlacesStore office(registry);
    office.SwitchOfficePlacesOn();
    EXPECT_FALSE(office.WriteOfficePlace(0, L"\\\\srv\\R&D <2024>\\\"x\"", L"R&D <\"quoted\"> 'it'"));
    EXPECT_FALSE(office.WriteOfficePlace(1, LongPath(L""), L"Проекты 项目 \xD83D\xDE00"));
    EXPECT_FALSE(office.WriteOfficePlace(3, L"C:\\Tab\tand\r\nlines", L"a\tb"));
}

void LeaveEmpty(RegistrySandbox&) {}

// The versions apart, as another program or an older Lumendock may leave them.
void VersionsApart(RegistrySandbox& s) {
    s.PlantString(kBar, L"Place3", L"%USERPROFILE%\\Desktop", REG_EXPAND_SZ);
    s.PlantDword(kComdlg32, L"NoBackButton", 1);
    s.PlantDword(PlacesKey(L"9.0"), L"ItemSize", 0);
    PlantPlace(s, L"9.0", 4, L"Archive", L"E:\\Archive");
    s.PlantDword(PlacesKey(L"10.0"), L"ItemSize", 1);
    s.PlantString(PlaceKey(L"10.0", 2), L"Name", L"Name only");
    s.PlantString(PlaceKey(L"12.0", 0), L"Path", L"%HOMEDRIVE%\\Shared", REG_EXPAND_SZ);
    s.CreateKey(PlaceKey(L"12.0", 1));
}

// Roots of the navigation pane in two slots, with text XML must escape, beside another program's.
void Roots(RegistrySandbox& s) {
    NavigationRoots roots;
    roots[0] = NavigationRoot{L"Q&A <draft> \"final\"", L"%SystemRoot%\\system32\\imageres.dll,-112",
                              L"%USERPROFILE%\\Documents", 0x42};
    roots[3] = NavigationRoot{L"Проекты 项目 \xD83D\xDE00", L"%SystemRoot%\\system32\\shell32.dll,3",
                              L"\\\\srv\\R&D", 0x45};
    ApplySettingsPlan(HKEY_CURRENT_USER, NavigationRootsPlan(roots, true));
    s.PlantDword(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\HideDesktopIcons"
                 L"\\NewStartPanel",
                 L"{20D04FE0-3AEA-1069-A2D8-08002B30309D}", 0);
}

struct PeerCase {
    const char* what;
    void (*setUp)(RegistrySandbox&);
};

const PeerCase kPeerCases[] = {
    {"saved", SaveEverything},
    {"empty", LeaveEmpty},
    {"versions_apart", VersionsApart},
    {"navigation_roots", Roots},
};

std::string Hex(const void* data, size_t cb) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < cb; ++i) {
        const unsigned char b = static_cast<const unsigned char*>(data)[i];
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string Hex(const std::wstring& text) { return Hex(text.data(), text.size() * sizeof(wchar_t)); }

// One line per settings key present, the navigation pane roots' among them ("K key"), and per
// value in it ("V key name type data"), names and data as hex of their UTF-16LE or raw bytes: no
// quoting to get wrong on either side.
std::string RegistryText(HKEY root) {
    std::string out;
    std::vector<SettingsKey> keys = SettingsKeys();
    keys.insert(keys.end(), NavigationRootKeys().begin(), NavigationRootKeys().end());
    for (const SettingsKey& key : keys) {
        const std::optional<KeyImage> image = CaptureKey(root, key.path);
        if (!image) {
            continue;
        }
        out += "K\t" + Hex(key.path) + "\n";
        for (const ValueImage& value : image->values) {
            out += "V\t" + Hex(key.path) + "\t" + Hex(value.name) + "\t" +
                   std::to_string(value.type) + "\t" + Hex(value.data.data(), value.data.size()) +
                   "\n";
        }
    }
    return out;
}

class GroupPolicyPeerTest : public SandboxTest, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(GroupPolicyPeerTest, WritesTheFilesAndTheRegistryTheyCameFrom) {
    const std::wstring base = LUMENDOCK_GPO_PEER_DIR;
    const std::wstring folder = base + L"\\" + WideFromUtf8(GetParam().what);
    CreateDirectoryW(base.c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    // Nothing of an earlier run may pass for this one's.
    const GroupPolicyFiles files = GroupPolicyFilesIn(folder);
    for (const std::wstring& old : {files.policy, files.preferences, folder + L"\\registry.txt"}) {
        DeleteFileW(old.c_str());
    }
    GetParam().setUp(sandbox);

    ExportGroupPolicy(HKEY_CURRENT_USER, folder);

    WriteFileBytes(folder + L"\\registry.txt", RegistryText(HKEY_CURRENT_USER));
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupPolicyPeerTest, ::testing::ValuesIn(kPeerCases), CaseName());

}  // namespace
}  // namespace lumendock::test
