// The Places Bar preview's model: every form a row can take, against a fake shell that records
// what it is asked, and the real shell's names for the places Wine's dialog is known to show.
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Text.h"
#include "shell/PlacesPreview.h"
#include "shell/FolderChoices.h"
#include "support/CaseName.h"

namespace lumendock::test {
namespace {

using shell::PreviewPlace;
using shell::PreviewState;

using shell::FolderState;

// Knows every listed folder as "Folder <n>" and the paths in `folders`.
class FakeLookup : public shell::PlaceLookup {
public:
    std::optional<shell::ShellPlace> SpecialFolder(int csidl) const override {
        for (const shell::SpecialFolderChoice& entry : shell::kSpecialFolderChoices) {
            if (entry.csidl == csidl) {
                return shell::ShellPlace{L"Folder " + std::to_wstring(csidl), 100 + csidl};
            }
        }
        return std::nullopt;
    }
    std::optional<shell::ShellPlace> FolderAt(const std::wstring& path) const override {
        asked.push_back(path);
        const auto found = folders.find(path);
        if (found == folders.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    std::map<std::wstring, shell::ShellPlace> folders{
        {L"C:\\Work\\", {L"Work", 7}},
        {L"C:\\Données\\日本語\\", {L"日本語", 8}},
        {L"\\\\server\\share\\", {L"share on server", 9}},
    };
    mutable std::vector<std::wstring> asked;
};

WindowsPlace Number(int number) {
    return WindowsPlace{number, L""};
}
WindowsPlace Path(const wchar_t* path) {
    return WindowsPlace{-1, path};
}

struct RowCase {
    const char* what;
    WindowsPlace place;
    shell::KnownFolders checked;  // what the folder checks said
    PreviewPlace expected;
    bool looksUpPath;  // whether the path is looked up in the shell
};

const RowCase kRowCases[] = {
    {"empty slot", Number(-1), {}, {PreviewState::EmptySlot, L"", -1}, false},
    {"unknown number", Number(99), {}, {PreviewState::NoSuchFolder, L"99", -1}, false},
    {"negative number", Number(-7), {}, {PreviewState::NoSuchFolder, L"-7", -1}, false},
    {"existing path", Path(L"C:\\Work\\"), {{L"C:\\Work\\", FolderState::Exists}},
     {PreviewState::Shown, L"Work", 7}, true},
    {"missing path", Path(L"C:\\Gone\\"), {{L"C:\\Gone\\", FolderState::Missing}},
     {PreviewState::FolderNotFound, L"C:\\Gone\\", -1}, false},
    {"unicode path", Path(L"C:\\Données\\日本語\\"),
     {{L"C:\\Données\\日本語\\", FolderState::Exists}}, {PreviewState::Shown, L"日本語", 8}, true},
    {"lower-case drive", Path(L"c:\\Gone\\"), {{L"c:\\Gone\\", FolderState::Missing}},
     {PreviewState::FolderNotFound, L"c:\\Gone\\", -1}, false},
    {"variables are not expanded", Path(L"%USERPROFILE%\\"), {},
     {PreviewState::FolderNotFound, L"%USERPROFILE%\\", -1}, false},
    {"relative path", Path(L"Work\\"), {}, {PreviewState::FolderNotFound, L"Work\\", -1}, false},
    {"drive without backslash", Path(L"C:Work\\"), {},
     {PreviewState::FolderNotFound, L"C:Work\\", -1}, false},
    // Nothing is looked up before its check said it is there: a share may block the shell.
    {"path not checked yet", Path(L"C:\\Work\\"), {},
     {PreviewState::Checking, L"C:\\Work\\", -1}, false},
    {"UNC path not checked yet", Path(L"\\\\server\\share\\"), {},
     {PreviewState::Checking, L"\\\\server\\share\\", -1}, false},
    {"UNC path checked missing", Path(L"\\\\server\\share\\"),
     {{L"\\\\server\\share\\", FolderState::Missing}},
     {PreviewState::FolderNotFound, L"\\\\server\\share\\", -1}, false},
    {"UNC path checked there", Path(L"\\\\server\\share\\"),
     {{L"\\\\server\\share\\", FolderState::Exists}}, {PreviewState::Shown, L"share on server", 9},
     true},
    // A share that refuses or does not answer: neither found nor missing.
    {"UNC path the check could not tell", Path(L"\\\\server\\share\\"),
     {{L"\\\\server\\share\\", FolderState::Unknown}},
     {PreviewState::NotReached, L"\\\\server\\share\\", -1}, false},
    // There for the check, but the shell, which the dialog asks, cannot open it.
    {"checked there, not in the shell", Path(L"\\\\other\\share\\"),
     {{L"\\\\other\\share\\", FolderState::Exists}},
     {PreviewState::NotReached, L"\\\\other\\share\\", -1}, true},
    {"another path's answer", Path(L"\\\\server\\share\\"),
     {{L"\\\\other\\share\\", FolderState::Exists}},
     {PreviewState::Checking, L"\\\\server\\share\\", -1}, false},
    {"a path wins over a number", WindowsPlace{5, L"C:\\Work\\"},
     {{L"C:\\Work\\", FolderState::Exists}}, {PreviewState::Shown, L"Work", 7}, true},
};

class PreviewRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(PreviewRow, GivesTheStateTheDialogWouldShow) {
    const RowCase& c = GetParam();
    FakeLookup lookup;
    const std::vector<PreviewPlace> preview =
        shell::BuildPlacesPreview({c.place}, lookup, c.checked);
    ASSERT_EQ(preview.size(), 1u);
    EXPECT_EQ(static_cast<int>(preview[0].state), static_cast<int>(c.expected.state));
    EXPECT_EQ(Utf8FromWide(preview[0].label), Utf8FromWide(c.expected.label));
    EXPECT_EQ(preview[0].icon, c.expected.icon);
    EXPECT_EQ(!lookup.asked.empty(), c.looksUpPath);
}

INSTANTIATE_TEST_SUITE_P(Rows, PreviewRow, ::testing::ValuesIn(kRowCases), CaseName());

TEST(PlacesPreview, EveryListedFolderIsShownUnderTheShellsName) {
    FakeLookup lookup;
    for (const shell::SpecialFolderChoice& entry : shell::kSpecialFolderChoices) {
        SCOPED_TRACE(Utf8FromWide(entry.displayName));
        const auto preview = shell::BuildPlacesPreview({Number(entry.csidl)}, lookup, {});
        ASSERT_EQ(preview.size(), 1u);
        EXPECT_EQ(preview[0], (PreviewPlace{PreviewState::Shown,
                                            L"Folder " + std::to_wstring(entry.csidl),
                                            100 + entry.csidl}))
            << Utf8FromWide(entry.displayName);
    }
}

TEST(PlacesPreview, KeepsOneEntryPerRowInOrder) {
    FakeLookup lookup;
    const auto preview = shell::BuildPlacesPreview(
        {Number(17), Number(-1), Path(L"C:\\Gone\\"), Path(L"C:\\Work\\"), Number(0)}, lookup,
        {{L"C:\\Gone\\", FolderState::Missing}, {L"C:\\Work\\", FolderState::Exists}});
    std::vector<PreviewState> states;
    for (const PreviewPlace& place : preview) {
        states.push_back(place.state);
    }
    EXPECT_EQ(states, (std::vector<PreviewState>{PreviewState::Shown, PreviewState::EmptySlot,
                                                 PreviewState::FolderNotFound, PreviewState::Shown,
                                                 PreviewState::Shown}));
    EXPECT_EQ(preview[3].label, L"Work");
    EXPECT_EQ(preview[4].label, L"Folder 0");
}

// The names Wine's own dialog shows for these places (seen in its Places Bar).
struct ShellNameCase {
    const char* what;
    WindowsPlace place;
    const wchar_t* label;
};

TEST(ShellPlaceLookup, GivesTheNamesTheDialogShows) {
    wchar_t windowsFolder[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryW(windowsFolder, MAX_PATH), 0u);
    const std::wstring windowsPath = std::wstring(windowsFolder) + L"\\";
    const ShellNameCase cases[] = {
        {"desktop", Number(0), L"Desktop"},
        {"my documents", Number(5), L"Documents"},
        {"recycle bin", Number(10), L"Trash"},
        {"my computer", Number(17), L"My Computer"},
        {"windows folder", WindowsPlace{-1, windowsPath}, L"windows"},
    };
    const shell::ShellPlaceLookup lookup(nullptr);
    for (const ShellNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto preview = shell::BuildPlacesPreview({c.place}, lookup,
                                                       {{c.place.path, FolderState::Exists}});
        ASSERT_EQ(preview.size(), 1u);
        EXPECT_EQ(static_cast<int>(preview[0].state), static_cast<int>(PreviewState::Shown))
            << c.what;
        EXPECT_EQ(Utf8FromWide(preview[0].label), Utf8FromWide(c.label)) << c.what;
        EXPECT_GE(preview[0].icon, 0) << c.what;
    }
    EXPECT_FALSE(lookup.FolderAt(L"C:\\No such folder here\\"));
    EXPECT_FALSE(lookup.SpecialFolder(250));
}

}  // namespace
}  // namespace lumendock::test
