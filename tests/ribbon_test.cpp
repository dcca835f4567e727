// The ribbon in a plain parent window on the virtual display, driven through the same message loop
// an owner runs (the ribbon's filter, then the dialog manager, then translate and dispatch): its
// buttons, clicks, access letters, key tips, tooltips and painting.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/Text.h"
#include "support/CaseName.h"
#include "support/DibCanvas.h"
#include "support/GdiObjects.h"
#include "support/ModalDialog.h"
#include "ui/ribbon/Ribbon.h"

namespace lumendock::ui {
namespace {

using test::GdiCounterWorks;
using test::LiveGdiObjects;
using test::WindowClass;
using test::WindowText;

// The command ids the buttons send to the parent in WM_COMMAND, numbered on from 201, so kDefaults
// is 202 and kEmail is 209; the cases compare the recorded ids with these.
enum CommandId : int {
    kSave = 201,
    kDefaults,
    kTest,
    kExit,
    kAbout,
    kForums,
    kDonate,
    kWebsite,
    kEmail,
};
// The ribbon's control id, checked with GetDlgCtrlID; a second ribbon made in a case takes
// kRibbonId + 1 or 1, so the two never share an id.
constexpr int kRibbonId = 150;
// The ribbon's size at 96 DPI; every other DPI derives its size from these with MulDiv, e.g. 498
// at 144 DPI gives 498 * 144 / 96 = 747.
constexpr int kWidth96 = 498;
constexpr int kHeight96 = 93;
// Used as the Website button's hint both in Groups() and in kButtons, so the hint checks compare
// the very same text.
constexpr wchar_t kWebsiteAddress[] = L"https://www.example.com/";

// What the main window passes.
std::vector<RibbonGroup> Groups() {
    return {
        {L"Commands",
         {{kSave, L"&Save", L"Save Settings", L"", 4},
          {kDefaults, L"&Defaults", L"Restore to factory default settings", L"D", 1},
          {kTest, L"&Test", L"Tests the settings", L"", 3},
          {kExit, L"E&xit", L"Exit the application", L"X", 10}}},
        {L"Help",
         {{kAbout, L"&About", L"About the application", L"", 7},
          {kForums, L"&Forums", L"Forums for questions, comments, suggestions", L"", 9},
          {kDonate, L"&Donate", L"Donate", L"DO", 5}}},
        {L"Contact Us",
         {{kWebsite, L"&Website", kWebsiteAddress, L"I", 2},
          {kEmail, L"&E-mail", L"Email the developers", L"", 8}}},
    };
}

// The id, caption and hint each button should end up with, used to check the ribbon against
// Groups().
struct ButtonRow {
    int id;
    const wchar_t* caption;
    const wchar_t* hint;
};
// Must list the buttons in the order of Groups() flattened, because the cases pair kButtons[i]
// with the i-th child window and with the i-th tab stop.
const ButtonRow kButtons[] = {
    {kSave, L"&Save", L"Save Settings"},
    {kDefaults, L"&Defaults", L"Restore to factory default settings"},
    {kTest, L"&Test", L"Tests the settings"},
    {kExit, L"E&xit", L"Exit the application"},
    {kAbout, L"&About", L"About the application"},
    {kForums, L"&Forums", L"Forums for questions, comments, suggestions"},
    {kDonate, L"&Donate", L"Donate"},
    {kWebsite, L"&Website", kWebsiteAddress},
    {kEmail, L"&E-mail", L"Email the developers"},
};

// ---------------------------------------------------------------------------------------------
// Pictures and GDI bookkeeping

// The stock icons stand in for the program's pictures.
HIMAGELIST StockImages(UINT dpi) {
    // Icon size 32 at 96 DPI and 48 at 144 DPI, the size the ribbon is given its pictures in.
    const int size = MulDiv(32, static_cast<int>(dpi), 96);
    // Room for 11 images up front and no growth step; ILC_MASK keeps the icons' transparent parts
    // transparent.
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 11, 0);
    const LPCWSTR icons[] = {IDI_APPLICATION, IDI_HAND,     IDI_QUESTION,
                             IDI_EXCLAMATION, IDI_ASTERISK, IDI_WINLOGO};
    // Eleven entries, cycling through the six stock icons by i % 6, so image 6 repeats image 0 and
    // so on.
    for (int i = 0; i < 11; ++i) {
        ImageList_AddIcon(list, LoadIconW(nullptr, icons[i % 6]));
    }
    return list;
}

// A captured painting; the defaulted == compares width, height and every pixel, which is how the
// painting cases tell two states apart.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;  // top-down, 0x00RRGGBB

    // Row-major: pixel (x, y) sits at y * width + x. Callers must keep 0 <= x < width and 0 <= y <
    // height.
    DWORD At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Picture&) const = default;
};

// What one window paints of itself, asked for with WM_PRINTCLIENT into a memory DC of its own
// (a button clips its owner drawing to its client rectangle in device units, so it needs a DC
// without an offset). Also checks that painting put back every object the DC had selected.
Picture RenderWindow(HWND window) {
    // The canvas takes the window's client size, so its pixels line up with the window's client
    // coordinates.
    RECT client{};
    GetClientRect(window, &client);
    test::DibCanvas canvas(client.right, client.bottom);
    const HDC dc = canvas.Dc();
    // The objects the fresh DC starts with, kept to check after painting that the window selected
    // its own back out.
    const HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    const HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
    const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);

    // PRF_CLIENT without PRF_CHILDREN asks only for the window's own client area; Render paints
    // the buttons one by one for that reason.
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);

    // The DC must still hold the canvas's bitmap; otherwise the pixels read below would not be the
    // painting.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), canvas.Bitmap()) << "a bitmap was left selected";
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font) << "a font was left selected";
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush) << "a brush was left selected";
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen) << "a pen was left selected";
    // The pixels are copied out before the canvas goes out of scope.
    return Picture{canvas.Width(), canvas.Height(), canvas.Pixels()};
}

// The ribbon with its buttons, put together from what each paints.
Picture Render(HWND ribbon) {
    // The ribbon's own background and glyph come first; each button's painting is then laid over
    // it at the button's place.
    Picture picture = RenderWindow(ribbon);
    for (HWND child = GetWindow(ribbon, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        SCOPED_TRACE("button " + std::to_string(GetDlgCtrlID(child)));
        RECT rect{};
        GetWindowRect(child, &rect);
        // MapWindowPoints with two points turns the screen rectangle into ribbon client
        // coordinates.
        MapWindowPoints(nullptr, ribbon, reinterpret_cast<POINT*>(&rect), 2);
        const Picture button = RenderWindow(child);
        for (int y = 0; y < button.height; ++y) {
            for (int x = 0; x < button.width; ++x) {
                const int px = rect.left + x;
                const int py = rect.top + y;
                // Pixels that fall outside the ribbon are dropped, e.g. a button pushed partly
                // past the right edge after the ribbon was narrowed to half width.
                if (px >= 0 && px < picture.width && py >= 0 && py < picture.height) {
                    picture.pixels[static_cast<size_t>(py) * picture.width + px] = button.At(x, y);
                }
            }
        }
    }
    return picture;
}

// The smallest rectangle holding every pixel in which two pictures of one size differ.
RECT Difference(const Picture& a, const Picture& b) {
    // Starts inverted (left = width, right = 0), so with no differing pixel left >= right stays
    // true; callers test left < right to see whether anything changed. One differing pixel at (5,
    // 3) gives (5,3)-(6,4). The pictures must have one size, since only a's size is walked.
    RECT box{a.width, a.height, 0, 0};
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.At(x, y) != b.At(x, y)) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
    }
    return box;
}

