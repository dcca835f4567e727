// The "Windows" page: five rows, each a special folder from a list or, with Custom on, any folder.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/FolderChoices.h"
#include "store/Slot.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/FolderEdit.h"
#include "ui/controls/FolderList.h"
#include "ui/pages/Layout.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageWindow.h"

namespace lumendock::ui {

class WindowsPage final : public Page, private PageWindow {
public:
    // Desktop, the lists' first entry (they sort by name): what a row shows for no listed folder.
    static constexpr int32_t kFirstFolder = 0;

    // What the rows show; the controls are made from it and write their changes back to it.
    struct Model {
        struct Row {
            bool custom = false;            // the folder edit's folder instead of the list's
            int32_t number = kFirstFolder;  // the special folder selected in the list
            std::wstring folder;            // the folder edit's text, kept while Custom is off
            // What the slot held at the last load, or what the last save wrote.
            StoredWindowsPlace stored;
        };
        std::array<Row, kSlotCount> rows;
    };

    explicit WindowsPage(const PageContext& context) : PageWindow(context, Layout()) {}

    // The page's controls: kind, id, place, caption and tag (Create makes them in tab order).
    static const std::vector<PlacedControl>& Layout();

    int Tag() const override { return kWindowsPageTag; }
    const wchar_t* Title() const override { return L"Windows"; }
    int Picture() const override;
    void Create(HWND parent) override;
    HWND Handle() const override { return window_; }
    // Made with the page window: the first page shows at start-up, its lists filled by Open.
    void MakeControls() override {}
    bool ControlsMade() const override { return ControlsMadeYet(); }
    void ApplyLook() override;

    // Before Windows 2000/ME the file dialogs have no Places Bar.
    bool Available() const override;
    void Open() override;
    void Load() override;
    bool Changed() const override;
    std::vector<std::wstring> Save() override;
    void RestoreDefaults() override;
    // The standard open-file dialog, so that the Places Bar shows as saved.
    void Test() override;
    void Close() override;
    std::vector<WindowsPlace> CurrentPlaces() const override;
    std::optional<std::vector<WindowsPlace>> PlacesAfterSave() const override;
    shell::KnownFolders CheckedFolders() const override { return CheckedEditFolders(); }
    bool WritesPolicy() const override { return true; }
    SettingsPlan SavePlan() const override;
    SettingsPlan DefaultsPlan() const override;

    // Writes one row's place.
    void SaveRow(int row);

    const Model& Shown() const { return model_; }
    // What the mark of a row whose stored number the list does not hold says.
    static std::wstring UnlistedText(int32_t number);

    // The rows' controls, for tests and pictures.
    HWND InfoLabel() const { return info_; }
    HWND FolderList(int row) const { return rows_[row].folders.Handle(); }
    const ui::FolderList& FolderListControl(int row) const { return rows_[row].folders; }
    CheckBox& CustomBox(int row) { return rows_[row].custom; }
    FolderEdit& Folder(int row) { return rows_[row].folder; }
    HIMAGELIST FolderIcons() const { return folderIcons_.list.get(); }
    const shell::SpecialFolderItems& FolderItems() const { return folderItems_; }

private:
    struct Row {
        ui::FolderList folders;  // the special folders
        CheckBox custom;         // on: the folder edit instead of the list
        FolderEdit folder;
    };

    bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // Custom on and the folder in the edit, from that row down.
    void OnFoldersDropped(int row, const std::vector<std::wstring>& folders) override;
    void OnCustomToggled(int row);
    void OnFolderSelected(int row);
    void OnFolderTyped(int row);
    // A mark shows the answer: the other pages hear of it as of any change of the rows. The
    // model is as it was, so the page is no more Changed() than before.
    void OnFolderAnswered() override { NotifyChanged(); }
    void NotifyChanged();
    void LoadRow(int row);
    // The row's controls as its model says: the list's entry, the Custom box (whose handler
    // enables the row's controls), the folder's text and the mark.
    void ShowRow(int row);
    // The mark of a stored number the list does not hold, in the row's disabled folder edit:
    // while the row shows the list's first entry in its place.
    void ShowUnlistedMark(int row);
    // What the page shows counts as loaded: Changed compares with it.
    void TakeAsLoaded() { loaded_ = model_.rows; }
    WindowsPlace PlaceOfRow(int row) const;
    // The folders' icons at dpi, each looked up anew when first drawn.
    void MakeFolderIcons(UINT dpi);

    Model model_;
    std::array<Model::Row, kSlotCount> loaded_;  // the rows as last loaded or saved
    std::array<Row, kSlotCount> rows_;
    HWND info_ = nullptr;
    HWND systemFoldersLabel_ = nullptr;
    HWND userFoldersLabel_ = nullptr;
    // What a screen reader calls each row's list and folder (see RowName).
    std::array<HWND, kSlotCount> listNames_{};
    std::array<HWND, kSlotCount> folderNames_{};
    // The folders' icons, each added when first drawn; the lookup is set by Open.
    FolderListIcons folderIcons_;
    shell::SpecialFolderItems folderItems_;
};

}  // namespace lumendock::ui
