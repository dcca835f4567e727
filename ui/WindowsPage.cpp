/*
 * Shows and edits five places, each set either to a listed special folder or to a custom path
 * typed into an edit box. Until a folder list is needed, the page draws each row's list itself. It
 * fills one hidden off-screen list, prints it into a memory bitmap and copies that onto the row's
 * spot. The real lists are made when the mouse comes over a list's spot or when a screen reader
 * first asks about the page. Open fills the lists and calls Load, which reads each row through
 * WindowsPlacesStore; Save writes each row back the same way. Until a list exists, a row's choice
 * is held in Row::selected, where kFirstEntry stands for whatever the list would show first.
 */
#include "ui/WindowsPage.h"

#include <windowsx.h>

#include <string>
#include <utility>

#include "base/Gdi.h"
#include "shell/FolderComboDrawing.h"
#include "shell/WindowsVersion.h"
#include "store/WindowsPlaces.h"
#include "ui/Artwork.h"
#include "ui/ErrorGuard.h"
#include "ui/OpenFileDialog.h"
#include "ui/Win32Helpers.h"

namespace lumendock::ui {

namespace {

// Positions are in layout units before DPI scaling, with rows 24 apart: row 2's list is placed at
// y = 77 + 24 * 2 = 125. Each check box's tag is its row, and that tag picks the stored place that
// LoadRow and SaveRow use.
std::vector<PlacedControl> BuildLayout() {
    std::vector<PlacedControl> layout;
    auto add = [&](ControlKind kind, int id, int x, int y, int w, int h,
                   const wchar_t* caption = L"", int tag = 0) {
        layout.push_back({kind, id, x, y, w, h, caption, tag});
    };
    add(ControlKind::WrappedLabel, kIdLabelWin2kInfo, 8, 8, 448, 39,
        L"Windows 2000/ME/XP/Vista Dialogs have 5 buttons on the left hand Outlook-style bar "
        L"known as the PlacesBar.  This utility allows you to change them to be any folder you "
        L"wish.  You can always go back to the defaults by pressing the Defaults button.");
    add(ControlKind::Label, kIdLabelSystemFolders, 48, 61, 71, 13, L"System Folders");
    for (int row = 0; row < 5; ++row) {
        add(ControlKind::FolderList, kIdFolderList0 + row, 8, 77 + 24 * row, 177, 22);
    }
    // Create makes the controls by id, not in this vector's order.
    for (int row = 4; row >= 0; --row) {
        add(ControlKind::CheckBox, kIdCustomBox0 + row, 188, 80 + 24 * row, 57, 17, L"Custom", row);
    }
    add(ControlKind::Label, kIdLabelUserFolders, 272, 61, 59, 13, L"User Folders");
    for (int row = 0; row < 5; ++row) {
        add(ControlKind::FolderEdit, kIdWindowsFolder0 + row, 249, 78 + 24 * row, 236, 21);
    }
    return layout;
}

}  // namespace

// Built on the first call and then shared by every page.
const std::vector<PlacedControl>& WindowsPage::Layout() {
    static const std::vector<PlacedControl> layout = BuildLayout();
    return layout;
}

int WindowsPage::Picture() const {
    return kPictureWindows;
}

void WindowsPage::Create(HWND parent) {
    CreatePageWindow(parent, kIdWindowsPage, kWindowsPageTag, context_);
    // Made in the tab order loading sets (Load), along each row: setting it then moves nothing.
    const auto make = [this](int id) {
        const PlacedControl& placed = PlacedOf(Layout(), id);
        switch (placed.kind) {
            case ControlKind::FolderEdit:
                // The row comes from the id: kIdWindowsFolder0 + 3 is row 3.
                CreateFolderEdit(rows_[placed.id - kIdWindowsFolder0].folder, placed, context_);
                break;
            case ControlKind::FolderList:
                break;  // painted by the page until needed (MakePaintedControls)
            case ControlKind::CheckBox: {
                const int row = placed.id - kIdCustomBox0;
                rows_[row].custom.Attach(CreatePlacedControl(placed),
                                         [this, row](CheckBox&) { OnCustomToggled(row); });
                break;
            }
            // Only labels remain here; the page keeps the handles of these three because the tab
            // order and the row names use them.
            default: {
                const HWND label = CreatePlacedControl(placed);
                if (placed.id == kIdLabelWin2kInfo) {
                    info_ = label;
                } else if (placed.id == kIdLabelSystemFolders) {
                    systemFoldersLabel_ = label;
                } else if (placed.id == kIdLabelUserFolders) {
                    userFoldersLabel_ = label;
                }
                break;
            }
        }
    };
    make(kIdLabelWin2kInfo);
    make(kIdLabelSystemFolders);
    // The user-folders label is made right after row 0's check box, so it comes just before row
    // 0's edit, in the same order TabOrder builds.
    for (int row = 0; row < 5; ++row) {
        make(kIdCustomBox0 + row);
        if (row == 0) {
            make(kIdLabelUserFolders);
        }
        make(kIdWindowsFolder0 + row);
        // Row 0 needs no watch, because the two column labels name its controls; for rows 1 to 4,
        // the first question calls OnFirstQuestion, which makes their names.
        if (row > 0) {
            WatchForQuestions(rows_[row].folder.Handle());
        }
    }
    // The column headings also serve as row 0's names in TabOrder.
    listNames_[0] = systemFoldersLabel_;
    folderNames_[0] = userFoldersLabel_;
}

void WindowsPage::OnFirstQuestion() {
    // The lists first: the row names go before them, and the question may be about them.
    MakePaintedControls();
    // Rows 1 to 4 get names derived from the column labels, and the tab order is applied again so
    // each name comes right before its control.
    for (int row = 1; row < 5; ++row) {
        listNames_[row] = CreateRowName(systemFoldersLabel_, row);
        folderNames_[row] = CreateRowName(userFoldersLabel_, row);
    }
    ApplyTabOrder(TabOrder());
}

void WindowsPage::SetFont(HFONT font) {
    SetPageFont(font);
}

// This assumes PlaceControls records the new DPI in dpi_. The face list was sized for the old DPI,
// so it is dropped, and PaintListFaces makes a new one at the new size.
void WindowsPage::LayOut(UINT dpi) {
    const UINT before = dpi_;
    PlaceControls(Layout(), dpi);
    if (dpi_ != before && !FolderListsMade()) {
        // Made again at the next painting, for the new size.
        DropFaceList();
        InvalidateRect(window_, nullptr, TRUE);
    }
}

bool WindowsPage::Available() const {
    // The page is offered only when the queried version is Windows 2000 or later.
    return shell::IsWin2KOrLater(context_.queryVersion());
}

void WindowsPage::Open() {
    // Each folder is located and its icon looked up once, whatever the number of lists, and
    // only when one of its entries is first drawn.
    folderIcons_ = shell::CreateFolderIconList();
    iconIndexOf_ =
        shell::RememberingLookup(shell::ExtractingIconLookup(folderIcons_.get(), GetParent(window_)));
    opened_ = true;
    // The first entry of a list, as the system sorts them, until a list shows it.
    const shell::SpecialFolderChoice* first = &shell::kSpecialFolderChoices.front();
    // Finds the smallest display name, case-insensitively, in the user's locale: among "b", "A"
    // and "c", "A" wins.
    for (const shell::SpecialFolderChoice& choice : shell::kSpecialFolderChoices) {
        if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, choice.displayName, -1,
                           first->displayName, -1) == CSTR_LESS_THAN) {
            first = &choice;
        }
    }
    firstFolder_ = first->csidl;
    // FillList does nothing before opened_ is set, so any lists made earlier are filled here. Rows
    // with no list yet and no choice take the first entry, which is what IndexOf gives a filled
    // list.
    for (Row& row : rows_) {
        if (row.folders != nullptr) {
            FillList(row.folders, folderItems_);
        } else if (row.selected == kNoEntry) {
            row.selected = kFirstEntry;  // as a filled list
        }
    }
    if (faceList_ != nullptr) {
        FillList(faceList_, faceItems_);
    }
    Load();
}

