#include "ui/pages/WindowsPage.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/Errors.h"
#include "base/Handle.h"
#include "base/Text.h"
#include "shell/WindowsVersion.h"
#include "store/SettingsPlans.h"
#include "store/WindowsPlaces.h"
#include "ui/controls/Artwork.h"
#include "ui/dialogs/ErrorGuard.h"
#include "ui/dialogs/OpenFileDialog.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

namespace {

std::vector<PlacedControl> BuildLayout() {
    LayoutTable add;
    add(ControlKind::WrappedLabel, kIdLabelWin2kInfo, 8, 8, 448, 39,
        L"Windows 2000/ME/XP/Vista Dialogs have 5 buttons on the left hand Outlook-style bar "
        L"known as the PlacesBar.  This utility allows you to change them to be any folder you "
        L"wish.  You can always go back to the defaults by pressing the Defaults button.");
    add(ControlKind::Label, kIdLabelSystemFolders, 48, 61, 71, 13, L"System Folders");
    for (int row = 0; row < kSlotCount; ++row) {
        add(ControlKind::FolderList, kIdFolderList0 + row, 8, 77 + 24 * row, 177, 22);
    }
    for (int row = kSlotCount - 1; row >= 0; --row) {
        add(ControlKind::CheckBox, kIdCustomBox0 + row, 188, 80 + 24 * row, 57, 17, L"Custom", row);
    }
    add(ControlKind::Label, kIdLabelUserFolders, 272, 61, 59, 13, L"User Folders");
    for (int row = 0; row < kSlotCount; ++row) {
        add(ControlKind::FolderEdit, kIdWindowsFolder0 + row, 249, 78 + 24 * row, 236, 21);
    }
    return add.Take();
}

bool IsListed(int32_t number) {
    return std::any_of(
        shell::kSpecialFolderChoices.begin(), shell::kSpecialFolderChoices.end(),
        [number](const shell::SpecialFolderChoice& choice) { return choice.csidl == number; });
}

// What Save writes for a row.
WindowsPlace PlaceOf(const WindowsPage::Model::Row& row) {
    WindowsPlace place;
    if (row.custom) {
        place.path = row.folder;
    } else {
        place.number = row.number;
    }
    return place;
}

}  // namespace

const std::vector<PlacedControl>& WindowsPage::Layout() {
    return BuiltOnce<BuildLayout>();
}

int WindowsPage::Picture() const {
    return kPictureWindows;
}

void WindowsPage::Create(HWND parent) {
    CreatePageWindow(parent, kIdWindowsPage, kWindowsPageTag);
    AcceptDroppedFolders();
    if (!BeginMakingControls()) {
        return;
    }
    // Made in the tab order loading sets (Load), along each row: setting it then moves nothing.
    MakeControl(kIdLabelWin2kInfo, {.window = &info_});
    MakeControl(kIdLabelSystemFolders, {.window = &systemFoldersLabel_});
    for (int row = 0; row < kSlotCount; ++row) {
        Row& controls = rows_[row];
        listNames_[row] = RowName(systemFoldersLabel_, row);
        MakeControl(kIdFolderList0 + row,
                    {.folderList = &controls.folders, .icons = &folderIcons_});
        MakeControl(kIdCustomBox0 + row,
                    {.checkBox = &controls.custom,
                     .onClick = [this, row](CheckBox&) { OnCustomToggled(row); }});
        if (row == 0) {
            MakeControl(kIdLabelUserFolders, {.window = &userFoldersLabel_});
        }
        folderNames_[row] = RowName(userFoldersLabel_, row);
        MakeControl(kIdWindowsFolder0 + row, {.folderEdit = &controls.folder});
    }
}

void WindowsPage::ApplyLook() {
    if (context_.dpi != dpi_ && folderIcons_.list) {
        // The list's pictures of the last DPI go; placing the controls sets the entries' height.
        MakeFolderIcons(context_.dpi);
        for (const auto& item : folderItems_) {
            item->iconIndex = shell::kIconNotLookedUp;
        }
    }
    ApplyPageLook();
}

void WindowsPage::MakeFolderIcons(UINT dpi) {
    folderIcons_.list = shell::CreateFolderIconList(Scale(kFolderEntryHeight, dpi));
    folderIcons_.indexOf = shell::RememberingLookup(
        shell::ExtractingIconLookup(folderIcons_.list.get(), GetParent(window_)));
}

