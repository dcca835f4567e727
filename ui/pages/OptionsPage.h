// The "Options" page: the file dialogs' three switches, and beside them the Places Bar as the
// open-file dialog will show it after Save, built from the Windows page's rows as they stand.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "base/Gdi.h"
#include "shell/PlacesPreview.h"
#include "store/DialogOptions.h"
#include "ui/controls/CheckBox.h"
#include "ui/pages/Layout.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageWindow.h"

namespace lumendock::ui {

class OptionsPage final : public Page, private PageWindow {
public:
    explicit OptionsPage(const PageContext& context) : PageWindow(context) {}

    // The page's controls in the order they are created, which is their tab order.
    static const std::vector<PlacedControl>& Layout();

    int Tag() const override { return kOptionsPageTag; }
    const wchar_t* Title() const override { return L"Options"; }
    int Picture() const override;
    void Create(HWND parent) override;
    HWND Handle() const override { return window_; }
    // The controls, and the preview of the rows as they stand; from then on the preview follows
    // every change.
    void MakeControls() override;
    bool ControlsMade() const override { return ControlsMadeYet(); }
    void ApplyLook() override;

    // The switches exist where the Places Bar does.
    bool Available() const override;
    void Open() override;
    void Load() override;
    bool Changed() const override { return options_ != loaded_; }
    std::vector<std::wstring> Save() override;
    void RestoreDefaults() override;
    // The standard open-file dialog, as on the Windows page.
    void Test() override;
    void OnPageChanged(const Page& changed, const std::vector<WindowsPlace>& places) override;
    bool WritesPolicy() const override { return true; }
    SettingsPlan SavePlan() const override;
    SettingsPlan DefaultsPlan() const override;

    // What the boxes show, indexed like kDialogOptions.
    DialogOptions ShownOptions() const { return options_; }

    // The controls, for tests and pictures; none until MakeControls.
    CheckBox& OptionBox(size_t index) { return boxes_[index]; }
    HWND Preview() const { return preview_; }
    // What shows in the preview's place instead: the bar hidden, or no place set.
    HWND HiddenLabel() const { return hiddenLabel_; }
    // What the preview shows now, one entry per place; nothing until the controls are made.
    const std::vector<shell::PreviewPlace>& PreviewPlaces() const { return shown_; }
    // The labels of the places the dialog will show, in order.
    std::vector<std::wstring> ShownLabels() const;

private:
    bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void ApplyControlsTabOrder();
    void CreatePreview(const PlacedControl& placed);
    // Shows the preview, or in its place why there is none (the bar hidden, or no place set),
    // and the preview rebuilt for the rows; nothing before the controls are made.
    void UpdatePreview();
    // Gives the preview its icons' list for the DPI; true when it took another one.
    bool AttachPreviewIcons();
    // The preview's picture of the system image list's icon at that index.
    int PreviewIcon(int systemIndex);
    // The whole text of a row cut off at the preview's edge, for its tooltip.
    void OnPreviewTip(NMTBGETINFOTIPW& tip) const;
    void RebuildPreview();

    DialogOptions options_{};  // what the boxes show, or will once made
    DialogOptions loaded_{};   // as last loaded or saved
    std::array<CheckBox, kDialogOptionCount> boxes_;
    HWND previewLabel_ = nullptr;
    HWND hiddenLabel_ = nullptr;
    HWND preview_ = nullptr;
    HIMAGELIST icons_ = nullptr;  // the shell's system image list: shared, never destroyed
    int iconSize_ = 0;            // what the preview's icons are, in pixels
    // The shell's icons brought down to iconSize_ where its lists have no such size, and where
    // each system index went in it.
    UniqueImageList sizedIcons_;
    std::map<int, int> sizedIndex_;
    std::vector<std::wstring> shownTexts_;  // what each button says, in order
    // The places the dialogs read after Save (from the Windows page), what its folder checks
    // said of their paths (the answer its marks show), and what the preview shows of them. None
    // set: the dialogs show Windows' own places.
    bool placesSet_ = true;
    std::vector<WindowsPlace> places_;
    shell::KnownFolders checked_;
    std::vector<shell::PreviewPlace> shown_;
};

}  // namespace lumendock::ui
