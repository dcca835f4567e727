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
#include "support/ProcessHoldings.h"
#include "support/MainWindowHarness.h"
#include "support/OfficeKeys.h"
#include "ui/pages/Layout.h"

namespace lumendock::test {
namespace {

constexpr wchar_t kBar[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32\\PlacesBar";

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
        ASSERT_NE(object, nullptr) << "object " << &object - made;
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
        EXPECT_TRUE(officeMade().Switch().Checked());
        EXPECT_EQ(officeMade().Folder(2).Text(), L"M:\\");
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
        EXPECT_FALSE(officeMade().Switch().Checked());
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
    // must leave nothing behind. The first trace also starts gtest's thread that watches this
    // thread's traces.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("warming round " + std::to_string(round));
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
        SCOPED_TRACE("round " + std::to_string(round));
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
