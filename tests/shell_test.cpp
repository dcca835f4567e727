// The shell services against Wine's real shell: special-folder icons, the system image lists, and
// the browse-for-folder dialog driven in-process by a thread timer.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Gdi.h"
#include "base/Text.h"
#include "shell/FolderPicker.h"
#include "shell/LinkOpener.h"
#include "shell/ShellServices.h"
#include "shell/FolderChoices.h"
#include "support/DibCanvas.h"
#include "support/AllocationSpy.h"
#include "support/CaseName.h"
#include "support/ImportPatch.h"
#include "support/ModalDialog.h"

namespace lumendock::shell {
namespace {

using test::AllocationSpy;
using test::AnswerModalDialog;
using test::NewSince;
using test::ShowsText;

// ---------------------------------------------------------------------------------------------
// Watching memory and handles at the shell's boundary

bool IconAlive(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) {
        return false;
    }
    const UniqueBitmap colour(info.hbmColor);
    const UniqueBitmap mask(info.hbmMask);
    return true;
}

// Icons that SHGetFileInfoW handed to the program, each with whether it was alive on arrival.
struct HandedIcon {
    HICON icon;
    bool aliveOnArrival;
};
using GetFileInfoFn = DWORD_PTR(WINAPI*)(LPCWSTR, DWORD, SHFILEINFOW*, UINT, UINT);
GetFileInfoFn g_realGetFileInfo = nullptr;
std::vector<HandedIcon> g_handedIcons;

DWORD_PTR WINAPI RecordingGetFileInfo(LPCWSTR path, DWORD attributes, SHFILEINFOW* sfi, UINT cb,
                                      UINT flags) {
    const DWORD_PTR result = g_realGetFileInfo(path, attributes, sfi, cb, flags);
    if ((flags & SHGFI_ICON) != 0 && sfi != nullptr && sfi->hIcon != nullptr) {
        g_handedIcons.push_back({sfi->hIcon, IconAlive(sfi->hIcon)});
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Special folders and their icons

struct FolderCase {
    int csidl;
    const char* name;
};
// Folders Wine's shell locates in a fresh prefix; they show in the places bar by default.
constexpr FolderCase kLocatedFolders[] = {
    {CSIDL_DESKTOP, "Desktop"},
    {CSIDL_PERSONAL, "My Documents"},
    {CSIDL_DRIVES, "My Computer"},
};
// Numbers the shell has no folder for.
constexpr FolderCase kUnlocatableFolders[] = {
    {0x7F, "0x7F, beyond the last folder"},
    {0x3F, "0x3F, a gap in the numbering"},
    {-1, "-1"},
};

TEST(SpecialFolderIconIndex, LocatedFolderHasItsOwnIconInTheSmallSystemList) {
    std::set<int> indexes;
    for (const FolderCase& folder : kLocatedFolders) {
        SCOPED_TRACE(folder.name);
        ASSERT_TRUE(SpecialFolderLocation(nullptr, folder.csidl)) << "the shell should locate it";
        const int index = SpecialFolderIconIndex(nullptr, folder.csidl);
        EXPECT_GE(index, 0);
        indexes.insert(index);
        // Asked for afterwards: the list grows as icons are first asked for.
        const HIMAGELIST smallIcons = GetSystemImageLists(L"").smallIcons;
        ASSERT_NE(smallIcons, nullptr);
        EXPECT_LT(index, ImageList_GetImageCount(smallIcons));
    }
    // Each of these folders has its own picture; one index for all would mean none was looked up.
    EXPECT_EQ(indexes.size(), std::size(kLocatedFolders));
}

TEST(SpecialFolderIconIndex, UnlocatableFolderGivesMinusOne) {
    for (const FolderCase& folder : kUnlocatableFolders) {
        SCOPED_TRACE(folder.name);
        EXPECT_FALSE(SpecialFolderLocation(nullptr, folder.csidl));
        EXPECT_EQ(SpecialFolderIconIndex(nullptr, folder.csidl), -1);
    }
}

// A folder list draws the icon taken from where the shell keeps it, not from the shell's lists:
// it must be the very icon the shell's small list holds for that folder, pixel for pixel, for
// every folder a list offers, and none where the shell has none.
TEST(SpecialFolderSmallIcon, IsTheIconTheShellsSmallListHoldsForEachListedFolder) {
    const HIMAGELIST shellIcons = GetSystemImageLists(L"").smallIcons;
    ASSERT_NE(shellIcons, nullptr);
    const UniqueImageList ours = CreateFolderIconList();
    ASSERT_TRUE(ours);
    int width = 0, height = 0, ourWidth = 0, ourHeight = 0;
    ASSERT_TRUE(ImageList_GetIconSize(shellIcons, &width, &height));
    ASSERT_TRUE(ImageList_GetIconSize(ours.get(), &ourWidth, &ourHeight));
    EXPECT_EQ(ourWidth, width);
    EXPECT_EQ(ourHeight, height);
    // Through the lookup the folder lists use: how an icon goes into the list matters as much.
    const IconIndexLookup lookup = ExtractingIconLookup(ours.get(), nullptr);
    int compared = 0;
    for (const SpecialFolderChoice& choice : kSpecialFolderChoices) {
        SCOPED_TRACE(Utf8FromWide(choice.displayName));
        const int shellIndex = SpecialFolderIconIndex(nullptr, choice.csidl);
        const int ourIndex = lookup(choice.csidl);
        ASSERT_EQ(ourIndex >= 0, shellIndex >= 0) << "an icon where the shell has one " << shellIndex;
        if (ourIndex < 0) {
            continue;
        }
        ASSERT_EQ(ImageList_GetImageCount(ours.get()), compared + 1) << "one picture an icon";
        // Magenta shows through wherever either list leaves a pixel alone.
        test::DibCanvas expected(width, height, 0x00FF00FF);
        test::DibCanvas drawn(width, height, 0x00FF00FF);
        ImageList_Draw(shellIcons, shellIndex, expected.Dc(), 0, 0, ILD_NORMAL);
        ImageList_Draw(ours.get(), ourIndex, drawn.Dc(), 0, 0, ILD_NORMAL);
        GdiFlush();
        EXPECT_EQ(drawn.Pixels(), expected.Pixels());
        ++compared;
    }
    // Desktop, My Documents and My Computer at least, each with a picture of its own.
    EXPECT_GE(compared, static_cast<int>(std::size(kLocatedFolders)));
    for (const FolderCase& folder : kUnlocatableFolders) {
        SCOPED_TRACE(folder.name);
        EXPECT_FALSE(SpecialFolderSmallIcon(nullptr, folder.csidl));
    }
}

TEST(SpecialFolderLocation, ListIsFreedThroughTheShellAllocatorWithItsOwner) {
    AllocationSpy& spy = AllocationSpy::Instance();
    for (const FolderCase& folder : kLocatedFolders) {
        SCOPED_TRACE(folder.name);
        void* block = nullptr;
        {
            const UniqueItemIdList pidl = SpecialFolderLocation(nullptr, folder.csidl);
            ASSERT_TRUE(pidl);
            block = pidl.get();
            ASSERT_TRUE(spy.IsLive(block)) << "the list should come from the shell allocator";
        }
        EXPECT_FALSE(spy.IsLive(block)) << "the owner should have freed the list";
    }
}

TEST(SpecialFolderIconIndex, LeavesNoItemIdListBehind) {
    AllocationSpy& spy = AllocationSpy::Instance();
    for (const FolderCase& folder : kLocatedFolders) {
        SCOPED_TRACE(folder.name);
        // The first look-up may fill the shell's caches for good.
        SpecialFolderIconIndex(nullptr, folder.csidl);
        const std::set<void*> before = spy.Live();
        ASSERT_GE(SpecialFolderIconIndex(nullptr, folder.csidl), 0);
        EXPECT_EQ(NewSince(before, spy.Live()).size(), 0u) << "blocks left behind";
    }
}

// ---------------------------------------------------------------------------------------------
// System image lists

TEST(GetSystemImageLists, GivesTheShellsSmallAndLargeLists) {
    const SystemImageLists first = GetSystemImageLists(L"");
    // The shell hands out the same lists every time; a second call would find destroyed ones if
    // the first had destroyed them.
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        const SystemImageLists lists = GetSystemImageLists(L"");
        ASSERT_NE(lists.smallIcons, nullptr);
        ASSERT_NE(lists.largeIcons, nullptr);
        EXPECT_EQ(lists.smallIcons, first.smallIcons);
        EXPECT_EQ(lists.largeIcons, first.largeIcons);
        int cx = 0;
        int cy = 0;
        ASSERT_TRUE(ImageList_GetIconSize(lists.smallIcons, &cx, &cy));
        EXPECT_EQ(cx, 16) << "small list";
        EXPECT_EQ(cy, 16) << "small list";
        ASSERT_TRUE(ImageList_GetIconSize(lists.largeIcons, &cx, &cy));
        EXPECT_EQ(cx, 32) << "large list";
        EXPECT_EQ(cy, 32) << "large list";
    }
}

TEST(GetSystemImageLists, DestroysTheIconTheShellHandsOver) {
    // Wine's GetGuiResources reports no counts, so the shell's calls are watched instead.
    test::ImportPatch patch("shell32.dll", "SHGetFileInfoW",
                            reinterpret_cast<void*>(&RecordingGetFileInfo));
    ASSERT_TRUE(patch) << "SHGetFileInfoW not in the import table";
    g_realGetFileInfo = reinterpret_cast<GetFileInfoFn>(patch.Original());
    g_handedIcons.clear();

    for (int call = 1; call <= 3; ++call) {
        GetSystemImageLists(L"");
    }

    ASSERT_EQ(g_handedIcons.size(), 3u) << "one icon per call was expected from the shell";
    for (size_t i = 0; i < g_handedIcons.size(); ++i) {
        SCOPED_TRACE("icon of call " + std::to_string(i + 1));
        EXPECT_TRUE(g_handedIcons[i].aliveOnArrival) << "the probe cannot see a live icon";
        EXPECT_FALSE(IconAlive(g_handedIcons[i].icon)) << "leaked";
    }
}

// ---------------------------------------------------------------------------------------------
// The browse-for-folder dialog

UINT CurrentErrorMode() {
    using GetErrorModeFn = UINT(WINAPI*)();
    static const auto getErrorMode = reinterpret_cast<GetErrorModeFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetErrorMode")));
    if (getErrorMode != nullptr) {
        return getErrorMode();
    }
    const UINT mode = SetErrorMode(0);
    SetErrorMode(mode);
    return mode;
}

std::wstring WindowsFolder() {
    wchar_t path[MAX_PATH] = {};
    GetWindowsDirectoryW(path, MAX_PATH);
    return path;
}

std::wstring Canonical(std::wstring path) {
    if (path.size() > 3 && path.back() == L'\\') {
        path.pop_back();
    }
    CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

std::wstring DesktopFolder() {
    wchar_t path[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE);
    return path;
}

enum class Answer { Cancel, Confirm, ConfirmMyComputer };

// What was seen of the dialog while it showed.
struct DialogWatch {
    HWND dialog = nullptr;
    HWND dialogOwner = nullptr;
    bool titleShown = false;
    UINT errorMode = 0;
    std::vector<bool> enabled;  // per window, in the order of the windows passed
    bool closedByAnswer = false;
};

// One Pick on the real dialog, answered by the timer, with what it left behind in the shell's
// allocator.
struct PickRun {
    bool picked = false;
    std::wstring path;
    DialogWatch watch;
    std::vector<void*> leftBehind;
};
constexpr wchar_t kUntouched[] = L"untouched";
constexpr wchar_t kTitle[] = L"Choose a folder for the places bar";

PickRun RunPick(HWND owner, const std::wstring& initialFolder, Answer answer,
                const std::vector<HWND>& windows) {
    PickRun run;
    run.path = kUntouched;
    DialogWatch& watch = run.watch;
    AllocationSpy& spy = AllocationSpy::Instance();
    const std::set<void*> before = spy.Live();
    watch.closedByAnswer = AnswerModalDialog(
        [&] { run.picked = ShellFolderPicker().Pick(owner, kTitle, initialFolder, run.path); },
        [&](HWND dialog) {
            watch.dialog = dialog;
            watch.dialogOwner = GetWindow(dialog, GW_OWNER);
            watch.titleShown = ShowsText(dialog, kTitle);
            watch.errorMode = CurrentErrorMode();
            for (const HWND window : windows) {
                watch.enabled.push_back(IsWindowEnabled(window) != FALSE);
            }
            UniqueItemIdList drives;
            switch (answer) {
                case Answer::Cancel:
                    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                    break;
                case Answer::ConfirmMyComputer:
                    // The user moves to an item that has no file-system path.
                    drives = SpecialFolderLocation(nullptr, CSIDL_DRIVES);
                    SendMessageW(dialog, BFFM_SETSELECTIONW, FALSE,
                                 reinterpret_cast<LPARAM>(drives.get()));
                    [[fallthrough]];
                case Answer::Confirm:
                    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                    break;
            }
        });
    run.leftBehind = NewSince(before, spy.Live());
    return run;
}

// The thread's top-level windows around the picker: how each is before Pick, and how it must be
// while the dialog shows.
struct WindowCase {
    const char* name;
    bool visible;
    bool enabledBefore;
    bool enabledWhileShown;
};
constexpr WindowCase kWindows[] = {
    {"owner", true, true, false},
    {"second window", true, true, false},
    // Already disabled: must stay so afterwards, not be enabled with the others.
    {"disabled window", true, false, false},
    // Not visible: left alone.
    {"hidden window", false, true, true},
};
constexpr size_t kOwner = 0;

enum class Initial { Windows, Missing, Empty };
enum class Expect { WindowsFolder, DesktopFolder, NoChoice };

struct PickCase {
    const char* what;
    Initial initial;
    bool withOwner;
    Answer answer;
    Expect expect;
};

std::ostream& operator<<(std::ostream& os, const PickCase& c) {
    return os << c.what;
}

const PickCase kPickCases[] = {
    {"CancelKeepsPath", Initial::Windows, true, Answer::Cancel, Expect::NoChoice},
    {"ConfirmGivesPreselectedFolder", Initial::Windows, true, Answer::Confirm,
     Expect::WindowsFolder},
    {"WithoutOwnerStillDisablesWindows", Initial::Windows, false, Answer::Confirm,
     Expect::WindowsFolder},
    // The dialog's OK takes any item; one without a path must not come back as an empty choice.
    {"ItemWithoutPathIsNoChoice", Initial::Windows, true, Answer::ConfirmMyComputer,
     Expect::NoChoice},
    // Without an initial folder the dialog keeps its own first item, the desktop. (Asked to
    // select "", Wine's dialog is left on an item without a path.)
    {"EmptyInitialFolderKeepsDialogsDefault", Initial::Empty, true, Answer::Confirm,
     Expect::DesktopFolder},
    {"MissingInitialFolderKeepsDialogsDefault", Initial::Missing, true, Answer::Confirm,
     Expect::DesktopFolder},
};

// Distinct from the picker's own mode, so that both that and the restored one can be told apart.
constexpr UINT kModeBefore = SEM_NOOPENFILEERRORBOX;

class FolderPickerTest : public ::testing::TestWithParam<PickCase> {
protected:
    // The windows are shared by every case; each case sets their enabled states afresh.
    static void SetUpTestSuite() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassW(&wc);
        int y = 40;
        for (const WindowCase& w : kWindows) {
            const HWND window =
                CreateWindowExW(0, kClass, WideFromUtf8(w.name).c_str(), WS_OVERLAPPEDWINDOW, 40, y,
                                300, 120, nullptr, nullptr, wc.hInstance, nullptr);
            y += 140;
            windows_.push_back(window);
            if (window != nullptr && w.visible) {
                ShowWindow(window, SW_SHOW);
            }
        }
        // The dialog's first showing fills the shell's caches for good.
        RunPick(nullptr, WindowsFolder(), Answer::Cancel, {});
    }

    static void TearDownTestSuite() {
        for (const HWND window : windows_) {
            DestroyWindow(window);
        }
        windows_.clear();
        UnregisterClassW(kClass, GetModuleHandleW(nullptr));
    }

    void SetUp() override {
        for (size_t i = 0; i < windows_.size(); ++i) {
            ASSERT_NE(windows_[i], nullptr) << kWindows[i].name;
            EnableWindow(windows_[i], kWindows[i].enabledBefore);
        }
        oldErrorMode_ = SetErrorMode(kModeBefore);
    }

    void TearDown() override { SetErrorMode(oldErrorMode_); }

    static std::wstring InitialFolder(Initial initial) {
        switch (initial) {
            case Initial::Windows:
                return WindowsFolder();
            case Initial::Missing:
                return WindowsFolder() + L"\\no such folder";
            case Initial::Empty:
                break;
        }
        return L"";
    }

    static constexpr wchar_t kClass[] = L"LumendockPickerTestWindow";
    static inline std::vector<HWND> windows_;
    UINT oldErrorMode_ = 0;
};

TEST_P(FolderPickerTest, ShowsModallyAndGivesTheChosenFolder) {
    const PickCase& c = GetParam();
    const HWND owner = c.withOwner ? windows_[kOwner] : nullptr;
    const PickRun run = RunPick(owner, InitialFolder(c.initial), c.answer, windows_);
    const DialogWatch& watch = run.watch;

    ASSERT_NE(watch.dialog, nullptr) << "the browse dialog never showed";
    EXPECT_TRUE(watch.closedByAnswer) << "the dialog ignored the answer and had to be ended";
    EXPECT_EQ(watch.dialogOwner, owner) << "the dialog's owner";
    EXPECT_TRUE(watch.titleShown) << "the title is not in the dialog";
    EXPECT_NE(watch.errorMode & SEM_FAILCRITICALERRORS, 0u)
        << "critical-error boxes not suppressed while the dialog shows; mode " << watch.errorMode;
    ASSERT_EQ(watch.enabled.size(), windows_.size());
    for (size_t i = 0; i < windows_.size(); ++i) {
        SCOPED_TRACE(kWindows[i].name);
        EXPECT_EQ(watch.enabled[i], kWindows[i].enabledWhileShown) << "while the dialog shows";
        EXPECT_EQ(IsWindowEnabled(windows_[i]) != FALSE, kWindows[i].enabledBefore)
            << "after the dialog";
    }
    EXPECT_EQ(CurrentErrorMode(), kModeBefore) << "error mode after the dialog";
    EXPECT_EQ(run.leftBehind.size(), 0u) << "blocks of the shell allocator not freed";

    switch (c.expect) {
        case Expect::WindowsFolder:
        case Expect::DesktopFolder: {
            const std::wstring expected =
                c.expect == Expect::WindowsFolder ? WindowsFolder() : DesktopFolder();
            EXPECT_TRUE(run.picked);
            EXPECT_EQ(Canonical(run.path), Canonical(expected))
                << Utf8FromWide(run.path) << " instead of " << Utf8FromWide(expected);
            break;
        }
        case Expect::NoChoice:
            EXPECT_FALSE(run.picked);
            EXPECT_EQ(run.path, kUntouched) << Utf8FromWide(run.path);
            break;
    }
}

HRESULT WINAPI NoShellAllocator(IMalloc** malloc) {
    *malloc = nullptr;
    return E_OUTOFMEMORY;
}

TEST(FolderPicker, WithoutTheShellAllocatorShowsNothing) {
    test::ImportPatch patch("shell32.dll", "SHGetMalloc",
                            reinterpret_cast<void*>(&NoShellAllocator));
    ASSERT_TRUE(patch) << "SHGetMalloc not in the import table";
    const PickRun run = RunPick(nullptr, WindowsFolder(), Answer::Cancel, {});
    EXPECT_EQ(run.watch.dialog, nullptr) << "the dialog showed";
    EXPECT_FALSE(run.picked);
    EXPECT_EQ(run.path, kUntouched) << Utf8FromWide(run.path);
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderPickerTest, ::testing::ValuesIn(kPickCases),
                         test::CaseName());

// ---------------------------------------------------------------------------------------------
// Links

TEST(LinkOpener, ALinkNothingCanOpenShowsNothingAndReturns) {
    ShellLinkOpener opener;
    for (const wchar_t* verb : {L"open", static_cast<const wchar_t*>(nullptr)}) {
        SCOPED_TRACE(verb != nullptr ? "the verb open" : "no verb");
        HWND shown = nullptr;
        AnswerModalDialog([&] { opener.Open(nullptr, verb, L"lumendock-no-such-scheme:nothing"); },
                          [&](HWND dialog) {
                              shown = dialog;
                              PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                          },
                          5000);
        EXPECT_EQ(shown, nullptr) << "a box showed: " << Utf8FromWide(test::WindowText(shown));
    }
}

}  // namespace
}  // namespace lumendock::shell
