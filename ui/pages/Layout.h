// The main window's layout: the sizes of the frame, and the shape of the tables in which each page
// gives its controls' places and sizes in pixels at 96 DPI, relative to the page.
#pragma once

#include <utility>
#include <vector>

namespace lumendock::ui {

enum class ControlKind {
    Label,
    WrappedLabel,
    FolderList,
    CheckBox,
    WrappedCheckBox,  // a check box whose text takes more than one line
    Button,
    FolderEdit,
    NameEdit,
    GroupBox,
    Preview,  // made by its page
};

struct PlacedControl {
    ControlKind kind;
    int id;
    int x, y, width, height;
    const wchar_t* caption;
    int tag;
};

// A page's table as it is built, one control after another.
class LayoutTable {
public:
    void operator()(ControlKind kind, int id, int x, int y, int width, int height,
                    const wchar_t* caption = L"", int tag = 0) {
        controls_.push_back({kind, id, x, y, width, height, caption, tag});
    }
    std::vector<PlacedControl> Take() { return std::move(controls_); }

private:
    std::vector<PlacedControl> controls_;
};

// A page's table, built the first time it is asked for.
template <std::vector<PlacedControl> (*Build)()>
const std::vector<PlacedControl>& BuiltOnce() {
    static const std::vector<PlacedControl> table = Build();
    return table;
}

// Control identifiers. 1 and 2 are left alone: the dialog manager sends them for Enter and Esc.
enum ControlId : int {
    kIdPageControl = 100,
    kIdWindowsPage = 101,
    kIdOfficePage = 102,
    kIdRibbon = 103,
    kIdOptionsPage = 104,
    kIdLabelWin2kInfo = 110,
    kIdLabelSystemFolders = 111,
    kIdLabelUserFolders = 112,
    kIdLabelOfficeInfo = 113,
    kIdLabelFolderName = 114,
    kIdLabelOfficeFolder = 115,
    kIdOfficeSwitch = 116,
    kIdOptionsGroup = 117,
    kIdLabelPreview = 118,
    kIdLabelBarHidden = 119,
    kIdPlacesPreview = 120,
    kIdNavigationGroup = 121,
    kIdNavigationSwitch = 122,
    kIdLabelNavigation = 123,
    kIdLabelNavigationNote = 124,
    kIdNavigationPreview = 125,
    kIdNewerDialog = 126,
    kIdFolderList0 = 200,     // + row
    kIdCustomBox0 = 210,      // + row
    kIdWindowsFolder0 = 220,  // + row
    kIdOfficeName0 = 230,     // + row
    kIdOfficeFolder0 = 240,   // + row
    kIdOptionBox0 = 250,      // + index in kDialogOptions
    kIdSave = 300,
    kIdDefaults,
    kIdTest,
    kIdExit,
    kIdAbout,
    kIdForums,
    kIdDonate,
    kIdWebsite,
    kIdEmail,
    kIdAppMenu,  // the application button
    kIdExportSettings,
    kIdImportSettings,
    kIdExportGroupPolicy,
};

// The window's client area, the ribbon's height and the page control below it, at 96 DPI.
inline constexpr int kClientWidth = 498;
inline constexpr int kClientHeight = 326;
inline constexpr int kRibbonHeight = 93;
// From one row of a page to the next.
inline constexpr int kRowPitch = 24;
// What an Office place's name edit takes by typing.
inline constexpr int kCchTypedName = 15;

}  // namespace lumendock::ui
