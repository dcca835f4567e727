// An edit with a small folder button at its right end, and a warning mark left of the button
// while the folder is known not to exist and the edit is enabled; while it is disabled, the same
// mark may warn of what its row shows instead (SetDisabledMark). The three are siblings side by
// side within the control's bounds, never one inside another: an edit paints its whole window
// whenever it likes (its themed border on focus and enabling, its text straight from key
// handling) through DCs that do not leave out windows inside it (the EDIT class has
// CS_PARENTDC; a border is drawn through a window DC), so a button inside it is painted over and
// never told. The parent passes its WM_DRAWITEM, WM_COMMAND and WM_CTLCOLOR* back (OnDrawItem,
// OnCommand, OnColour); a disabled edit paints the disabled colour.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

class FolderEdit {
public:
    using ButtonHandler = std::function<void(FolderEdit& sender)>;

    FolderEdit() = default;
    ~FolderEdit();
    FolderEdit(const FolderEdit&) = delete;
    FolderEdit& operator=(const FolderEdit&) = delete;

    // Creates the edit (control id `id`) and its button within bounds (the parent's
    // coordinates), with the font and the state given, all where they go. What escapes the
    // handler is shown in the program's error box.
    void Create(HWND parent, int id, const RECT& bounds, HFONT font, bool enabled,
                ButtonHandler onButton);
    void SetGlyph(HICON glyph, int size);  // not owned; drawn at size × size
    void SetFont(HFONT font);
    // The bounds of the whole control: the edit, the mark and the button.
    void SetBounds(const RECT& bounds);

    HWND Handle() const { return edit_; }
    HWND Button() const { return button_; }
    // The edit and what stands beside it, in the order a reader meets them: edit, mark, button.
    std::vector<HWND> Windows() const;
    // The warning mark; its text is what the tooltip says and what a screen reader reads. Made
    // when it is first needed (most edits never need one): none until then.
    HWND Mark() const { return mark_; }
    // The tooltip control that shows the button's tip, and the mark's once it is made.
    void SetTooltip(HWND tooltip);
    static constexpr wchar_t kMissingText[] = L"This folder does not exist.";

    bool Enabled() const;
    void SetEnabled(bool enabled);
    std::wstring Text() const;
    void SetText(const std::wstring& text);

    // Whether the folder is known not to exist. Shown only while the edit is enabled.
    bool Missing() const { return missing_; }
    void SetMissing(bool missing);
    void SetMarkGlyph(HICON glyph, int size);  // not owned
    bool MarkShown() const;
    // What the mark says while the edit is disabled, where the row's other state has something
    // to warn of; empty: no mark then.
    void SetDisabledMark(const std::wstring& text);

    // As if the button was pressed (also F4 or Alt+Down in the edit).
    void PressButton();

    // Its parent's WM_CTLCOLOREDIT or WM_CTLCOLORSTATIC for it, passed back: the disabled colours
    // while disabled, null (the system's) otherwise.
    HBRUSH OnColour(HDC dc, UINT message) const;
    // Its parent's WM_DRAWITEM, passed back: true when the item was its button or mark.
    bool OnDrawItem(const DRAWITEMSTRUCT& item) const;
    // Its parent's WM_COMMAND from `from`, passed back: true when it was its button's.
    bool OnCommand(HWND from, UINT code);

private:
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR subclassId, DWORD_PTR refData);
    LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Places the edit, the mark and the button within bounds_ as the mark's state says.
    void LayOut();
    void MakeMark(const RECT& place, const std::wstring& text);
    // What the mark says in the edit's state; empty while it shows none.
    std::wstring MarkText() const;
    void AddTool(HWND tool, const wchar_t* text) const;
    void DrawButton(const DRAWITEMSTRUCT& item) const;
    void DrawMark(const DRAWITEMSTRUCT& item) const;

    RECT bounds_{};
    HWND edit_ = nullptr;
    HWND button_ = nullptr;
    HWND mark_ = nullptr;
    bool missing_ = false;
    std::wstring disabledMark_;
    HWND tooltip_ = nullptr;
    HFONT font_ = nullptr;  // the edit's, as last set
    HICON markGlyph_ = nullptr;
    int markGlyphSize_ = 16;
    HICON glyph_ = nullptr;
    int glyphSize_ = 16;
    ButtonHandler onButton_;
};

// The colours of a disabled edit on a page, which asks for them as static text: grey on the work
// space's colour. Returns the brush.
HBRUSH DisabledEditColours(HDC dc);

}  // namespace lumendock::ui
