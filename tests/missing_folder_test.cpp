// Folders that do not exist, marked at their edits: the probe that checks them off the window's
// thread, and the mark in the real window, with a check that hangs as an unanswering share does.
#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shell/FolderProbe.h"
#include "support/MainWindowHarness.h"
#include "support/PolicyKeys.h"
#include "support/OfficeKeys.h"
#include "ui/controls/FolderEdit.h"
#include "ui/pages/Layout.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::test {
namespace {

constexpr UINT kAnswered = WM_APP + 7;

// An event, closed when the test ends; set it to let a hanging check go.
struct Gate {
    Gate() : handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate() {
        SetEvent(handle);
        CloseHandle(handle);
    }
    void Open() const { SetEvent(handle); }
    HANDLE handle;
};

// Dispatches this thread's messages until done() or the deadline: the answers come from another
// thread, so a test waits for them instead of assuming when they come.
template <typename Done>
bool PumpUntil(Done done, ui::MainWindow* form = nullptr) {
    for (int round = 0; round < 1000 && !done(); ++round) {
        PumpMessages(form);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return done();
}

// ---------------------------------------------------------------------------------------------
// The probe

class FolderProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }

    // The answers posted to the window, taken as the window would.
    std::vector<shell::FolderProbe::Answer> Collect(shell::FolderProbe& probe, size_t wanted) {
        std::vector<shell::FolderProbe::Answer> answers;
        for (int round = 0; round < 300 && answers.size() < wanted; ++round) {
            MSG msg{};
            while (PeekMessageW(&msg, window, kAnswered, kAnswered, PM_REMOVE)) {
                if (auto answer = probe.TakeAnswer(msg.wParam)) {
                    answers.push_back(*answer);
                }
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
        }
        return answers;
    }

    HWND window = nullptr;
};

TEST_F(FolderProbeTest, AnswersWhetherEachFolderExists) {
    wchar_t windowsFolder[MAX_PATH] = {};
    GetWindowsDirectoryW(windowsFolder, MAX_PATH);
    shell::FolderProbe probe(window, kAnswered);
    probe.Ask(0, windowsFolder);
    probe.Ask(1, L"C:\\No such folder here");
    probe.Ask(2, std::wstring(windowsFolder) + L"\\win.ini");  // a file is no folder
    auto answers = Collect(probe, 3);
    ASSERT_EQ(answers.size(), 3u);
    std::map<int, shell::FolderState> states;
    for (const auto& answer : answers) {
        states[answer.key] = answer.state;
    }
    EXPECT_EQ(states, (std::map<int, shell::FolderState>{{0, shell::FolderState::Exists},
                                                         {1, shell::FolderState::Missing},
                                                         {2, shell::FolderState::Missing}}));
}

TEST_F(FolderProbeTest, ANewerAskReplacesAnOlderOneThatHasNotAnswered) {
    Gate gate;
    std::atomic<int> checks{0};
    shell::FolderProbe probe(window, kAnswered, [&](const std::wstring& path) {
        ++checks;
        if (path == L"first") {
            WaitForSingleObject(gate.handle, INFINITE);
        }
        return path == L"third" ? shell::FolderState::Exists : shell::FolderState::Missing;
    });
    probe.Ask(0, L"first");
    for (int round = 0; round < 500 && checks.load() == 0; ++round) {
        Sleep(10);
    }
    ASSERT_EQ(checks.load(), 1) << "the first check hangs";
    probe.Ask(0, L"second");
    probe.Ask(0, L"third");
    gate.Open();
    const auto answers = Collect(probe, 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].path, L"third");
    EXPECT_EQ(answers[0].state, shell::FolderState::Exists);
    // "second" was replaced before it was checked; "first" answered for nobody.
    EXPECT_EQ(checks.load(), 2);
    EXPECT_TRUE(Collect(probe, 2).empty());
}

TEST_F(FolderProbeTest, AHangingCheckHoldsUpNeitherOtherEditsNorTheEnd) {
    Gate gate;
    {
        shell::FolderProbe probe(window, kAnswered, [&](const std::wstring& path) {
            if (path == L"\\\\silent\\share") {
                WaitForSingleObject(gate.handle, INFINITE);
            }
            return shell::FolderState::Exists;
        });
        probe.Ask(0, L"\\\\silent\\share");
        probe.Ask(1, L"C:\\Local");
        const auto answers = Collect(probe, 1);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].key, 1);
        // The probe goes while its check still hangs.
    }
    gate.Open();
    Sleep(50);  // let the released check end; what it says goes nowhere
    MSG msg{};
    EXPECT_FALSE(PeekMessageW(&msg, window, kAnswered, kAnswered, PM_REMOVE));
}