std::vector<HWND> WindowsPage::TabOrder() const {
    // Along each row from left to right, then on to the next row. The labels are no tab stops;
    // they go right before what they name, as screen readers read a label and its control (rows
    // 2 to 5 have theirs once a screen reader has asked).
    std::vector<HWND> order{info_};
    // Up to five windows per row; anything not made yet, such as a list or a row name, is skipped.
    for (int row = 0; row < 5; ++row) {
        for (const HWND window : {listNames_[row], rows_[row].folders, rows_[row].custom.Handle(),
                                  folderNames_[row], rows_[row].folder.Handle()}) {
            if (window != nullptr) {
                order.push_back(window);
            }
        }
    }
    return order;
}

void WindowsPage::Load() {
    // Applied before loading, so focus order is right even when the lists do not exist yet.
    ApplyTabOrder(TabOrder());

    for (int row = 0; row < 5; ++row) {
        LoadRow(row);
    }
}

void WindowsPage::LoadRow(int row) {
    Row& shown = rows_[row];
    // The defaults are set first, so every return below starts from the first entry and an empty
    // path.
    SelectEntry(row, kFirstEntry);
    shown.folder.SetText(L"");

    WindowsPlacesStore store(context_.registry(), *context_.dialogs);
    const WindowsPlace place = store.ReadWin2KPlace(shown.custom.Tag());

    // A number of -1 means no special folder: a path makes the row custom, and no path leaves the
    // first entry unchecked.
    if (place.number == -1) {
        if (!place.path.empty()) {
            shown.custom.SetChecked(true);
            shown.folder.SetText(place.path);
        } else {
            shown.custom.SetChecked(false);
        }
        return;
    }
    for (const shell::SpecialFolderChoice& choice : shell::kSpecialFolderChoices) {
        if (choice.csidl == place.number) {
            SelectEntry(row, place.number);
            shown.custom.SetChecked(false);
            return;
        }
    }
    // A number of no listed folder: the first entry stays, and so does the Custom box.
}

