// The main window's work, repeated, leaves nothing behind: after rounds of loading both pages,
// drawing every folder-list entry, Save and Defaults on both pages, the process holds as many GDI
// objects, USER objects and kernel handles as after the first round.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/DibCanvas.h"
#include "support/GdiObjects.h"
#include "support/MainWindowHarness.h"
#include "support/OfficeKeys.h"
#include "ui/pages/Layout.h"

namespace lumendock::test {
namespace {

constexpr wchar_t kBar[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32\\PlacesBar";

// ---------------------------------------------------------------------------------------------
// Counting what the process holds

// Wine keeps the USER objects of a process (windows, icons and cursors, menus, accelerator
// tables ...) in a table of its own and finds an entry from the low word of a handle alone:
// handle = 0x20 + 2 * index. Icons, menus and accelerator tables are looked up only there, so
// probing every index costs no trip to the server; windows are counted by walking them instead.
constexpr int kUserHandleSlots = (0xFFEF - 0x20 + 1) / 2;

using GetCursorFrameInfoFn = HCURSOR(WINAPI*)(HCURSOR, DWORD, DWORD, DWORD*, DWORD*);

int IconsMenusAndAccelerators() {
    static const auto frameInfo = reinterpret_cast<GetCursorFrameInfoFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetCursorFrameInfo")));
    int live = 0;
    for (int index = 0; index < kUserHandleSlots; ++index) {
        const auto handle = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(0x20 + 2 * index));
        DWORD rate = 0, steps = 0;
        if ((frameInfo != nullptr &&
             frameInfo(static_cast<HCURSOR>(handle), 0, 0, &rate, &steps) != nullptr) ||
            IsMenu(static_cast<HMENU>(handle)) ||
            CopyAcceleratorTableW(static_cast<HACCEL>(handle), nullptr, 0) > 0) {
            ++live;
        }
    }
    return live;
}

BOOL CALLBACK CountChild(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// A window of this process with every window below it.
int WithDescendants(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != GetCurrentProcessId()) {
        return 0;
    }
    int count = 1;
    EnumChildWindows(hwnd, &CountChild, reinterpret_cast<LPARAM>(&count));
    return count;
}

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM count) {
    *reinterpret_cast<int*>(count) += WithDescendants(hwnd);
    return TRUE;
}

int WindowsOfThisProcess() {
    int count = 0;
    EnumWindows(&CountTopLevel, reinterpret_cast<LPARAM>(&count));
    // Message-only windows are not top-level windows of the desktop.
    for (HWND hwnd = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); hwnd != nullptr;
         hwnd = FindWindowExW(HWND_MESSAGE, hwnd, nullptr, nullptr)) {
        count += WithDescendants(hwnd);
    }
    return count;
}

// Windows answers with its own count; under Wine, where that is 0, windows, icons, cursors,
// menus and accelerator tables are counted as above.
int LiveUserObjects() {
    const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    if (counted != 0) {
        return static_cast<int>(counted);
    }
    return WindowsOfThisProcess() + IconsMenusAndAccelerators();
}

// The system's list of open handles, as ntdll gives it (class 16).
struct SystemHandleEntry {
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    void* object;
    ULONG access;
};
struct SystemHandleList {
    ULONG count;
    SystemHandleEntry entries[1];
};
using NtQuerySystemInformationFn = LONG(WINAPI*)(int, void*, ULONG, ULONG*);

