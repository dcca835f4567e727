#include "ui/pages/WindowsPage.h"

#include <string>
#include <utility>

#include "base/Gdi.h"
#include "shell/FolderComboDrawing.h"
#include "shell/WindowsVersion.h"
#include "store/ElevatedChange.h"
#include "store/WindowsPlaces.h"
#include "ui/controls/Artwork.h"
#include "ui/dialogs/ErrorGuard.h"
#include "ui/dialogs/OpenFileDialog.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

namespace {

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

const std::vector<PlacedControl>& WindowsPage::Layout() {
    static const std::vector<PlacedControl> layout = BuildLayout();
    return layout;
}

int WindowsPage::Picture() const {
    return kPictureWindows;
}

void WindowsPage::Create(HWND parent) {
    CreatePageWindow(parent, kIdWindowsPage, kWindowsPageTag, context_);
    AcceptDroppedFolders();
    // Made in the tab order loading sets (Load), along each row: setting it then moves nothing.
    const auto make = [this](int id) {
        const PlacedControl& placed = PlacedOf(Layout(), id);
        switch (placed.kind) {
            case ControlKind::FolderEdit:
                CreateFolderEdit(rows_[placed.id - kIdWindowsFolder0].folder, placed);
                break;
            case ControlKind::FolderList:
                rows_[placed.id - kIdFolderList0].folders = CreatePlacedControl(placed);
                break;
            case ControlKind::CheckBox: {
                const int row = placed.id - kIdCustomBox0;
                rows_[row].custom.Attach(CreatePlacedControl(placed),
                                         [this, row](CheckBox&) { OnCustomToggled(row); });
                break;
            }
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
    for (int row = 0; row < 5; ++row) {
        listNames_[row] = row == 0 ? systemFoldersLabel_ : CreateRowName(systemFoldersLabel_, row);
        make(kIdFolderList0 + row);
        make(kIdCustomBox0 + row);
        if (row == 0) {
            make(kIdLabelUserFolders);
        }
        folderNames_[row] = row == 0 ? userFoldersLabel_ : CreateRowName(userFoldersLabel_, row);
        make(kIdWindowsFolder0 + row);
    }
}

void WindowsPage::SetFont(HFONT font) {
    SetPageFont(font);
}

void WindowsPage::LayOut(UINT dpi) {
    PlaceControls(Layout(), dpi);
}

void WindowsPage::SetLook(const PageLook& look) {
    SetPageLook(look);
    if (look.dpi != dpi_ && folderIcons_) {
        // The list's pictures of the last DPI go; placing the controls sets the entries' height.
        MakeFolderIcons(look.dpi);
        for (const auto& item : folderItems_) {
            item->iconIndex = shell::kIconNotLookedUp;
        }
    }
}

void WindowsPage::MakeFolderIcons(UINT dpi) {
    folderIcons_ = shell::CreateFolderIconList(Scale(kFolderEntryHeight, dpi));
    iconIndexOf_ = shell::RememberingLookup(
        shell::ExtractingIconLookup(folderIcons_.get(), GetParent(window_)));
}

bool WindowsPage::Available() const {
    return shell::IsWin2KOrLater(context_.queryVersion());
}

void WindowsPage::Open() {
    // Each folder is located and its icon looked up once, whatever the number of lists, and
    // only when one of its entries is first drawn.
    MakeFolderIcons(dpi_);
    for (Row& row : rows_) {
        shell::FillFolderListUnlooked(row.folders, folderItems_);
    }
    Load();
}

void WindowsPage::Load() {
    // Along each row from left to right, then on to the next row. The labels are no tab stops;
    // they go right before what they name, as screen readers read a label and its control.
    std::vector<HWND> order{info_};
    for (int row = 0; row < 5; ++row) {
        order.push_back(listNames_[row]);
        order.push_back(rows_[row].folders);
        order.push_back(rows_[row].custom.Handle());
        order.push_back(folderNames_[row]);
        order.push_back(rows_[row].folder.Handle());
    }
    ApplyTabOrder(std::move(order));

    for (int row = 0; row < 5; ++row) {
        LoadRow(row);
    }
}

void WindowsPage::LoadRow(int row) {
    Row& shown = rows_[row];
    SendMessageW(shown.folders, CB_SETCURSEL, 0, 0);
    shown.folder.SetText(L"");

    WindowsPlacesStore store(context_.registry(), *context_.dialogs);
    const WindowsPlace place = store.ReadWin2KPlace(shown.custom.Tag());

    if (place.number == -1) {
        if (!place.path.empty()) {
            shown.custom.SetChecked(true);
            shown.folder.SetText(place.path);
        } else {
            shown.custom.SetChecked(false);
        }
        return;
    }
    const LRESULT count = SendMessageW(shown.folders, CB_GETCOUNT, 0, 0);
    for (int index = 0; index < count; ++index) {
        const shell::SpecialFolder* item = shell::SpecialFolderAt(shown.folders, index);
        if (item != nullptr && item->csidl == place.number) {
            SendMessageW(shown.folders, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            shown.custom.SetChecked(false);
            return;
        }
    }
    // A number of no listed folder: the first entry stays, and so does the Custom box.
}

void WindowsPage::OnFoldersDropped(int row, const std::vector<std::wstring>& folders) {
    for (size_t i = 0; i < folders.size() && static_cast<size_t>(row) + i < rows_.size(); ++i) {
        Row& target = rows_[static_cast<size_t>(row) + i];
        target.custom.SetChecked(true);
        target.folder.SetText(folders[i]);
    }
}

void WindowsPage::OnCustomToggled(int row) {
    Row& toggled = rows_[row];
    const bool custom = toggled.custom.Checked();
    EnableWindow(toggled.folders, !custom);
    toggled.folder.SetEnabled(custom);
    toggled.colours = custom ? ListColours{COLOR_APPWORKSPACE, COLOR_INACTIVECAPTION}
                             : ListColours{COLOR_WINDOW, COLOR_WINDOWTEXT};
    InvalidateRect(toggled.folders, nullptr, TRUE);
    NotifyChanged();
}

WindowsPlace WindowsPage::PlaceOfRow(int row) const {
    const Row& shown = rows_[row];
    WindowsPlace place;
    if (shown.custom.Checked()) {
        place.path = shown.folder.Text();
    } else {
        const LRESULT selected = SendMessageW(shown.folders, CB_GETCURSEL, 0, 0);
        const shell::SpecialFolder* item =
            selected >= 0 ? shell::SpecialFolderAt(shown.folders, static_cast<int>(selected))
                          : nullptr;
        if (item != nullptr) {
            place.number = item->csidl;
        }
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
    store.WriteWin2KPlace(rows_[row].custom.Tag(), place.number, place.path);
}

std::vector<std::wstring> WindowsPage::Save() {
    for (int row = 0; row < 5; ++row) {
        SaveRow(row);
    }
    // A failed place has been shown and thrown.
    return {};
}

SettingsPlan WindowsPage::SavePlan() const {
    std::array<WindowsPlace, kSlotCount> places;
    for (int row = 0; row < 5; ++row) {
        places[static_cast<size_t>(rows_[row].custom.Tag())] = PlaceOfRow(row);
    }
    return WindowsPlacesPlan(places);
}

SettingsPlan WindowsPage::DefaultsPlan() const {
    return WindowsPlacesDefaultsPlan();
}

void WindowsPage::RestoreDefaults() {
    RestoreWindowsPlacesDefaults(context_.registry(), *context_.dialogs);
    Load();
}

void WindowsPage::Test() {
    ShowOpenFileDialog(GetParent(window_), context_.queryVersion());
}

void WindowsPage::Close() {
    for (Row& row : rows_) {
        if (row.folders != nullptr) {
            shell::DetachSpecialFolders(row.folders);
        }
    }
    folderItems_.clear();
}

void WindowsPage::NotifyChanged() {
    if (context_.changed) {
        context_.changed(*this);
    }
}

int WindowsPage::RowOfFolderList(HWND combo) const {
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
    shell::FolderEntryLook look{GetSysColor(colours.brush), GetSysColor(colours.text)};
    if ((item.itemState & ODS_SELECTED) != 0) {
        look = {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
    }
    SelectGuard selectFont(item.hDC, font_);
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
            text.resize(static_cast<size_t>(cchText) + 1);
            const LRESULT copied = SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID,
                                                reinterpret_cast<LPARAM>(text.data()));
            text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        }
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
    if (const HBRUSH brush = DisabledEditColours(dc, control, isStatic, isFolderEdit)) {
        return brush;
    }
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
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (item != nullptr && item->CtlType == ODT_COMBOBOX) {
                MeasureFolderEntry(*item, dpi_);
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