// The window's rectangle in the client coordinates of `reference`, so button positions in two
// ribbons can be compared.
RECT RectIn(HWND window, HWND reference) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, reference, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The text the tooltip control holds for the ribbon's button.
std::string HintIn(HWND tips, const Ribbon& ribbon, int id) {
    // Room for 256 wide characters; the buffer size goes in wParam so the control copies at most
    // that many.
    wchar_t text[256] = {};
    TTTOOLINFOW tool{};
    // The tool is looked up by owner window and id: the ribbon's window with the button's handle
    // as id, which is how the cases expect the ribbon to register each hint.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = ribbon.Window();
    tool.uId = reinterpret_cast<UINT_PTR>(ribbon.Button(id));
    tool.lpszText = text;
    SendMessageW(tips, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    // Converted to UTF-8 so that gtest can print it and compare it with narrow strings.
    return Utf8FromWide(text);
}

// Formats a rectangle as "(left,top)-(right,bottom)" for failure messages.
std::string Describe(const RECT& r) {
    std::ostringstream text;
    text << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
    return text.str();
}

// ---------------------------------------------------------------------------------------------
// The parent window and the owner's message loop

struct Command {
    // id and code are the low and high words of WM_COMMAND's wParam; source is the control from
    // lParam, which tells ribbon commands apart from the edit's notifications.
    int id;
    int code;
    HWND source;
};

// Registered once per process by the first Open().
constexpr wchar_t kParentClass[] = L"LumendockRibbonTestParent";

// Each case gets a parent window with a ribbon across the top and an edit below it. SetUp opens at
// 96 DPI, RibbonDpiTest at its parameter, and Undisturbed() brings a case back to Reset()'s
// starting point.
class RibbonTest : public ::testing::Test {
protected:
    // The DPI subclass overrides this to open at its own DPI.
    void SetUp() override { Open(96); }
    void TearDown() override { Close(); }

    // Builds the parent window, its tooltip control, the ribbon, the edit and the pictures at one
    // DPI. Close() undoes it, and the glyph case calls Close() and Open() again on one fixture.
    void Open(UINT dpi) {
        // A function-local static, so the class is registered on the first call only, even when
        // Open() runs more than once in a process.
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = &ParentProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            // The system colour index plus one is the usual way to name a system colour as a class
            // brush.
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            wc.lpszClassName = kParentClass;
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        dpi_ = dpi;
        const int width = MulDiv(kWidth96, static_cast<int>(dpi), 96);
        const int height = MulDiv(kHeight96, static_cast<int>(dpi), 96);
        // The client area is the ribbon plus 60 pixels at 96 DPI for the edit; AdjustWindowRect
        // grows that to the window size for the frame style.
        RECT frame{0, 0, width, height + MulDiv(60, static_cast<int>(dpi), 96)};
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        // `this` goes in as the creation parameter; ParentProc stores it at WM_NCCREATE so the
        // window can record into the fixture.
        parent_ =
            CreateWindowExW(0, kParentClass, L"Ribbon test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            40, 40, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                            nullptr, GetModuleHandleW(nullptr), this);
        ASSERT_NE(parent_, nullptr);
        // The window's tooltip control, which the ribbons of a case put their hints into.
        tips_ = ui::CreateTooltipControl(parent_);
        ASSERT_NE(tips_, nullptr);
        // The ribbon fills the top of the client area at the window's DPI and puts its hints into
        // tips_.
        ASSERT_TRUE(
            ribbon_.Create(parent_, kRibbonId, RECT{0, 0, width, height}, dpi, Groups(), tips_));
        // The edit sits 8 pixels below the ribbon with id 300. WS_TABSTOP puts it in the tab order
        // after the ribbon's buttons, and its text "keep" is what the cases check for stray keys.
        edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"keep",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 8, height + 8,
                                width / 2, MulDiv(22, static_cast<int>(dpi), 96), parent_,
                                reinterpret_cast<HMENU>(300), GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(edit_, nullptr);
        // The pictures are made at the window's DPI and owned by the fixture; Close() destroys
        // them after the windows.
        images_ = StockImages(dpi);
        ribbon_.SetImages(images_);
        ribbon_.SetAppGlyph(LoadIconW(nullptr, IDI_WINLOGO));
        // Shown and painted before Reset(), which needs a visible window to take the focus.
        ShowWindow(parent_, SW_SHOW);
        UpdateWindow(parent_);
        Reset();
    }

    // Back to the starting point of every case: no key tips, nothing held, every command
    // enabled, the edit focused with its text and the caret at its end, nothing recorded.
    void Reset() {
        // A made-up click on the edit given only to the ribbon's filter and never dispatched, just
        // to make the ribbon leave key tips and forget Alt.
        MSG click{};
        click.message = WM_LBUTTONDOWN;
        click.hwnd = edit_;
        ribbon_.PreTranslateMessage(click);  // any click ends key tips and forgets a pressed Alt
        // A stray Alt release through the loop, so no Alt press is left pending from the previous
        // case.
        Post(WM_SYSKEYUP, VK_MENU, false);
        // A key release through the default handling clears what Wine remembers of Alt taps.
        Post(WM_KEYUP, VK_SHIFT, false, false);
        // Cases disable a button, e.g. Save or Donate, and the next case must find all nine
        // enabled.
        for (HWND button : Buttons()) {
            EnableWindow(button, TRUE);
        }
        // Restored before the focus moves, so typed letters land after "keep"; key-tip cases
        // expect "keepz" after a typed Z.
        SetWindowTextW(edit_, L"keep");
        FocusEdit();
        Pump();
        // Cleared only after Pump(), so the commands and menu requests caused by resetting are not
        // counted against the case.
        commands_.clear();
        keyMenus_ = 0;
    }

    // Other test programs share the virtual display and may activate a window of theirs at any
    // moment, which takes the activation and the focus from this one. `run` starts from Reset()
    // with the window active; when the window lost the activation meanwhile, it runs again.
    template <typename F>
    auto Undisturbed(F&& run) {
        // Retries until no activation was lost to another window during `run`, or until the 20th
        // try, whose outcome is returned anyway.
        for (int attempt = 1;; ++attempt) {
            TakeActivation();
            Reset();
            // Only deactivations the case did not cause itself count as a disturbance; the leave
            // cases add theirs to ownDeactivations_.
            const int deactivations = deactivations_ - ownDeactivations_;
            auto outcome = run();
            // The loop is run once more after `run`, so a deactivation message still waiting in
            // the queue is counted before the check.
            Pump();
            if (deactivations_ - ownDeactivations_ == deactivations || attempt == 20) {
                return outcome;
            }
            std::printf("another window took the activation: running the case again\n");
            // Backing off for a while of random length lets another program that wants the
            // activation just as much finish its own case first.
            Sleep(static_cast<DWORD>(40 * attempt + std::rand() % 200));
        }
    }

    // Up to 100 tries, 20 ms apart, about two seconds in all. It gives up without failing;
    // Undisturbed's deactivation count then decides whether the case runs again.
    void TakeActivation() {
        for (int i = 0; i < 100; ++i) {
            SetForegroundWindow(parent_);
            SetActiveWindow(parent_);
            Pump();
            if (GetForegroundWindow() == parent_ && GetActiveWindow() == parent_) {
                return;
            }
            Sleep(20);
        }
    }

    // What a case leaves behind.
    struct Outcome {
        std::vector<int> clicks;
        bool inKeyTips = false;
        std::vector<std::wstring> tips;
        std::string editText;
        HWND focus = nullptr;
        int keyMenus = 0;
    };
    // Field order matches Outcome: commands received, key-tip mode, visible key tips, edit text,
    // focused window, window-menu requests.
    Outcome Snapshot() const {
        return {Clicks(),         ribbon_.InKeyTipMode(),
                VisibleKeyTips(), Utf8FromWide(WindowText(edit_)),
                GetFocus(),       keyMenus_};
    }

    // Safe to call twice: handles are cleared once released. Destroying the parent also destroys
    // its child windows, the ribbon's and the edit; the image list goes after them, so no window
    // still holds it while it is destroyed.
    void Close() {
        if (parent_ != nullptr) {
            DestroyWindow(parent_);
            parent_ = nullptr;
        }
        if (images_ != nullptr) {
            ImageList_Destroy(images_);
            images_ = nullptr;
        }
        // Lets messages left by the destruction run before the next Open() or the fixture's end.
        Pump();
    }

    void FocusEdit() {
        SetFocus(edit_);
        // EM_SETSEL 4, 4 puts the caret after the four letters of "keep", so a typed Z appends.
        SendMessageW(edit_, EM_SETSEL, 4, 4);
    }

    // The owner's loop, until the queue is empty.
    void Pump(bool ribbonFilter = true) {
        MSG msg{};
        // At most 10000 messages per call, so a message that keeps posting itself cannot hold the
        // test.
        for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
            // The ribbon's filter must come first: once IsDialogMessage has handled Tab, Enter or
            // Space, the ribbon would no longer see them.
            if (ribbonFilter && ribbon_.PreTranslateMessage(msg)) {
                continue;
            }
            if (parent_ != nullptr && IsDialogMessageW(parent_, &msg)) {
                continue;
            }
            // TranslateMessage makes the WM_CHAR that types a letter into the edit.
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // Posts one keyboard message to the focused window, as the system queue would deliver it,
    // and runs the loop.
    void Post(UINT message, UINT vk, bool alt, bool ribbonFilter = true) {
        // Key data as the system builds it: bits 0-15 hold the repeat count 1, bits 16-23 the scan
        // code, bit 29 marks Alt held, and bits 30 and 31 mark a release. Alt+X down gives 1 |
        // scan << 16 | 1 << 29.
        const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
        LPARAM data = 1 | static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16);
        if (alt) {
            data |= LPARAM{1} << 29;
        }
        if (up) {
            data |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
        }
        const HWND focus = GetFocus();
        // With nothing focused, the key goes to the parent window instead.
        PostMessageW(focus != nullptr ? focus : parent_, message, vk, data);
        Pump(ribbonFilter);
    }

    // Types a script: "{alt}" taps Alt, "{alt+}"/"{alt-}" press and release it, "!X" is X while
    // Alt is held ("!X+" only pressed then, "X-" released after Alt), "{f10}", "{esc}",
    // "{enter}", "{space}", "{tab}" tap those keys, and a single letter or digit taps that key.
    void Type(const std::string& script, bool ribbonFilter = true) {
        // Tokens are separated by whitespace, so "{alt} D O" is three taps.
        std::istringstream tokens(script);
        std::string token;
        while (tokens >> token) {
            // A tap is a press and a release, each followed by a full run of the loop.
            auto tap = [&](UINT vk, bool alt) {
                Post(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, alt, ribbonFilter);
                Post(alt ? WM_SYSKEYUP : WM_KEYUP, vk, alt, ribbonFilter);
            };
            if (token == "{alt}") {
                // The Alt press carries the Alt bit and its release does not, as in the queue's
                // own messages.
                Post(WM_SYSKEYDOWN, VK_MENU, true, ribbonFilter);
                Post(WM_SYSKEYUP, VK_MENU, false, ribbonFilter);
            } else if (token == "{alt+}") {
                Post(WM_SYSKEYDOWN, VK_MENU, true, ribbonFilter);
            } else if (token == "{alt-}") {
                Post(WM_SYSKEYUP, VK_MENU, false, ribbonFilter);
            } else if (token == "{f10}") {
                // F10 comes as a system key without the Alt bit.
                Post(WM_SYSKEYDOWN, VK_F10, false, ribbonFilter);
                Post(WM_SYSKEYUP, VK_F10, false, ribbonFilter);
            } else if (token == "{esc}") {
                tap(VK_ESCAPE, false);
            } else if (token == "{enter}") {
                tap(VK_RETURN, false);
            } else if (token == "{space}") {
                tap(VK_SPACE, false);
            } else if (token == "{tab}") {
                tap(VK_TAB, false);
            } else if (token.size() == 2 && token[0] == '!') {
                // The character serves as the virtual key, which holds for 'A'-'Z' and '0'-'9'
                // only, so scripts use capital letters.
                tap(static_cast<UINT>(token[1]), true);
            } else if (token.size() == 3 && token[0] == '!' && token[2] == '+') {
                Post(WM_SYSKEYDOWN, static_cast<UINT>(token[1]), true, ribbonFilter);
            } else if (token.size() == 2 && token[1] == '-') {
                Post(WM_KEYUP, static_cast<UINT>(token[0]), false, ribbonFilter);
            } else if (token.size() == 1) {
                tap(static_cast<UINT>(token[0]), false);
            } else {
                // An unknown token fails the case, but the rest of the script still runs.
                ADD_FAILURE() << "unknown key " << token;
            }
        }
    }

    // The commands that reached the parent, the edit's own notifications left out.
    std::vector<Command> Received() const {
        std::vector<Command> received;
        std::copy_if(commands_.begin(), commands_.end(), std::back_inserter(received),
                     [&](const Command& command) { return command.source != edit_; });
        return received;
    }
    std::vector<int> Clicks() const {
        std::vector<int> ids;
        for (const Command& command : Received()) {
            ids.push_back(command.id);
        }
        return ids;
    }

    // EnumThreadWindows visits the thread's top-level windows, which the key-tip badges are.
    // Sorted, so the result compares with kAllTips whatever order the badges were made in.
    std::vector<std::wstring> VisibleKeyTips() const {
        std::vector<std::wstring> tips;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM param) -> BOOL {
                if (IsWindowVisible(window) && WindowClass(window) == kKeyTipClassName) {
                    reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(
                        WindowText(window));
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&tips));
        std::sort(tips.begin(), tips.end());
        return tips;
    }

    // The ribbon's child windows in the order GetWindow walks them; the cases expect this to be
    // kButtons' order.
    std::vector<HWND> Buttons() const {
        std::vector<HWND> buttons;
        for (HWND child = GetWindow(ribbon_.Window(), GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            buttons.push_back(child);
        }
        return buttons;
    }

    // Messages sent before WM_NCCREATE find no pointer in GWLP_USERDATA; self is null for them and
    // they go straight to the default handling.
    static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(
                                  reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        }
        auto* self = reinterpret_cast<RibbonTest*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr) {
            // Recorded and swallowed, so clicks never reach the default handling.
            if (message == WM_COMMAND) {
                self->commands_.push_back(
                    {LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
                return 0;
            }
            // Counted, never entered: the menu's modal loop would hold the test.
            if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) {
                ++self->keyMenus_;
                return 0;
            }
            // One switch to another application can count twice here (WM_ACTIVATE and
            // WM_ACTIVATEAPP); only the change of the count matters to Undisturbed.
            if ((message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) ||
                (message == WM_ACTIVATEAPP && wParam == FALSE)) {
                ++self->deactivations_;
            }
        }
        // Every message, recorded or not, except the two swallowed above, still gets the default
        // handling.
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // The DPI last passed to Open(), which the cases scale their expected sizes by.
    UINT dpi_ = 96;
    HWND parent_ = nullptr;
    HWND tips_ = nullptr;  // goes with parent_
    HWND edit_ = nullptr;
    HIMAGELIST images_ = nullptr;
    Ribbon ribbon_;
    // Every WM_COMMAND the parent got since Reset(), the edit's notifications included.
    std::vector<Command> commands_;
    int keyMenus_ = 0;
    // Grows across the whole fixture and is never reset; only differences are used.
    int deactivations_ = 0;
    int ownDeactivations_ = 0;  // the ones a case causes itself
};

// ---------------------------------------------------------------------------------------------
// The buttons

TEST_F(RibbonTest, NineRealButtonsInGroupOrderWithCaptionsIdsAndTabStops) {
    const HWND ribbon = ribbon_.Window();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(GetDlgCtrlID(ribbon), kRibbonId);
    // WS_EX_CONTROLPARENT lets the dialog manager walk into the ribbon's children for Tab and
    // access letters.
    EXPECT_TRUE(GetWindowLongPtrW(ribbon, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    EXPECT_TRUE(GetWindowLongPtrW(ribbon, GWL_STYLE) & WS_CLIPCHILDREN);

    // The application glyph is painted, not a window: nothing but the nine buttons.
    const std::vector<HWND> buttons = Buttons();
    ASSERT_EQ(buttons.size(), std::size(kButtons));
    RECT client{};
    GetClientRect(ribbon, &client);
    // The right edge of the previous button; each next button must start at or past it, which
    // checks both the order and that no two overlap.
    LONG right = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const ButtonRow& row = kButtons[i];
        const HWND button = buttons[i];
        SCOPED_TRACE(Utf8FromWide(row.caption));
        EXPECT_EQ(ribbon_.Button(row.id), button);
        EXPECT_EQ(GetDlgCtrlID(button), row.id);
        EXPECT_EQ(WindowClass(button), L"Button");
        EXPECT_EQ(Utf8FromWide(WindowText(button)), Utf8FromWide(row.caption));
        const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
        EXPECT_EQ(style & BS_TYPEMASK, BS_OWNERDRAW);
        EXPECT_TRUE(style & WS_TABSTOP);
        EXPECT_TRUE(IsWindowVisible(button));
        // Left to right in the table's order, side by side, all inside the ribbon's designed
        // width: at 498 pixels nothing is clipped.
        const RECT rect = RectIn(button, ribbon);
        EXPECT_GE(rect.left, right) << Describe(rect);
        EXPECT_LE(rect.right, client.right) << Describe(rect);
        EXPECT_GE(rect.top, 0);
        EXPECT_LE(rect.bottom, client.bottom);
        right = rect.right;
    }
    // An id the ribbon does not have gives no button.
    EXPECT_EQ(ribbon_.Button(12345), nullptr);

    // Made where they belong: laying the ribbon out again moves none of them.
    std::vector<RECT> made;
    for (const HWND button : buttons) {
        made.push_back(RectIn(button, ribbon));
    }
    // The same size again, so any button that moves was not placed where it belongs when made.
    SendMessageW(ribbon, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    for (size_t i = 0; i < buttons.size(); ++i) {
        const RECT now = RectIn(buttons[i], ribbon);
        EXPECT_TRUE(EqualRect(&made[i], &now))
            << Utf8FromWide(kButtons[i].caption) << " made at " << Describe(made[i]);
    }
}

TEST_F(RibbonTest, TabWalksFromTheEditThroughTheButtonsInOrder) {
    std::vector<HWND> walk;
    HWND stop = edit_;
    // Nine buttons and one more step, which must wrap back to the edit: ten stops.
    for (size_t i = 0; i <= std::size(kButtons); ++i) {
        stop = GetNextDlgTabItem(parent_, stop, FALSE);
        walk.push_back(stop);
    }
    std::vector<HWND> expected = Buttons();
    expected.push_back(edit_);
    EXPECT_EQ(walk, expected);

    // And the loop's Tab key does that walk.
    const auto [first, second] = Undisturbed([&] {
        Type("{tab}");
        const HWND afterOne = GetFocus();
        Type("{tab}");
        return std::pair(afterOne, GetFocus());
    });
    EXPECT_EQ(first, ribbon_.Button(kSave));
    EXPECT_EQ(second, ribbon_.Button(kDefaults));
}

// The ways a button can be pressed; each case runs its way on all nine buttons.
enum class ClickBy { Message, Space, Enter, Mouse, DoubleClick };

struct ClickCase {
    const char* what;
    ClickBy by;
    // The WM_COMMAND count expected for one button: 1, or 2 for a double click.
    size_t clicks;
};

const ClickCase kClickCases[] = {
    {"BM_CLICK", ClickBy::Message, 1},
    {"Space on the focused button", ClickBy::Space, 1},
    // Through the dialog manager Enter would become the parent's IDOK.
    {"Enter on the focused button", ClickBy::Enter, 1},
    {"mouse press and release", ClickBy::Mouse, 1},
    // An owner-drawn button turns a quick second click into a double-click notification.
    {"double click counts twice", ClickBy::DoubleClick, 2},
};

class RibbonClickTest : public RibbonTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(RibbonClickTest, ReachesTheParentAsTheCommandOfThatButton) {
    const ClickCase& c = GetParam();
    for (const ButtonRow& row : kButtons) {
        SCOPED_TRACE(Utf8FromWide(row.caption));
        const HWND button = ribbon_.Button(row.id);
        const std::vector<Command> received = Undisturbed([&] {
            // The point (10, 10) in the button's client coordinates, inside each of the nine
            // buttons.
            const LPARAM centre = MAKELPARAM(10, 10);
            switch (c.by) {
                case ClickBy::Message:
                    SendMessageW(button, BM_CLICK, 0, 0);
                    break;
                case ClickBy::Space:
                    // Post() sends keys to the focused window, so the button is focused before
                    // typing.
                    SetFocus(button);
                    Type("{space}");
                    break;
                case ClickBy::Enter:
                    SetFocus(button);
                    Type("{enter}");
                    break;
                case ClickBy::Mouse:
                    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, centre);
                    PostMessageW(button, WM_LBUTTONUP, 0, centre);
                    break;
                case ClickBy::DoubleClick:
                    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, centre);
                    PostMessageW(button, WM_LBUTTONUP, 0, centre);
                    // The double-click message is posted directly, so it arrives as the second
                    // press whatever the timing.
                    PostMessageW(button, WM_LBUTTONDBLCLK, MK_LBUTTON, centre);
                    PostMessageW(button, WM_LBUTTONUP, 0, centre);
                    break;
            }
            Pump();
            return Received();
        });
        // ASSERT stops the case at the first button with the wrong count, so later buttons are not
        // reported.
        ASSERT_EQ(received.size(), c.clicks);
        for (const Command& command : received) {
            // The 1-based position of the command, from its distance to the vector's start.
            SCOPED_TRACE("click " + std::to_string(&command - received.data() + 1));
            EXPECT_EQ(command.id, row.id);
            EXPECT_EQ(command.code, BN_CLICKED);
            EXPECT_EQ(command.source, button);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RibbonClickTest, ::testing::ValuesIn(kClickCases),
                         test::CaseName());

// The ribbon shares the window's tooltip control and holds one tool per button.
TEST_F(RibbonTest, TooltipsCarryTheHints) {
    const HWND tips = ribbon_.Tooltips();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(WindowClass(tips), TOOLTIPS_CLASSW);
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0),
              static_cast<LRESULT>(std::size(kButtons)));
    for (const ButtonRow& row : kButtons) {
        EXPECT_EQ(HintIn(tips, ribbon_, row.id), Utf8FromWide(row.hint))
            << Utf8FromWide(row.caption);
    }
}

// The ribbon puts its hints into the window's tooltip control beside the window's other tools,
// and takes them out again when it goes, leaving the control.
TEST_F(RibbonTest, SharedTooltipsCarryTheHintsAndOutliveTheRibbon) {
    // A second tooltip control made here and destroyed here, to see that the ribbon leaves another
    // owner's tools and the control itself alone.
    const HWND tips =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent_,
                        nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(tips, nullptr);
    wchar_t otherText[] = L"the window's own";
    TTTOOLINFOW other{};
    other.cbSize = TTTOOLINFOW_V2_SIZE;
    // TTF_IDISHWND: the tool is the edit window itself, registered under the parent.
    other.uFlags = TTF_IDISHWND;
    other.hwnd = parent_;
    other.uId = reinterpret_cast<UINT_PTR>(edit_);
    other.lpszText = otherText;
    ASSERT_TRUE(SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&other)));

    const int width = MulDiv(kWidth96, static_cast<int>(dpi_), 96);
    const int height = MulDiv(kHeight96, static_cast<int>(dpi_), 96);
    {
        Ribbon second;
        // A second ribbon below the first, with its own id, putting its hints into this control.
        ASSERT_TRUE(second.Create(parent_, kRibbonId + 1, RECT{0, height, width, 2 * height}, dpi_,
                                  Groups(), tips));
        EXPECT_EQ(second.Tooltips(), tips);
        // Nine hints beside the one tool already there.
        EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0),
                  static_cast<LRESULT>(std::size(kButtons) + 1));
        for (const ButtonRow& row : kButtons) {
            EXPECT_EQ(HintIn(tips, second, row.id), Utf8FromWide(row.hint))
                << Utf8FromWide(row.caption);
        }
    }
    // The scope has ended, so `second` is destroyed by now.
    ASSERT_TRUE(IsWindow(tips)) << "the ribbon destroyed a tooltip control it does not own";
    // Only the window's own tool is left; the nine hints went with the ribbon.
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
    wchar_t text[256] = {};
    other.lpszText = text;
    // The same tool record is reused to ask for the remaining tool's text.
    SendMessageW(tips, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(Utf8FromWide(text), Utf8FromWide(otherText));
    DestroyWindow(tips);
}

