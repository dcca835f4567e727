// Folders dragged from Explorer and dropped on a row: the page gets the shell's own drop message,
// a DROPFILES block in global memory, and fills the rows from there down; nothing is stored
// before Save.
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Text.h"
#include "support/MainWindowHarness.h"
#include "support/OfficeKeys.h"
#include "support/PolicyKeys.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::test {
namespace {

// Folders and a file in the temporary folder, gone when the test ends.
class DropSource {
public:
    DropSource() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        root_ = std::wstring(temp) + L"lumendock-drop-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(root_.c_str(), nullptr);
        for (const wchar_t* folder : kFolders) {
            CreateDirectoryW(Path(folder).c_str(), nullptr);
        }
        const HANDLE file = CreateFileW(Path(kFile).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(file);
    }
    ~DropSource() {
        DeleteFileW(Path(kFile).c_str());
        for (const wchar_t* folder : kFolders) {
            RemoveDirectoryW(Path(folder).c_str());
        }
        RemoveDirectoryW(root_.c_str());
    }
    DropSource(const DropSource&) = delete;
    DropSource& operator=(const DropSource&) = delete;

    std::wstring Path(const wchar_t* part) const { return root_ + L"\\" + part; }

    static constexpr const wchar_t* kFolders[] = {
        L"Alpha", L"Beta", L"Gamma",
        // Longer than a name takes by typing, and beyond the first 65536 characters at its cut.
        L"\u03A9\u03BC\u03AD\u03B3\u03B1 \u65E5\u672C\u8A9E \u30D5\u30A9\u30EB\u30C0\U0001F4C1x"};
    static constexpr const wchar_t* kFile = L"Beta\\notes.txt";

private:
    std::wstring root_;
};

// What the shell sends: WM_DROPFILES with a DROPFILES block (wide names, each ending in a NUL,
// one more NUL after the last), the point in the client area of the window dropped on. The
// receiver frees it (DragFinish).
void Drop(HWND target, POINT point, const std::vector<std::wstring>& paths) {
    std::wstring names;
    for (const std::wstring& path : paths) {
        names += path;
        names.push_back(L'\0');
    }
    names.push_back(L'\0');
    const size_t cbNames = names.size() * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + cbNames);
    ASSERT_NE(memory, nullptr);
    auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
    block->pFiles = sizeof(DROPFILES);
    block->pt = point;
    block->fNC = FALSE;
    block->fWide = TRUE;
    memcpy(reinterpret_cast<BYTE*>(block) + sizeof(DROPFILES), names.data(), cbNames);
    GlobalUnlock(memory);
    SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

// The middle of a control, in its parent's client area.
POINT CentreIn(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

enum class Where { FolderEdit, RowStart };  // the row's folder edit, or its first control

struct DropCase {
    const char* name;
    int page;  // kWindowsPageTag or kOfficePageTag
    int row;
    Where where;
    std::vector<const wchar_t*> dropped;  // below the drop source's root
    // What each row shows afterwards; an Office row's name before the drop is "Mine" for
    // keptName, empty otherwise.
    std::vector<const wchar_t*> folders;  // per row, below the root; null: the row is untouched
    std::vector<std::wstring> names;      // Office only, per row
    int keptName = -1;
};

const std::wstring kUnicode = DropSource::kFolders[3];
// The first fifteen code units would end between the halves of the folder glyph: fourteen.
const std::wstring kUnicodeName = kUnicode.substr(0, 14);

// clang-format off
const DropCase kDropCases[] = {
    {"WindowsOneFolder", ui::kWindowsPageTag, 1, Where::FolderEdit, {L"Alpha"},
     {nullptr, L"Alpha", nullptr, nullptr, nullptr}, {}},
    {"WindowsOneFolderOnTheRowsList", ui::kWindowsPageTag, 2, Where::RowStart, {L"Gamma"},
     {nullptr, nullptr, L"Gamma", nullptr, nullptr}, {}},
    {"WindowsThreeFolders", ui::kWindowsPageTag, 0, Where::FolderEdit,
     {L"Alpha", L"Beta", L"Gamma"}, {L"Alpha", L"Beta", L"Gamma", nullptr, nullptr}, {}},
    // The last row is as far as they go.
    {"WindowsThreeFoldersOnTheFourthRow", ui::kWindowsPageTag, 3, Where::FolderEdit,
     {L"Alpha", L"Beta", L"Gamma"}, {nullptr, nullptr, nullptr, L"Alpha", L"Beta"}, {}},
    {"WindowsAFileGivesItsFolder", ui::kWindowsPageTag, 4, Where::FolderEdit,
     {DropSource::kFile}, {nullptr, nullptr, nullptr, nullptr, L"Beta"}, {}},
    {"WindowsUnicodeFolder", ui::kWindowsPageTag, 0, Where::FolderEdit, {kUnicode.c_str()},
     {kUnicode.c_str(), nullptr, nullptr, nullptr, nullptr}, {}},
    {"OfficeOneFolder", ui::kOfficePageTag, 0, Where::FolderEdit, {L"Alpha"},
     {L"Alpha", nullptr, nullptr, nullptr, nullptr}, {L"Alpha", L"", L"", L"", L""}},
    {"OfficeOneFolderOnTheRowsName", ui::kOfficePageTag, 1, Where::RowStart, {L"Gamma"},
     {nullptr, L"Gamma", nullptr, nullptr, nullptr}, {L"", L"Gamma", L"", L"", L""}},
    {"OfficeThreeFolders", ui::kOfficePageTag, 2, Where::FolderEdit,
     {L"Alpha", L"Beta", L"Gamma"}, {nullptr, nullptr, L"Alpha", L"Beta", L"Gamma"},
     {L"", L"", L"Alpha", L"Beta", L"Gamma"}},
    {"OfficeAFileGivesItsFolderAndName", ui::kOfficePageTag, 3, Where::FolderEdit,
     {DropSource::kFile}, {nullptr, nullptr, nullptr, L"Beta", nullptr},
     {L"", L"", L"", L"Beta", L""}},
    {"OfficeUnicodeFolderNameCut", ui::kOfficePageTag, 4, Where::FolderEdit, {kUnicode.c_str()},
     {nullptr, nullptr, nullptr, nullptr, kUnicode.c_str()},
     {L"", L"", L"", L"", kUnicodeName}},
    {"OfficeANameGivenStays", ui::kOfficePageTag, 0, Where::FolderEdit, {L"Alpha", L"Beta"},
     {L"Alpha", L"Beta", nullptr, nullptr, nullptr}, {L"Mine", L"Beta", L"", L"", L""}, 0},
};
// clang-format on

class FolderDrop : public MainWindowTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(FolderDrop, FillsTheRowsFromThereDownAndStoresNothingBeforeSave) {
    const DropCase& c = GetParam();
    const DropSource source;
    OpenWindow();
    ASSERT_FALSE(HasFatalFailure());
    form->SetActivePage(c.page);
    PumpMessages(form.get());
    const bool office = c.page == ui::kOfficePageTag;
    HWND page = nullptr;
    HWND target = nullptr;
    if (office) {
        Click(this->officeMade().Switch().Handle());  // the rows take typing, and drops
        ASSERT_TRUE(this->officeMade().Switch().Checked());
        if (c.keptName >= 0) {
            ui::HwndSetText(this->officeMade().NameEdit(c.keptName), L"Mine");
        }
        page = this->office().Handle();
        target = c.where == Where::FolderEdit ? this->officeMade().Folder(c.row).Handle()
                                              : this->officeMade().NameEdit(c.row);
    } else {
        page = windows().Handle();
        target = c.where == Where::FolderEdit ? windows().Folder(c.row).Handle()
                                              : windows().FolderList(c.row);
    }
    const RegistryTree before = WithoutShellFolders(sandbox.Snapshot());

    std::vector<std::wstring> paths;
    for (const wchar_t* part : c.dropped) {
        paths.push_back(source.Path(part));
    }
    POINT point = CentreIn(target);
    MapWindowPoints(GetParent(target), page, &point, 1);
    Drop(page, point, paths);
    PumpMessages(form.get());

    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const wchar_t* folder = c.folders[static_cast<size_t>(row)];
        const std::wstring expected = folder != nullptr ? source.Path(folder) : L"";
        if (office) {
            EXPECT_EQ(this->officeMade().Folder(row).Text(), expected);
            EXPECT_EQ(ui::HwndGetText(this->officeMade().NameEdit(row)),
                      c.names[static_cast<size_t>(row)]);
        } else {
            EXPECT_EQ(windows().CustomBox(row).Checked(), folder != nullptr);
            EXPECT_EQ(windows().Folder(row).Enabled(), folder != nullptr);
            EXPECT_EQ(windows().Folder(row).Text(), expected);
        }
    }
    EXPECT_EQ(WithoutShellFolders(sandbox.Snapshot()), before);
    EXPECT_TRUE(dialogs.shown.empty()) << ::testing::PrintToString(dialogs.shown);

    // Save stores what the drop put there, as if it had been typed.
    form->OnSave();
    const size_t first = static_cast<size_t>(c.row);
    const wchar_t* folder = c.folders[first];
    if (office) {
        EXPECT_EQ(sandbox.Read(PlaceKey(L"12.0", c.row), L"Path"), TextValue(source.Path(folder)));
    } else {
        // Stored as a folder, with its closing backslash.
        EXPECT_EQ(sandbox.Read(kBar, L"Place" + std::to_wstring(c.row)),
                  TextValue(source.Path(folder) + L"\\"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderDrop, ::testing::ValuesIn(kDropCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, DropsOnOfficeRowsThatTakeNoTypingAndBetweenNoRowsChangeNothing) {
    const DropSource source;
    OpenWindow();
    ASSERT_FALSE(HasFatalFailure());
    form->SetActivePage(ui::kOfficePageTag);
    PumpMessages(form.get());
    ASSERT_FALSE(officeMade().Switch().Checked());
    Drop(office().Handle(), CentreIn(officeMade().Folder(0).Handle()), {source.Path(L"Alpha")});
    // Above the first row: the page's text.
    Drop(windows().Handle(), CentreIn(windows().InfoLabel()), {source.Path(L"Alpha")});
    PumpMessages(form.get());
    EXPECT_EQ(officeMade().Folder(0).Text(), L"");
    EXPECT_EQ(ui::HwndGetText(officeMade().NameEdit(0)), L"");
    for (int row = 0; row < 5; ++row) {
        EXPECT_FALSE(windows().CustomBox(row).Checked()) << row;
        EXPECT_EQ(windows().Folder(row).Text(), L"") << row;
    }
}

}  // namespace
}  // namespace lumendock::test
