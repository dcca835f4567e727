/*
 * Builds, once, the fixed list of controls on the Windows and Office pages, with each control's
 * page, kind, id, position, size, caption and tag, and hands out that same list on every call. The
 * list keeps the order in which the controls were added. The tag carries a row number for the
 * Custom boxes and the Office name edits; every other control keeps tag 0.
 */
#include "ui/Layout.h"

namespace lumendock::ui {

namespace {

constexpr int kWin = 0;
constexpr int kOffice = 1;

std::vector<PlacedControl> BuildLayout() {
    std::vector<PlacedControl> layout;
    // Appends in call order; caption and tag default to empty and 0 for controls that need
    // neither.
    auto add = [&](int page, ControlKind kind, int id, int x, int y, int w, int h,
                   const wchar_t* caption = L"", int tag = 0) {
        layout.push_back({page, kind, id, x, y, w, h, caption, tag});
    };

    // The Windows page. The Custom boxes come from the bottom row up; loading the page puts the
    // rows into order.
    add(kWin, ControlKind::WrappedLabel, kIdLabelWin2kInfo, 8, 8, 448, 39,
        L"Windows 2000/ME/XP/Vista Dialogs have 5 buttons on the left hand Outlook-style bar "
        L"known as the PlacesBar.  This utility allows you to change them to be any folder you "
        L"wish.  You can always go back to the defaults by pressing the Defaults button.");
    add(kWin, ControlKind::Label, kIdLabelSystemFolders, 48, 61, 71, 13, L"System Folders");
    for (int row = 0; row < 5; ++row) {
        // The rows are 24 units apart: row 0 at y 77, row 4 at y 173.
        add(kWin, ControlKind::FolderList, kIdFolderList0 + row, 8, 77 + 24 * row, 177, 22);
    }
    // Added from the bottom up, so the first box in the list is row 4 at y 176. The tag carries
    // the row, which lets loading the page put the boxes back in order.
    for (int row = 4; row >= 0; --row) {
        add(kWin, ControlKind::CheckBox, kIdCustomBox0 + row, 188, 80 + 24 * row, 57, 17, L"Custom",
            row);
    }
    add(kWin, ControlKind::Label, kIdLabelUserFolders, 272, 61, 59, 13, L"User Folders");
    for (int row = 0; row < 5; ++row) {
        add(kWin, ControlKind::FolderEdit, kIdWindowsFolder0 + row, 249, 78 + 24 * row, 236, 21);
    }

    // The Office page.
    add(kOffice, ControlKind::WrappedLabel, kIdLabelOfficeInfo, 8, 3, 470, 39,
        L"Office 2000/XP/2003/2007 Dialogs have 5 buttons on the left hand Outlook-style bar "
        L"known as the PlacesBar.  This utility allows you to add an additional 5 personal "
        L"folders.  You can always go back to the defaults by pressing the Defaults button.");
    add(kOffice, ControlKind::CheckBox, kIdOfficeSwitch, 76, 48, 397, 17,
        L"Add 5 more custom places to the Office 2000/XP/2003/2007 PlacesBar");
    add(kOffice, ControlKind::Label, kIdLabelFolderName, 24, 66, 60, 13, L"Folder Name");
    for (int row = 0; row < 5; ++row) {
        // Each name edit carries its row in the tag, as the Custom boxes do.
        add(kOffice, ControlKind::NameEdit, kIdOfficeName0 + row, 7, 83 + 24 * row, 132, 21, L"",
            row);
    }
    add(kOffice, ControlKind::Label, kIdLabelOfficeFolder, 232, 66, 59, 13, L"User Folders");
    for (int row = 0; row < 5; ++row) {
        add(kOffice, ControlKind::FolderEdit, kIdOfficeFolder0 + row, 147, 83 + 24 * row, 337, 21);
    }
    return layout;
}

}  // namespace

const std::vector<PlacedControl>& PageLayout() {
    // Built on the first call; a function-local static is initialised once, even with threads, and
    // the returned reference stays valid until the program ends.
    static const std::vector<PlacedControl> layout = BuildLayout();
    return layout;
}

}  // namespace lumendock::ui
