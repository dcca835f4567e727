// What one window of each kind the program's start-up makes costs on this system: to make (with
// the font set where the program sets one), and to paint in the first painting of a shown
// window. The program's own code cannot make these cheaper; the figures tell what its window
// count alone costs a launch.
//
//   window_costs.exe [rounds]      (default 7; medians over the rounds)
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

constexpr int kPerRound = 10;  // windows of one kind in one frame
constexpr wchar_t kFrameClass[] = L"LumendockWindowCostsFrame";
constexpr wchar_t kBareClass[] = L"LumendockWindowCostsBare";

double NowMs() {
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Answers the owner-drawn kinds as the program's pages do: a fixed entry height, a filled item.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 18;
        return TRUE;
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_WINDOW));
        return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct Kind {
    const char* name;
    const wchar_t* windowClass;  // nullptr: no window (the empty frame, the baseline)
    const wchar_t* text;
    DWORD exStyle;
    DWORD style;
    bool popup;      // a hidden top-level window instead of a child
    bool takesFont;  // given the page font, as the program gives it to this kind
};

const Kind kKinds[] = {
    {"empty frame (baseline)", nullptr, L"", 0, 0, false, false},
    {"bare child window", kBareClass, L"", 0, WS_VISIBLE, false, false},
    {"label", L"STATIC", L"System Folders", 0, WS_VISIBLE | SS_NOPREFIX | SS_LEFTNOWORDWRAP, false,
     true},
    {"check box", L"BUTTON", L"Custom", 0, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, false, true},
    {"owner-drawn button", L"BUTTON", L"Open", 0, WS_VISIBLE | BS_OWNERDRAW, false, false},
    {"edit", L"EDIT", L"C:\\Projects\\Lumendock\\", WS_EX_CLIENTEDGE,
     WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, false, true},
    {"owner-drawn drop-down list", WC_COMBOBOXW, L"", 0,
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE |
         CBS_HASSTRINGS | CBS_SORT,
     false, false},
    {"hidden top-level popup", kBareClass, L"", WS_EX_TOOLWINDOW, WS_POPUP | WS_BORDER, true,
     false},
};

struct Round {
    double madeMs = 0;     // all windows of the kind
    double paintedMs = 0;  // showing and painting the frame with them
};

Round MeasureRound(const Kind& kind, HFONT font) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const HWND frame = CreateWindowExW(WS_EX_CONTROLPARENT, kFrameClass, L"Window costs",
                                       WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 520, 390,
                                       nullptr, nullptr, instance, nullptr);
    Round round;
    if (frame == nullptr) {
        return round;
    }
    const double start = NowMs();
    for (int i = 0; kind.windowClass != nullptr && i < kPerRound; ++i) {
        const int x = 8 + 250 * (i % 2);
        const int y = 8 + 30 * (i / 2);
        const HWND window = CreateWindowExW(
            kind.exStyle, kind.windowClass, kind.text, kind.style | (kind.popup ? 0 : WS_CHILD), x,
            y, 236, 22, frame, kind.popup ? nullptr : reinterpret_cast<HMENU>(INT_PTR{100 + i}),
            instance, nullptr);
        if (kind.takesFont) {
            SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
    }
    round.madeMs = NowMs() - start;
    const double shown = NowMs();
    SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_DEFERERASE);
    UpdateWindow(frame);
    round.paintedMs = NowMs() - shown;
    DestroyWindow(frame);
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
    }
    return round;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 7;
    const INITCOMMONCONTROLSEX controls{sizeof controls,
                                        ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW frameClass{};
    frameClass.lpfnWndProc = FrameProc;
    frameClass.hInstance = instance;
    frameClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    frameClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    frameClass.lpszClassName = kFrameClass;
    WNDCLASSW bareClass = frameClass;
    bareClass.lpfnWndProc = DefWindowProcW;
    bareClass.lpszClassName = kBareClass;
    if (RegisterClassW(&frameClass) == 0 || RegisterClassW(&bareClass) == 0) {
        std::printf("window costs: no window class\n");
        return 1;
    }
    // The program's page font: 8 points of the dialog face at 96 DPI.
    const HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg 2");

    // Rounds go over every kind in turn, so that a disturbance touches all kinds alike.
    std::vector<std::vector<double>> made(std::size(kKinds)), painted(std::size(kKinds));
    MeasureRound(kKinds[0], font);  // the process's first window pays for the display's set-up
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < std::size(kKinds); ++k) {
            const Round round = MeasureRound(kKinds[k], font);
            made[k].push_back(round.madeMs);
            painted[k].push_back(round.paintedMs);
        }
    }
    const double baseline = Median(painted[0]);
    std::printf("%d windows of a kind in one frame, medians of %d rounds; painted: the frame's "
                "first painting less an empty frame's (%.1f ms)\n",
                kPerRound, rounds, baseline);
    std::printf("  %-28s %14s %14s\n", "kind", "made, ms each", "painted, ms each");
    for (size_t k = 1; k < std::size(kKinds); ++k) {
        char paintedText[32] = "(hidden)";
        if (!kKinds[k].popup) {
            std::snprintf(paintedText, sizeof paintedText, "%.2f",
                          (Median(painted[k]) - baseline) / kPerRound);
        }
        std::printf("  %-28s %14.2f %14s\n", kKinds[k].name, Median(made[k]) / kPerRound,
                    paintedText);
    }
    DeleteObject(font);
    return 0;
}
