// The "Office" page: one switch for the five extra places of every Office version, and five rows
// of a name and a folder. The switch's handler reloads the page, and reloading sets the switch,
// which runs the handler once more whenever the state changes; that loop is the page's behaviour.
#include "store/OfficePlaces.h"
#include "ui/Win32Helpers.h"
#include "ui/frm_Placesbar.h"

namespace lumendock::ui {

void TfrmPlacesBar::InitOfficePlaces() {
    // The switch first, then each row's name and folder, row by row. The labels are no tab stops;
    // they go right before what they name, as screen readers read a label and its control.
    std::vector<HWND> order{lblOfficeInfo, chkOfficePlacesBar.Handle()};
    for (int row = 0; row < 5; ++row) {
        order.push_back(lblOfficeNameRow[row]);
        order.push_back(edtOfficeName[row]);
        order.push_back(lblOfficeFolderRow[row]);
        order.push_back(edtOfficeFolder[row].Handle());
    }
    SetTabOrder(order.data(), order.size());

    OfficePlacesStore store(*FRegistry, *services_.dialogs);
    if (store.DetectOfficeSwitch()) {
        for (int row = 0; row < 5; ++row) {
            LoadOfficePlace(edtOfficeName[row], edtOfficeFolder[row]);
        }
        chkOfficePlacesBar.SetChecked(true);
    } else {
        // The rows keep what they show.
        chkOfficePlacesBar.SetChecked(false);
    }
}

void TfrmPlacesBar::LoadOfficePlace(HWND name, FolderEdit& folder) {
    HwndSetText(name, L"");
    folder.SetText(L"");
    OfficePlacesStore store(*FRegistry, *services_.dialogs);
    const OfficePlace place = store.ReadOfficePlace(HwndGetTag(name));
    HwndSetText(name, place.name);
    folder.SetText(place.path);
}

void TfrmPlacesBar::chkOfficePlacesBarClick() {
    const bool on = chkOfficePlacesBar.Checked();
    for (FolderEdit& folder : edtOfficeFolder) {
        folder.SetEnabled(on);
    }
    for (HWND name : edtOfficeName) {
        SetEditEnabled(name, on);
    }
    OfficePlacesStore store(*FRegistry, *services_.dialogs);
    if (on) {
        store.SwitchOfficePlacesOn();
    } else {
        store.SwitchOfficePlacesOff();
    }
    InitOfficePlaces();
}

// A disabled edit paints the disabled colour (OnControlColour); enabled ones the window colour.
void TfrmPlacesBar::SetEditEnabled(HWND edit, bool enabled) {
    EnableWindow(edit, enabled);
    InvalidateRect(edit, nullptr, TRUE);
}

std::vector<OfficeWriteFailure> TfrmPlacesBar::SaveOfficePlaces() {
    std::vector<OfficeWriteFailure> failures;
    OfficePlacesStore store(*FRegistry, *services_.dialogs);
    for (int row = 0; row < 5; ++row) {
        const std::optional<OfficeWriteFailure> failure =
            store.WriteOfficePlace(HwndGetTag(edtOfficeName[row]), edtOfficeFolder[row].Text(),
                                   HwndGetText(edtOfficeName[row]));
        if (failure) {
            failures.push_back(*failure);
        }
    }
    return failures;
}

}  // namespace lumendock::ui
