// The "Windows" page: five rows, each a special folder from a list or, with Custom on, any folder.
#include "shell/SpecialFolders.h"
#include "store/WindowsPlaces.h"
#include "ui/Win32Helpers.h"
#include "ui/frm_Placesbar.h"

namespace lumendock::ui {

void TfrmPlacesBar::InitWin2KPlaces() {
    // Along each row from left to right, then on to the next row. The labels are no tab stops;
    // they go right before what they name, as screen readers read a label and its control.
    std::vector<HWND> order{lblWin2kInfo};
    for (int row = 0; row < 5; ++row) {
        order.push_back(lblWin2KPlaceRow[row]);
        order.push_back(cboWin2KPlace[row]);
        order.push_back(chkWin2K[row].Handle());
        order.push_back(lblWin2KFolderRow[row]);
        order.push_back(edtWin2KFolder[row].Handle());
    }
    SetTabOrder(order.data(), order.size());

    for (int row = 0; row < 5; ++row) {
        LoadWin2KPlace(chkWin2K[row], cboWin2KPlace[row], edtWin2KFolder[row]);
    }
}

void TfrmPlacesBar::LoadWin2KPlace(CheckBox& custom, HWND folders, FolderEdit& folder) {
    SendMessageW(folders, CB_SETCURSEL, 0, 0);
    folder.SetText(L"");

    WindowsPlacesStore store(*FRegistry, *services_.dialogs);
    const WindowsPlace place = store.ReadWin2KPlace(custom.Tag());

    if (place.number == -1) {
        if (!place.path.empty()) {
            custom.SetChecked(true);
            folder.SetText(place.path);
        } else {
            custom.SetChecked(false);
        }
        return;
    }
    const LRESULT count = SendMessageW(folders, CB_GETCOUNT, 0, 0);
    for (int index = 0; index < count; ++index) {
        const shell::SpecialFolder* item = shell::SpecialFolderAt(folders, index);
        if (item != nullptr && item->csidl == place.number) {
            SendMessageW(folders, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            custom.SetChecked(false);
            return;
        }
    }
    // A number not in the catalogue: the first entry stays, and so does the Custom box.
}

void TfrmPlacesBar::chkWin2K0Click(CheckBox& sender) {
    const int row = sender.Tag();
    if (row < 0 || row >= 5 || sender.Handle() != chkWin2K[row].Handle()) {
        return;
    }
    const bool custom = sender.Checked();
    EnableWindow(cboWin2KPlace[row], !custom);
    edtWin2KFolder[row].SetEnabled(custom);
    listColours_[row] = custom ? ListColours{COLOR_APPWORKSPACE, COLOR_INACTIVECAPTION}
                               : ListColours{COLOR_WINDOW, COLOR_WINDOWTEXT};
    InvalidateRect(cboWin2KPlace[row], nullptr, TRUE);
}

void TfrmPlacesBar::SaveWin2KPlace(CheckBox& custom, HWND folders, FolderEdit& folder) {
    int32_t number = -1;
    std::wstring path;
    if (custom.Checked()) {
        path = folder.Text();
    } else {
        const LRESULT selected = SendMessageW(folders, CB_GETCURSEL, 0, 0);
        const shell::SpecialFolder* item =
            selected >= 0 ? shell::SpecialFolderAt(folders, static_cast<int>(selected)) : nullptr;
        if (item != nullptr) {
            number = item->csidl;
        }
    }
    WindowsPlacesStore store(*FRegistry, *services_.dialogs);
    store.WriteWin2KPlace(custom.Tag(), number, path);
}

void TfrmPlacesBar::btnFolderPicker1Click(FolderEdit& sender) {
    std::wstring path;
    if (services_.folderPicker->Pick(hwnd_, L"Select a directory", L"", path)) {
        sender.SetText(path);
    }
}

}  // namespace lumendock::ui
