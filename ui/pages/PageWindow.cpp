#include "ui/pages/PageWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>

#include "base/Gdi.h"
#include "base/Text.h"
#include "shell/DroppedFolders.h"
#include "ui/dialogs/ErrorGuard.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

namespace {

constexpr wchar_t kPageClassName[] = L"LumendockPage";
// The page window's own messages, below kFirstPageMessage where the pages' own start.
// Posted by the probe when a folder's check has answered.
constexpr UINT kFolderChecked = WM_APP + 1;
// Posted when a folder edit's text changed, to start its check from the message loop.
constexpr UINT kStartChecks = WM_APP + 2;
static_assert(kStartChecks < kFirstPageMessage);

HMENU IdOf(int id) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

// The plain window each kind of the table is; every one a visible child.
struct PlainKind {
    ControlKind kind;
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};
constexpr PlainKind kPlainKinds[] = {
    {ControlKind::Label, L"STATIC", SS_NOPREFIX | SS_LEFTNOWORDWRAP, 0},
    {ControlKind::WrappedLabel, L"STATIC", SS_NOPREFIX | SS_LEFT, 0},
    {ControlKind::CheckBox, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, 0},
    {ControlKind::WrappedCheckBox, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE, 0},
    {ControlKind::Button, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {ControlKind::NameEdit, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {ControlKind::GroupBox, L"BUTTON", BS_GROUPBOX, 0},
};

}  // namespace

void PageWindow::CreatePageWindow(HWND parent, int id, int tag) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // The page lives in the window's extra bytes: its user data holds the tag.
    static const bool registered = RegisterWindowClass(kPageClassName, &PageWindow::WindowProc,
                                                       nullptr, nullptr, sizeof(LONG_PTR));
    if (!registered) {
        return;
    }
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClassName, L"",
                              WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                              IdOf(id), instance, this);
    HwndSetTag(window_, tag);
    probe_ = std::make_unique<shell::FolderProbe>(window_, kFolderChecked, context_.folderCheck);
    // The controls are made where they go, with the frame's font: the page's first layout and
    // font have nothing left to do.
    font_ = context_.font;
    dpi_ = context_.dpi;
}

bool PageWindow::BeginMakingControls() {
    if (made_ || window_ == nullptr) {
        return false;
    }
    made_ = true;
    return true;
}

void PageWindow::OnFolderTextChanged(HWND edit) {
    for (size_t key = 0; key < folderEdits_.size(); ++key) {
        FolderEdit& folder = *folderEdits_[key];
        if (folder.Handle() != edit || probe_ == nullptr) {
            continue;
        }
        if (folder.Text().empty()) {
            probe_->Forget(static_cast<int>(key));
            answers_.erase(key);
            folder.SetMissing(false);
            continue;
        }
        // The mark stays as it is until the answer comes: no blinking while typing. The check
        // starts when the queue comes round: a page's loading sets its texts in a row, some more
        // than once, and each edit is checked once, for what it holds by then, with no thread
        // started in the middle of the loading. The first check due posts the message that
        // starts them all.
        const bool first = checksDue_.empty();
        if (std::find(checksDue_.begin(), checksDue_.end(), key) == checksDue_.end()) {
            checksDue_.push_back(key);
        }
        if (first && !PostMessageW(window_, kStartChecks, 0, 0)) {
            OnStartChecks();  // a full queue: at once, as the text changed
        }
    }
}

void PageWindow::OnStartChecks() {
    const std::vector<size_t> due = std::move(checksDue_);
    checksDue_.clear();
    for (const size_t key : due) {
        const std::wstring path = folderEdits_[key]->Text();
        // Emptied meanwhile: forgotten then.
        if (probe_ != nullptr && !path.empty()) {
            probe_->Ask(static_cast<int>(key), path);
        }
    }
}