// Returns -1 for no choice or an unknown number; CB_SETCURSEL with -1 clears a list's selection.
// kFirstEntry maps to index 0 when the list has any entries. Any other value is matched against
// the special folder attached to each entry.
int WindowsPage::IndexOf(HWND list, int32_t selected) {
    if (selected == kNoEntry) {
        return -1;
    }
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    if (selected == kFirstEntry) {
        return count > 0 ? 0 : -1;
    }
    for (int index = 0; index < count; ++index) {
        const shell::SpecialFolder* item = shell::SpecialFolderAt(list, index);
        if (item != nullptr && item->csidl == selected) {
            return index;
        }
    }
    return -1;
}

void WindowsPage::SelectEntry(int row, int32_t selected) {
    Row& shown = rows_[row];
    // With a list, the list holds the choice. Without one, only the stored choice and that row's
    // painted spot change, and only when the value differs.
    if (shown.folders != nullptr) {
        SendMessageW(shown.folders, CB_SETCURSEL, static_cast<WPARAM>(IndexOf(shown.folders, selected)),
                     0);
    } else if (shown.selected != selected) {
        shown.selected = selected;
        InvalidateList(row);
    }
}

int32_t WindowsPage::SelectedFolder(int row) const {
    const Row& shown = rows_[row];
    if (shown.folders == nullptr) {
        // kFirstEntry becomes the folder the lists show first; kNoEntry passes through unchanged.
        return shown.selected == kFirstEntry ? firstFolder_ : shown.selected;
    }
    const LRESULT selected = SendMessageW(shown.folders, CB_GETCURSEL, 0, 0);
    const shell::SpecialFolder* item =
        selected >= 0 ? shell::SpecialFolderAt(shown.folders, static_cast<int>(selected)) : nullptr;
    // CB_GETCURSEL gives a negative value when nothing is selected, which maps to kNoEntry, as
    // does an entry with no folder attached.
    return item != nullptr ? item->csidl : kNoEntry;
}

