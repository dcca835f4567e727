/*
 * ReadPlacesBar calls open inside AnswerModalDialog, whose callback receives the dialog window
 * while it is up. The callback looks for the places toolbar among the dialog's child windows and
 * notes whether it is visible. It reads that toolbar's button texts through ToolbarTexts, then
 * posts IDCANCEL so the dialog closes. ToolbarTexts queries any toolbar through its own messages
 * and needs nothing from the dialog.
 */
#include "support/FileDialogProbe.h"

#include <commctrl.h>
#include <dlgs.h>

#include "support/ModalDialog.h"

namespace lumendock::test {

namespace {

// The places bar is the dialog's toolbar with the id ctl1 (as on Windows); the navigation
// toolbar at the top is another.
HWND FindPlacesToolbar(HWND dialog) {
    // The callback is a capture-less lambda turned into a function pointer, so the result travels
    // through the LPARAM as a pointer to this struct.
    struct Search {
        HWND found = nullptr;
    } search;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (WindowClass(child) == TOOLBARCLASSNAMEW && GetDlgCtrlID(child) == ctl1) {
                s->found = child;
                // FALSE stops the enumeration at the first match; EnumChildWindows also visits
                // grandchildren, so a nested toolbar is found too.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

std::vector<std::wstring> ToolbarTexts(HWND toolbar, bool enabledOnly) {
    std::vector<std::wstring> texts;
    const LRESULT count = SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        TBBUTTON button{};
        if (!SendMessageW(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(&button))) {
            continue;
        }
        if (enabledOnly && (button.fsState & TBSTATE_ENABLED) == 0) {
            continue;
        }
        const LRESULT cchText =
            SendMessageW(toolbar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(button.idCommand), 0);
        // With a null buffer, TB_GETBUTTONTEXTW returns the length without the NUL, so "Desktop"
        // gives 7 and an 8-character buffer; a length of -1 or 0 still leaves room for the NUL.
        std::wstring text(cchText > 0 ? static_cast<size_t>(cchText) + 1 : 1, L'\0');
        const LRESULT copied =
            SendMessageW(toolbar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(button.idCommand),
                         reinterpret_cast<LPARAM>(text.data()));
        // Cutting to the copied count drops the NUL; a failed copy (-1) leaves an empty label.
        text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        texts.push_back(text);
    }
    return texts;
}

SeenPlacesBar ReadPlacesBar(const std::function<void()>& open) {
    SeenPlacesBar seen;
    seen.dialogShown = AnswerModalDialog(open, [&](HWND dialog) {
        const HWND bar = FindPlacesToolbar(dialog);
        seen.barVisible = bar != nullptr && IsWindowVisible(bar);
        if (bar != nullptr) {
            seen.labels = ToolbarTexts(bar);
        }
        // Cancelling ends the modal dialog, so the dialog call inside open can return.
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    return seen;
}

}  // namespace lumendock::test