// Windows counts a process's handles; Wine answers 0 there but lists every handle of the system.
int LiveHandles() {
    DWORD counted = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &counted) && counted != 0) {
        return static_cast<int>(counted);
    }
    static const auto query = reinterpret_cast<NtQuerySystemInformationFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) {
        return -1;
    }
    constexpr int kSystemHandleInformation = 16;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    std::vector<BYTE> buffer(1 << 16);
    LONG status = kInfoLengthMismatch;
    for (int attempt = 0; attempt < 16 && status == kInfoLengthMismatch; ++attempt) {
        ULONG cbNeeded = 0;
        status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                       &cbNeeded);
        if (status == kInfoLengthMismatch) {
            buffer.resize(std::max<size_t>(buffer.size() * 2, cbNeeded + 4096));
        }
    }
    if (status != 0) {
        return -1;
    }
    const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
    int live = 0;
    for (ULONG i = 0; i < list->count; ++i) {
        live += list->entries[i].ownerPid == GetCurrentProcessId();
    }
    return live;
}

// What kind of object each open handle of this process refers to, by handle value, so that a
// failing count can say what was left behind.
using NtQueryObjectFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);

std::wstring KindOf(HANDLE handle) {
    static const auto query = reinterpret_cast<NtQueryObjectFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    if (query == nullptr) {
        return L"?";
    }
    constexpr int kObjectTypeInformation = 2;
    alignas(8) BYTE buffer[1024] = {};
    ULONG needed = 0;
    if (query(handle, kObjectTypeInformation, buffer, sizeof buffer, &needed) != 0) {
        return L"?";
    }
    const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
    return std::wstring(name->Buffer, name->Length / sizeof(wchar_t));
}

std::map<UINT_PTR, std::wstring> OpenHandles() {
    std::map<UINT_PTR, std::wstring> open;
    for (UINT_PTR value = 4; value < 0x10000; value += 4) {
        const auto handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (GetHandleInformation(handle, &flags)) {
            open[value] = KindOf(handle);
        }
    }
    return open;
}

std::string Described(const std::map<UINT_PTR, std::wstring>& before,
                      const std::map<UINT_PTR, std::wstring>& after) {
    std::string text;
    for (const auto& [value, kind] : after) {
        const auto was = before.find(value);
        if (was == before.end() || was->second != kind) {
            char line[160];
            snprintf(line, sizeof line, "\n  new: %#llx %ls", static_cast<unsigned long long>(value),
                     kind.c_str());
            text += line;
        }
    }
    for (const auto& [value, kind] : before) {
        const auto now = after.find(value);
        if (now == after.end() || now->second != kind) {
            char line[160];
            snprintf(line, sizeof line, "\n  gone: %#llx %ls",
                     static_cast<unsigned long long>(value), kind.c_str());
            text += line;
        }
    }
    return text;
}

struct Holdings {
    int gdi = -1;
    int user = -1;
    int handles = -1;
};

Holdings Now() {
    return {LiveGdiObjects().value_or(-1), LiveUserObjects(), LiveHandles()};
}

// ---------------------------------------------------------------------------------------------
// The counters follow what is made and freed: without that the leak check would prove nothing.

struct CounterCase {
    const char* what;
    int Holdings::*counter;
    std::function<HANDLE(HWND host)> make;
    std::function<void(HANDLE)> free;
};

void PrintTo(const CounterCase& c, std::ostream* os) {
    *os << c.what;
}

HANDLE MakeWindow(HWND parent) {
    return CreateWindowExW(0, L"STATIC", L"", parent == HWND_MESSAGE ? 0 : WS_CHILD, 0, 0, 5, 5,
                           parent, nullptr, nullptr, nullptr);
}

void FreeWindow(HANDLE window) {
    DestroyWindow(static_cast<HWND>(window));
}