void WindowsPage::FillList(HWND list, shell::SpecialFolderItems& items) {
    if (opened_) {
        shell::FillFolderListUnlooked(list, items);
    }
}

// With no list yet, only that row's painted spot on the page is redrawn.
void WindowsPage::InvalidateList(int row) {
    const HWND list = rows_[row].folders;
    if (list != nullptr) {
        InvalidateRect(list, nullptr, TRUE);
    } else if (window_ != nullptr) {
        const RECT face = FaceOf(row);
        InvalidateRect(window_, &face, TRUE);
    }
}

void WindowsPage::MakePaintedControls() {
    // Returns at once when the lists already exist or the page has no window.
    if (FolderListsMade() || window_ == nullptr) {
        return;
    }
    for (int row = 0; row < 5; ++row) {
        Row& made = rows_[row];
        if (made.folders != nullptr) {
            continue;
        }
        made.folders = CreatePlacedControl(PlacedOf(Layout(), kIdFolderList0 + row));
        // If a list cannot be made, that row keeps being painted by the page.
        if (made.folders == nullptr) {
            continue;
        }
        FillList(made.folders, folderItems_);
        // The list takes over the row's stored choice, and is disabled while Custom is checked.
        SendMessageW(made.folders, CB_SETCURSEL,
                     static_cast<WPARAM>(IndexOf(made.folders, made.selected)), 0);
        EnableWindow(made.folders, !made.custom.Checked());
        if (row > 0) {
            WatchForQuestions(made.folders);
        }
    }
    // The face list is no longer needed once the lists are made; PaintListFaces makes it again if
    // any list is still missing.
    DropFaceList();
    ApplyTabOrder(TabOrder());
}

bool WindowsPage::MakeFaceList() {
    if (faceList_ != nullptr) {
        return true;
    }
    PlacedControl placed = PlacedOf(Layout(), kIdFolderList0);
    // kIdFolderList0 + 5 is outside the range OnPageMessage checks for CBN_SELCHANGE, so setting
    // the face list's selection while painting never reports a change.
    placed.id = kIdFolderList0 + 5;  // no row's
    faceList_ = CreatePlacedControl(placed, false);
    if (faceList_ == nullptr) {
        return false;
    }
    // Shown, as a list draws its entry only then, but out of sight and out of the tab order.
    SetWindowLongPtrW(faceList_, GWL_STYLE, GetWindowLongPtrW(faceList_, GWL_STYLE) & ~WS_TABSTOP);
    // -32000 puts the list far off the visible area.
    const int away = -32000;
    SetWindowPos(faceList_, nullptr, away, away, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW);
    FillList(faceList_, faceItems_);
    // The lists show first what the system sorts first: as read off a list, should the system
    // sort otherwise than CompareString.
    const shell::SpecialFolder* first = shell::SpecialFolderAt(faceList_, 0);
    // Rows on kFirstEntry now stand for a different folder, so the owner is told that the current
    // places changed.
    if (first != nullptr && first->csidl != firstFolder_) {
        firstFolder_ = first->csidl;
        NotifyChanged();
    }
    return true;
}

void WindowsPage::DropFaceList() {
    if (faceList_ != nullptr) {
        // The entries' folder data is detached before the window is destroyed, and faceItems_ is
        // cleared with it.
        shell::DetachSpecialFolders(faceList_);
        DestroyWindow(faceList_);
        faceList_ = nullptr;
        faceItems_.clear();
    }
}

