#include "ui/pages/OfficePage.h"

#include <optional>
#include <utility>

#include "base/Handle.h"
#include "shell/DroppedFolders.h"
#include "ui/controls/Artwork.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

namespace {

std::vector<PlacedControl> BuildLayout() {
    LayoutTable add;
    add(ControlKind::WrappedLabel, kIdLabelOfficeInfo, 8, 3, 470, 39,
        L"Office 2000/XP/2003/2007 Dialogs have 5 buttons on the left hand Outlook-style bar "
        L"known as the PlacesBar.  This utility allows you to add an additional 5 personal "
        L"folders.  You can always go back to the defaults by pressing the Defaults button.");
    add(ControlKind::CheckBox, kIdOfficeSwitch, 76, 48, 397, 17,
        L"Add 5 more custom places to the Office 2000/XP/2003/2007 PlacesBar");
    add(ControlKind::Label, kIdLabelFolderName, 24, 66, 60, 13, L"Folder Name");
    for (int row = 0; row < kSlotCount; ++row) {
        add(ControlKind::NameEdit, kIdOfficeName0 + row, 7, 83 + 24 * row, 132, 21, L"", row);
    }
    add(ControlKind::Label, kIdLabelOfficeFolder, 232, 66, 59, 13, L"User Folders");
    for (int row = 0; row < kSlotCount; ++row) {
        add(ControlKind::FolderEdit, kIdOfficeFolder0 + row, 147, 83 + 24 * row, 337, 21);
    }
    return add.Take();
}

// A disabled edit paints the disabled colour (DisabledEditColours); enabled ones the window colour.
void SetEditEnabled(HWND edit, bool enabled) {
    if ((IsWindowEnabled(edit) != FALSE) == enabled) {
        return;
    }
    EnableWindow(edit, enabled);
    InvalidateRect(edit, nullptr, TRUE);
}

}  // namespace

const std::vector<PlacedControl>& OfficePage::Layout() {
    return BuiltOnce<BuildLayout>();
}

int OfficePage::Picture() const {
    return kPictureOffice;
}

void OfficePage::Create(HWND parent) {
    // The controls are made when the page first shows, as a property sheet makes its pages:
    // the page loads and saves its model until then.
    CreatePageWindow(parent, kIdOfficePage, kOfficePageTag);
    AcceptDroppedFolders();
}

void OfficePage::MakeControls() {
    if (!BeginMakingControls()) {
        return;
    }
    // What the controls will show: each edit writes its text back to the model as it changes.
    const Model shown = model_;
    // Made in the tab order loading sets (Load), along each row: setting it then moves nothing.
    MakeControl(kIdLabelOfficeInfo, {.window = &info_});
    MakeControl(kIdOfficeSwitch, {.checkBox = &switch_, .onClick = [this](CheckBox& box) {
                                      model_.on = box.Checked();
                                      OnSwitchToggled();
                                  }});
    for (int row = 0; row < kSlotCount; ++row) {
        if (row == 0) {
            MakeControl(kIdLabelFolderName, {.window = &nameLabel_});
        }
        nameNames_[row] = RowName(nameLabel_, row);
        MakeControl(kIdOfficeName0 + row, {.window = &rows_[row].name});
        if (row == 0) {
            MakeControl(kIdLabelOfficeFolder, {.window = &folderLabel_});
        }
        folderNames_[row] = RowName(folderLabel_, row);
        MakeControl(kIdOfficeFolder0 + row, {.folderEdit = &rows_[row].folder});
    }
    // BM_SETCHECK alone runs no handler.
    SendMessageW(switch_.Handle(), BM_SETCHECK, shown.on ? BST_CHECKED : BST_UNCHECKED, 0);
    for (size_t row = 0; row < rows_.size(); ++row) {
        if (!shown.rows[row].name.empty()) {
            HwndSetText(rows_[row].name, shown.rows[row].name);
        }
        rows_[row].folder.SetText(shown.rows[row].path);
        // Until the switch's handler has run, the edits stay as laid out.
        if (shown.enabled) {
            rows_[row].folder.SetEnabled(*shown.enabled);
            SetEditEnabled(rows_[row].name, *shown.enabled);
        }
    }
    model_ = shown;
}

void OfficePage::OnFoldersDropped(int row, const std::vector<std::wstring>& folders) {
    // Rows that take no typing while the switch is off take no drop either.
    if (!model_.on) {
        return;
    }
    for (size_t i = 0; i < folders.size() && static_cast<size_t>(row) + i < rows_.size(); ++i) {
        const int target = row + static_cast<int>(i);
        std::wstring name = model_.rows[static_cast<size_t>(target)].name;
        if (name.empty()) {
            name = shell::FolderDisplayName(folders[i]);
            if (name.size() > kCchTypedName) {
                // Not between the two halves of a character beyond the first 65536.
                const bool split = IS_HIGH_SURROGATE(name[kCchTypedName - 1]);
                name.resize(split ? kCchTypedName - 1 : kCchTypedName);
            }
        }
        SetRow(target, name, folders[i]);
    }
}