// ---------------------------------------------------------------------------------------------
// Alt with a letter

enum class Start { Edit, Save, Defaults, Donate };

// An access-letter case: where the focus starts, the keys typed, the commands expected and where
// the focus must end.
struct AccessCase {
    const char* what;
    Start focus;
    const char* keys;
    std::vector<int> commands;
    Start focusAfter;
    // 0 means nothing is disabled; command ids start at 201, so 0 never names one.
    int disabled = 0;  // a command disabled beforehand
};

// Keys are held as "{alt+} !X {alt-}": Alt goes down, the letter goes down and up under it, then
// Alt goes up.
const AccessCase kAccessCases[] = {
    {"S runs Save", Start::Edit, "{alt+} !S {alt-}", {kSave}, Start::Edit},
    {"T runs Test", Start::Edit, "{alt+} !T {alt-}", {kTest}, Start::Edit},
    {"X runs Exit", Start::Edit, "{alt+} !X {alt-}", {kExit}, Start::Edit},
    {"A runs About", Start::Edit, "{alt+} !A {alt-}", {kAbout}, Start::Edit},
    {"F runs Forums", Start::Edit, "{alt+} !F {alt-}", {kForums}, Start::Edit},
    {"W runs Website", Start::Edit, "{alt+} !W {alt-}", {kWebsite}, Start::Edit},
    {"E runs E-mail", Start::Edit, "{alt+} !E {alt-}", {kEmail}, Start::Edit},
    {"X runs Exit from a focused button", Start::Save, "{alt+} !X {alt-}", {kExit}, Start::Save},
    {"two letters under one Alt run both",
     Start::Edit,
     "{alt+} !S !T {alt-}",
     {kSave, kTest},
     Start::Edit},
    // D belongs to Defaults and Donate: it only moves the focus on, as duplicate mnemonics do.
    {"D from the edit focuses Defaults", Start::Edit, "{alt+} !D {alt-}", {}, Start::Defaults},
    {"D from Defaults focuses Donate", Start::Defaults, "{alt+} !D {alt-}", {}, Start::Donate},
    {"D from Donate wraps to Defaults", Start::Donate, "{alt+} !D {alt-}", {}, Start::Defaults},
    {"D twice from the edit reaches Donate", Start::Edit, "{alt+} !D !D {alt-}", {}, Start::Donate},
    {"D with Donate disabled runs Defaults",
     Start::Edit,
     "{alt+} !D {alt-}",
     {kDefaults},
     Start::Edit,
     kDonate},
    {"S with Save disabled does nothing", Start::Edit, "{alt+} !S {alt-}", {}, Start::Edit, kSave},
    {"Q belongs to no command", Start::Edit, "{alt+} !Q {alt-}", {}, Start::Edit},
};