void WindowsPage::PaintListFaces(HDC dc) {
    if (FolderListsMade()) {
        return;
    }
    // If the face list cannot be made, the real lists are made instead.
    if (!MakeFaceList()) {
        MakePaintedControls();  // then the lists paint themselves
        return;
    }
    // Printed at its own origin: a list clips its entry in device units.
    RECT field{};
    GetClientRect(faceList_, &field);
    UniqueMemoryDc memory(CreateCompatibleDC(dc));
    // The bitmap matches the face list's client size, and FaceOf gives each row's spot that same
    // size, so the copy fills it exactly.
    UniqueBitmap picture(CreateCompatibleBitmap(dc, field.right, field.bottom));
    if (!memory || !picture) {
        return;
    }
    SelectGuard select(memory.get(), picture.get());
    for (int row = 0; row < 5; ++row) {
        const Row& painted = rows_[row];
        const RECT face = FaceOf(row);
        // Rows that already have a list, or lie outside the area being painted, are skipped.
        if (painted.folders != nullptr || !RectVisible(dc, &face)) {
            continue;
        }
        // While faceRow_ is set, RowOfFolderList maps the face list to this row, so its drawing
        // and colours are this row's. OnPageMessage also lets the page's own painting through.
        faceRow_ = row;
        // Set without drawing: shown, it would draw itself out of sight at each change.
        SendMessageW(faceList_, WM_SETREDRAW, FALSE, 0);
        EnableWindow(faceList_, !painted.custom.Checked());
        SendMessageW(faceList_, CB_SETCURSEL,
                     static_cast<WPARAM>(IndexOf(faceList_, painted.selected)), 0);
        SendMessageW(faceList_, WM_SETREDRAW, TRUE, 0);
        SendMessageW(faceList_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.get()), PRF_CLIENT);
        BitBlt(dc, face.left, face.top, field.right, field.bottom, memory.get(), 0, 0, SRCCOPY);
    }
    // After painting, the face list belongs to no row again.
    faceRow_ = -1;
}

RECT WindowsPage::FaceOf(int row) const {
    const PlacedControl& placed = PlacedOf(Layout(), kIdFolderList0 + row);
    const RECT bounds = BoundsOf(placed, dpi_);
    // Before the face list exists, the height is the layout height scaled to the current DPI;
    // after that, the face list's client rectangle sets the size.
    RECT field{0, 0, bounds.right - bounds.left, Scale(placed.height, dpi_)};
    if (faceList_ != nullptr) {
        GetClientRect(faceList_, &field);
    }
    return RECT{bounds.left, bounds.top, bounds.left + field.right, bounds.top + field.bottom};
}

void WindowsPage::OnMouseOnPage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only over a list: a window shown under a resting mouse hears of it too.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    bool onFace = false;
    for (int row = 0; row < 5; ++row) {
        const RECT face = FaceOf(row);
        // The point is in the page's client coordinates, the same as the face rectangles.
        onFace = onFace || PtInRect(&face, point);
    }
    if (!onFace) {
        return;
    }
    // Once made, the real lists take later mouse messages themselves.
    MakePaintedControls();
    if (message == WM_MOUSEMOVE) {
        return;  // the next one goes to the list under the mouse
    }
    // The click goes on to its list.
    const HWND hit = ChildWindowFromPointEx(window_, point, CWP_SKIPINVISIBLE);
    if (hit != nullptr && hit != window_ && RowOfFolderList(hit) >= 0) {
        // The click position is converted to the list's client coordinates before the message is
        // passed on.
        MapWindowPoints(window_, hit, &point, 1);
        SendMessageW(hit, message, wParam, MAKELPARAM(point.x, point.y));
    }
}

void WindowsPage::OnCustomToggled(int row) {
    Row& toggled = rows_[row];
    const bool custom = toggled.custom.Checked();
    if (toggled.folders != nullptr) {
        // Custom and the list are exclusive: the list is enabled only when Custom is unchecked,
        // and the edit only when it is checked. The list's colours change with it.
        EnableWindow(toggled.folders, !custom);
    }
    toggled.folder.SetEnabled(custom);
    toggled.colours = custom ? ListColours{COLOR_APPWORKSPACE, COLOR_INACTIVECAPTION}
                             : ListColours{COLOR_WINDOW, COLOR_WINDOWTEXT};
    InvalidateList(row);
    NotifyChanged();
}

