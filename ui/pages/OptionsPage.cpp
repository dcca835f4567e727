#include "ui/pages/OptionsPage.h"

#include <commctrl.h>

#include <utility>

#include "base/Errors.h"
#include "shell/FolderChoices.h"
#include "shell/ShellServices.h"
#include "shell/WindowsVersionName.h"
#include "store/NavigationRoots.h"
#include "store/PlanModel.h"
#include "store/SettingsPlans.h"
#include "ui/controls/Artwork.h"
#include "ui/controls/Win32Helpers.h"
#include "ui/dialogs/ErrorGuard.h"
#include "ui/dialogs/OpenFileDialog.h"

namespace lumendock::ui {

namespace {

constexpr wchar_t kPreviewCaption[] = L"The Places Bar after Save:";
constexpr wchar_t kBarHidden[] = L"The Places Bar is hidden.";
constexpr wchar_t kNotSet[] = L"Not set: the dialogs show Windows' own places";
constexpr wchar_t kNavigationCaption[] = L"Navigation pane after Save:";
constexpr wchar_t kNavigationOff[] = L"Off: no places are added to the navigation pane";
constexpr wchar_t kNavigationNotSet[] = L"Not set: there are no places to add";
constexpr wchar_t kRootsNotSaved[] = L"The navigation pane's places were not saved: ";

std::vector<PlacedControl> BuildLayout() {
    LayoutTable add;
    // Three columns: the switches, then the two previews side by side.
    add(ControlKind::GroupBox, kIdOptionsGroup, 8, 4, 156, 80, L"Windows file dialogs");
    for (size_t i = 0; i < kDialogOptionCount; ++i) {
        const int index = static_cast<int>(i);
        add(ControlKind::CheckBox, kIdOptionBox0 + index, 16, 20 + 20 * index, 144, 17,
            kDialogOptions[i].caption, index);
    }
    add(ControlKind::GroupBox, kIdNavigationGroup, 8, 90, 156, 110, L"Navigation pane");
    // Four lines at every DPI.
    add(ControlKind::WrappedCheckBox, kIdNavigationSwitch, 16, 106, 144, 54,
        L"Also show these places in the &navigation pane of newer file dialogs and Explorer");
    add(ControlKind::Button, kIdNewerDialog, 16, 166, 132, 23, L"&Open the newer dialog");
    // The Places Bar's preview the wider: its reasons are the longer.
    add(ControlKind::Label, kIdLabelPreview, 170, 8, 164, 13, kPreviewCaption);
    // Shown instead of a preview, in its place; three lines for the longer texts.
    add(ControlKind::WrappedLabel, kIdLabelBarHidden, 174, 30, 156, 42, kBarHidden);
    add(ControlKind::Preview, kIdPlacesPreview, 170, 26, 164, 170);
    add(ControlKind::Label, kIdLabelNavigation, 340, 8, 146, 13, kNavigationCaption);
    add(ControlKind::WrappedLabel, kIdLabelNavigationNote, 344, 30, 138, 42, kNavigationOff);
    add(ControlKind::Preview, kIdNavigationPreview, 340, 26, 146, 170);
    return add.Take();
}

// What a place the dialog skips says in the preview, so that it is marked and not dropped. The
// reason comes first: a long path is cut off at the preview's edge.
PlacesToolbar::Row BarRow(const shell::PreviewPlace& place) {
    switch (place.state) {
        case shell::PreviewState::Shown:
            return {place.label, place.icon, true};
        case shell::PreviewState::EmptySlot:
            return {L"Not shown: empty place", -1, false};
        case shell::PreviewState::NoSuchFolder:
            return {L"Not shown, no such folder: " + place.label, -1, false};
        case shell::PreviewState::FolderNotFound:
            return {L"Not shown, folder not found: " + place.label, -1, false};
        case shell::PreviewState::Checking:
            return {L"Checking: " + place.label, -1, false};
        case shell::PreviewState::NotReached:
            break;
    }
    return {L"Folder not reached: " + place.label, -1, false};
}

// A root as the pane will show it; greyed with the reason where the place gets no root, or gets
// one that will not open as it should (written all the same).
PlacesToolbar::Row RootRow(const shell::RootCandidate& candidate) {
    const NavigationRoot& root = candidate.root;
    switch (candidate.state) {
        case shell::RootState::Root:
            return {root.name, candidate.icon, true};
        case shell::RootState::Missing:
            return {L"This folder does not exist. " + root.target, -1, false};
        case shell::RootState::Checking:
            return {L"Checking: " + root.target, -1, false};
        case shell::RootState::EmptySlot:
            return {L"Not added: empty place", -1, false};
        case shell::RootState::NotFileSystem:
            return {L"Not added, no file-system folder: " + root.name, -1, false};
        case shell::RootState::NoSuchFolder:
            return {L"Not added, no such folder: " + root.name, -1, false};
        case shell::RootState::NotReached:
            break;
    }
    return {L"Folder not reached: " + root.target, -1, false};
}

// Shows the preview, or the label in its place with that text.
void ShowPreviewOrInstead(HWND preview, HWND label, const wchar_t* instead) {
    if (instead != nullptr && HwndGetText(label) != instead) {
        HwndSetText(label, instead);
    }
    ShowWindow(preview, instead != nullptr ? SW_HIDE : SW_SHOWNA);
    ShowWindow(label, instead != nullptr ? SW_SHOWNA : SW_HIDE);
}

}  // namespace

const std::vector<PlacedControl>& OptionsPage::Layout() {
    return BuiltOnce<BuildLayout>();
}

int OptionsPage::Picture() const {
    return kPictureOptions;
}

void OptionsPage::Create(HWND parent) {
    CreatePageWindow(parent, kIdOptionsPage, kOptionsPageTag);
}

void OptionsPage::MakeControls() {
    if (!BeginMakingControls()) {
        return;
    }
    for (const PlacedControl& placed : Layout()) {
        if (placed.kind == ControlKind::Preview) {
            const bool bar = placed.id == kIdPlacesPreview;
            (bar ? barPreview_ : navigationPreview_)
                .Create(window_, placed.id, BoundsOf(placed, dpi_), font_,
                        bar ? kPreviewCaption : kNavigationCaption);
        } else {
            MakeControl(placed.id, HomeOf(placed));
        }
    }
    EnableWindow(navigationBox_.Handle(), NavigationAvailable());
    EnableWindow(newerDialog_, NewerDialogAvailable());
    // The switches without their handlers: the previews are built below.
    for (size_t i = 0; i < kDialogOptionCount; ++i) {
        SendMessageW(boxes_[i].Handle(), BM_SETCHECK, options_[i] ? BST_CHECKED : BST_UNCHECKED,
                     0);
    }
    SendMessageW(navigationBox_.Handle(), BM_SETCHECK, navigation_ ? BST_CHECKED : BST_UNCHECKED,
                 0);
    ApplyControlsTabOrder();
    UpdatePreview();
}

PageWindow::ControlHome OptionsPage::HomeOf(const PlacedControl& placed) {
    switch (placed.id) {
        case kIdNavigationSwitch:
            return {.checkBox = &navigationBox_, .onClick = [this](CheckBox& box) {
                        navigation_ = box.Checked();
                        UpdatePreview();
                    }};
        case kIdNewerDialog:
            return {.window = &newerDialog_};
        case kIdLabelPreview:
            return {.window = &previewLabel_};
        case kIdLabelNavigation:
            return {.window = &navigationLabel_};
        case kIdLabelBarHidden:
            return {.window = &hiddenLabel_};
        case kIdLabelNavigationNote:
            return {.window = &navigationNote_};
        default:
            break;
    }
    if (placed.kind != ControlKind::CheckBox) {
        return {};  // a group box
    }
    const auto index = static_cast<size_t>(placed.tag);
    return {.checkBox = &boxes_[index], .onClick = [this, index](CheckBox& box) {
                options_[index] = box.Checked();
                UpdatePreview();
            }};
}

void OptionsPage::ApplyControlsTabOrder() {
    static_assert(kDialogOptionCount == 3);
    ApplyTabOrder({boxes_[0].Handle(), boxes_[1].Handle(), boxes_[2].Handle(),
                   navigationBox_.Handle(), newerDialog_, previewLabel_, barPreview_.Handle(),
                   hiddenLabel_, navigationLabel_, navigationPreview_.Handle(), navigationNote_});
}

void OptionsPage::ApplyLook() {
    ApplyPageLook();
    if (barPreview_.IconSize() != 0 && barPreview_.IconSize() != Scale(16, dpi_)) {
        // Laid out from the frame's handlers, not the page's.
        Guarded(*context_.dialogs, [&] {
            AttachPreviewIcons();
            UpdatePreview();
        });
    }
}

void OptionsPage::AttachPreviewIcons() {
    const shell::SystemImageLists lists = shell::GetSystemImageLists(
        shell::SystemImageListPath(shell::GetWindowsVersionName(context_.queryVersion())));
    barPreview_.SetIconSize(Scale(16, dpi_), lists);
    navigationPreview_.SetIconSize(Scale(16, dpi_), lists);
}

bool OptionsPage::Available() const {
    return shell::IsWin2KOrLater(context_.queryVersion());
}

bool OptionsPage::NavigationAvailable() const {
    const std::optional<shell::WindowsVersion> version = context_.queryVersion();
    return version && version->platformId == VER_PLATFORM_WIN32_NT &&
           (version->major > 6 || (version->major == 6 && version->minor >= 1));
}

bool OptionsPage::NewerDialogAvailable() const {
    const std::optional<shell::WindowsVersion> version = context_.queryVersion();
    return version && version->platformId == VER_PLATFORM_WIN32_NT && version->major >= 6;
}

void OptionsPage::Open() {
    Load();
}

void OptionsPage::Load() {
    const HKEY root = context_.registry().RootKey();
    options_ = ReadDialogOptions(root);
    loaded_ = options_;
    navigation_ = AnyNavigationRootRegistered(root);
    navigationLoaded_ = navigation_;
    if (ControlsMade()) {
        ApplyControlsTabOrder();
        // Each box that changes runs its handler, as a click would.
        for (size_t i = 0; i < kDialogOptionCount; ++i) {
            boxes_[i].SetChecked(options_[i]);
        }
    }
    ShowNavigation();
    UpdatePreview();
}

void OptionsPage::ShowNavigation() {
    if (ControlsMade()) {
        navigationBox_.SetChecked(navigation_);
    }
}

std::vector<std::wstring> OptionsPage::Save() {
    std::vector<std::wstring> failures;
    SaveOwnKeys(failures);
    if (options_ != loaded_) {
        // A value that cannot be written is warned of and thrown on, as with the Windows places.
        try {
            SaveDialogOptions(context_.registry(), ShownOptions());
        } catch (const RegistryError& e) {
            WarnOfRefusedWrite(*context_.dialogs, e.Message());
            throw;
        }
        loaded_ = options_;
    }
    return failures;
}

SettingsPlan OptionsPage::SavePlan() const {
    return options_ != loaded_ ? DialogOptionsPlan(ShownOptions()) : SettingsPlan{};
}

SettingsPlan OptionsPage::DefaultsPlan() const {
    return DialogOptionsDefaultsPlan();
}

shell::RootCandidates OptionsPage::Candidates(const shell::PlaceLookup& lookup) const {
    std::array<WindowsPlace, kSlotCount> places;
    places.fill(WindowsPlace{-1, L""});
    for (size_t slot = 0; slot < places.size() && slot < places_.size(); ++slot) {
        places[slot] = places_[slot];
    }
    return shell::NavigationRootCandidates(places, lookup, checked_);
}

bool OptionsPage::SaveOwnKeys(std::vector<std::wstring>& failures) {
    if (!RootsDue()) {
        return false;
    }
    // A folder whose check has not answered, or could not tell, gets its root all the same,
    // named by its path's last part: Save waits for no share.
    const HKEY root = context_.registry().RootKey();
    try {
        const SettingsPlan plan =
            navigation_
                ? NavigationRootsPlan(shell::RootsOf(Candidates(shell::ShellPlaceLookup(window_))),
                                      SystemHasTwoRegistryViews())
                : NavigationRootsRemovalPlan();
        if (PlanWouldChange(root, plan)) {
            ApplySettingsPlan(root, plan);
            shell::NotifyShellOfNavigationChange();
        }
    } catch (const Exception& e) {
        failures.push_back(kRootsNotSaved + e.Message());
        return false;
    }
    navigationLoaded_ = navigation_;
    placesChanged_ = false;
    return true;
}

bool OptionsPage::RestoreOwnDefaults() {
    const HKEY root = context_.registry().RootKey();
    const SettingsPlan plan = NavigationRootsRemovalPlan();
    const bool removing = PlanWouldChange(root, plan);
    if (removing) {
        ApplySettingsPlan(root, plan);
        shell::NotifyShellOfNavigationChange();
    }
    navigation_ = navigationLoaded_ = false;
    ShowNavigation();
    return removing;
}

void OptionsPage::RestoreDefaults() {
    // A value that could not be deleted shows on the page after the reload, as does a root the
    // registry kept (its refusal thrown on).
    RestoreDialogOptionsDefaults(context_.registry());
    try {
        RestoreOwnDefaults();
    } catch (...) {
        Load();
        throw;
    }
    Load();
}

void OptionsPage::Test() {
    ShowOpenFileDialog(GetParent(window_), context_.queryVersion());
}

void OptionsPage::OnPageChanged(const Page& changed, const std::vector<WindowsPlace>& places) {
    (void)places;  // the rows as they stand: the previews show what Save leaves
    if (changed.Tag() != kWindowsPageTag) {
        return;
    }
    const std::optional<std::vector<WindowsPlace>> afterSave = changed.PlacesAfterSave();
    placesSet_ = afterSave.has_value();
    places_ = afterSave.value_or(std::vector<WindowsPlace>{});
    checked_ = changed.CheckedFolders();
    placesChanged_ = changed.Changed();
    UpdatePreview();
}

std::vector<std::wstring> OptionsPage::ShownLabels() const {
    std::vector<std::wstring> labels;
    for (const shell::PreviewPlace& place : shown_) {
        if (place.state == shell::PreviewState::Shown) {
            labels.push_back(place.label);
        }
    }
    return labels;
}

void OptionsPage::UpdatePreview() {
    if (barPreview_.Handle() == nullptr) {
        return;
    }
    // A hidden bar shows no places, set or not; the roots do not depend on it.
    const bool hidden = options_[static_cast<size_t>(DialogOption::HidePlacesBar)];
    ShowPreviewOrInstead(barPreview_.Handle(), hiddenLabel_,
                         hidden        ? kBarHidden
                         : !placesSet_ ? kNotSet
                                       : nullptr);
    const bool roots = navigation_ && placesSet_;
    ShowPreviewOrInstead(navigationPreview_.Handle(), navigationNote_,
                         !navigation_  ? kNavigationOff
                         : !placesSet_ ? kNavigationNotSet
                                       : nullptr);
    // Asked for with the first preview: a start-up that shows none does not ask the shell for
    // its lists.
    if (barPreview_.IconSize() == 0) {
        AttachPreviewIcons();
    }
    const shell::ShellPlaceLookup lookup(window_);
    shown_ = shell::BuildPlacesPreview(places_, lookup, checked_);
    std::vector<PlacesToolbar::Row> rows;
    for (const shell::PreviewPlace& place : shown_) {
        rows.push_back(BarRow(place));
    }
    barPreview_.Show(rows);
    // Nothing asked of the shell for roots that do not show.
    roots_ = roots ? Candidates(lookup) : shell::RootCandidates{};
    rows.clear();
    for (size_t slot = 0; roots && slot < roots_.size(); ++slot) {
        rows.push_back(RootRow(roots_[slot]));
    }
    navigationPreview_.Show(rows);
}

bool OptionsPage::OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED && reinterpret_cast<HWND>(lParam) == newerDialog_ &&
                newerDialog_ != nullptr && context_.showNewerDialog) {
                // Over the main window, as Test shows the older one.
                context_.showNewerDialog(GetParent(window_));
            }
            result = 0;
            return true;
        case WM_NOTIFY:
            if (barPreview_.OnNotify(lParam) || navigationPreview_.OnNotify(lParam)) {
                result = 0;
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace lumendock::ui