void PageWindow::OnFolderChecked(WPARAM key) {
    if (probe_ == nullptr || key >= folderEdits_.size()) {
        return;
    }
    const auto answer = probe_->TakeAnswer(key);
    if (!answer || answer->path != folderEdits_[key]->Text()) {
        return;
    }
    // Only an answer that the folder is not there marks it: one that cannot tell does not.
    folderEdits_[key]->SetMissing(answer->state == shell::FolderState::Missing);
    answers_.insert_or_assign(key, *answer);
    OnFolderAnswered();
}

shell::KnownFolders PageWindow::CheckedEditFolders() const {
    shell::KnownFolders checked;
    for (const auto& [key, answer] : answers_) {
        if (answer.path == folderEdits_[key]->Text()) {
            checked.insert_or_assign(answer.path, answer.state);
        }
    }
    return checked;
}

LRESULT CALLBACK PageWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<PageWindow*>(GetWindowLongPtrW(hwnd, 0));
    if (self == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, 0, 0);
        self->window_ = nullptr;
        self->probe_.reset();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // The page's one guard: what escapes a handler is shown, and the page lives on.
    return GuardedMessage(*self->context_.dialogs, [&]() -> LRESULT {
        if (message == kStartChecks) {
            self->OnStartChecks();
            return 0;
        }
        if (message == WM_DROPFILES) {
            const auto drop = reinterpret_cast<HDROP>(wParam);
            // The system's copy of the drop goes however the drop ends.
            auto finish = scope_exit([drop] { DragFinish(drop); });
            self->OnDrop(drop);
            return 0;
        }
        if (message == kFolderChecked) {
            self->OnFolderChecked(wParam);
            return 0;
        }
        if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
            // The check of the folder typed is only a hint: its failure is shown, and the
            // page still hears of the change.
            Guarded(*self->context_.dialogs,
                    [&] { self->OnFolderTextChanged(reinterpret_cast<HWND>(lParam)); });
        }
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && lParam != 0) {
            self->OnBoxClicked(reinterpret_cast<HWND>(lParam));
        }
        LRESULT result = 0;
        if (self->PassToControl(message, wParam, lParam, result) ||
            self->OnPageMessage(message, wParam, lParam, result)) {
            return result;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    });
}

void PageWindow::AcceptDroppedFolders() const {
    // The page window, not each control: the system hands a drop on a control to the nearest
    // window above it that takes drops.
    DragAcceptFiles(window_, TRUE);
}

int PageWindow::FolderRowAt(POINT point) const {
    // Each row reaches halfway to the next; the first and last as far again outwards.
    for (size_t row = 0; row < folderEdits_.size(); ++row) {
        RECT edit{};
        const HWND handle = folderEdits_[row]->Handle();
        if (handle == nullptr || !GetWindowRect(handle, &edit)) {
            continue;
        }
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&edit), 2);
        const int pitch = Scale(kRowPitch, dpi_);
        const int centre = (edit.top + edit.bottom) / 2;
        if (point.y >= centre - pitch / 2 && point.y < centre + pitch - pitch / 2) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

void PageWindow::OnDrop(HDROP drop) {
    POINT point{};
    DragQueryPoint(drop, &point);
    const int row = FolderRowAt(point);
    if (row < 0) {
        return;
    }
    const std::vector<std::wstring> folders = shell::DroppedFolders(drop);
    if (!folders.empty()) {
        OnFoldersDropped(row, folders);
    }
}

void PageWindow::MakeControl(int id, const ControlHome& home) {
    const PlacedControl& placed = PlacedOf(id);
    switch (placed.kind) {
        case ControlKind::FolderEdit:
            CreateFolderEdit(*home.folderEdit, placed);
            break;
        case ControlKind::FolderList:
            CreateFolderList(*home.folderList, placed, *home.icons);
            break;
        case ControlKind::CheckBox:
        case ControlKind::WrappedCheckBox:
            checkBoxes_.push_back(home.checkBox);
            home.checkBox->Attach(CreatePlacedControl(placed), home.onClick);
            break;
        case ControlKind::Preview:
            break;
        default: {
            const HWND control = CreatePlacedControl(placed);
            if (home.window != nullptr) {
                *home.window = control;
            }
            break;
        }
    }
}