TEST_F(FolderProbeTest, AForgottenKeyGetsNoAnswer) {
    Gate gate;
    shell::FolderProbe probe(window, kAnswered, [&](const std::wstring&) {
        WaitForSingleObject(gate.handle, INFINITE);
        return shell::FolderState::Missing;
    });
    probe.Ask(0, L"C:\\Typed");
    probe.Forget(0);
    gate.Open();
    Sleep(50);
    EXPECT_TRUE(Collect(probe, 1).empty());
}

// ---------------------------------------------------------------------------------------------
// The mark in the window

class MissingFolderTest : public MainWindowTest {
protected:
    // Waits for a mark to show or go.
    bool MarkBecomes(ui::FolderEdit& edit, bool shown) {
        return PumpUntil([&] { return edit.MarkShown() == shown; }, form.get());
    }
};

TEST_F(MissingFolderTest, MarksAMissingCustomFolderAndClearsItForAnExistingOne) {
    wchar_t windowsFolder[MAX_PATH] = {};
    GetWindowsDirectoryW(windowsFolder, MAX_PATH);
    sandbox.PlantString(kBar, L"Place1", L"C:\\No such folder here\\");
    OpenWindow();
    ui::FolderEdit& folder = windows().Folder(1);
    ASSERT_TRUE(MarkBecomes(folder, true));
    EXPECT_TRUE(folder.Missing());
    EXPECT_EQ(ui::HwndGetText(folder.Mark()), L"This folder does not exist.");
    // Made when first needed, with its tip in the window's tooltip control (the ribbon's too); a
    // folder never found missing has none.
    EXPECT_EQ(windows().Folder(0).Mark(), nullptr);
    // The mark stands beside the edit: its tip is the page's.
    EXPECT_EQ(TipText(form->ribbon().Tooltips(), GetParent(folder.Mark()), folder.Mark()),
              L"This folder does not exist.");

    folder.SetText(windowsFolder);
    EXPECT_TRUE(MarkBecomes(folder, false));
    // An empty edit names no folder.
    folder.SetText(L"C:\\Gone again");
    ASSERT_TRUE(MarkBecomes(folder, true));
    folder.SetText(L"");
    EXPECT_FALSE(folder.MarkShown());
}

// A check's thread would compete with the page's loading and the window's first painting: the
// checks start from the message loop, one per edit, for what the edit holds by then.
TEST_F(MissingFolderTest, ChecksStartFromTheMessageLoopOncePerEditForItsLastText) {
    std::mutex guard;
    std::vector<std::wstring> checked;
    Gate called;
    folderCheck = [&](const std::wstring& path) {
        {
            const std::lock_guard<std::mutex> lock(guard);
            checked.push_back(path);
        }
        called.Open();
        return shell::FolderState::Missing;
    };
    sandbox.PlantString(kBar, L"Place1", L"C:\\Loaded\\");
    OpenWindow(SW_SHOW, /*settle=*/false);
    EXPECT_EQ(WaitForSingleObject(called.handle, 500), static_cast<DWORD>(WAIT_TIMEOUT))
        << "a check started before the message loop ran";

    windows().Folder(1).SetText(L"C:\\Second");
    windows().Folder(1).SetText(L"C:\\Third");
    ASSERT_TRUE(MarkBecomes(windows().Folder(1), true));
    const std::lock_guard<std::mutex> lock(guard);
    EXPECT_EQ(checked, std::vector<std::wstring>{L"C:\\Third"});
}

TEST_F(MissingFolderTest, MarksOnlyWhileTheEditIsInUse) {
    sandbox.PlantString(kBar, L"Place2", L"C:\\No such folder here\\");
    OpenWindow();
    ASSERT_TRUE(MarkBecomes(windows().Folder(2), true));
    // Custom off: the row's folder is not saved as the place, nothing to warn of.
    windows().CustomBox(2).SetChecked(false);
    EXPECT_FALSE(windows().Folder(2).MarkShown());
    windows().CustomBox(2).SetChecked(true);
    EXPECT_TRUE(windows().Folder(2).MarkShown());
    // Save still writes it: the folder may be on a drive unplugged now. (Another row changed:
    // Save writes only a page that changed.)
    SelectCsidl(0, 17);  // My Computer
    sandbox.PlantString(kBar, L"Place2", L"C:\\Other\\");
    Click(form->ribbon().Button(ui::kIdSave));
    EXPECT_EQ(sandbox.Read(kBar, L"Place2"), TextValue(L"C:\\No such folder here\\"));
}

