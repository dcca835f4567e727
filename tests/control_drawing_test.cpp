// What the screen shows of the pages' controls after real input (SendInput: keys, as a user
// presses them) against a window made afresh and brought to the same state by setting texts and
// boxes directly, then painted whole: every control must be drawn as it would be from scratch.
// Set LUMENDOCK_DRAWING_SHOTS to a folder to get both pictures of every case there; a case that
// fails writes them to the temporary folder.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "base/Text.h"
#include "support/DibCanvas.h"
#include "support/MainWindowHarness.h"
#include "store/StartCounter.h"
#include "support/OfficeKeys.h"
#include "support/PolicyKeys.h"
#include "support/RealKeys.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::test {
namespace {

// Folders whose path holds this word are missing; every other one exists.
constexpr wchar_t kMissingWord[] = L"missing";

// While closed, the checks of missing folders wait: their answer comes when a case says so.
struct Gate {
    Gate() : handle(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}
    ~Gate() { CloseHandle(handle); }
    HANDLE handle;
};
Gate answers;

// Lets the window take what was sent and done: queued input, a check's answer, and Wine's copy
// of what was painted to the screen, which follows a quiet moment.
void Settle(ui::MainWindow& form) {
    for (int round = 0; round < 15; ++round) {
        PumpMessages(&form);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Presses a key, with Shift held if asked, as a keyboard would; the window takes it.
void Press(MainWindowRig& rig, WORD vk, bool shift = false) {
    SendKeyPress(vk, shift);
    Settle(*rig.form);
}

// Types letters one key after another; the window takes them.
void Type(MainWindowRig& rig, const std::wstring& letters) {
    SendLetters(letters);
    Settle(*rig.form);
}

// The window's picture, from the screen (the caret left out: it blinks).
struct Picture {
    RECT window{};
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
};

Picture Take(ui::MainWindow& form) {
    Picture picture;
    GetWindowRect(form.Handle(), &picture.window);
    picture.width = picture.window.right - picture.window.left;
    picture.height = picture.window.bottom - picture.window.top;
    HideCaret(nullptr);
    Settle(form);
    DibCanvas canvas(picture.width, picture.height);
    canvas.CopyFromScreen(picture.window.left, picture.window.top);
    picture.pixels = canvas.Pixels();
    ShowCaret(nullptr);
    return picture;
}

// The pixels of a picture that differ from another's in rect (relative to the window).
int DifferingPixels(const Picture& a, const Picture& b, const RECT& rect) {
    int differing = 0;
    for (LONG y = std::max(0L, rect.top); y < std::min<LONG>(rect.bottom, a.height); ++y) {
        for (LONG x = std::max(0L, rect.left); x < std::min<LONG>(rect.right, a.width); ++x) {
            const size_t at = static_cast<size_t>(y) * a.width + x;
            differing += a.pixels[at] != b.pixels[at] ? 1 : 0;
        }
    }
    return differing;
}

std::string Describe(HWND control) {
    wchar_t className[64] = {};
    GetClassNameW(control, className, 64);
    return Utf8FromWide(className) + " \"" + Utf8FromWide(ui::HwndGetText(control)) + "\" (id " +
           std::to_string(GetDlgCtrlID(control)) + ")";
}

// One state: how a user reaches it with the keyboard, and how it is set directly.
struct DrawingCase {
    const char* what;
    std::function<void(MainWindowRig&)> drive;              // with real keys where the user types
    std::function<void(MainWindowRig&)> set;                // the same state set directly
    std::function<void(RegistrySandbox&)> plant = nullptr;  // what the registry holds first
};

void PrintTo(const DrawingCase& c, std::ostream* out) {
    *out << c.what;
}

// Two windows over one registry: one driven by real input, one made afresh for each comparison.
class DrawingTest : public SandboxTest,
                    public ::testing::WithParamInterface<std::tuple<DrawingCase, UINT>> {
protected:
    DrawingTest() {
        sandbox.PlantDword(StartCounter::kRegKey, L"Start Counter", 10);
        // The Office places switched on: its rows take typing.
        sandbox.PlantDword(PlacesKey(L"12.0"), L"ItemSize", 0);
    }
    void TearDown() override {
        SetEvent(answers.handle);
        driven.form.reset();
        fresh.form.reset();
    }

    // Opens a rig's window at the case's DPI, in front, with its keyboard cues shown as they are
    // once a key has been pressed.
    void Open(MainWindowRig& rig) {
        rig.dpi = std::get<1>(GetParam());
        rig.folderCheck = [](const std::wstring& path) {
            if (path.find(kMissingWord) == std::wstring::npos) {
                return shell::FolderState::Exists;
            }
            WaitForSingleObject(answers.handle, INFINITE);
            return shell::FolderState::Missing;
        };
        rig.OpenWindow();
        SetForegroundWindow(rig.form->Handle());
        SendMessageW(rig.form->Handle(), WM_CHANGEUISTATE,
                     MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
        Settle(*rig.form);
    }

    MainWindowRig driven;
    MainWindowRig fresh;
};

// Waits until the mark of that folder edit shows or not.
void AwaitMark(MainWindowRig& rig, ui::FolderEdit& edit, bool shown) {
    for (int round = 0; round < 300 && edit.MarkShown() != shown; ++round) {
        Settle(*rig.form);
    }
    EXPECT_EQ(edit.MarkShown(), shown) << "the check never answered";
}

// Custom ticked with Space on row 1's box; the focus stays on the box.
void TickCustom(MainWindowRig& rig) {
    SetFocus(rig.windows().CustomBox(1).Handle());
    Press(rig, VK_SPACE);
}
void SetCustom(MainWindowRig& rig) {
    rig.windows().CustomBox(1).SetChecked(true);
    SetFocus(rig.windows().CustomBox(1).Handle());
}

// Then Tab into the edit and type.
void TypeFolder(MainWindowRig& rig, const std::wstring& letters) {
    TickCustom(rig);
    Press(rig, VK_TAB);
    Type(rig, letters);
}
void SetFolder(MainWindowRig& rig, const std::wstring& text) {
    SetCustom(rig);
    ui::FolderEdit& edit = rig.windows().Folder(1);
    edit.SetText(text);
    SetFocus(edit.Handle());
    SendMessageW(edit.Handle(), EM_SETSEL, text.size(), text.size());
}

// The Office page shown and drawn, as it is before the user clicks into it.
void ShowOfficePage(MainWindowRig& rig) {
    rig.form->SetActivePage(ui::kOfficePageTag);
    Settle(*rig.form);
}

const DrawingCase kDrawingCases[] = {
    // As the window opens, before any key.
    {"AsOpened", [](MainWindowRig&) {}, [](MainWindowRig&) {}},
    {"CustomTicked", TickCustom, SetCustom},
    {"TextTyped", [](MainWindowRig& rig) { TypeFolder(rig, L"typed"); },
     [](MainWindowRig& rig) { SetFolder(rig, L"typed"); }},
    // Shift+Home: the caret goes to the start, the text selected behind it.
    {"TextSelected",
     [](MainWindowRig& rig) {
         TypeFolder(rig, L"typed");
         Press(rig, VK_HOME, true);
     },
     [](MainWindowRig& rig) {
         SetFolder(rig, L"typed");
         SendMessageW(rig.windows().Folder(1).Handle(), EM_SETSEL, 5, 0);
     }},
    // Tab on to the next row's list.
    {"FocusMovedAway",
     [](MainWindowRig& rig) {
         TypeFolder(rig, L"typed");
         Press(rig, VK_TAB);
     },
     [](MainWindowRig& rig) {
         SetFolder(rig, L"typed");
         SetFocus(rig.windows().FolderList(2));
     }},
    // Back to the box and Space again: the edit and its button disabled, the text kept.
    {"Disabled",
     [](MainWindowRig& rig) {
         TypeFolder(rig, L"typed");
         Press(rig, VK_TAB, true);
         Press(rig, VK_SPACE);
     },
     [](MainWindowRig& rig) {
         SetFolder(rig, L"typed");
         rig.windows().CustomBox(1).SetChecked(false);
         SetFocus(rig.windows().CustomBox(1).Handle());
     }},
    {"EnabledAgain",
     [](MainWindowRig& rig) {
         TypeFolder(rig, L"typed");
         Press(rig, VK_TAB, true);
         Press(rig, VK_SPACE);
         Press(rig, VK_SPACE);
     },
     [](MainWindowRig& rig) {
         SetFolder(rig, L"typed");
         SetFocus(rig.windows().CustomBox(1).Handle());
     }},
    {"MarkAppears",
     [](MainWindowRig& rig) {
         TypeFolder(rig, kMissingWord);
         AwaitMark(rig, rig.windows().Folder(1), true);
     },
     [](MainWindowRig& rig) {
         SetFolder(rig, kMissingWord);
         AwaitMark(rig, rig.windows().Folder(1), true);
     }},
    // The whole text selected and typed over with a folder that exists.
    {"MarkGoes",
     [](MainWindowRig& rig) {
         TypeFolder(rig, kMissingWord);
         AwaitMark(rig, rig.windows().Folder(1), true);
         Press(rig, VK_HOME, true);
         Type(rig, L"found");
         AwaitMark(rig, rig.windows().Folder(1), false);
     },
     [](MainWindowRig& rig) { SetFolder(rig, L"found"); }},
    // The check answers while the page is hidden: the mark is made there and shows with it.
    {"MarkMadeOnAHiddenPage",
     [](MainWindowRig& rig) {
         ResetEvent(answers.handle);
         TypeFolder(rig, kMissingWord);
         rig.form->SetActivePage(ui::kOptionsPageTag);
         SetEvent(answers.handle);
         AwaitMark(rig, rig.windows().Folder(1), true);
         rig.form->SetActivePage(ui::kWindowsPageTag);
         SetFocus(rig.windows().Folder(1).Handle());
     },
     [](MainWindowRig& rig) {
         SetFolder(rig, kMissingWord);
         AwaitMark(rig, rig.windows().Folder(1), true);
     }},
    // Row 3 holds a number no list offers: Custom ticked and unticked with Space, the mark goes
    // and comes back beside the edit disabled again.
    {"UnlistedMarkBack",
     [](MainWindowRig& rig) {
         SetFocus(rig.windows().CustomBox(3).Handle());
         Press(rig, VK_SPACE);
         EXPECT_FALSE(rig.windows().Folder(3).MarkShown()) << "Custom on";
         Press(rig, VK_SPACE);
         EXPECT_TRUE(rig.windows().Folder(3).MarkShown()) << "Custom off";
     },
     [](MainWindowRig& rig) { SetFocus(rig.windows().CustomBox(3).Handle()); },
     [](RegistrySandbox& sandbox) { sandbox.PlantDword(kBar, L"Place3", 46); }},
    // An Office row, typed into.
    {"OfficeTextTyped",
     [](MainWindowRig& rig) {
         ShowOfficePage(rig);
         SetFocus(rig.office().Folder(2).Handle());
         Type(rig, L"typed");
     },
     [](MainWindowRig& rig) {
         rig.form->SetActivePage(ui::kOfficePageTag);
         rig.office().Folder(2).SetText(L"typed");
         SetFocus(rig.office().Folder(2).Handle());
         SendMessageW(rig.office().Folder(2).Handle(), EM_SETSEL, 5, 5);
     }},
    {"OfficeMarkAppears",
     [](MainWindowRig& rig) {
         ShowOfficePage(rig);
         SetFocus(rig.office().Folder(2).Handle());
         Type(rig, kMissingWord);
         AwaitMark(rig, rig.office().Folder(2), true);
     },
     [](MainWindowRig& rig) {
         rig.form->SetActivePage(ui::kOfficePageTag);
         ui::FolderEdit& edit = rig.office().Folder(2);
         edit.SetText(kMissingWord);
         AwaitMark(rig, edit, true);
         SetFocus(edit.Handle());
         SendMessageW(edit.Handle(), EM_SETSEL, 7, 7);
     }},
};

// The controls of the page that shows, as the driven window has them.
std::vector<HWND> ShownControls(ui::MainWindow& form) {
    std::vector<HWND> controls;
    EnumChildWindows(
        form.FindPage(form.ActivePageTag())->Handle(),
        [](HWND child, LPARAM into) {
            if (IsWindowVisible(child)) {
                reinterpret_cast<std::vector<HWND>*>(into)->push_back(child);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    return controls;
}

void Save(const Picture& picture, const std::string& folder, const std::string& name) {
    SaveBmp(WideFromUtf8(folder + "\\" + name + ".bmp"), picture.width, picture.height,
            picture.pixels);
}

TEST_P(DrawingTest, EveryControlIsDrawnAsInAFreshWindowInTheSameState) {
    const DrawingCase& c = std::get<0>(GetParam());
    if (c.plant) {
        c.plant(sandbox);
    }
    Open(driven);
    ASSERT_FALSE(HasFatalFailure());
    c.drive(driven);
    Settle(*driven.form);
    const Picture drawn = Take(*driven.form);
    // Where each control shows, and what it is, before the window goes.
    struct Shown {
        std::string what;
        RECT place;
    };
    std::vector<Shown> controls;
    for (const HWND control : ShownControls(*driven.form)) {
        RECT place{};
        GetWindowRect(control, &place);
        OffsetRect(&place, -drawn.window.left, -drawn.window.top);
        controls.push_back({Describe(control), place});
    }
    driven.form.reset();

    Open(fresh);
    c.set(fresh);
    RedrawWindow(fresh.form->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle(*fresh.form);
    const Picture expected = Take(*fresh.form);
    ASSERT_EQ(expected.width, drawn.width);
    ASSERT_EQ(expected.height, drawn.height);

    bool same = true;
    for (const Shown& control : controls) {
        const int differing = DifferingPixels(drawn, expected, control.place);
        const RECT& place = control.place;
        EXPECT_EQ(differing, 0) << control.what << " at " << place.left << "," << place.top << " "
                                << place.right - place.left << "x" << place.bottom - place.top;
        same = same && differing == 0;
    }
    const char* shots = std::getenv("LUMENDOCK_DRAWING_SHOTS");
    if (!same || (shots != nullptr && *shots != '\0')) {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        const std::string folder = shots != nullptr && *shots != '\0' ? shots : Utf8FromWide(temp);
        const std::string name = std::string(c.what) + "-" + std::to_string(std::get<1>(GetParam()));
        Save(drawn, folder, name + "-driven");
        Save(expected, folder, name + "-fresh");
        if (!same) {
            ADD_FAILURE() << "pictures in " << folder << ": " << name << "-driven.bmp, -fresh.bmp";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, DrawingTest,
    ::testing::Combine(::testing::ValuesIn(kDrawingCases), ::testing::Values(96u, 144u)),
    [](const ::testing::TestParamInfo<DrawingTest::ParamType>& info) {
        return std::string(std::get<0>(info.param).what) + "At" +
               std::to_string(std::get<1>(info.param));
    });

}  // namespace
}  // namespace lumendock::test