HWND PageWindow::CreatePlacedControl(const PlacedControl& placed) {
    const auto plain =
        std::find_if(std::begin(kPlainKinds), std::end(kPlainKinds),
                     [&](const PlainKind& kind) { return kind.kind == placed.kind; });
    if (plain == std::end(kPlainKinds)) {
        return nullptr;
    }
    const RECT bounds = BoundsOf(placed, dpi_);
    const HWND control = CreateWindowExW(
        plain->exStyle, plain->className, placed.caption, WS_CHILD | WS_VISIBLE | plain->style,
        bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, window_,
        IdOf(placed.id), GetModuleHandleW(nullptr), nullptr);
    if (control == nullptr) {
        return nullptr;
    }
    if (placed.kind == ControlKind::NameEdit) {
        // Only typing is limited: a longer stored name is shown and saved whole.
        SendMessageW(control, EM_SETLIMITTEXT, kCchTypedName, 0);
    }
    HwndSetTag(control, placed.tag);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
}

void PageWindow::OnBoxClicked(HWND box) {
    for (CheckBox* made : checkBoxes_) {
        if (made->Handle() == box) {
            Guarded(*context_.dialogs, [&] { made->OnClicked(); });
        }
    }
}

void PageWindow::CreateFolderList(FolderList& list, const PlacedControl& placed,
                                  const FolderListIcons& icons) {
    folderLists_.push_back(&list);
    list.Create(window_, placed.id, BoundsOf(placed, dpi_), dpi_, font_, icons);
    if (list.Handle() != nullptr) {
        HwndSetTag(list.Handle(), placed.tag);
    }
}

void PageWindow::CreateFolderEdit(FolderEdit& edit, const PlacedControl& placed) {
    folderEdits_.push_back(&edit);
    // Disabled until the page's loading says otherwise.
    edit.Create(window_, placed.id, BoundsOf(placed, dpi_), font_, false,
                [this](FolderEdit& sender) {
                    Guarded(*context_.dialogs, [&] { Browse(sender, *context_.folderPicker); });
                });
    edit.SetGlyph(context_.folderGlyph, context_.folderGlyphSize);
    edit.SetMarkGlyph(context_.missingGlyph, context_.missingGlyphSize);
    edit.SetTooltip(context_.tooltip);
    const HWND control = edit.Handle();
    if (control != nullptr) {
        HwndSetTag(control, placed.tag);
    }
}

