// The about box, shown for real over an owner window of the test's own and driven from inside its
// modal loop: texts, layout, closing, the links by mouse and keyboard, painting and clean-up.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/Text.h"
#include "support/CaseName.h"
#include "support/DibCanvas.h"
#include "support/GdiObjects.h"
#include "support/MainWindowHarness.h"
#include "support/ModalDialog.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::test {
namespace {

using ui::Scale;

// Records every link, and fails on request as a link nothing handles would.
class LinkRecorder : public RecordingLinkOpener {
public:
    void Open(HWND owner, const wchar_t* verb, const std::wstring& link) override {
        RecordingLinkOpener::Open(owner, verb, link);
        if (fail) {
            throw Exception(L"No program handles the link");
        }
    }
    bool fail = false;
};

// The two blanks and the CRLF must reach the control untouched.
const ui::AboutBoxContent kContent{
    L"Lumendock",
    L"Version 1.4.0",
    L"by Quorvatex Inc.",
    L"Lumendock chooses the places  of the Places Bar.\r\nFor the current user only.",
    L"support@example.com",
    L"mailto:support@example.com?subject=Lumendock",
    L"www.example.com",
    L"https://www.example.com/lumendock/",
};

// Everything long enough to wrap.
const ui::AboutBoxContent kLongContent{
    L"Quorvatex Lumendock Places Bar Editor",
    L"Version 12.345.6789, built from the maintenance branch for the long-term release",
    L"Written and maintained by Quorvatex Incorporated and friends",
    L"Lumendock lets the current user choose the five places of the Places Bar in the common "
    L"file dialogs of Windows and the five extra places of the Office 2000 to 2007 dialogs.\r\n"
    L"\r\nIt only reads and writes values in the user's own registry hive.  Nothing else is "
    L"touched, and the defaults come back with one click.",
    L"lumendock@example.com",
    L"mailto:lumendock@example.com",
    L"www.example.com/lumendock",
    L"https://www.example.com/lumendock",
};

constexpr wchar_t kOwnerClass[] = L"LumendockAboutBoxTestOwner";

// Dispatches what is queued, through the dialog's keyboard handling as its modal loop does,
// until the queue stays empty.
void Pump(HWND box) {
    for (int idle = 0, round = 0; idle < 3 && round < 2000; ++round) {
        MSG msg{};
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ++idle;
            Sleep(10);
            continue;
        }
        idle = 0;
        if (!IsWindow(box) || !IsDialogMessageW(box, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// A key pressed and released on the window that has the focus.
void PressKey(HWND box, UINT vk) {
    const HWND target = GetFocus();
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, WM_KEYDOWN, vk, 1 | scan);
    PostMessageW(target, WM_KEYUP, vk, 1 | scan | (LPARAM{3} << 30));
    Pump(box);
}

void ClickAt(HWND window, POINT at, bool doubleClick = false) {
    const LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageW(window, WM_LBUTTONUP, 0, where);
    if (doubleClick) {
        PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
        PostMessageW(window, WM_LBUTTONUP, 0, where);
    }
}

POINT CentreOf(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return {rect.right / 2, rect.bottom / 2};
}

std::string Text(HWND window) {
    return Utf8FromWide(ui::HwndGetText(window));
}

COLORREF PixelOf(HWND window, int x, int y) {
    const HDC dc = GetDC(window);
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return color;
}

void Repaint(HWND box) {
    RedrawWindow(box, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The size text takes in the control's own font, wrapped to width (0: on one line).
SIZE TextExtent(HWND control, int width) {
    const std::wstring text = ui::HwndGetText(control);
    const HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT rect{0, 0, width, 0};
    const UINT flags = width > 0 ? DT_WORDBREAK | DT_EXPANDTABS : DT_SINGLELINE;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
              flags | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return {rect.right, rect.bottom};
}

// How many columns, from the first to the last that shows ink, a control's text covers: as the
// control shows it, and drawn on a canvas without limits.
int InkColumns(HWND control) {
    RECT rect{};
    GetClientRect(control, &rect);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    int first = -1, last = -1;
    for (int x = 0; x < rect.right; ++x) {
        for (int y = 1; y + 1 < rect.bottom; ++y) {
            if (PixelOf(control, x, y) != face) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

int FreeInkColumns(HWND control) {
    const std::wstring text = ui::HwndGetText(control);
    DibCanvas canvas(1000, 100, 0xFFFFFF);
    const HGDIOBJ old = SelectObject(
        canvas.Dc(), reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SetBkMode(canvas.Dc(), TRANSPARENT);
    RECT rect{10, 10, 1000, 100};
    DrawTextW(canvas.Dc(), text.c_str(), static_cast<int>(text.size()), &rect,
              DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    SelectObject(canvas.Dc(), old);
    int first = -1, last = -1;
    for (int x = 0; x < canvas.Width(); ++x) {
        for (int y = 0; y < canvas.Height(); ++y) {
            if (canvas.At(x, y) != RGB(255, 255, 255)) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// WCAG's contrast ratio of two colours: 4.5 is what body text needs to be read.
double Contrast(COLORREF a, COLORREF b) {
    const auto luminance = [](COLORREF c) {
        const auto linear = [](int channel) {
            const double v = channel / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(GetRValue(c)) + 0.7152 * linear(GetGValue(c)) +
               0.0722 * linear(GetBValue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return font;
}

class AboutBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        windowClass.lpszClassName = kOwnerClass;
        RegisterClassW(&windowClass);
    }

    void SetUp() override { MoveOwner(RECT{200, 150, 680, 510}); }
    void TearDown() override {
        if (owner != nullptr) {
            DestroyWindow(owner);
        }
    }

    void MoveOwner(const RECT& rect) {
        if (owner == nullptr) {
            owner = CreateWindowExW(0, kOwnerClass, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                    0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            ASSERT_NE(owner, nullptr);
        }
        MoveWindow(owner, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   TRUE);
        Pump(owner);
    }

    // Shows the box over the owner; onBox gets it once from inside its modal loop. True when the
    // box showed and closed by what onBox did (not by the test's deadline).
    bool Show(const std::function<void(HWND box)>& onBox,
              const ui::AboutBoxContent& content = kContent, UINT dpi = 0) {
        return AnswerModalDialog([&] { ui::AboutBox().ShowModal(owner, content, links, dpi); },
                                 [&](HWND box) {
                                     Pump(box);
                                     onBox(box);
                                 },
                                 5000);
    }

    HWND owner = nullptr;
    LinkRecorder links;
};

// ---- Texts ----

TEST_F(AboutBoxTest, ShowsTheCaptionAndEveryTextExactly) {
    std::string caption;
    std::vector<std::pair<int, std::string>> texts;
    bool hasIcon = false;
    const int ids[] = {ui::kIdAboutTitle,       ui::kIdAboutVersion,    ui::kIdAboutCredit,
                       ui::kIdAboutMaker,       ui::kIdAboutDescription, ui::kIdAboutEmailLabel,
                       ui::kIdAboutEmailLink,   ui::kIdAboutWwwLabel,   ui::kIdAboutWwwLink,
                       IDOK};
    ASSERT_TRUE(Show([&](HWND box) {
        caption = Text(box);
        for (const int id : ids) {
            texts.emplace_back(id, Text(GetDlgItem(box, id)));
        }
        hasIcon = SendMessageW(GetDlgItem(box, ui::kIdAboutIcon), STM_GETICON, 0, 0) != 0;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }));

    EXPECT_EQ(caption, "About Lumendock. . .");
    const std::pair<int, std::string> expected[] = {
        {ui::kIdAboutTitle, "Lumendock"},
        {ui::kIdAboutVersion, "Version 1.4.0"},
        {ui::kIdAboutCredit, "\"Lumendock\". . ."},
        {ui::kIdAboutMaker, "by Quorvatex Inc."},
        {ui::kIdAboutDescription,
         "Lumendock chooses the places  of the Places Bar.\r\nFor the current user only."},
        {ui::kIdAboutEmailLabel, "E-Mail:"},
        {ui::kIdAboutEmailLink, "support@example.com"},
        {ui::kIdAboutWwwLabel, "WWW:"},
        {ui::kIdAboutWwwLink, "www.example.com"},
        {IDOK, "OK"},
    };
    ASSERT_EQ(texts.size(), std::size(expected));
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i], expected[i]) << "control id " << expected[i].first;
    }
    EXPECT_TRUE(hasIcon) << "the program's icon is not shown";
    EXPECT_TRUE(links.calls.empty());
}

TEST(AboutWindowCaption, WrapsTheBoxCaption) {
    EXPECT_EQ(Utf8FromWide(ui::AboutWindowCaption(L"Lumendock")), "About Lumendock. . .");
    EXPECT_EQ(Utf8FromWide(ui::AboutWindowCaption(L"Quorvatex  Lumendock")),
              "About Quorvatex  Lumendock. . .");
    EXPECT_EQ(Utf8FromWide(ui::AboutWindowCaption(L"")), "About . . .");
}

TEST_F(AboutBoxTest, TitleIsLargerAndBoldAndSitsBesideTheIconAboveTheVersion) {
    LOGFONTW title{}, body{}, version{};
    RECT icon{}, titleRect{}, versionRect{}, creditRect{};
    int dpi = 0;
    ASSERT_TRUE(Show([&](HWND box) {
        dpi = static_cast<int>(ui::DpiOfWindow(box));
        title = FontOf(GetDlgItem(box, ui::kIdAboutTitle));
        body = FontOf(GetDlgItem(box, ui::kIdAboutCredit));
        version = FontOf(GetDlgItem(box, ui::kIdAboutVersion));
        icon = RectInParent(GetDlgItem(box, ui::kIdAboutIcon));
        titleRect = RectInParent(GetDlgItem(box, ui::kIdAboutTitle));
        versionRect = RectInParent(GetDlgItem(box, ui::kIdAboutVersion));
        creditRect = RectInParent(GetDlgItem(box, ui::kIdAboutCredit));
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    }));
    EXPECT_GE(title.lfWeight, FW_BOLD);
    EXPECT_GT(std::abs(title.lfHeight), std::abs(body.lfHeight));
    EXPECT_EQ(icon.right - icon.left, Scale(32, static_cast<UINT>(dpi)));
    EXPECT_EQ(icon.bottom - icon.top, Scale(32, static_cast<UINT>(dpi)));
    EXPECT_LT(icon.right, titleRect.left) << "the title is not beside the icon";
    EXPECT_LT(titleRect.top, icon.bottom) << "the title is not beside the icon";
    // The version in the body's font, right under the title and above the credit.
    EXPECT_EQ(version.lfHeight, body.lfHeight);
    EXPECT_EQ(version.lfWeight, body.lfWeight);
    EXPECT_EQ(versionRect.left, titleRect.left);
    EXPECT_EQ(versionRect.top, titleRect.bottom);
    EXPECT_LE(versionRect.bottom, creditRect.top);
}

// ---- Layout ----

struct LayoutCase {
    const char* what;
    const ui::AboutBoxContent* content;
    RECT owner;
    bool centred;  // false: centring would leave the screen, the box must stay on it
    UINT dpi = 0;  // the DPI the box is laid out at; 0: its monitor's
};

const LayoutCase kLayoutCases[] = {
    {"short texts", &kContent, {200, 150, 680, 510}, true},
    {"texts that wrap", &kLongContent, {200, 150, 680, 510}, true},
    {"owner near the bottom right corner", &kContent, {1000, 900, 1480, 1260}, false},
    {"owner off the top left corner", &kLongContent, {-300, -200, 100, 100}, false},
    {"short texts at 144 DPI", &kContent, {200, 150, 680, 510}, true, 144},
    {"texts that wrap at 192 DPI", &kLongContent, {200, 150, 680, 510}, false, 192},
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.what;
}

class AboutBoxLayoutTest : public AboutBoxTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(AboutBoxLayoutTest, IsTheRightWidthCentredAndNothingOverlapsOrIsClipped) {
    const LayoutCase& c = GetParam();
    MoveOwner(c.owner);
    ASSERT_TRUE(Show(
        [&](HWND box) {
            const UINT dpi = c.dpi != 0 ? c.dpi : ui::DpiOfWindow(box);
            RECT window{}, ownerRect{}, client{};
            GetWindowRect(box, &window);
            GetWindowRect(owner, &ownerRect);
            GetClientRect(box, &client);
            EXPECT_EQ(window.right - window.left, Scale(ui::AboutBox::kWidth, dpi));

            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
            const RECT& work = monitor.rcWork;
            EXPECT_TRUE(window.left >= work.left && window.top >= work.top &&
                        window.right <= work.right && window.bottom <= work.bottom)
                << "the box leaves the work area";
            if (c.centred) {
                EXPECT_NEAR(window.left + window.right, ownerRect.left + ownerRect.right, 2);
                EXPECT_NEAR(window.top + window.bottom, ownerRect.top + ownerRect.bottom, 2);
            }

            const RECT ok = RectInParent(GetDlgItem(box, IDOK));
            EXPECT_NEAR(ok.left + ok.right, client.right, 2) << "OK is not centred";

            std::vector<HWND> children;
            for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                children.push_back(child);
            }
            EXPECT_EQ(children.size(), 11u);
            for (size_t i = 0; i < children.size(); ++i) {
                const RECT a = RectInParent(children[i]);
                const int id = GetDlgCtrlID(children[i]);
                EXPECT_TRUE(IsWindowVisible(children[i])) << "control " << id;
                EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= client.right &&
                            a.bottom <= client.bottom && a.right > a.left && a.bottom > a.top)
                    << "control " << id << " lies outside the client area";
                for (size_t j = i + 1; j < children.size(); ++j) {
                    const RECT b = RectInParent(children[j]);
                    RECT both{};
                    EXPECT_FALSE(IntersectRect(&both, &a, &b))
                        << "controls " << id << " and " << GetDlgCtrlID(children[j]) << " overlap";
                }
            }

            // Every text fits its control: wrapped lines in full, links and labels on one line.
            for (const int id : {ui::kIdAboutTitle, ui::kIdAboutVersion, ui::kIdAboutCredit,
                                 ui::kIdAboutMaker}) {
                const HWND control = GetDlgItem(box, id);
                const RECT r = RectInParent(control);
                EXPECT_LE(TextExtent(control, r.right - r.left).cy, r.bottom - r.top)
                    << "control " << id << " cuts its text off";
            }
            for (const int id : {ui::kIdAboutEmailLabel, ui::kIdAboutEmailLink,
                                 ui::kIdAboutWwwLabel, ui::kIdAboutWwwLink}) {
                const HWND control = GetDlgItem(box, id);
                const RECT r = RectInParent(control);
                const SIZE extent = TextExtent(control, 0);
                EXPECT_LE(extent.cx, r.right - r.left) << "control " << id << " is too narrow";
                EXPECT_LE(extent.cy, r.bottom - r.top) << "control " << id << " is too low";
            }
            // What a one-line control shows of its text spans as many columns as the text drawn
            // without any limit: nothing of it is cut off. The focus is on OK.
            Repaint(box);
            for (const int id : {ui::kIdAboutEmailLabel, ui::kIdAboutEmailLink,
                                 ui::kIdAboutWwwLabel, ui::kIdAboutWwwLink}) {
                const HWND control = GetDlgItem(box, id);
                EXPECT_GE(InkColumns(control), FreeInkColumns(control) - 1)
                    << "control " << id << " cuts its text off";
            }
            // The description's text keeps clear of its frame: the two rows above the frame's
            // bottom line and the two columns left of its right line show only the box colour.
            const HWND description = GetDlgItem(box, ui::kIdAboutDescription);
            RECT d{};
            GetClientRect(description, &d);
            const int frameRight = d.right - Scale(ui::kAboutShadow, dpi) - 1;
            const int frameBottom = d.bottom - Scale(ui::kAboutShadow, dpi) - 1;
            int inked = 0;
            for (int x = 1; x < frameRight; ++x) {
                for (const int y : {frameBottom - 1, frameBottom - 2}) {
                    inked += PixelOf(description, x, y) != GetSysColor(COLOR_INFOBK);
                }
            }
            for (int y = 1; y < frameBottom; ++y) {
                for (const int x : {frameRight - 1, frameRight - 2}) {
                    inked += PixelOf(description, x, y) != GetSysColor(COLOR_INFOBK);
                }
            }
            EXPECT_EQ(inked, 0) << "the description runs into its frame";

            // For a look at the box: LUMENDOCK_ABOUT_BMP=<folder>, one picture per case.
            if (const char* folder = std::getenv("LUMENDOCK_ABOUT_BMP")) {
                Pump(box);  // lets the display catch up with what was drawn
                RECT window{};
                GetWindowRect(box, &window);
                DibCanvas canvas(window.right - window.left, window.bottom - window.top);
                canvas.CopyFromScreen(window.left, window.top);
                std::string name = c.what;
                for (char& ch : name) {
                    ch = ch == ' ' ? '-' : ch;
                }
                const std::string path = std::string(folder) + "\\" + name + ".bmp";
                SaveBmp(WideFromUtf8(path), canvas.Width(), canvas.Height(), canvas.Pixels());
            }
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        },
        *c.content, c.dpi));
}

INSTANTIATE_TEST_SUITE_P(Cases, AboutBoxLayoutTest, ::testing::ValuesIn(kLayoutCases), CaseName());

// ---- Closing ----

struct CloseCase {
    const char* what;
    std::function<void(HWND box)> act;
};

const CloseCase kCloseCases[] = {
    {"OK clicked",
     [](HWND box) { ClickAt(GetDlgItem(box, IDOK), CentreOf(GetDlgItem(box, IDOK))); }},
    {"Enter", [](HWND box) { PressKey(box, VK_RETURN); }},
    {"Escape", [](HWND box) { PressKey(box, VK_ESCAPE); }},
    {"close box of the caption", [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.what;
}

class AboutBoxCloseTest : public AboutBoxTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(AboutBoxCloseTest, ClosesWithoutOpeningALink) {
    HWND shown = nullptr;
    int defaultId = 0;
    bool okHasFocus = false;
    bool okLooksDefault = false;
    ASSERT_TRUE(Show([&](HWND box) {
        shown = box;
        const LRESULT defId = SendMessageW(box, DM_GETDEFID, 0, 0);
        defaultId = HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : 0;
        okHasFocus = GetFocus() == GetDlgItem(box, IDOK);
        okLooksDefault =
            (SendMessageW(GetDlgItem(box, IDOK), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
        GetParam().act(box);
    })) << "the box did not close";
    EXPECT_FALSE(IsWindow(shown));
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner stays disabled";
    EXPECT_EQ(defaultId, IDOK);
    EXPECT_TRUE(okLooksDefault) << "OK is not drawn as the default button";
    EXPECT_TRUE(okHasFocus) << "OK does not have the focus when the box opens";
    EXPECT_TRUE(links.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, AboutBoxCloseTest, ::testing::ValuesIn(kCloseCases), CaseName());

// ---- Links ----

enum class Press { Click, DoubleClick, Enter, Space };

struct LinkCase {
    const char* what;
    int id;
    Press press;
    const wchar_t* target;
};

const LinkCase kLinkCases[] = {
    {"E-Mail clicked", ui::kIdAboutEmailLink, Press::Click,
     L"mailto:support@example.com?subject=Lumendock"},
    {"WWW clicked", ui::kIdAboutWwwLink, Press::Click, L"https://www.example.com/lumendock/"},
    // The second click of a double click must not open the link again.
    {"WWW double clicked", ui::kIdAboutWwwLink, Press::DoubleClick,
     L"https://www.example.com/lumendock/"},
    {"Enter on the focused WWW link", ui::kIdAboutWwwLink, Press::Enter,
     L"https://www.example.com/lumendock/"},
    {"Space on the focused E-Mail link", ui::kIdAboutEmailLink, Press::Space,
     L"mailto:support@example.com?subject=Lumendock"},
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.what;
}

class AboutBoxLinkTest : public AboutBoxTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(AboutBoxLinkTest, OpensExactlyItsTargetAndKeepsTheBoxOpen) {
    const LinkCase& c = GetParam();
    HWND shown = nullptr;
    bool stillOpen = false;
    ASSERT_TRUE(Show([&](HWND box) {
        shown = box;
        const HWND link = GetDlgItem(box, c.id);
        switch (c.press) {
            case Press::Click:
            case Press::DoubleClick:
                ClickAt(link, CentreOf(link), c.press == Press::DoubleClick);
                Pump(box);
                break;
            case Press::Enter:
            case Press::Space:
                SetFocus(link);
                PressKey(box, c.press == Press::Enter ? VK_RETURN : VK_SPACE);
                break;
        }
        stillOpen = IsWindowVisible(box) != FALSE;
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    }));
    EXPECT_TRUE(stillOpen) << "a link closed the box";
    ASSERT_EQ(links.calls.size(), 1u);
    EXPECT_EQ(links.calls[0].owner, shown) << "the link's owner is not the box";
    EXPECT_EQ(Utf8FromWide(links.calls[0].verb), "open");
    EXPECT_EQ(Utf8FromWide(links.calls[0].link), Utf8FromWide(c.target));
}

INSTANTIATE_TEST_SUITE_P(Cases, AboutBoxLinkTest, ::testing::ValuesIn(kLinkCases), CaseName());

// True when the top row of the link shows anything but the face colour: its focus rectangle.
bool ShowsFocus(HWND link) {
    UpdateWindow(link);
    RECT rect{};
    GetClientRect(link, &rect);
    for (int x = 0; x < rect.right; ++x) {
        if (PixelOf(link, x, 0) != GetSysColor(COLOR_BTNFACE)) {
            return true;
        }
    }
    return false;
}

TEST_F(AboutBoxTest, TabWalksTheLinksAndOkWithTheFocusShownAndEnterOpensTheLink) {
    std::vector<int> walk;
    bool focusShown[2] = {};
    bool focusShownUnfocused = true;
    ASSERT_TRUE(Show([&](HWND box) {
        const HWND email = GetDlgItem(box, ui::kIdAboutEmailLink);
        const HWND www = GetDlgItem(box, ui::kIdAboutWwwLink);
        focusShownUnfocused = ShowsFocus(email) || ShowsFocus(www);
        for (int i = 0; i < 3; ++i) {
            PressKey(box, VK_TAB);
            walk.push_back(GetDlgCtrlID(GetFocus()));
            if (i < 2) {
                focusShown[i] = ShowsFocus(i == 0 ? email : www);
            }
            if (i == 0) {
                PressKey(box, VK_RETURN);  // on the E-Mail link the Tab reached
            }
        }
        PressKey(box, VK_RETURN);  // on OK: closes
    }));
    EXPECT_FALSE(focusShownUnfocused) << "a link shows a focus it does not have";
    EXPECT_EQ(walk, (std::vector<int>{ui::kIdAboutEmailLink, ui::kIdAboutWwwLink, IDOK}));
    EXPECT_TRUE(focusShown[0]) << "the focused E-Mail link shows no focus";
    EXPECT_TRUE(focusShown[1]) << "the focused WWW link shows no focus";
    ASSERT_EQ(links.calls.size(), 1u);
    EXPECT_EQ(Utf8FromWide(links.calls[0].link), "mailto:support@example.com?subject=Lumendock");
}

TEST_F(AboutBoxTest, AFailingLinkClosesTheBoxAndLeavesShowModalWithTheError) {
    links.fail = true;
    HWND shown = nullptr;
    std::wstring error;
    const bool answered = AnswerModalDialog(
        [&] {
            try {
                ui::AboutBox().ShowModal(owner, kContent, links);
            } catch (const Exception& e) {
                error = e.Message();
            }
        },
        [&](HWND box) {
            shown = box;
            Pump(box);
            SendMessageW(GetDlgItem(box, ui::kIdAboutWwwLink), BM_CLICK, 0, 0);
        },
        5000);
    EXPECT_TRUE(answered);
    EXPECT_EQ(Utf8FromWide(error), "No program handles the link");
    EXPECT_FALSE(IsWindow(shown));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// ---- Painting ----

TEST_F(AboutBoxTest, DescriptionBoxIsInfoColouredWithAShadowAndTheLinksAreReadable) {
    COLORREF inside = 0, right = 0, below = 0, aboveShadow = 0, face = 0;
    bool textDrawn = false;
    double linkContrast = 100;
    ASSERT_TRUE(Show([&](HWND box) {
        Repaint(box);
        const UINT dpi = ui::DpiOfWindow(box);
        const HWND description = GetDlgItem(box, ui::kIdAboutDescription);
        RECT rect{};
        GetClientRect(description, &rect);
        const int shadow = Scale(ui::kAboutShadow, dpi);
        inside = PixelOf(description, 2, 2);
        right = PixelOf(description, rect.right - 1, rect.bottom / 2);
        below = PixelOf(description, rect.right / 2, rect.bottom - 1);
        aboveShadow = PixelOf(description, rect.right - 1, shadow / 2);
        face = PixelOf(box, 1, 1);
        for (const int id : {ui::kIdAboutEmailLink, ui::kIdAboutWwwLink}) {
            const HWND link = GetDlgItem(box, id);
            RECT r{};
            GetClientRect(link, &r);
            double best = 1;
            for (int y = 0; y < r.bottom; ++y) {
                for (int x = 0; x < r.right; ++x) {
                    best =
                        std::max(best, Contrast(PixelOf(link, x, y), GetSysColor(COLOR_BTNFACE)));
                }
            }
            linkContrast = std::min(linkContrast, best);
        }
        for (int y = shadow; y < rect.bottom - 2 * shadow && !textDrawn; ++y) {
            for (int x = shadow; x < rect.right - 2 * shadow && !textDrawn; ++x) {
                textDrawn = PixelOf(description, x, y) != GetSysColor(COLOR_INFOBK);
            }
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }));
    EXPECT_EQ(face, GetSysColor(COLOR_BTNFACE)) << "the box's background";
    EXPECT_EQ(inside, GetSysColor(COLOR_INFOBK));
    EXPECT_EQ(right, GetSysColor(COLOR_BTNSHADOW)) << "no shadow on the right";
    EXPECT_EQ(below, GetSysColor(COLOR_BTNSHADOW)) << "no shadow below";
    EXPECT_EQ(aboveShadow, GetSysColor(COLOR_BTNFACE)) << "the shadow is not offset";
    EXPECT_TRUE(textDrawn) << "the description's text is not drawn";
    EXPECT_GE(linkContrast, 4.5) << "a link is hard to read on the face colour";
}

// ---- Clean-up ----

TEST_F(AboutBoxTest, FreesItsFontsAndIconWhenItCloses) {
    constexpr int kIds[] = {ui::kIdAboutTitle, ui::kIdAboutCredit, ui::kIdAboutWwwLink};
    std::vector<HGDIOBJ> fonts;
    HICON icon = nullptr;
    ASSERT_TRUE(Show([&](HWND box) {
        for (const int id : kIds) {
            fonts.push_back(
                reinterpret_cast<HGDIOBJ>(SendMessageW(GetDlgItem(box, id), WM_GETFONT, 0, 0)));
        }
        icon = reinterpret_cast<HICON>(
            SendMessageW(GetDlgItem(box, ui::kIdAboutIcon), STM_GETICON, 0, 0));
        for (size_t i = 0; i < fonts.size(); ++i) {
            SCOPED_TRACE("the font of control " + std::to_string(kIds[i]));
            EXPECT_EQ(GetObjectType(fonts[i]), static_cast<DWORD>(OBJ_FONT));
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }));
    for (size_t i = 0; i < fonts.size(); ++i) {
        SCOPED_TRACE("the font of control " + std::to_string(kIds[i]));
        EXPECT_EQ(GetObjectType(fonts[i]), 0u) << "a font outlives the box";
    }
    ICONINFO info{};
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(GetIconInfo(icon, &info)) << "the icon outlives the box";
}

TEST_F(AboutBoxTest, TwentyOpensLeaveNoGdiObjectsBehind) {
    if (!GdiCounterWorks()) {
        GTEST_SKIP() << "GDI objects cannot be counted here";
    }
    // The first open loads what stays loaded (classes, system brushes, the DWM module).
    ASSERT_TRUE(Show([](HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); }));
    const std::optional<int> before = LiveGdiObjects();
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("open " + std::to_string(i + 1));
        ASSERT_TRUE(Show([](HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); }));
    }
    EXPECT_EQ(LiveGdiObjects(), before);
}

}  // namespace
}  // namespace lumendock::test
