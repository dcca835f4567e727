// The "Office" page: one switch for the five extra places of every Office version, and five rows
// of a name and a folder. The switch's handler reloads the page, and reloading sets the switch,
// which runs the handler once more whenever the state changes; that loop is the page's behaviour.
#pragma once
#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "store/OfficePlaces.h"
#include "store/Slot.h"
#include "ui/controls/CheckBox.h"
#include "ui/dialogs/ExcelAutomation.h"
#include "ui/controls/FolderEdit.h"
#include "ui/pages/Layout.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageWindow.h"

namespace lumendock::ui {

class OfficePage : public Page, private PageWindow {
public:
    // What the page shows, whether or not its controls are made; they show it and write their
    // changes back to it.
    struct Model {
        struct Row {
            std::wstring name;
            std::wstring path;
            bool operator==(const Row&) const = default;
        };
        bool on = false;  // the switch
        // What the switch's handler last set the rows to, enabled or not; none while it has not
        // run, when the controls stay as laid out.
        std::optional<bool> enabled;
        std::array<Row, kSlotCount> rows;
    };

    explicit OfficePage(const PageContext& context) : PageWindow(context, Layout()) {}

    // The page's controls: kind, id, place, caption and tag (MakeControls makes them in tab order).
    static const std::vector<PlacedControl>& Layout();

    int Tag() const override { return kOfficePageTag; }
    const wchar_t* Title() const override { return L"Office"; }
    int Picture() const override;
    void Create(HWND parent) override;
    HWND Handle() const override { return window_; }
    void MakeControls() override;
    bool ControlsMade() const override { return ControlsMadeYet(); }
    void ApplyLook() override;

    // Load, then the switch's handler once, whatever the switch shows.
    void Open() override;
    void Load() override;
    // The names and folders against those last loaded or saved. The switch writes the registry
    // at once: it is never a change to save.
    bool Changed() const override { return model_.rows != loaded_; }
    std::vector<std::wstring> Save() override;
    void RestoreDefaults() override;
    // Excel's Open dialog through automation; "Microsoft Office Unavailable!" on any failure.
    void Test() override;

    // Writes every row whose name and folder are both non-blank, whatever the switch shows, and
    // returns the places that could not be written.
    std::vector<OfficeWriteFailure> SavePlaces();

    // What the page shows, made or not.
    const Model& Shown() const { return model_; }

    // The switch was toggled, by the user or by loading. Virtual so that tests can see how often
    // the loop with Load runs it.
    virtual void OnSwitchToggled();

    // The controls, for tests and pictures; none until MakeControls.
    HWND InfoLabel() const { return info_; }
    CheckBox& Switch() { return switch_; }
    HWND NameEdit(int row) const { return rows_[row].name; }
    FolderEdit& Folder(int row) { return rows_[row].folder; }
    // Excel, for the test; connected only while a test runs, or after one failed.
    ExcelApplication& Excel() { return excel_; }

private:
    struct Row {
        HWND name = nullptr;
        FolderEdit folder;
    };

    bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // The folder in the row, and its name where the row has none, from that row down.
    void OnFoldersDropped(int row, const std::vector<std::wstring>& folders) override;
    // As the switch's SetChecked: the handler runs when, and only when, the state changes.
    void SetSwitch(bool on);
    // The switch as the store has it, and with it on the rows as Office 2000 has them; off, the
    // rows keep what they show. The switch's handler runs this.
    void LoadFromStore();
    // What the rows show counts as loaded: Changed compares with it.
    void TakeAsLoaded() { loaded_ = model_.rows; }
    void LoadRow(int row);
    // A row's name and folder, shown in its controls once they are made.
    void SetRow(int row, const std::wstring& name, const std::wstring& path);
    bool IsNameEdit(HWND control) const;
    // A row's edit changed, by typing or from code: the model follows.
    void OnEditChanged(int id);

    Model model_;
    std::array<Model::Row, kSlotCount> loaded_;  // the rows as last loaded or saved
    std::array<Row, kSlotCount> rows_;
    CheckBox switch_;
    HWND info_ = nullptr;
    HWND nameLabel_ = nullptr;
    HWND folderLabel_ = nullptr;
    // What a screen reader calls each row's name and folder (see RowName).
    std::array<HWND, kSlotCount> nameNames_{};
    std::array<HWND, kSlotCount> folderNames_{};
    ExcelApplication excel_;
};

}  // namespace lumendock::ui