bool WindowsPage::Available() const {
    return shell::IsWin2KOrLater(context_.queryVersion());
}

void WindowsPage::Open() {
    // Each folder is located and its icon looked up once, whatever the number of lists, and
    // only when one of its entries is first drawn.
    MakeFolderIcons(dpi_);
    for (Row& row : rows_) {
        shell::FillFolderListUnlooked(row.folders.Handle(), folderItems_);
    }
    Load();
}

void WindowsPage::Load() {
    // Along each row from left to right, then on to the next row. The labels are no tab stops;
    // they go right before what they name, as screen readers read a label and its control.
    std::vector<HWND> order{info_};
    for (int row = 0; row < kSlotCount; ++row) {
        order.push_back(listNames_[row]);
        order.push_back(rows_[row].folders.Handle());
        order.push_back(rows_[row].custom.Handle());
        order.push_back(folderNames_[row]);
        order.push_back(rows_[row].folder.Handle());
    }
    ApplyTabOrder(std::move(order));

    // A place that cannot be read stops the loading; what the rows show then counts as loaded.
    auto loaded = scope_exit([this] { TakeAsLoaded(); });
    for (int row = 0; row < kSlotCount; ++row) {
        LoadRow(row);
    }
}

void WindowsPage::LoadRow(int row) {
    Model::Row& shown = model_.rows[static_cast<size_t>(row)];
    // The first entry and an empty edit, which a place that cannot be read leaves.
    shown.number = kFirstFolder;
    shown.folder.clear();
    // Until the slot is read, and where it cannot be, it counts as holding something: the
    // preview must not say that nothing is set.
    shown.stored = {WindowsPlace{}, true};
    ShowRow(row);

    // Row r is the place of slot r.
    WindowsPlacesStore store(context_.registry());
    shown.stored = store.ReadStoredPlace(row);
    const WindowsPlace& place = shown.stored.place;
    if (place.number == -1) {
        shown.custom = !place.path.empty();
        shown.folder = place.path;
    } else if (IsListed(place.number)) {
        shown.number = place.number;
        shown.custom = false;
    }
    // A number of no listed folder: the first entry stays, and so does the Custom box.
    ShowRow(row);
}