void OfficePage::SetSwitch(bool on) {
    if (model_.on == on) {
        return;
    }
    model_.on = on;
    if (ControlsMade()) {
        SendMessageW(switch_.Handle(), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    OnSwitchToggled();
}

void OfficePage::ApplyLook() {
    ApplyPageLook();
}

void OfficePage::Open() {
    Load();
    OnSwitchToggled();
    TakeAsLoaded();
}

void OfficePage::Load() {
    // What a failed loading leaves shown counts as loaded all the same.
    auto loaded = scope_exit([this] { TakeAsLoaded(); });
    LoadFromStore();
}

void OfficePage::LoadFromStore() {
    // The switch first, then each row's name and folder, row by row. The labels are no tab stops;
    // they go right before what they name, as screen readers read a label and its control.
    if (ControlsMade()) {
        std::vector<HWND> order{info_, switch_.Handle()};
        for (int row = 0; row < kSlotCount; ++row) {
            order.push_back(nameNames_[row]);
            order.push_back(rows_[row].name);
            order.push_back(folderNames_[row]);
            order.push_back(rows_[row].folder.Handle());
        }
        ApplyTabOrder(std::move(order));
    }

    OfficePlacesStore store(context_.registry());
    if (store.DetectOfficeSwitch()) {
        {
            // Typed text the rows showed is gone: they show the registry's places.
            auto loaded = scope_exit([this] { TakeAsLoaded(); });
            for (int row = 0; row < kSlotCount; ++row) {
                LoadRow(row);
            }
        }
        SetSwitch(true);
    } else {
        // The rows keep what they show.
        SetSwitch(false);
    }
}

void OfficePage::LoadRow(int row) {
    OfficePlacesStore store(context_.registry());
    OfficePlace place;
    try {
        // Row r is the place of slot r (its name edit's tag).
        place = store.ReadOfficePlace(row);
    } catch (...) {
        // A place that cannot be read leaves its row empty.
        SetRow(row, L"", L"");
        throw;
    }
    SetRow(row, place.name, place.path);
}

void OfficePage::SetRow(int row, const std::wstring& name, const std::wstring& path) {
    const auto index = static_cast<size_t>(row);
    model_.rows[index] = {name, path};
    if (!ControlsMade()) {
        return;
    }
    // Opening the page loads the rows three times over: a name set to what it shows already
    // would only be drawn again.
    if (HwndGetText(rows_[index].name) != name) {
        HwndSetText(rows_[index].name, name);
    }
    rows_[index].folder.SetText(path);
}

void OfficePage::OnSwitchToggled() {
    const bool on = model_.on;
    model_.enabled = on;
    if (ControlsMade()) {
        for (Row& row : rows_) {
            row.folder.SetEnabled(on);
        }
        for (Row& row : rows_) {
            SetEditEnabled(row.name, on);
        }
    }
    OfficePlacesStore store(context_.registry());
    if (on) {
        store.SwitchOfficePlacesOn();
    } else {
        store.SwitchOfficePlacesOff();
    }
    LoadFromStore();
}

std::vector<OfficeWriteFailure> OfficePage::SavePlaces() {
    std::vector<OfficeWriteFailure> failures;
    OfficePlacesStore store(context_.registry());
    for (size_t index = 0; index < rows_.size(); ++index) {
        const Model::Row& row = model_.rows[index];
        const std::optional<OfficeWriteFailure> failure =
            store.WriteOfficePlace(static_cast<int>(index), row.path, row.name);
        if (failure) {
            failures.push_back(*failure);
        }
    }
    return failures;
}

std::vector<std::wstring> OfficePage::Save() {
    std::vector<std::wstring> failures;
    for (const OfficeWriteFailure& failure : SavePlaces()) {
        failures.push_back(DescribeOfficeWriteFailure(failure));
    }
    if (failures.empty()) {
        TakeAsLoaded();
    }
    return failures;
}

void OfficePage::RestoreDefaults() {
    // The rows go on showing the places deleted: no change of the user's.
    auto loaded = scope_exit([this] { TakeAsLoaded(); });
    RestoreOfficePlacesDefaults(context_.registry());
    // Runs the switch's handler only when it was ticked: it switches the store off.
    SetSwitch(false);
}

void OfficePage::Test() {
    try {
        ShowExcelOpenDialog(excel_);
    } catch (...) {
        // Whatever went wrong, Excel could not be had; a connection made stays for the next try.
        context_.dialogs->Show(MessageKind::Error, L"Microsoft Office Unavailable!",
                               MessageButtons::Ok);
    }
}

bool OfficePage::IsNameEdit(HWND control) const {
    for (const Row& row : rows_) {
        if (row.name == control) {
            return true;
        }
    }
    return false;
}

void OfficePage::OnEditChanged(int id) {
    if (id >= kIdOfficeName0 && id < kIdOfficeName0 + kSlotCount) {
        const auto index = static_cast<size_t>(id - kIdOfficeName0);
        model_.rows[index].name = HwndGetText(rows_[index].name);
    } else if (id >= kIdOfficeFolder0 && id < kIdOfficeFolder0 + kSlotCount) {
        const auto index = static_cast<size_t>(id - kIdOfficeFolder0);
        model_.rows[index].path = rows_[index].folder.Text();
    }
}

bool OfficePage::OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == EN_CHANGE) {
                OnEditChanged(LOWORD(wParam));
            }
            result = 0;
            return true;
        case WM_CTLCOLORSTATIC: {
            // A disabled name edit, a plain edit, in the colours of a disabled folder edit.
            const auto control = reinterpret_cast<HWND>(lParam);
            if (IsNameEdit(control) && !IsWindowEnabled(control)) {
                result =
                    reinterpret_cast<LRESULT>(DisabledEditColours(reinterpret_cast<HDC>(wParam)));
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

}  // namespace lumendock::ui