HWND PageWindow::RowName(HWND columnLabel, int row) const {
    if (row == 0) {
        return columnLabel;
    }
    const std::wstring name =
        HwndGetText(columnLabel) + L" (place " + DecimalText(row + 1) + L")";
    const HWND label = CreateWindowExW(0, L"STATIC", name.c_str(), WS_CHILD | SS_NOPREFIX, 0, 0, 0,
                                       0, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return label;
}

const PlacedControl& PageWindow::PlacedOf(int id) const {
    const auto found = std::find_if(layout_.begin(), layout_.end(),
                                    [id](const PlacedControl& placed) { return placed.id == id; });
    return found != layout_.end() ? *found : layout_.front();
}

void PageWindow::ApplyPageLook() {
    if (context_.font == font_ && context_.dpi == dpi_) {
        return;
    }
    for (FolderEdit* edit : folderEdits_) {
        edit->SetGlyph(context_.folderGlyph, context_.folderGlyphSize);
        edit->SetMarkGlyph(context_.missingGlyph, context_.missingGlyphSize);
    }
    if (context_.font != font_) {
        font_ = context_.font;
        for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        }
        for (FolderEdit* edit : folderEdits_) {
            edit->SetFont(font_);
        }
    }
    dpi_ = context_.dpi;
    for (const PlacedControl& placed : layout_) {
        const HWND control = GetDlgItem(window_, placed.id);
        const RECT bounds = BoundsOf(placed, dpi_);
        if (placed.kind == ControlKind::FolderEdit) {
            for (FolderEdit* edit : folderEdits_) {
                if (edit->Handle() == control) {
                    edit->SetBounds(bounds);
                }
            }
        } else if (placed.kind == ControlKind::FolderList) {
            for (FolderList* list : folderLists_) {
                if (list->Handle() == control) {
                    list->Place(bounds, dpi_);
                }
            }
        } else {
            SetWindowPos(control, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                         bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

void PageWindow::ApplyTabOrder(std::vector<HWND> given) {
    // A folder edit's mark and button follow it, where a reader looks for them.
    std::vector<HWND> order;
    for (const HWND window : given) {
        const auto edit = std::find_if(folderEdits_.begin(), folderEdits_.end(),
                                       [window](const FolderEdit* made) {
                                           return made->Handle() == window && window != nullptr;
                                       });
        if (edit != folderEdits_.end()) {
            const std::vector<HWND> windows = (*edit)->Windows();
            order.insert(order.end(), windows.begin(), windows.end());
        } else {
            order.push_back(window);
        }
    }
    if (order != tabOrder_) {
        SetTabOrder(order.data(), order.size());
        tabOrder_ = std::move(order);
    }
}

RECT PageWindow::BoundsOf(const PlacedControl& placed, UINT dpi) const {
    RECT bounds{Scale(placed.x, dpi), Scale(placed.y, dpi), Scale(placed.x + placed.width, dpi),
                Scale(placed.y + placed.height, dpi)};
    if (placed.kind == ControlKind::Label) {
        // One-line labels take the size of their text, whatever the font's width.
        const SIZE extent = TextExtent(placed.caption);
        bounds.right = bounds.left + extent.cx;
        bounds.bottom = bounds.top + extent.cy;
    }
    return bounds;
}

SIZE PageWindow::TextExtent(const wchar_t* text) const {
    SIZE extent{0, 0};
    HDC dc = GetDC(window_);
    if (dc == nullptr) {
        return extent;
    }
    {
        SelectGuard select(dc, font_);
        GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent);
    }
    ReleaseDC(window_, dc);
    return extent;
}

void PageWindow::Browse(FolderEdit& edit, shell::FolderPicker& picker) const {
    std::wstring path;
    if (picker.Pick(GetParent(window_), L"Select a directory", L"", path)) {
        edit.SetText(path);
    }
}

bool PageWindow::PassToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_MEASUREITEM: {
            // Sent while a list is made, before it has a handle: it is known by its id.
            auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            for (const FolderList* list : folderLists_) {
                if (item.CtlType == ODT_COMBOBOX && static_cast<int>(item.CtlID) == list->Id()) {
                    list->OnMeasureItem(item);
                    result = TRUE;
                    return true;
                }
            }
            return false;
        }
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            for (const FolderList* list : folderLists_) {
                if (item.hwndItem == list->Handle()) {
                    Guarded(*context_.dialogs, [&] { list->OnDrawItem(item); });
                    result = TRUE;
                    return true;
                }
            }
            for (const FolderEdit* edit : folderEdits_) {
                if (edit->OnDrawItem(item)) {
                    result = TRUE;
                    return true;
                }
            }
            return false;
        }
        case WM_COMMAND:
            for (FolderEdit* edit : folderEdits_) {
                if (edit->OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam))) {
                    result = 0;
                    return true;
                }
            }
            return false;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX: {
            const auto dc = reinterpret_cast<HDC>(wParam);
            const auto control = reinterpret_cast<HWND>(lParam);
            HBRUSH brush = nullptr;
            for (const FolderList* list : folderLists_) {
                if (control == list->Handle()) {
                    brush = list->OnColour(dc);
                }
            }
            for (const FolderEdit* edit : folderEdits_) {
                if (control == edit->Handle()) {
                    brush = edit->OnColour(dc, message);
                }
            }
            result = reinterpret_cast<LRESULT>(brush);
            return brush != nullptr;
        }
        default:
            return false;
    }
}

}  // namespace lumendock::ui
