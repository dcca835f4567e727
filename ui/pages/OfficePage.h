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
#include "ui/controls/CheckBox.h"
#include "ui/dialogs/ExcelAutomation.h"
#include "ui/controls/FolderEdit.h"
#include "ui/pages/Layout.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageWindow.h"

namespace lumendock::ui {

class OfficePage : public Page, private PageWindow {
public:
    explicit OfficePage(const PageContext& context) : context_(context) {}

    // The page's controls: kind, id, place, caption and tag (Create makes them in tab order).
    static const std::vector<PlacedControl>& Layout();

    int Tag() const override { return kOfficePageTag; }
    const wchar_t* Title() const override { return L"Office"; }
    int Picture() const override;
    void Create(HWND parent) override;
    HWND Handle() const override { return window_; }
    void SetFont(HFONT font) override;
    void LayOut(UINT dpi) override;
    void SetLook(const PageLook& look) override;

    // Load, then the switch's handler once, whatever the switch shows.
    void Open() override;
    void Load() override;
    std::vector<std::wstring> Save() override;
    void RestoreDefaults() override;
    // Excel's Open dialog through automation; "Microsoft Office Unavailable!" on any failure.
    void Test() override;

    // Writes every row whose name and folder are both non-blank, whatever the switch shows, and
    // returns the places that could not be written.
    std::vector<OfficeWriteFailure> SavePlaces();

    // The switch was toggled, by the user or by loading. Virtual so that tests can see how often
    // the loop with Load runs it.
    virtual void OnSwitchToggled();

    // The controls, for tests and pictures: asking for one makes them.
    HWND InfoLabel() { MakeControls(); return info_; }
    CheckBox& Switch() { MakeControls(); return switch_; }
    HWND NameEdit(int row) { MakeControls(); return rows_[row].name; }
    FolderEdit& Folder(int row) { MakeControls(); return rows_[row].folder; }
    // Whether the controls have been made (the page shown, or a control asked for).
    bool ControlsMade() const { return made_; }
    // Excel, for the test; connected only while a test runs, or after one failed.
    ExcelApplication& Excel() { return excel_; }

private:
    struct Row {
        HWND name = nullptr;
        FolderEdit folder;
    };

    // Until the page is first shown its controls are not made: its loading and its switch's
    // handler run at start-up all the same, on these, and the controls take them over when made.
    struct Unmade {
        bool on = false;
        // What the switch's handler last set the edits to; none while it has not run.
        std::optional<bool> enabled;
        std::array<std::wstring, 5> names;
        std::array<std::wstring, 5> paths;
    };

    bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // The folder in the row, and its name where the row has none, from that row down.
    void OnFoldersDropped(int row, const std::vector<std::wstring>& folders) override;
    void MakeControls();
    bool SwitchOn() const;
    // As the switch's SetChecked: the handler runs when, and only when, the state changes.
    void SetSwitch(bool on);
    void LoadRow(int row);
    // Shows a row's name and folder, or keeps them until the controls are made.
    void SetRow(int row, const std::wstring& name, const std::wstring& path);
    bool IsNameEdit(HWND control) const;

    PageContext context_;
    std::array<Row, 5> rows_;
    CheckBox switch_;
    HWND info_ = nullptr;
    HWND nameLabel_ = nullptr;
    HWND folderLabel_ = nullptr;
    // What a screen reader calls each row's name and folder (see CreateRowName).
    std::array<HWND, 5> nameNames_{};
    std::array<HWND, 5> folderNames_{};
    ExcelApplication excel_;
    bool made_ = false;
    Unmade unmade_;
};

}  // namespace lumendock::ui