// The button stands at the right end of the control's bounds, the mark just left of it, the edit
// up to a small gap before them, none overlapping; whether the mark came before or after a change
// of the bounds.
TEST_F(MissingFolderTest, MarkAndButtonStandBesideTheEditBeforeAndAfterItsResizing) {
    sandbox.PlantString(kBar, L"Place1", L"C:\\No such folder here\\");
    OpenWindow();
    ui::FolderEdit& folder = windows().Folder(1);
    ASSERT_TRUE(MarkBecomes(folder, true));
    const auto placeOf = [&](HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        MapWindowPoints(nullptr, windows().Handle(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    const auto expectPlaces = [&](const RECT& bounds, const char* when) {
        const RECT edit = placeOf(folder.Handle());
        const RECT mark = placeOf(folder.Mark());
        const RECT button = placeOf(folder.Button());
        const LONG side = bounds.bottom - bounds.top;
        EXPECT_EQ(edit.left, bounds.left) << when;
        EXPECT_EQ(button.right, bounds.right) << when;
        EXPECT_EQ(button.right - button.left, side) << when;
        EXPECT_EQ(mark.right, button.left) << when;
        EXPECT_EQ(mark.right - mark.left, side) << when;
        EXPECT_LT(edit.right, mark.left) << when;
        for (const RECT& each : {edit, mark, button}) {
            EXPECT_EQ(each.top, bounds.top) << when;
            EXPECT_EQ(each.bottom, bounds.bottom) << when;
        }
        // The mark shows between the edit and the button, in the order a reader walks.
        EXPECT_EQ(GetWindow(folder.Handle(), GW_HWNDNEXT), folder.Mark()) << when;
        EXPECT_EQ(GetWindow(folder.Mark(), GW_HWNDNEXT), folder.Button()) << when;
    };
    const RECT edit = placeOf(folder.Handle());
    const RECT button = placeOf(folder.Button());
    RECT bounds{};
    UnionRect(&bounds, &edit, &button);
    expectPlaces(bounds, "marked");
    const RECT narrowed{bounds.left, bounds.top, bounds.left + (bounds.right - bounds.left) * 2 / 3,
                        bounds.bottom};
    folder.SetBounds(narrowed);
    expectPlaces(narrowed, "narrowed");
}

TEST_F(MissingFolderTest, MarksAnOfficeRowsMissingFolder) {
    sandbox.PlantDword(PlacesKey(L"12.0"), L"ItemSize", 0);
    OpenWindow();
    ASSERT_TRUE(officeMade().Switch().Checked());
    officeMade().Folder(3).SetText(L"Q:\\Nowhere");
    EXPECT_TRUE(MarkBecomes(officeMade().Folder(3), true));
    EXPECT_FALSE(officeMade().Folder(2).MarkShown());
}

TEST_F(MissingFolderTest, ASlowShareKeepsTheWindowAnsweringUntilItsMarkComes) {
    Gate gate;
    std::atomic<bool> checking{false};
    folderCheck = [&](const std::wstring& path) {
        if (path.rfind(L"\\\\", 0) == 0) {
            checking = true;
            WaitForSingleObject(gate.handle, INFINITE);
            return shell::FolderState::Missing;
        }
        return shell::FolderState::Exists;
    };
    OpenWindow();
    windows().CustomBox(0).SetChecked(true);
    windows().Folder(0).SetText(L"\\\\slow\\share\\folder");
    ASSERT_TRUE(PumpUntil([&] { return checking.load(); }, form.get()));

    // The check hangs; the window still answers another thread, and its own queue.
    std::atomic<bool> asked{false};
    std::atomic<bool> answered{false};
    std::thread asker([&, window = form->Handle()] {
        DWORD_PTR ignored = 0;
        answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored) != 0;
        asked = true;
    });
    PumpUntil([&] { return asked.load(); }, form.get());
    asker.join();
    EXPECT_TRUE(answered.load());
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(form->Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result),
              0);
    EXPECT_FALSE(windows().Folder(0).MarkShown()) << "no answer yet, no mark";

    gate.Open();
    EXPECT_TRUE(MarkBecomes(windows().Folder(0), true));
}

}  // namespace
}  // namespace lumendock::test
