// The command bar above the tabs: captioned groups of large owner-drawn buttons in a silver look,
// with tooltips, Alt access letters and key tips.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "base/Gdi.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

struct RibbonCommand {
    int id;                // WM_COMMAND id and control id of the button
    std::wstring caption;  // with "&" before the access letter
    std::wstring hint;     // tooltip text
    std::wstring keyTip;   // letters typed in key-tip mode; empty: the access letter
    int image;             // index in the large image list
};

struct RibbonGroup {
    std::wstring caption;
    std::vector<RibbonCommand> commands;
};

// Window class of the key-tip badges, the small popups shown in key-tip mode (window text = tip).
inline constexpr wchar_t kKeyTipClassName[] = L"LumendockKeyTip";

class Ribbon {
public:
    Ribbon() = default;
    ~Ribbon();
    Ribbon(const Ribbon&) = delete;
    Ribbon& operator=(const Ribbon&) = delete;

    // Creates the ribbon as a child window of `parent` (control id `controlId`); `bounds` in device
    // pixels; `dpi` the window's DPI (96 = 100 %) used to scale every layout size and the font.
    // The buttons' hints go into `tooltips`, the window's tooltip control; the ribbon takes its
    // tools out again when destroyed.
    bool Create(HWND parent, int controlId, const RECT& bounds, UINT dpi,
                std::vector<RibbonGroup> groups, HWND tooltips);
    void SetBounds(const RECT& bounds);
    void SetDpi(UINT dpi);             // relayout (caller supplies new images afterwards)
    void SetImages(HIMAGELIST large);  // not owned; drawn at its own size, centred in the slot
    void SetAppGlyph(HICON glyph);     // not owned
    // The glyph as the application button: a click, Alt+letter or the key tip letter sends the
    // owner WM_COMMAND with commandId (no control).
    void SetAppButton(int commandId, wchar_t letter);
    RECT AppButtonScreenRect() const;
    HWND Window() const { return window_; }
    HWND Button(int id) const;
    HWND Tooltips() const { return tooltips_; }
    // Marks a command that asks for administrator approval as Windows marks such buttons: the
    // system's shield over its picture, and a sentence in its hint that says so.
    void SetShield(int id, bool shown);
    bool HasShield(int id) const;
    // The large pictures the buttons draw.
    HIMAGELIST Images() const { return images_; }
    bool InKeyTipMode() const { return keyTipMode_; }
    // Called by the owner's message loop for every message before TranslateMessage and
    // IsDialogMessage. Returns true when the message was consumed (Alt access letters, key tips).
    bool PreTranslateMessage(const MSG& msg);

private:
    struct Slot {
        const RibbonCommand* command = nullptr;
        size_t group = 0;
        HWND window = nullptr;
        HWND badge = nullptr;
        RECT rect{};
        wchar_t accessLetter = 0;  // upper case; 0 when the caption has none
        std::wstring tip;          // upper case
        bool hot = false;
        bool shield = false;
        std::wstring hint;  // what the tooltip control shows, kept while the tool lives
    };
    struct GroupBox {
        RECT rect{};
        RECT caption{};
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR subclassId, DWORD_PTR refData);
    static LRESULT CALLBACK RootProc(HWND root, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR subclassId, DWORD_PTR refData);
    static LRESULT CALLBACK KeyTipProc(HWND badge, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT OnKeyTipMessage(HWND badge, UINT message, WPARAM wParam, LPARAM lParam);

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnButtonMessage(Slot& slot, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnDrawItem(const DRAWITEMSTRUCT& item);
    void OnDestroy();

    int Scale(int value) const { return ui::Scale(value, dpi_); }
    void CreateFontForDpi();
    // Places the buttons and group boxes for the window's size, DPI and font.
    void Layout();
    // Works out where the buttons, groups and glyph go (Layout without moving any window); false
    // when there is no window or screen to measure with.
    bool Measure();
    // An off-screen bitmap with a DC holding it. The DC must go first, releasing the bitmap it
    // holds (a selected bitmap cannot be deleted): declared after it, and freed by Clear.
    struct Canvas {
        UniqueBitmap bitmap;
        UniqueMemoryDc dc;
        SIZE size{};

        void Clear() {
            dc.reset();
            bitmap.reset();
            size = {};
        }
    };
    // Makes `canvas` `size` large (or at least that large), for DCs like `like`; false when
    // there is no memory for it.
    static bool Fit(Canvas& canvas, HDC like, SIZE size, bool atLeast);
    // Copies the panel, glyph and groups under the DC's clip box from the kept picture, drawing
    // that picture first when the size, layout or glyph changed since.
    void PaintBackground(HDC dc);
    void DrawBackground(HDC dc) const;
    bool KeepBackground(HDC like);
    void ForgetBackground() { background_.Clear(); }
    void PaintButton(HDC dc, const Slot& slot, UINT state) const;
    // The system's shield at the DPI's small-icon size, loaded when first drawn.
    void LoadShield();
    void PaintKeyTip(HWND badge, HDC dc) const;
    Slot* SlotOf(HWND button);
    bool ShowsAccessLetters() const;
    void SetAltHeld(bool held);

    bool OnKeyDown(const MSG& msg);
    bool OnKeyUp(const MSG& msg);
    bool OnKeyTipKey(UINT vk);
    void EnterKeyTips();
    void LeaveKeyTips();
    void ShowKeyTips();
    void Run(const Slot& slot);
    bool IsUsable(const Slot& slot) const;
    void OpenAppMenu();
    HWND CreateKeyTipBadge(HDC screen, const std::wstring& tip, POINT anchor);

    HWND window_ = nullptr;
    HWND tooltips_ = nullptr;  // the window's
    HWND root_ = nullptr;  // subclassed while in key-tip mode
    UINT dpi_ = 96;
    std::vector<RibbonGroup> groups_;
    std::vector<Slot> slots_;
    std::vector<GroupBox> boxes_;
    RECT glyphRect_{};
    UniqueFont font_;
    // The background drawn once, and one buffer the buttons are drawn in: a start-up paints nine
    // buttons, a hover one, each over a copy of its part of the background, without filling the
    // gradients row by row or making a bitmap every time.
    Canvas background_;
    Canvas buttonBuffer_;
    HIMAGELIST images_ = nullptr;
    HICON glyph_ = nullptr;
    // The stock shield is the caller's to destroy; the fallback is the system's shared one.
    bool shieldLoaded_ = false;
    UniqueIcon ownedShield_;
    HICON shield_ = nullptr;
    int appCommand_ = 0;
    wchar_t appLetter_ = 0;  // upper case
    HWND appBadge_ = nullptr;
    bool keyboardCues_ = false;  // the system shows access letters at all times
    bool altHeld_ = false;
    bool altArmed_ = false;  // Alt went down and no other key since: its release enters key tips
    bool altUsed_ = false;   // Alt served an access letter: its release must not open the menu
    bool f10Armed_ = false;
    bool keyTipMode_ = false;
    std::wstring typed_;  // key-tip letters typed so far, upper case
};

}  // namespace lumendock::ui