void WindowsPage::ShowRow(int row) {
    const Model::Row shown = model_.rows[static_cast<size_t>(row)];
    Row& controls = rows_[row];
    const HWND folders = controls.folders.Handle();
    const LRESULT count = SendMessageW(folders, CB_GETCOUNT, 0, 0);
    for (int index = 0; index < count; ++index) {
        const shell::SpecialFolder* item = shell::SpecialFolderAt(folders, index);
        if (item != nullptr && item->csidl == shown.number) {
            if (SendMessageW(folders, CB_GETCURSEL, 0, 0) != index) {
                SendMessageW(folders, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            }
            break;
        }
    }
    // The box's handler brings the list, the edit and their colours into line.
    controls.custom.SetChecked(shown.custom);
    controls.folder.SetText(shown.folder);
    ShowUnlistedMark(row);
}

std::wstring WindowsPage::UnlistedText(int32_t number) {
    return L"The stored value (" + DecimalText(number) +
           L") is not one of the listed folders; Save replaces it.";
}

void WindowsPage::ShowUnlistedMark(int row) {
    const Model::Row& shown = model_.rows[static_cast<size_t>(row)];
    const StoredWindowsPlace& stored = shown.stored;
    // The folder edit shows it while disabled, as the row is without Custom. Once the user picks
    // another folder it no longer stands in the number's place.
    const bool unlisted = stored.stored && stored.place.number != -1 &&
                          !IsListed(stored.place.number) && shown.number == kFirstFolder;
    rows_[row].folder.SetDisabledMark(unlisted ? UnlistedText(stored.place.number) : L"");
}

void WindowsPage::OnFoldersDropped(int row, const std::vector<std::wstring>& folders) {
    for (size_t i = 0; i < folders.size() && static_cast<size_t>(row) + i < rows_.size(); ++i) {
        const int target = row + static_cast<int>(i);
        Model::Row& shown = model_.rows[static_cast<size_t>(target)];
        shown.custom = true;
        shown.folder = folders[i];
        ShowRow(target);
    }
}

void WindowsPage::OnCustomToggled(int row) {
    Row& toggled = rows_[row];
    const bool custom = toggled.custom.Checked();
    model_.rows[static_cast<size_t>(row)].custom = custom;
    toggled.folders.SetEnabled(!custom);
    toggled.folder.SetEnabled(custom);
    NotifyChanged();
}

void WindowsPage::OnFolderSelected(int row) {
    const HWND folders = rows_[row].folders.Handle();
    const LRESULT selected = SendMessageW(folders, CB_GETCURSEL, 0, 0);
    const shell::SpecialFolder* item =
        selected >= 0 ? shell::SpecialFolderAt(folders, static_cast<int>(selected)) : nullptr;
    if (item != nullptr) {
        model_.rows[static_cast<size_t>(row)].number = item->csidl;
    }
    ShowUnlistedMark(row);
    NotifyChanged();
}

void WindowsPage::OnFolderTyped(int row) {
    model_.rows[static_cast<size_t>(row)].folder = rows_[row].folder.Text();
    NotifyChanged();
}

WindowsPlace WindowsPage::PlaceOfRow(int row) const {
    return PlaceOf(model_.rows[static_cast<size_t>(row)]);
}

std::vector<WindowsPlace> WindowsPage::CurrentPlaces() const {
    std::vector<WindowsPlace> places;
    for (int row = 0; row < kSlotCount; ++row) {
        places.push_back(PlaceOfRow(row));
    }
    return places;
}

bool WindowsPage::Changed() const {
    for (size_t row = 0; row < loaded_.size(); ++row) {
        // What Save would write: a folder typed while Custom is off is not.
        if (PlaceOf(model_.rows[row]) != PlaceOf(loaded_[row])) {
            return true;
        }
    }
    return false;
}

std::optional<std::vector<WindowsPlace>> WindowsPage::PlacesAfterSave() const {
    if (Changed()) {
        return CurrentPlaces();
    }
    // Save leaves the values as they are.
    std::vector<WindowsPlace> stored;
    bool any = false;
    for (const Model::Row& row : model_.rows) {
        stored.push_back(row.stored.place);
        any = any || row.stored.stored;
    }
    if (!any) {
        return std::nullopt;
    }
    return stored;
}

void WindowsPage::SaveRow(int row) {
    const WindowsPlace place = PlaceOfRow(row);
    WindowsPlacesStore store(context_.registry());
    try {
        store.WriteWin2KPlace(row, place.number, place.path);
    } catch (const RegistryError& e) {
        WarnOfRefusedWrite(*context_.dialogs, e.Message());
        throw;
    }
}

std::vector<std::wstring> WindowsPage::Save() {
    for (int row = 0; row < kSlotCount; ++row) {
        SaveRow(row);
    }
    // A failed place has been warned of and thrown. Now the slots hold what the rows show.
    for (int row = 0; row < kSlotCount; ++row) {
        model_.rows[static_cast<size_t>(row)].stored = {PlaceOfRow(row), true};
        ShowUnlistedMark(row);
    }
    TakeAsLoaded();
    return {};
}

SettingsPlan WindowsPage::SavePlan() const {
    std::array<WindowsPlace, kSlotCount> places;
    for (int row = 0; row < kSlotCount; ++row) {
        places[static_cast<size_t>(row)] = PlaceOfRow(row);
    }
    return WindowsPlacesPlan(places);
}

SettingsPlan WindowsPage::DefaultsPlan() const {
    return WindowsPlacesDefaultsPlan();
}

void WindowsPage::RestoreDefaults() {
    RestoreWindowsPlacesDefaults(context_.registry());
    Load();
}

void WindowsPage::Test() {
    ShowOpenFileDialog(GetParent(window_), context_.queryVersion());
}

void WindowsPage::Close() {
    for (Row& row : rows_) {
        if (row.folders.Handle() != nullptr) {
            shell::DetachSpecialFolders(row.folders.Handle());
        }
    }
    folderItems_.clear();
}

void WindowsPage::NotifyChanged() {
    if (context_.changed) {
        context_.changed(*this);
    }
}

bool WindowsPage::OnPageMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            if (id >= kIdFolderList0 && id < kIdFolderList0 + kSlotCount && code == CBN_SELCHANGE) {
                Guarded(*context_.dialogs, [&] { OnFolderSelected(id - kIdFolderList0); });
            } else if (id >= kIdWindowsFolder0 && id < kIdWindowsFolder0 + kSlotCount &&
                       code == EN_CHANGE) {
                Guarded(*context_.dialogs, [&] { OnFolderTyped(id - kIdWindowsFolder0); });
            }
            result = 0;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace lumendock::ui