class RibbonAccessTest : public RibbonTest, public ::testing::WithParamInterface<AccessCase> {
protected:
    // The window a Start names; the edit is the usual starting point.
    HWND Window(Start start) {
        switch (start) {
            case Start::Edit:
                return edit_;
            case Start::Save:
                return ribbon_.Button(kSave);
            case Start::Defaults:
                return ribbon_.Button(kDefaults);
            case Start::Donate:
                return ribbon_.Button(kDonate);
        }
        // Reached only with a value outside the enum.
        return nullptr;
    }
};

TEST_P(RibbonAccessTest, RunsTheOneCommandOrMovesTheFocus) {
    const AccessCase& c = GetParam();
    const Outcome o = Undisturbed([&] {
        // Disabled before the focus is set, so the key goes out with the button already disabled.
        if (c.disabled != 0) {
            EnableWindow(ribbon_.Button(c.disabled), FALSE);
        }
        SetFocus(Window(c.focus));
        Type(c.keys);
        return Snapshot();
    });
    EXPECT_EQ(o.clicks, c.commands);
    EXPECT_EQ(o.focus, Window(c.focusAfter));
    // A letter typed under Alt must never reach the edit as text.
    EXPECT_EQ(o.editText, "keep");
    EXPECT_EQ(o.keyMenus, 0) << "releasing Alt opened the window menu";
    EXPECT_FALSE(o.inKeyTips);
}

