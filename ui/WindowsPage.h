// The "Windows" page: five rows, each a special folder from a list or, with Custom on, any folder.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

#include "shell/FolderChoices.h"
#include "ui/CheckBox.h"
#include "ui/FolderEdit.h"
#include "ui/Layout.h"
#include "ui/Page.h"
#include "ui/PageWindow.h"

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

    // The rows' controls, for tests and pictures. The folder lists are made by the first call.
    HWND InfoLabel() const { return info_; }
    HWND FolderList(int row) {
        MakePaintedControls();
        return rows_[row].folders;
    }
    // Whether the folder lists are windows yet: until something needs them (a key in the window,
    // the mouse on a list, a screen reader, the code), the page paints them itself.
    bool FolderListsMade() const { return rows_[4].folders != nullptr; }
    void MakePaintedControls() override;
    CheckBox& CustomBox(int row) { return rows_[row].custom; }
    FolderEdit& Folder(int row) { return rows_[row].folder; }
    HIMAGELIST FolderIcons() const { return folderIcons_.get(); }
    const shell::SpecialFolderItems& FolderItems() const { return folderItems_; }

private:
    // The tab order as the page's windows stand (without the row names not made yet).
    std::vector<HWND> TabOrder() const;
    void OnFirstQuestion() override;
    // What a list not made yet has selected: nothing, its first entry, or a folder's number.
    static constexpr int32_t kNoEntry = -1;
    static constexpr int32_t kFirstEntry = -2;
    struct Row {
        HWND folders = nullptr;  // the special folders; null while the page paints them
        // Until the list is made, what it will have selected (it is enabled while Custom is off).
        int32_t selected = kNoEntry;
        CheckBox custom;         // on: the folder edit instead of the list
        FolderEdit folder;
        ListColours colours;
    };

    bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnCustomToggled(int row);
    void NotifyChanged();
    void LoadRow(int row);
    WindowsPlace PlaceOfRow(int row) const;
    int RowOfFolderList(HWND combo) const;
    // Selects the entry in a row's list, or keeps it for the list not made yet.
    void SelectEntry(int row, int32_t selected);
    // The folder number of what a row's list shows selected (kNoEntry for nothing).
    int32_t SelectedFolder(int row) const;
    // A list's entry for a selection (-1 for none).
    static int IndexOf(HWND list, int32_t selected);
    void FillList(HWND list, shell::SpecialFolderItems& items);
    void InvalidateList(int row);
    // The lists not made yet, painted with the face list: a list kept out of sight, set to each
    // one's state in turn and printed in its place, so that they look as the lists will.
    void PaintListFaces(HDC dc);
    // Where a row's list not made yet shows.
    RECT FaceOf(int row) const;
    bool MakeFaceList();
    void DropFaceList();
    void OnMouseOnPage(UINT message, WPARAM wParam, LPARAM lParam);
    HBRUSH OnControlColour(HDC dc, HWND control, bool isStatic);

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
    bool opened_ = false;
    // The folder the lists show first, as the system sorts them (read off the face list once
    // there is one).
    int32_t firstFolder_ = kNoEntry;
    HWND faceList_ = nullptr;
    shell::SpecialFolderItems faceItems_;
    int faceRow_ = -1;  // the row the face list is painting
    // Set by Open; the drawing of an entry asks it for the folder's icon.
    shell::IconIndexLookup iconIndexOf_;
};

}  // namespace lumendock::ui