const CounterCase kCounterCases[] = {
    {"brushes", &Holdings::gdi, [](HWND) -> HANDLE { return CreateSolidBrush(RGB(1, 2, 3)); },
     DeleteObject},
    {"child windows", &Holdings::user, MakeWindow, FreeWindow},
    {"message-only windows", &Holdings::user, [](HWND) { return MakeWindow(HWND_MESSAGE); },
     FreeWindow},
    {"icons", &Holdings::user,
     [](HWND) -> HANDLE {
         const BYTE andMask[32 * 4] = {};
         const BYTE xorMask[32 * 4] = {};
         return CreateIcon(nullptr, 32, 32, 1, 1, andMask, xorMask);
     },
     [](HANDLE icon) { DestroyIcon(static_cast<HICON>(icon)); }},
    {"menus", &Holdings::user, [](HWND) -> HANDLE { return CreatePopupMenu(); },
     [](HANDLE menu) { DestroyMenu(static_cast<HMENU>(menu)); }},
    {"accelerator tables", &Holdings::user,
     [](HWND) -> HANDLE {
         ACCEL accel{FVIRTKEY, VK_F5, 1};
         return CreateAcceleratorTableW(&accel, 1);
     },
     [](HANDLE table) { DestroyAcceleratorTable(static_cast<HACCEL>(table)); }},
    {"events", &Holdings::handles,
     [](HWND) -> HANDLE { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }, CloseHandle},
    {"registry keys", &Holdings::handles,
     [](HWND) -> HANDLE {
         HKEY key = nullptr;
         RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_READ, &key);
         return key;
     },
     [](HANDLE key) { RegCloseKey(static_cast<HKEY>(key)); }},
};

class LeakCounters : public ::testing::TestWithParam<CounterCase> {};

// Three objects of a kind show as three more, and freeing them brings the count back.
TEST_P(LeakCounters, FollowObjectsMadeAndFreed) {
    const CounterCase& c = GetParam();
    // A top-level window brings the thread's input-method window, and the first use of a root
    // key keeps it open: both come before the counting.
    const HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      nullptr, nullptr);
    c.free(c.make(host));
    const int before = Now().*c.counter;
    ASSERT_GT(before, 0);
    HANDLE made[3] = {};
    for (HANDLE& object : made) {
        object = c.make(host);
        ASSERT_NE(object, nullptr);
    }
    EXPECT_EQ(Now().*c.counter, before + 3);
    for (HANDLE object : made) {
        c.free(object);
    }
    EXPECT_EQ(Now().*c.counter, before);
    DestroyWindow(host);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LeakCounters, ::testing::ValuesIn(kCounterCases), CaseName());

// ---------------------------------------------------------------------------------------------
// Rounds of the window's work

class LeakTest : public MainWindowTest {
protected:
    // Special folders, a number of no listed folder, custom folders of both text types, and
    // the Office places switched on with rows, some of them incomplete.
    void Seed() {
        sandbox.PlantDword(kBar, L"Place0", 5);
        sandbox.PlantString(kBar, L"Place1", L"D:\\Projects\\");
        sandbox.PlantDword(kBar, L"Place2", 0x7777);
        sandbox.PlantString(kBar, L"Place3", L"%USERPROFILE%\\Music", REG_EXPAND_SZ);
        sandbox.PlantDword(kBar, L"Place4", 19);
        for (const wchar_t* version : {L"9.0", L"12.0"}) {
            sandbox.PlantDword(PlacesKey(version), L"ItemSize", 0);
        }
        for (const wchar_t* version : kVersions) {
            PlantPlace(sandbox, version, 0, L"Docs", L"E:\\Docs");
            PlantPlace(sandbox, version, 2, L"Music", L"M:\\");
            sandbox.PlantString(PlaceKey(version, 4), L"Name", L"No folder");
        }
    }

