// The "Options" page: the file dialogs' three switches, and beside them the Places Bar as the
// open-file dialog will show it after Save, built from the Windows page's rows as they stand.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Gdi.h"
#include "shell/FolderProbe.h"
#include "shell/PlacesPreview.h"
#include "store/DialogOptions.h"
#include "ui/controls/CheckBox.h"
#include "ui/pages/Layout.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageWindow.h"

namespace lumendock::ui {

class OptionsPage final : public Page, private PageWindow {
public:
    explicit OptionsPage(const PageContext& context) : context_(context) {}

    // The page's controls in the order they are created, which is their tab order.
    static const std::vector<PlacedControl>& Layout();

    int Tag() const override { return kOptionsPageTag; }
    const wchar_t* Title() const override { return L"Options"; }
    int Picture() const override;
    void Create(HWND parent) override;
    HWND Handle() const override { return window_; }
    void SetFont(HFONT font) override;
    void LayOut(UINT dpi) override;
    void SetLook(const PageLook& look) override;

    // The switches exist where the Places Bar does.
    bool Available() const override;
    void Open() override;
    void Load() override;
    std::vector<std::wstring> Save() override;
    void RestoreDefaults() override;
    // The standard open-file dialog, as on the Windows page.
    void Test() override;
    void OnPageChanged(const Page& changed, const std::vector<WindowsPlace>& places) override;

    // What the boxes show, indexed like kDialogOptions.
    DialogOptions ShownOptions() const;

    // The controls, for tests and pictures; asking makes them (see MakeControls).
    CheckBox& OptionBox(size_t index) {
        MakeControls();
        return boxes_[index];
    }
    // The preview of a hidden page is brought up to date when one of these asks for it.
    HWND Preview();
    HWND HiddenLabel() {
        MakeControls();
        return hiddenLabel_;
    }
    // Whether the page has made its controls yet.
    bool ControlsMade() const { return made_; }
    // What the preview shows now, one entry per place.
    const std::vector<shell::PreviewPlace>& PreviewPlaces();
    // The labels of the places the dialog will show, in order.
    std::vector<std::wstring> ShownLabels();

private:
    bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // Makes the controls the first time the page shows or a caller asks for one, as a property
    // sheet makes its pages: until then the switches live in unmadeOptions_ and the preview
    // waits.
    void MakeControls();
    void ApplyControlsTabOrder();
    void CreatePreview(const PlacedControl& placed);
    // Rebuilds the preview now when the page shows, otherwise when it is next shown.
    void UpdatePreview();
    // Gives the preview its icons' list for the DPI; true when it took another one.
    bool AttachPreviewIcons();
    // The preview's picture of the system image list's icon at that index.
    int PreviewIcon(int systemIndex);
    // The whole text of a row cut off at the preview's edge, for its tooltip.
    void OnPreviewTip(NMTBGETINFOTIPW& tip) const;
    void RebuildPreview();
    void BringPreviewUpToDate();
    // Asks the probe about network paths the preview may not look up on this thread.
    void CheckNetworkPaths();
    void OnNetworkPathChecked(WPARAM row);

    PageContext context_;
    bool made_ = false;
    DialogOptions unmadeOptions_{};  // what the boxes will show, until they are made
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
    // The Windows page's rows as they stand, and what the preview shows of them.
    std::vector<WindowsPlace> places_;
    std::vector<shell::PreviewPlace> shown_;
    bool previewStale_ = false;  // the rows or switches changed while the page was hidden
    shell::KnownFolders network_;
    std::vector<std::wstring> asked_;  // per row, the network path last asked about
    std::unique_ptr<shell::FolderProbe> networkProbe_;
};

}  // namespace lumendock::ui