INSTANTIATE_TEST_SUITE_P(Cases, RibbonAccessTest, ::testing::ValuesIn(kAccessCases),
                         test::CaseName());

// ---------------------------------------------------------------------------------------------
// Key tips

const std::vector<std::wstring> kAllTips = {L"A", L"D", L"DO", L"E", L"F", L"I", L"S", L"T", L"X"};

// A key-tip case: the keys typed from a state without key tips, the commands run, whether key-tip
// mode is still on and the tips still shown.
struct KeyTipCase {
    const char* what;
    // Starting on a focused Save button checks that Enter and Space go to the key tips rather than
    // the button.
    bool focusOnSave;  // otherwise on the edit
    const char* keys;
    std::vector<int> commands;
    bool stillInKeyTips;
    std::vector<std::wstring> tipsShown;
    const char* editText = "keep";  // a "Z" typed after leaving shows that typing works again
};

// A typed Z after leaving key tips must land in the edit, giving "keepz"; without it, "keep" shows
// that no key reached the edit.
const KeyTipCase kKeyTipCases[] = {
    {"Alt tap shows every key tip", false, "{alt}", {}, true, kAllTips},
    {"X runs Exit", false, "{alt} X", {kExit}, false, {}},
    {"I runs Website", false, "{alt} I", {kWebsite}, false, {}},
    {"an access letter is the tip of a command without one", false, "{alt} S", {kSave}, false, {}},
    {"D keeps the tips that go on with D", false, "{alt} D", {}, true, {L"D", L"DO"}},
    {"D then O runs Donate", false, "{alt} D O", {kDonate}, false, {}},
    {"D then Enter runs Defaults", false, "{alt} D {enter}", {kDefaults}, false, {}},
    {"D then Space runs Defaults", false, "{alt} D {space}", {kDefaults}, false, {}},
    {"Escape leaves", false, "{alt} {esc} Z", {}, false, {}, "keepz"},
    {"Escape steps back one letter", false, "{alt} D {esc}", {}, true, kAllTips},
    {"Escape after stepping back runs nothing", false, "{alt} D {esc} X", {kExit}, false, {}},
    {"a key no tip starts with leaves", false, "{alt} Q Z", {}, false, {}, "keepz"},
    {"a second letter no tip goes on with leaves", false, "{alt} D Q Z", {}, false, {}, "keepz"},
    {"Enter with nothing typed leaves", false, "{alt} {enter}", {}, false, {}},
    {"Tab leaves", false, "{alt} {tab} Z", {}, false, {}, "keepz"},
    {"another Alt tap leaves", false, "{alt} {alt} Z", {}, false, {}, "keepz"},
    {"F10 shows the key tips too", false, "{f10} X", {kExit}, false, {}},
    {"a letter held with Alt counts as typed", false, "{alt} {alt+} !X {alt-}", {kExit}, false, {}},
    {"X runs Exit from a focused button", true, "{alt} X", {kExit}, false, {}},
    {"Enter runs Defaults, not the focused button",
     true,
     "{alt} D {enter}",
     {kDefaults},
     false,
     {}},
    {"Space leaves without pressing the focused button", true, "{alt} {space}", {}, false, {}},
};

class RibbonKeyTipTest : public RibbonTest, public ::testing::WithParamInterface<KeyTipCase> {};

