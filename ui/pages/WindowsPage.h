// The "Windows" page: five rows, each a special folder from a list or, with Custom on, any folder.
#pragma once
#include <windows.h>

#include <array>
#include <vector>

#include "shell/FolderChoices.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/FolderEdit.h"
#include "ui/pages/Layout.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageWindow.h"

namespace lumendock::ui {

class WindowsPage final : public Page, private PageWindow {
public:
    explicit WindowsPage(const PageContext& context) : context_(context) {}

    // The page's controls: kind, id, place, caption and tag (Create makes them in tab order).
    static const std::vector<PlacedControl>& Layout();

    int Tag() const override { return kWindowsPageTag; }
    const wchar_t* Title() const override { return L"Windows"; }
    int Picture() const override;
    void Create(HWND parent) override;
    HWND Handle() const override { return window_; }
    void SetFont(HFONT font) override;
    void LayOut(UINT dpi) override;
    void SetLook(const PageLook& look) override;

    // Before Windows 2000/ME the file dialogs have no Places Bar.
    bool Available() const override;
    void Open() override;
    void Load() override;
    std::vector<std::wstring> Save() override;
    void RestoreDefaults() override;
    // The standard open-file dialog, so that the Places Bar shows as saved.
    void Test() override;
    void Close() override;
    std::vector<WindowsPlace> CurrentPlaces() const override;
    bool WritesPolicy() const override { return true; }
    SettingsPlan SavePlan() const override;
    SettingsPlan DefaultsPlan() const override;

    // Writes one row's place.
    void SaveRow(int row);
    // Draws one entry of a folder list (reflected WM_DRAWITEM).
    void OnDrawFolderEntry(const DRAWITEMSTRUCT& item);

    // The colours a folder list is drawn in, as system colour indexes.
    struct ListColours {
        int brush = COLOR_WINDOW;
        int text = COLOR_WINDOWTEXT;
    };
    ListColours FolderListColours(int row) const { return rows_[row].colours; }

    // The rows' controls, for tests and pictures.
    HWND InfoLabel() const { return info_; }
    HWND FolderList(int row) const { return rows_[row].folders; }
    CheckBox& CustomBox(int row) { return rows_[row].custom; }
    FolderEdit& Folder(int row) { return rows_[row].folder; }
    HIMAGELIST FolderIcons() const { return folderIcons_.get(); }
    const shell::SpecialFolderItems& FolderItems() const { return folderItems_; }

private:
    struct Row {
        HWND folders = nullptr;  // the special folders
        CheckBox custom;         // on: the folder edit instead of the list
        FolderEdit folder;
        ListColours colours;
    };

    bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // Custom on and the folder in the edit, from that row down.
    void OnFoldersDropped(int row, const std::vector<std::wstring>& folders) override;
    void OnCustomToggled(int row);
    void NotifyChanged();
    void LoadRow(int row);
    WindowsPlace PlaceOfRow(int row) const;
    int RowOfFolderList(HWND combo) const;
    HBRUSH OnControlColour(HDC dc, HWND control, bool isStatic);
    // The folders' icons at dpi, each looked up anew when first drawn.
    void MakeFolderIcons(UINT dpi);

    PageContext context_;
    std::array<Row, 5> rows_;
    HWND info_ = nullptr;
    HWND systemFoldersLabel_ = nullptr;
    HWND userFoldersLabel_ = nullptr;
    // What a screen reader calls each row's list and folder (see CreateRowName).
    std::array<HWND, 5> listNames_{};
    std::array<HWND, 5> folderNames_{};
    // The folders' icons, each added when first drawn.
    UniqueImageList folderIcons_;
    shell::SpecialFolderItems folderItems_;
    // Set by Open; the drawing of an entry asks it for the folder's icon.
    shell::IconIndexLookup iconIndexOf_;
};

}  // namespace lumendock::ui