WindowsPlace WindowsPage::PlaceOfRow(int row) const {
    const Row& shown = rows_[row];
    WindowsPlace place;
    // A custom row stores only its path; otherwise it stores the chosen folder's number, and a row
    // with no choice stays a default-built place.
    if (shown.custom.Checked()) {
        place.path = shown.folder.Text();
    } else if (const int32_t selected = SelectedFolder(row); selected != kNoEntry) {
        place.number = selected;
    }
    return place;
}

std::vector<WindowsPlace> WindowsPage::CurrentPlaces() const {
    std::vector<WindowsPlace> places;
    for (int row = 0; row < 5; ++row) {
        places.push_back(PlaceOfRow(row));
    }
    return places;
}

void WindowsPage::SaveRow(int row) {
    const WindowsPlace place = PlaceOfRow(row);
    WindowsPlacesStore store(context_.registry(), *context_.dialogs);
    // The check box's tag selects which stored place is written.
    store.WriteWin2KPlace(rows_[row].custom.Tag(), place.number, place.path);
}

std::vector<std::wstring> WindowsPage::Save() {
    for (int row = 0; row < 5; ++row) {
        SaveRow(row);
    }
    // A failed place has been shown and thrown.
    return {};
}

void WindowsPage::RestoreDefaults() {
    // The stored places are reset, then every row is read back from them.
    RestoreWindowsPlacesDefaults(context_.registry(), *context_.dialogs);
    Load();
}

void WindowsPage::Test() {
    // Opens a file dialog for the queried version, so the stored places can be seen in use.
    ShowOpenFileDialog(GetParent(window_), context_.queryVersion());
}

void WindowsPage::Close() {
    // Detaches the entries' folder data; the lists themselves stay until the page goes.
    for (Row& row : rows_) {
        if (row.folders != nullptr) {
            shell::DetachSpecialFolders(row.folders);
        }
    }
    DropFaceList();
    folderItems_.clear();
}

void WindowsPage::NotifyChanged() {
    if (context_.changed) {
        context_.changed(*this);
    }
}

// The face list counts as a row only while PaintListFaces is printing it; otherwise faceRow_ is
// -1.
int WindowsPage::RowOfFolderList(HWND combo) const {
    if (combo == faceList_ && faceList_ != nullptr) {
        return faceRow_;
    }
    for (int row = 0; row < 5; ++row) {
        if (rows_[row].folders == combo) {
            return row;
        }
    }
    return -1;
}