TEST_P(RibbonKeyTipTest, TypedLettersPickTheCommand) {
    const KeyTipCase& c = GetParam();
    const HWND focus = c.focusOnSave ? ribbon_.Button(kSave) : edit_;
    const Outcome o = Undisturbed([&] {
        SetFocus(focus);
        Type(c.keys);
        return Snapshot();
    });
    EXPECT_EQ(o.clicks, c.commands);
    EXPECT_EQ(o.inKeyTips, c.stillInKeyTips);
    EXPECT_EQ(o.tips, c.tipsShown);
    EXPECT_EQ(o.editText, c.editText) << "a key reached the edit";
    // Key tips never move the focus, whatever is typed.
    EXPECT_EQ(o.focus, focus);
    EXPECT_EQ(o.keyMenus, 0) << "the window menu opened";
}

INSTANTIATE_TEST_SUITE_P(Cases, RibbonKeyTipTest, ::testing::ValuesIn(kKeyTipCases),
                         test::CaseName());

// Badges are read at their screen positions and compared with the buttons' screen rectangles.
TEST_F(RibbonTest, KeyTipsSitAtTheBottomCentreOfTheirButtons) {
    struct Badge {
        std::wstring tip;
        RECT rect;
        LONG_PTR exStyle;
    };
    const auto [badges, active] = Undisturbed([&] {
        Type("{alt}");
        std::vector<Badge> found;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM param) -> BOOL {
                if (IsWindowVisible(window) && WindowClass(window) == kKeyTipClassName) {
                    Badge badge{WindowText(window), {}, GetWindowLongPtrW(window, GWL_EXSTYLE)};
                    GetWindowRect(window, &badge.rect);
                    reinterpret_cast<std::vector<Badge>*>(param)->push_back(badge);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return std::pair(found, GetActiveWindow());
    });
    ASSERT_EQ(badges.size(), std::size(kButtons));
    for (const Badge& badge : badges) {
        SCOPED_TRACE(Utf8FromWide(badge.tip));
        const RECT& badgeRect = badge.rect;
        // Each badge is centred under exactly one button, straddling its bottom edge.
        int under = 0;
        for (HWND button : Buttons()) {
            RECT rect{};
            GetWindowRect(button, &rect);
            // The badge's centre must be within one pixel of the button's centre, which allows for
            // halving an odd width.
            const LONG centre = (badgeRect.left + badgeRect.right) / 2;
            // The badge starts above the button's bottom edge and ends below it.
            if (std::abs(centre - (rect.left + rect.right) / 2) <= 1 &&
                badgeRect.top < rect.bottom && badgeRect.bottom > rect.bottom) {
                ++under;
            }
        }
        // Exactly one button per badge, so no badge sits between two buttons or under none.
        EXPECT_EQ(under, 1) << Describe(badgeRect);
        // They never take the activation away from the window.
        EXPECT_TRUE(badge.exStyle & WS_EX_NOACTIVATE);
    }
    // Showing the badges leaves the parent window active.
    EXPECT_EQ(active, parent_);
}

// A way to leave key tips, given the parent and the edit.
struct LeaveCase {
    const char* what;
    void (*act)(HWND parent, HWND edit);
};

// Posted or sent directly, so each reaches the window through the loop or its procedure as the
// system would deliver it.
const LeaveCase kLeaveCases[] = {
    {"a click", [](HWND, HWND edit) { PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, 0); }},
    // Nowhere in particular: on the caption the default handling would start a modal move.
    {"a click outside the client area",
     [](HWND parent, HWND) { PostMessageW(parent, WM_NCLBUTTONDOWN, HTNOWHERE, 0); }},
    {"another application activated",
     [](HWND parent, HWND) { SendMessageW(parent, WM_ACTIVATEAPP, FALSE, 0); }},
    {"another window activated",
     [](HWND parent, HWND) { SendMessageW(parent, WM_ACTIVATE, WA_INACTIVE, 0); }},
    {"the window moved",
     [](HWND parent, HWND) {
         // A move by 10 pixels without resizing or activating.
         RECT rect{};
         GetWindowRect(parent, &rect);
         SetWindowPos(parent, nullptr, rect.left + 10, rect.top, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
     }},
};

class RibbonLeaveTest : public RibbonTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(RibbonLeaveTest, KeyTipsGoAway) {
    const auto [entered, o] = Undisturbed([&] {
        Type("{alt}");
        const bool inKeyTips = ribbon_.InKeyTipMode();
        // Deactivations counted before the action, so those the action itself causes can be told
        // apart.
        const int mark = deactivations_;
        GetParam().act(parent_, edit_);
        Pump();
        // The two activation cases deactivate the window on purpose; adding them here keeps
        // Undisturbed from running the case again.
        ownDeactivations_ += deactivations_ - mark;
        const Outcome left = Snapshot();
        // Letters type again.
        TakeActivation();
        FocusEdit();
        Type("Z");
        // Only the key-tip state, the badges left and the edit's text are filled in; the other
        // fields keep their defaults.
        return std::pair(inKeyTips,
                         Outcome{{}, left.inKeyTips, left.tips, Utf8FromWide(WindowText(edit_))});
    });
    ASSERT_TRUE(entered);
    EXPECT_FALSE(o.inKeyTips);
    EXPECT_EQ(o.tips, std::vector<std::wstring>{});
    EXPECT_EQ(o.editText, "keepz");
}

INSTANTIATE_TEST_SUITE_P(Cases, RibbonLeaveTest, ::testing::ValuesIn(kLeaveCases),
                         test::CaseName());

// First checks that the test can see the window menu at all, then that the ribbon keeps these keys
// from opening it.
TEST_F(RibbonTest, AltAndF10DoNotOpenTheWindowMenu) {
    // Without the ribbon's filter the same keys open the menu: the check below can see it.
    for (const char* keys : {"{alt}", "{f10}"}) {
        SCOPED_TRACE(keys);
        const int menus = Undisturbed([&] {
            // Without the ribbon's filter, an Alt or F10 tap reaches the default handling, which
            // asks for the window menu; ParentProc counts that.
            Type(keys, false);
            return keyMenus_;
        });
        ASSERT_EQ(menus, 1) << "the test cannot see the menu open";
    }
    // Taps, double taps, letters held under Alt, a letter released after Alt, and a letter no
    // command has.
    for (const char* keys :
         {"{alt}", "{alt} {esc}", "{alt} {alt}", "{f10}", "{f10} {f10}", "{alt+} !X {alt-}",
          "{alt+} !X+ {alt-} X-", "{alt} {alt+} !Q {alt-}"}) {
        SCOPED_TRACE(keys);
        const int menus = Undisturbed([&] {
            Type(keys);
            return keyMenus_;
        });
        EXPECT_EQ(menus, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Painting

class RibbonDpiTest : public RibbonTest, public ::testing::WithParamInterface<UINT> {
protected:
    // Opens at the parameter's DPI instead of 96.
    void SetUp() override { Open(GetParam()); }
};

TEST_P(RibbonDpiTest, PaintsHoverPressedFocusAndAccessLetters) {
    const HWND save = ribbon_.Button(kSave);
    struct Pictures {
        Picture plain, hot, left, pressed, focused, altHeld, altReleased;
    };
    const Pictures p = Undisturbed([&] {
        Pictures taken;
        taken.plain = Render(ribbon_.Window());
        // Sent directly at (4, 4), inside the button, to make it hot without a real mouse.
        SendMessageW(save, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
        taken.hot = Render(ribbon_.Window());
        SendMessageW(save, WM_MOUSELEAVE, 0, 0);
        taken.left = Render(ribbon_.Window());
        // BM_SETSTATE TRUE gives the button its pushed look without a click.
        SendMessageW(save, BM_SETSTATE, TRUE, 0);
        taken.pressed = Render(ribbon_.Window());
        SendMessageW(save, BM_SETSTATE, FALSE, 0);
        SetFocus(save);
        taken.focused = Render(ribbon_.Window());
        FocusEdit();
        // Alt pressed and held, with the edit focused.
        Type("{alt+}");
        taken.altHeld = Render(ribbon_.Window());
        // Q belongs to no command, so releasing Alt after it brings no key tips.
        Type("!Q {alt-}");
        taken.altReleased = Render(ribbon_.Window());
        return taken;
    });
    ASSERT_GT(p.plain.width, 0);

    // Hovering changes that button's pixels and no others; leaving puts them back.
    const RECT changed = Difference(p.plain, p.hot);
    const RECT saveRect = RectIn(save, ribbon_.Window());
    EXPECT_LT(changed.left, changed.right) << "hovering drew nothing";
    EXPECT_TRUE(changed.left >= saveRect.left && changed.right <= saveRect.right &&
                changed.top >= saveRect.top && changed.bottom <= saveRect.bottom)
        << Describe(changed) << " outside " << Describe(saveRect);
    EXPECT_TRUE(p.left == p.plain) << "the hover stayed";

    // Pressed and focused each look different from plain and from each other.
    EXPECT_FALSE(p.pressed == p.plain);
    EXPECT_FALSE(p.focused == p.plain);
    EXPECT_FALSE(p.pressed == p.focused);
    EXPECT_FALSE(p.hot == p.focused);

    // Holding Alt shows the access letters (unless the system shows them at all times).
    BOOL cuesAlways = FALSE;
    SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cuesAlways, 0);
    // When the system always shows access letters, holding Alt changes nothing, so the pictures
    // must be equal exactly then.
    EXPECT_EQ(p.altHeld == p.plain, cuesAlways != FALSE);
    EXPECT_TRUE(p.altReleased == p.plain) << "the access letters stayed";
}

TEST_P(RibbonDpiTest, PaintingLeavesNoGdiObjectsBehind) {
    if (!GdiCounterWorks()) {
        GTEST_SKIP() << "GDI handle table unreadable here";
    }
    const HWND save = ribbon_.Button(kSave);
    // One round through hover, pressed, disabled, focused, key tips, double DPI and back, ending
    // with a full repaint.
    auto everyState = [&] {
        SendMessageW(save, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
        Render(ribbon_.Window());
        SendMessageW(save, WM_MOUSELEAVE, 0, 0);
        SendMessageW(save, BM_SETSTATE, TRUE, 0);
        Render(ribbon_.Window());
        SendMessageW(save, BM_SETSTATE, FALSE, 0);
        EnableWindow(save, FALSE);
        Render(ribbon_.Window());
        EnableWindow(save, TRUE);
        SetFocus(save);
        Render(ribbon_.Window());
        FocusEdit();
        Type("{alt} D");  // the badges paint themselves on screen
        // The first Escape steps back from "D" to every tip, the second leaves key tips.
        Type("{esc} {esc}");
        // Painting at twice the DPI, then back, so the ribbon's DPI-sized objects are made and
        // replaced.
        ribbon_.SetDpi(dpi_ * 2);
        Render(ribbon_.Window());
        ribbon_.SetDpi(dpi_);
        RedrawWindow(parent_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
    };
    const auto [before, after] = Undisturbed([&] {
        // Wine's cache of window DCs (a DC, a region and a bitmap each) grows over the first
        // two rounds and then holds.
        everyState();
        everyState();
        // GdiCounterWorks() was checked above, so the count can be read here.
        const int counted = *LiveGdiObjects();
        everyState();
        everyState();
        return std::pair(counted, *LiveGdiObjects());
    });
    // Two more rounds must end at the same count of live GDI objects as after the first two.
    EXPECT_EQ(after, before);
}

TEST_P(RibbonDpiTest, ScalesEverySizeWithTheDpi) {
    // The same ribbon at 96 DPI, then switched to this window's DPI, matches the one created at
    // it: sizes scale, and the font too (the captions decide the widths).
    Ribbon small;
    const int width = MulDiv(kWidth96, static_cast<int>(dpi_), 96);
    const int height = MulDiv(kHeight96, static_cast<int>(dpi_), 96);
    ASSERT_TRUE(
        small.Create(parent_, kRibbonId + 1, RECT{0, 0, kWidth96, kHeight96}, 96, Groups(), tips_));
    const RECT smallSave = RectIn(small.Button(kSave), small.Window());
    const RECT smallEmail = RectIn(small.Button(kEmail), small.Window());
    // The DPI first, then the bounds at the new size, the order a window follows when its DPI
    // changes.
    small.SetDpi(dpi_);
    small.SetBounds(RECT{0, 0, width, height});
    for (const ButtonRow& row : kButtons) {
        // Compared as text so a failure prints both rectangles.
        EXPECT_EQ(Describe(RectIn(small.Button(row.id), small.Window())),
                  Describe(RectIn(ribbon_.Button(row.id), ribbon_.Window())))
            << Utf8FromWide(row.caption);
    }
    const RECT save = RectIn(ribbon_.Button(kSave), ribbon_.Window());
    const RECT email = RectIn(ribbon_.Button(kEmail), ribbon_.Window());
    // Scales a 96 DPI size to this DPI, e.g. 60 pixels become 90 at 144 DPI.
    const auto scaled = [&](LONG value) { return MulDiv(value, static_cast<int>(dpi_), 96); };
    EXPECT_NEAR(save.bottom - save.top, scaled(smallSave.bottom - smallSave.top), 1);
    EXPECT_NEAR(save.top, scaled(smallSave.top), 1);
    // Text widths do not scale exactly with the font size (hinting): a few per cent.
    EXPECT_NEAR(email.right, scaled(smallEmail.right), scaled(smallEmail.right) / 25);
    // The E-mail button ends the row, so its right edge shows whether all nine fit.
    EXPECT_LE(email.right, width) << "the ribbon does not fit its designed width";
}

TEST_P(RibbonDpiTest, PaintsAsANewRibbonAfterItsGlyphOrDpiChanged) {
    // The ribbon keeps its background between paintings; after a change it must look exactly
    // like a ribbon made with that change from the start.
    const HICON otherGlyph = LoadIconW(nullptr, IDI_APPLICATION);
    const int width = MulDiv(kWidth96, static_cast<int>(dpi_), 96);
    const int height = MulDiv(kHeight96, static_cast<int>(dpi_), 96);
    struct Case {
        const char* change;
        UINT dpi;
        HICON glyph;
    };
    const Case cases[] = {
        {"another glyph", dpi_, otherGlyph},
        {"twice the DPI", dpi_ * 2, LoadIconW(nullptr, IDI_WINLOGO)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each change starts from a newly opened window and ribbon.
        Close();
        Open(dpi_);
        // This painting builds the background the ribbon keeps, which the change must then
        // replace.
        Render(ribbon_.Window());  // painted once before the change
        ribbon_.SetAppGlyph(c.glyph);
        ribbon_.SetDpi(c.dpi);
        const Picture changed = Render(ribbon_.Window());

        // Made with the change from the start, as the picture to match; its painting goes into
        // memory DCs, so it does not disturb the first ribbon's.
        Ribbon fresh;
        ASSERT_TRUE(fresh.Create(parent_, kRibbonId + 1, RECT{0, 0, width, height}, c.dpi, Groups(),
                                 tips_));
        // The same image list as the fixture's ribbon, so only the glyph or the DPI differs
        // between the two.
        fresh.SetImages(images_);
        fresh.SetAppGlyph(c.glyph);
        const Picture expected = Render(fresh.Window());
        // Same width first, since Difference() and == need pictures of one size.
        ASSERT_EQ(changed.width, expected.width) << c.change;
        EXPECT_TRUE(changed == expected)
            << c.change << ": differs in " << Describe(Difference(changed, expected));
    }
}

TEST_P(RibbonDpiTest, CreatingAndDestroyingLeavesNoGdiObjects) {
    if (!GdiCounterWorks()) {
        GTEST_SKIP() << "GDI handle table unreadable here";
    }
    const auto [before, after] = Undisturbed([&] {
        // One ribbon first: the button class and the tooltips set themselves up once per
        // process.
        {
            Ribbon warmUp;
            EXPECT_TRUE(warmUp.Create(parent_, 1, RECT{0, 0, 100, 50}, dpi_, Groups(), tips_));
            Render(warmUp.Window());
        }
        Pump();
        // Counted after the warm-up ribbon is gone and its messages have run.
        const int counted = *LiveGdiObjects();
        {
            Ribbon ribbon;
            EXPECT_TRUE(ribbon.Create(parent_, 1, RECT{0, 0, 100, 50}, dpi_, Groups(), tips_));
            Render(ribbon.Window());
            // A change of DPI as well, so the objects it makes and replaces are counted too.
            ribbon.SetDpi(dpi_ * 2);
            Render(ribbon.Window());
        }
        Pump();
        return std::pair(counted, *LiveGdiObjects());
    });
    // Making, painting, changing the DPI of and destroying a ribbon leaves the count as it was.
    EXPECT_EQ(after, before);
}

// A command that asks for approval carries the system's shield over its picture's lower-right
// corner, at the DPI's small-icon size, and says so in its hint; taken off, nothing of it stays.
TEST_P(RibbonDpiTest, AShieldMarksThePictureAndTheHintOfItsCommandOnly) {
    const HWND tips = ribbon_.Tooltips();
    const auto [plain, shielded, unshielded] = Undisturbed([&] {
        const Picture before = Render(ribbon_.Window());
        ribbon_.SetShield(kDefaults, true);
        const Picture marked = Render(ribbon_.Window());
        ribbon_.SetShield(kDefaults, false);
        return std::tuple(before, marked, Render(ribbon_.Window()));
    });
    const RECT button = RectIn(ribbon_.Button(kDefaults), ribbon_.Window());
    // Picture 32 and shield 16 at 96 DPI, 48 and 24 at 144; the picture starts 4 pixels (scaled)
    // below the button's top.
    const int picture = MulDiv(32, static_cast<int>(dpi_), 96);
    const int shield = MulDiv(16, static_cast<int>(dpi_), 96);
    const int centreX = (button.left + button.right) / 2;
    const int pictureTop = button.top + MulDiv(4, static_cast<int>(dpi_), 96);
    // The lower-right quarter of the centred picture, plus a quarter shield's overhang to the
    // right. At 96 DPI that is x from the centre to the centre + 20, and y from the top + 20 to
    // the top + 36.
    const RECT corner{centreX, pictureTop + picture / 2, centreX + picture / 2 + shield / 4,
                      pictureTop + picture};
    const RECT changed = Difference(plain, shielded);
    EXPECT_LT(changed.left, changed.right) << "no shield drawn";
    EXPECT_TRUE(changed.left >= corner.left && changed.right <= corner.right &&
                changed.top >= corner.top && changed.bottom <= corner.bottom)
        << Describe(changed) << " outside the picture's corner " << Describe(corner);
    // At least half a small icon wide, 8 pixels at 96 DPI.
    EXPECT_GE(changed.right - changed.left, shield / 2) << "smaller than a small icon";
    EXPECT_TRUE(unshielded == plain) << "the shield stayed";

    // On, then off: the approval sentence is added to the Defaults hint only while the shield is
    // shown.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "taken off");
        ribbon_.SetShield(kDefaults, shown);
        EXPECT_EQ(ribbon_.HasShield(kDefaults), shown);
        // The shield belongs to Defaults alone; Save's state and hint stay as they were.
        EXPECT_FALSE(ribbon_.HasShield(kSave));
        EXPECT_EQ(HintIn(tips, ribbon_, kDefaults),
                  shown ? "Restore to factory default settings. Windows will ask for "
                          "administrator approval."
                        : "Restore to factory default settings");
        EXPECT_EQ(HintIn(tips, ribbon_, kSave), "Save Settings");
    }
}

// Cases run at 96 and 144 DPI and are named At96 and At144.
INSTANTIATE_TEST_SUITE_P(Dpi, RibbonDpiTest, ::testing::Values(96u, 144u),
                         [](const ::testing::TestParamInfo<UINT>& info) {
                             return "At" + std::to_string(info.param);
                         });

// ---------------------------------------------------------------------------------------------
// Screenshots for a developer's eyes: set LUMENDOCK_RIBBON_SHOTS to a folder and this writes
// ribbon-96.bmp and ribbon-144.bmp there, each the ribbon plain, with Save hovered, Defaults
// pressed and Test focused, with the shield on Save and Defaults, in key-tip mode after "D", and
// at half width.

bool SaveBitmap(const std::string& path, const Picture& picture) {
    // The path is converted to UTF-16 for the writer.
    return test::SaveBmp(WideFromUtf8(path), picture.width, picture.height, picture.pixels);
}

// What the screen shows in a rectangle, popups included.
Picture Screen(const RECT& rect) {
    test::DibCanvas canvas(rect.right - rect.left, rect.bottom - rect.top);
    canvas.CopyFromScreen(rect.left, rect.top);
    return Picture{canvas.Width(), canvas.Height(), canvas.Pixels()};
}

// Pictures one above the other, `gap` pixels apart, on a sheet as wide as the widest. The grey
// fill shows in the gaps and beside narrower pictures; two pictures of 498x93 and 249x93 with gap
// 6 give a 498x198 sheet.
Picture Stack(const std::vector<Picture>& pictures, int gap) {
    Picture sheet;
    for (const Picture& p : pictures) {
        sheet.width = std::max(sheet.width, p.width);
        sheet.height += p.height + gap;
    }
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height, 0x808080);
    int top = 0;
    for (const Picture& p : pictures) {
        for (int y = 0; y < p.height; ++y) {
            // Each row goes in at the left edge of the sheet's row.
            std::copy_n(&p.pixels[static_cast<size_t>(y) * p.width], p.width,
                        &sheet.pixels[static_cast<size_t>(top + y) * sheet.width]);
        }
        top += p.height + gap;
    }
    return sheet;
}

TEST_P(RibbonDpiTest, WritesScreenshotsWhenAsked) {
    const char* folder = std::getenv("LUMENDOCK_RIBBON_SHOTS");
    // Runs only when the variable names a folder; unset or empty skips.
    if (folder == nullptr || *folder == '\0') {
        GTEST_SKIP() << "LUMENDOCK_RIBBON_SHOTS not set";
    }
    const HWND ribbon = ribbon_.Window();
    // Repaints everything, runs the loop, waits 200 ms and runs it again before copying the
    // screen.
    auto onScreen = [&] {
        RedrawWindow(parent_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
        Sleep(200);
        Pump();
        RECT rect{};
        GetWindowRect(ribbon, &rect);
        rect.bottom += MulDiv(12, static_cast<int>(dpi_), 96);  // badges hang below the buttons
        return Screen(rect);
    };
    std::vector<Picture> shots;
    // The plain ribbon twice, from the screen and from Render(), to compare the two ways of
    // capturing.
    shots.push_back(onScreen());
    shots.push_back(Render(ribbon));
    SendMessageW(ribbon_.Button(kSave), WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
    // Hover, pressed and focus all go into one shot, each on a different button.
    SendMessageW(ribbon_.Button(kDefaults), BM_SETSTATE, TRUE, 0);
    SetFocus(ribbon_.Button(kTest));
    shots.push_back(Render(ribbon));
    SendMessageW(ribbon_.Button(kSave), WM_MOUSELEAVE, 0, 0);
    SendMessageW(ribbon_.Button(kDefaults), BM_SETSTATE, FALSE, 0);
    FocusEdit();
    ribbon_.SetShield(kSave, true);
    ribbon_.SetShield(kDefaults, true);
    shots.push_back(Render(ribbon));
    ribbon_.SetShield(kSave, false);
    ribbon_.SetShield(kDefaults, false);
    Type("{alt}");
    shots.push_back(onScreen());
    Type("D");
    shots.push_back(onScreen());
    // Two Escapes: back from "D" to every tip, then out of key tips.
    Type("{esc} {esc}");
    EnableWindow(ribbon_.Button(kTest), FALSE);
    RECT client{};
    GetClientRect(ribbon, &client);
    // Half width with Test disabled; the buttons past the edge are cut off by Render().
    ribbon_.SetBounds(RECT{0, 0, client.right / 2, client.bottom});
    shots.push_back(Render(ribbon));
    // One file per DPI, e.g. the folder followed by /ribbon-144.bmp.
    const std::string path = std::string(folder) + "/ribbon-" + std::to_string(dpi_) + ".bmp";
    ASSERT_TRUE(SaveBitmap(path, Stack(shots, 6))) << path;
    std::printf("wrote %s\n", path.c_str());
}

}  // namespace
}  // namespace lumendock::ui
