// The "Options" page: the file dialogs' three switches and the navigation pane's, and beside them
// the Places Bar as the open-file dialog will show it after Save and the roots the newer dialogs'
// navigation pane will show, both built from the Windows page's places as they stand.
#pragma once
#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "shell/NavigationPlaces.h"
#include "shell/PlacesPreview.h"
#include "store/DialogOptions.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/PlacesToolbar.h"
#include "ui/pages/Layout.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageWindow.h"

namespace lumendock::ui {

class OptionsPage final : public Page, private PageWindow {
public:
    explicit OptionsPage(const PageContext& context) : PageWindow(context, Layout()) {}

    // The page's controls in the order they are created, which is their tab order.
    static const std::vector<PlacedControl>& Layout();

    int Tag() const override { return kOptionsPageTag; }
    const wchar_t* Title() const override { return L"Options"; }
    int Picture() const override;
    void Create(HWND parent) override;
    HWND Handle() const override { return window_; }
    // The controls, and the previews of the rows as they stand; from then on the previews follow
    // every change.
    void MakeControls() override;
    bool ControlsMade() const override { return ControlsMadeYet(); }
    void ApplyLook() override;

    // The switches exist where the Places Bar does.
    bool Available() const override;
    void Open() override;
    // The switches as the registry holds them; the navigation pane's is on when any of the
    // program's roots is registered (one key opened).
    void Load() override;
    // A switch, or the roots: the navigation pane's switch turned, or a place changed while it
    // is on.
    bool Changed() const override { return options_ != loaded_ || RootsDue(); }
    // The roots first, then the dialogs' switches when they changed.
    std::vector<std::wstring> Save() override;
    // The dialogs' switches deleted and the roots removed, the page following the registry.
    void RestoreDefaults() override;
    // The standard open-file dialog, as on the Windows page.
    void Test() override;
    void OnPageChanged(const Page& changed, const std::vector<WindowsPlace>& places) override;
    bool WritesPolicy() const override { return true; }
    // The dialogs' switches, when they changed; the roots are the user's own (SaveOwnKeys).
    SettingsPlan SavePlan() const override;
    SettingsPlan DefaultsPlan() const override;
    // The roots as the switch and the places stand, written when either changed, all or
    // nothing; a refusal is added to failures.
    bool SaveOwnKeys(std::vector<std::wstring>& failures) override;
    // Every root of the program removed, all or nothing, and the switch off; true when there
    // was anything to remove.
    bool RestoreOwnDefaults() override;

    // What the boxes show, indexed like kDialogOptions.
    DialogOptions ShownOptions() const { return options_; }
    bool NavigationShown() const { return navigation_; }

    // The controls, for tests and pictures; none until MakeControls.
    CheckBox& OptionBox(size_t index) { return boxes_[index]; }
    CheckBox& NavigationBox() { return navigationBox_; }
    HWND NewerDialogButton() const { return newerDialog_; }
    HWND Preview() const { return barPreview_.Handle(); }
    HWND NavigationPreview() const { return navigationPreview_.Handle(); }
    // What shows in a preview's place instead: the bar hidden, or no place set; the navigation
    // pane's switch off, or no place set.
    HWND HiddenLabel() const { return hiddenLabel_; }
    HWND NavigationNote() const { return navigationNote_; }
    // What the previews show now, one entry per place; nothing until the controls are made (and
    // no roots while the switch is off or no place is set).
    const std::vector<shell::PreviewPlace>& PreviewPlaces() const { return shown_; }
    const shell::RootCandidates& RootsShown() const { return roots_; }
    // The labels of the places the dialog will show, in order.
    std::vector<std::wstring> ShownLabels() const;

private:
    bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // Where MakeControls puts each control of the table.
    ControlHome HomeOf(const PlacedControl& placed);
    void ApplyControlsTabOrder();
    // The navigation pane's roots come with Windows 7, the newer dialog with Vista.
    bool NavigationAvailable() const;
    bool NewerDialogAvailable() const;
    bool RootsDue() const {
        return navigation_ != navigationLoaded_ || (navigation_ && placesChanged_);
    }
    // What each place would be as a root, asked of the shell.
    shell::RootCandidates Candidates(const shell::PlaceLookup& lookup) const;
    // The switch's box as navigation_ says, once made.
    void ShowNavigation();
    // Shows each preview, or in its place why there is none, each rebuilt for the rows; nothing
    // before the controls are made.
    void UpdatePreview();
    // The previews' icons for the DPI.
    void AttachPreviewIcons();

    DialogOptions options_{};  // what the boxes show, or will once made
    DialogOptions loaded_{};   // as last loaded or saved
    bool navigation_ = false;  // the navigation pane's switch, as shown
    bool navigationLoaded_ = false;
    // Whether the Windows page's rows had changed since it was last loaded or saved when it last
    // told of a change; cleared when the roots are written.
    bool placesChanged_ = false;
    std::array<CheckBox, kDialogOptionCount> boxes_;
    CheckBox navigationBox_;
    HWND newerDialog_ = nullptr;
    HWND hiddenLabel_ = nullptr;
    HWND navigationNote_ = nullptr;
    HWND previewLabel_ = nullptr;  // the previews' captions
    HWND navigationLabel_ = nullptr;
    PlacesToolbar barPreview_;
    PlacesToolbar navigationPreview_;
    // The places the dialogs read after Save (from the Windows page), what its folder checks
    // said of their paths (the answer its marks show), and what the previews show of them. None
    // set: the dialogs show Windows' own places.
    bool placesSet_ = true;
    std::vector<WindowsPlace> places_;
    shell::KnownFolders checked_;
    std::vector<shell::PreviewPlace> shown_;
    shell::RootCandidates roots_;
};

}  // namespace lumendock::ui