void WindowsPage::OnDrawFolderEntry(const DRAWITEMSTRUCT& item) {
    const int row = RowOfFolderList(item.hwndItem);
    if (row < 0) {
        return;
    }
    const ListColours colours = rows_[row].colours;
    // The row's colours depend on Custom (OnCustomToggled); a selected entry uses the highlight
    // colours instead.
    shell::FolderEntryLook look{GetSysColor(colours.brush), GetSysColor(colours.text)};
    if ((item.itemState & ODS_SELECTED) != 0) {
        look = {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
    }
    SelectGuard selectFont(item.hDC, font_);
    // An item ID of -1 means the list has no current entry.
    if (item.itemID == static_cast<UINT>(-1)) {
        // No entry: only the background.
        SetBkColor(item.hDC, look.brush);
        ExtTextOutW(item.hDC, 0, 0, ETO_OPAQUE, &item.rcItem, nullptr, 0, nullptr);
    } else {
        const int index = static_cast<int>(item.itemID);
        shell::SpecialFolder* folder = shell::SpecialFolderAt(item.hwndItem, index);
        const LRESULT cchText = SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
        std::wstring text;
        if (cchText > 0) {
            // One extra character is allowed for the terminator, and the string is then cut to the
            // length actually copied.
            text.resize(static_cast<size_t>(cchText) + 1);
            const LRESULT copied = SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID,
                                                reinterpret_cast<LPARAM>(text.data()));
            text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        }
        // The icon is looked up only when the entry has a folder and a lookup exists (Open made
        // it); otherwise -1 is passed.
        const int iconIndex =
            folder != nullptr && iconIndexOf_ ? shell::IconIndexOf(*folder, iconIndexOf_) : -1;
        shell::DrawFolderEntry(item.hDC, item.rcItem, folderIcons_.get(), iconIndex, text,
                               look);
    }
    if ((item.itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(item.hDC, &item.rcItem);
    }
}

HBRUSH WindowsPage::OnControlColour(HDC dc, HWND control, bool isStatic) {
    bool isFolderEdit = false;
    for (const Row& row : rows_) {
        isFolderEdit = isFolderEdit || row.folder.Handle() == control;
    }
    // Folder edits get disabled-edit colours first.
    if (const HBRUSH brush = DisabledEditColours(dc, control, isStatic, isFolderEdit)) {
        return brush;
    }
    // A list that is not this page's, or the face list outside painting, gets nullptr, so default
    // colouring applies.
    const int row = RowOfFolderList(control);
    if (row < 0) {
        return nullptr;
    }
    const ListColours colours = rows_[row].colours;
    SetBkColor(dc, GetSysColor(colours.brush));
    SetTextColor(dc, GetSysColor(colours.text));
    return GetSysColorBrush(colours.brush);
}

bool WindowsPage::OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            // Every WM_COMMAND is treated as handled with result 0. Only Custom clicks, list
            // selection changes and edit text changes do anything here, each under Guarded.
            if (id >= kIdCustomBox0 && id < kIdCustomBox0 + 5 && code == BN_CLICKED) {
                Guarded(*context_.dialogs, [&] { rows_[id - kIdCustomBox0].custom.OnClicked(); });
            } else if ((id >= kIdFolderList0 && id < kIdFolderList0 + 5 && code == CBN_SELCHANGE) ||
                       (id >= kIdWindowsFolder0 && id < kIdWindowsFolder0 + 5 &&
                        code == EN_CHANGE)) {
                Guarded(*context_.dialogs, [&] { NotifyChanged(); });
            }
            result = 0;
            return true;
        }
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            // During PaintListFaces the face list asks for the page behind it, so that request
            // falls through instead of painting faces again.
            if (FolderListsMade() || faceRow_ >= 0) {
                return false;  // the face list asks for the page behind it
            }
            if (message == WM_PRINTCLIENT) {
                Guarded(*context_.dialogs, [&] { PaintListFaces(reinterpret_cast<HDC>(wParam)); });
                result = 0;
                return true;
            }
            PAINTSTRUCT paint{};
            const HDC dc = BeginPaint(window_, &paint);
            Guarded(*context_.dialogs, [&] { PaintListFaces(dc); });
            EndPaint(window_, &paint);
            result = 0;
            return true;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // Always returns false, so the page's default handling still sees the mouse messages.
            if (!FolderListsMade()) {
                Guarded(*context_.dialogs, [&] { OnMouseOnPage(message, wParam, lParam); });
            }
            return false;
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // Every owner-drawn combo box on the page, the face list included, is sized by
            // MeasureFolderEntry at the context's DPI.
            if (item != nullptr && item->CtlType == ODT_COMBOBOX) {
                MeasureFolderEntry(*item, context_.dpi);
                result = TRUE;
                return true;
            }
            return false;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item != nullptr && item->CtlType == ODT_COMBOBOX) {
                Guarded(*context_.dialogs, [&] { OnDrawFolderEntry(*item); });
                result = TRUE;
                return true;
            }
            return false;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX: {
            const HBRUSH brush =
                OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                message == WM_CTLCOLORSTATIC);
            if (brush != nullptr) {
                result = reinterpret_cast<LRESULT>(brush);
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

}  // namespace lumendock::ui