    // Every entry of every list through the page's owner drawing, as the list and its selection
    // field ask for it: plain, selected with the focus, and the empty field.
    int DrawEveryEntry() {
        DibCanvas canvas(200, 20);
        int drawn = 0;
        for (int row = 0; row < 5; ++row) {
            const HWND combo = windows().FolderList(row);
            const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
            for (int index = -1; index < count; ++index) {
                DRAWITEMSTRUCT item{};
                item.CtlType = ODT_COMBOBOX;
                item.CtlID = static_cast<UINT>(GetDlgCtrlID(combo));
                item.itemID = static_cast<UINT>(index);
                item.itemAction = ODA_DRAWENTIRE;
                item.itemState = index < 0        ? ODS_COMBOBOXEDIT
                                 : index % 2 != 0 ? ODS_SELECTED | ODS_FOCUS
                                                  : 0;
                item.hwndItem = combo;
                item.hDC = canvas.Dc();
                item.rcItem = {0, 0, 200, 16};
                if (index >= 0) {
                    item.itemData = static_cast<ULONG_PTR>(
                        SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
                    ++drawn;
                }
                SendMessageW(GetParent(combo), WM_DRAWITEM, item.CtlID,
                             reinterpret_cast<LPARAM>(&item));
            }
        }
        return drawn;
    }

    void Paint() {
        RedrawWindow(form->Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }

    // Both pages loaded from the seeded registry, every entry drawn, Save, then Defaults on
    // either page; every tenth round also paints the whole window on both pages.
    void Round(int round) {
        Seed();
        form->SetActivePage(ui::kWindowsPageTag);
        windows().Load();
        office().Load();
        EXPECT_TRUE(windows().CustomBox(1).Checked() && windows().CustomBox(3).Checked());
        EXPECT_TRUE(office().Switch().Checked());
        EXPECT_EQ(office().Folder(2).Text(), L"M:\\");
        EXPECT_EQ(DrawEveryEntry(), 5 * 18);
        const bool paint = round % 10 == 0;
        if (paint) {
            Paint();
        }
        form->OnSave();
        dialogs.answers = {MessageResult::Yes};
        form->OnDefaults();
        form->SetActivePage(ui::kOfficePageTag);
        if (paint) {
            Paint();
        }
        dialogs.answers = {MessageResult::Yes};
        form->OnDefaults();
        PumpMessages(form.get());
        EXPECT_EQ(dialogs.shown.size(), 3u) << "the saved box and two questions";
        EXPECT_FALSE(office().Switch().Checked());
        dialogs.shown.clear();
    }
};

// Folder checks run on threads of their own, each holding a handle until its answer is in: the
// counts are read once no check is running, which a handle that stays forever never allows.
Holdings WhenChecksAreDone(ui::MainWindow* form, int atMostHandles) {
    Holdings now = Now();
    for (int wait = 0; wait < 250 && now.handles > atMostHandles; ++wait) {
        PumpMessages(form);
        Sleep(20);
        now = Now();
    }
    return now;
}

TEST_F(LeakTest, RoundsOfLoadingDrawingSavingAndDefaultsLeaveNothingBehind) {
    OpenWindow();
    // The process's handles grow by two over the first rounds and then hold (seen under Wine,
    // once the folder checks and the preview had run): they are counted before the rounds that
    // must leave nothing behind.
    for (int round = 0; round < 10; ++round) {
        Round(round);
    }
    ASSERT_FALSE(HasFailure());
    // The fewest handles seen while the last checks end.
    Holdings warm = Now();
    auto warmHandles = OpenHandles();
    for (int wait = 0; wait < 25; ++wait) {
        PumpMessages(form.get());
        Sleep(20);
        const Holdings now = Now();
        if (now.handles < warm.handles) {
            warm = now;
            warmHandles = OpenHandles();
        }
    }
    ASSERT_GE(warm.gdi, 0) << "GDI objects cannot be counted here";
    ASSERT_GT(warm.user, 0);
    ASSERT_GT(warm.handles, 0);
    for (int round = 0; round < 200; ++round) {
        Round(round);
        ASSERT_FALSE(HasFailure()) << "round " << round;
    }
    const Holdings after = WhenChecksAreDone(form.get(), warm.handles);
    EXPECT_EQ(after.gdi, warm.gdi) << "GDI objects";
    EXPECT_EQ(after.user, warm.user) << "USER objects";
    EXPECT_EQ(after.handles, warm.handles)
        << "kernel handles" << Described(warmHandles, OpenHandles());
}

}  // namespace
}  // namespace lumendock::test
