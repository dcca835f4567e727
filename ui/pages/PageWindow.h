// The window a page's controls live in, and what the pages build their controls with: the
// layout table's kinds of control, the check boxes, folder lists and edits, and the hidden labels
// that name rows for screen readers. It passes its controls' clicks, drawing and colours back to
// them, and puts the frame's look on them.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/FolderProbe.h"

#include "ui/controls/CheckBox.h"
#include "ui/controls/FolderEdit.h"
#include "ui/controls/FolderList.h"
#include "ui/pages/Layout.h"
#include "ui/pages/Page.h"

namespace lumendock::ui {

// The page window takes WM_APP + 1 and + 2 for its folder checks; a page's own messages start
// here.
inline constexpr UINT kFirstPageMessage = WM_APP + 16;

// A plain child of the main window, painted in the button face, whose messages go to the page
// that created it.
class PageWindow {
public:
    // The context is the frame's, which outlives the page; layout is the page's table.
    PageWindow(const PageContext& context, const std::vector<PlacedControl>& layout)
        : context_(context), layout_(layout) {}
    virtual ~PageWindow() = default;
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

protected:
    // Creates the window hidden, with control id `id` and the page's tag, and the checks that mark
    // its folder edits' missing folders.
    void CreatePageWindow(HWND parent, int id, int tag);
    // True the first time it is asked while the window exists: the page makes its controls then.
    bool BeginMakingControls();
    bool ControlsMadeYet() const { return made_; }
    // One message to the page window; false leaves it to DefWindowProc.
    virtual bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
    // Folders dragged from Explorer may be dropped on the page's rows: OnFoldersDropped hears of
    // them.
    void AcceptDroppedFolders() const;
    // Folders were dropped on the row of the folder edit made row-th (from 0), in order.
    virtual void OnFoldersDropped(int row, const std::vector<std::wstring>& folders) {
        (void)row;
        (void)folders;
    }
    // A folder edit's check answered for what the edit holds; its mark shows the answer.
    virtual void OnFolderAnswered() {}
    // What the checks said of the folder edits' folders, for the texts they hold now.
    shell::KnownFolders CheckedEditFolders() const;

    const PageContext& context_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;  // the font on the controls: the context's, as last applied
    UINT dpi_ = 96;         // the DPI the controls are placed for

    // Where a control of the table goes once made, by its kind; a page names the one its
    // control's kind takes.
    struct ControlHome {
        HWND* window = nullptr;  // a label, a name edit, a button or a group box: its handle
        FolderEdit* folderEdit = nullptr;
        FolderList* folderList = nullptr;
        const FolderListIcons* icons = nullptr;  // the icons the folder list draws
        CheckBox* checkBox = nullptr;
        // What the check box's clicks, by the user or from code, run.
        CheckBox::ClickHandler onClick = nullptr;
    };
    // Makes the control of the table with that id, with its tag, in its place and with the page's
    // font, into its home. A folder edit is made disabled, with its glyph and its button's
    // tooltip (the button runs the folder picker); a folder list empty. A Preview is made by its
    // page.
    void MakeControl(int id, const ControlHome& home);
    // The hidden label of a row of a column, named after the column's label with the place's
    // number (a screen reader names a control after the static text right before it); the first
    // row has the column's label itself.
    HWND RowName(HWND columnLabel, int row) const;
    // The entry of the table with that control id.
    const PlacedControl& PlacedOf(int id) const;
    // The context's font and glyphs on the controls made, and the table's controls placed at its
    // DPI; nothing to do when they have that font and DPI already.
    void ApplyPageLook();
    // Puts the controls in this tab order (SetTabOrder), each folder edit followed by its mark
    // and button; pages ask on every load, and the order is only set when it differs from the
    // last one set.
    void ApplyTabOrder(std::vector<HWND> given);
    // Where a control of the table goes at the DPI, with the page's font.
    RECT BoundsOf(const PlacedControl& placed, UINT dpi) const;

private:
    const std::vector<PlacedControl>& layout_;
    // The folder edits made by MakeControl, in the order made; their index is their key in
    // the probe.
    std::vector<FolderEdit*> folderEdits_;
    std::vector<FolderList*> folderLists_;  // made by MakeControl
    std::vector<CheckBox*> checkBoxes_;     // made by MakeControl
    bool made_ = false;                     // BeginMakingControls said so
    std::unique_ptr<shell::FolderProbe> probe_;
    // Per key, the last answer for what its edit held then.
    std::map<size_t, shell::FolderProbe::Answer> answers_;
    std::vector<HWND> tabOrder_;     // as last set by ApplyTabOrder
    // Keys whose folder is checked once the queue comes round; while there are any, a message is
    // on its way to start them.
    std::vector<size_t> checksDue_;

    // The row whose folder edit lies level with the point (page coordinates); -1 for none.
    int FolderRowAt(POINT point) const;
    void OnDrop(HDROP drop);
    // A folder edit's text changed: its folder is checked anew.
    void OnFolderTextChanged(HWND edit);
    // The checks due start, each for what its edit holds then.
    void OnStartChecks();
    void OnFolderChecked(WPARAM key);
    // A check box was clicked: its own handler runs.
    void OnBoxClicked(HWND box);
    // Passes a folder list's or edit's measuring, drawing and colours back to it; false for the
    // messages of other controls.
    bool PassToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // A plain window of the table's kinds.
    HWND CreatePlacedControl(const PlacedControl& placed);
    void CreateFolderEdit(FolderEdit& edit, const PlacedControl& placed);
    void CreateFolderList(FolderList& list, const PlacedControl& placed,
                          const FolderListIcons& icons);

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    SIZE TextExtent(const wchar_t* text) const;
    // The folder button's action: the picker over the main window; the folder chosen goes into
    // the edit.
    void Browse(FolderEdit& edit, shell::FolderPicker& picker) const;
};

}  // namespace lumendock::ui
