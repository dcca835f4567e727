#include "ui/pages/OptionsPage.h"

#include <commctrl.h>

#include <iterator>
#include <utility>

#include "base/Errors.h"
#include "shell/ShellServices.h"
#include "shell/FolderChoices.h"
#include "shell/WindowsVersionName.h"
#include "store/SettingsPlans.h"
#include "ui/controls/Artwork.h"
#include "ui/dialogs/ErrorGuard.h"
#include "ui/dialogs/OpenFileDialog.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

namespace {

constexpr wchar_t kPreviewCaption[] = L"The Places Bar after Save:";
constexpr wchar_t kBarHidden[] = L"The Places Bar is hidden.";
constexpr wchar_t kNotSet[] = L"Not set: the dialogs show Windows' own places";

std::vector<PlacedControl> BuildLayout() {
    std::vector<PlacedControl> layout;
    auto add = [&](ControlKind kind, int id, int x, int y, int w, int h,
                   const wchar_t* caption = L"", int tag = 0) {
        layout.push_back({kind, id, x, y, w, h, caption, tag});
    };
    add(ControlKind::GroupBox, kIdOptionsGroup, 8, 6, 226, 96, L"Windows file dialogs");
    for (size_t i = 0; i < kDialogOptionCount; ++i) {
        const int index = static_cast<int>(i);
        add(ControlKind::CheckBox, kIdOptionBox0 + index, 20, 28 + 22 * index, 206, 17,
            kDialogOptions[i].caption, index);
    }
    add(ControlKind::Label, kIdLabelPreview, 248, 8, 180, 13, kPreviewCaption);
    // Shown instead of the preview, in its place; two lines for the longer text.
    add(ControlKind::WrappedLabel, kIdLabelBarHidden, 252, 30, 232, 30, kBarHidden);
    add(ControlKind::Preview, kIdPlacesPreview, 248, 26, 236, 170);
    return layout;
}

// What a place the dialog skips says in the preview, so that it is marked and not dropped. The
// reason comes first: a long path is cut off at the preview's edge.
std::wstring PreviewText(const shell::PreviewPlace& place) {
    switch (place.state) {
        case shell::PreviewState::Shown:
            return place.label;
        case shell::PreviewState::EmptySlot:
            return L"Not shown: empty place";
        case shell::PreviewState::NoSuchFolder:
            return L"Not shown, no such folder: " + place.label;
        case shell::PreviewState::FolderNotFound:
            return L"Not shown, folder not found: " + place.label;
        case shell::PreviewState::Checking:
            return L"Checking: " + place.label;
        case shell::PreviewState::NotReached:
            return L"Folder not reached: " + place.label;
    }
    return place.label;
}

}  // namespace

const std::vector<PlacedControl>& OptionsPage::Layout() {
    static const std::vector<PlacedControl> layout = BuildLayout();
    return layout;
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
        switch (placed.kind) {
            case ControlKind::CheckBox: {
                const auto index = static_cast<size_t>(placed.tag);
                CreateCheckBox(boxes_[index], placed, [this, index](CheckBox& box) {
                    options_[index] = box.Checked();
                    UpdatePreview();
                });
                break;
            }
            case ControlKind::Preview:
                CreatePreview(placed);
                break;
            default: {
                const HWND control = CreatePlacedControl(placed);
                if (placed.id == kIdLabelPreview) {
                    previewLabel_ = control;
                } else if (placed.id == kIdLabelBarHidden) {
                    hiddenLabel_ = control;
                    ShowWindow(control, SW_HIDE);
                }
                break;
            }
        }
    }
    // The switches without their handler: the preview is built below.
    for (size_t i = 0; i < kDialogOptionCount; ++i) {
        SendMessageW(boxes_[i].Handle(), BM_SETCHECK, options_[i] ? BST_CHECKED : BST_UNCHECKED,
                     0);
    }
    ApplyControlsTabOrder();
    UpdatePreview();
}

void OptionsPage::ApplyControlsTabOrder() {
    static_assert(kDialogOptionCount == 3);
    ApplyTabOrder({boxes_[0].Handle(), boxes_[1].Handle(), boxes_[2].Handle(), previewLabel_,
                   preview_, hiddenLabel_});
}

void OptionsPage::CreatePreview(const PlacedControl& placed) {
    // A toolbar, as the dialog's own bar is, so that screen readers and other programs read the
    // places as buttons. It only shows: no tab stop, and its buttons do nothing.
    const RECT bounds = BoundsOf(placed, dpi_);
    preview_ = CreateWindowExW(
        0, TOOLBARCLASSNAMEW, kPreviewCaption,
        WS_CHILD | WS_VISIBLE | CCS_VERT | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER |
            TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS,
        bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(placed.id)), GetModuleHandleW(nullptr),
        nullptr);
    SendMessageW(preview_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SendMessageW(preview_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(preview_, TB_SETMAXTEXTROWS, 1, 0);
}

void OptionsPage::ApplyLook() {
    ApplyPageLook(Layout());
    if (icons_ != nullptr && AttachPreviewIcons()) {
        // Laid out from the frame's handlers, not the page's.
        Guarded(*context_.dialogs, [&] { UpdatePreview(); });
    }
}

bool OptionsPage::AttachPreviewIcons() {
    const int size = Scale(16, dpi_);
    if (icons_ != nullptr && size == iconSize_) {
        return false;
    }
    // The shell's small icons where they have the size; otherwise its large ones, brought down
    // to the size where they are larger: a small icon blown up would blur. Both lists have the
    // same indexes.
    const shell::SystemImageLists lists = shell::GetSystemImageLists(
        shell::SystemImageListPath(shell::GetWindowsVersionName(context_.queryVersion())));
    int smallSize = 0;
    int height = 0;
    ImageList_GetIconSize(lists.smallIcons, &smallSize, &height);
    icons_ = size > smallSize && lists.largeIcons != nullptr ? lists.largeIcons : lists.smallIcons;
    iconSize_ = size;
    int listSize = 0;
    ImageList_GetIconSize(icons_, &listSize, &height);
    sizedIndex_.clear();
    // The list of the last DPI goes once the preview has let go of it.
    UniqueImageList last = std::move(sizedIcons_);
    sizedIcons_.reset(listSize == size || icons_ == nullptr
                          ? nullptr
                          : ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 5, 5));
    SendMessageW(preview_, TB_SETIMAGELIST, 0,
                 reinterpret_cast<LPARAM>(sizedIcons_ ? sizedIcons_.get() : icons_));
    // The buttons are laid out anew for the icons' size.
    shown_.clear();
    return true;
}

int OptionsPage::PreviewIcon(int systemIndex) {
    if (!sizedIcons_ || systemIndex < 0) {
        return systemIndex;
    }
    const auto known = sizedIndex_.find(systemIndex);
    if (known != sizedIndex_.end()) {
        return known->second;
    }
    const UniqueIcon icon(ImageList_GetIcon(icons_, systemIndex, ILD_NORMAL));
    const int index = icon ? ImageList_AddIcon(sizedIcons_.get(), icon.get()) : -1;
    sizedIndex_.emplace(systemIndex, index);
    return index;
}

void OptionsPage::OnPreviewTip(NMTBGETINFOTIPW& tip) const {
    // Buttons are numbered from 1 in the preview's order.
    const size_t row = static_cast<size_t>(tip.iItem - 1);
    if (tip.pszText == nullptr || tip.cchTextMax <= 0 || row >= shownTexts_.size()) {
        return;
    }
    tip.pszText[0] = L'\0';
    RECT button{};
    RECT client{};
    if (!SendMessageW(preview_, TB_GETRECT, static_cast<WPARAM>(tip.iItem),
                      reinterpret_cast<LPARAM>(&button)) ||
        !GetClientRect(preview_, &client) || button.right <= client.right) {
        return;  // shown whole
    }
    lstrcpynW(tip.pszText, shownTexts_[row].c_str(), tip.cchTextMax);
}

bool OptionsPage::Available() const {
    return shell::IsWin2KOrLater(context_.queryVersion());
}

void OptionsPage::Open() {
    Load();
}

void OptionsPage::Load() {
    options_ = ReadDialogOptions(context_.registry().RootKey());
    loaded_ = options_;
    if (ControlsMade()) {
        ApplyControlsTabOrder();
        // Each box that changes runs its handler, as a click would.
        for (size_t i = 0; i < kDialogOptionCount; ++i) {
            boxes_[i].SetChecked(options_[i]);
        }
    }
    UpdatePreview();
}

std::vector<std::wstring> OptionsPage::Save() {
    // A value that cannot be written is warned of and thrown on, as with the Windows places.
    try {
        SaveDialogOptions(context_.registry(), ShownOptions());
    } catch (const RegistryError& e) {
        WarnOfRefusedWrite(*context_.dialogs, e.Message());
        throw;
    }
    loaded_ = options_;
    return {};
}

SettingsPlan OptionsPage::SavePlan() const {
    return DialogOptionsPlan(ShownOptions());
}

SettingsPlan OptionsPage::DefaultsPlan() const {
    return DialogOptionsDefaultsPlan();
}

void OptionsPage::RestoreDefaults() {
    // A value that could not be deleted shows on the page after the reload.
    RestoreDialogOptionsDefaults(context_.registry());
    Load();
}

void OptionsPage::Test() {
    ShowOpenFileDialog(GetParent(window_), context_.queryVersion());
}

void OptionsPage::OnPageChanged(const Page& changed, const std::vector<WindowsPlace>& places) {
    (void)places;  // the rows as they stand: the preview shows what Save leaves
    if (changed.Tag() != kWindowsPageTag) {
        return;
    }
    const std::optional<std::vector<WindowsPlace>> afterSave = changed.PlacesAfterSave();
    placesSet_ = afterSave.has_value();
    places_ = afterSave.value_or(std::vector<WindowsPlace>{});
    checked_ = changed.CheckedFolders();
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
    if (preview_ == nullptr) {
        return;
    }
    // A hidden bar shows no places, set or not.
    const bool hidden = options_[static_cast<size_t>(DialogOption::HidePlacesBar)];
    const wchar_t* instead = hidden ? kBarHidden : !placesSet_ ? kNotSet : nullptr;
    if (instead != nullptr && HwndGetText(hiddenLabel_) != instead) {
        HwndSetText(hiddenLabel_, instead);
    }
    ShowWindow(preview_, instead != nullptr ? SW_HIDE : SW_SHOWNA);
    ShowWindow(hiddenLabel_, instead != nullptr ? SW_SHOWNA : SW_HIDE);
    RebuildPreview();
}

void OptionsPage::RebuildPreview() {
    // Asked for with the first preview: a start-up that shows none does not ask the shell for its
    // lists.
    if (icons_ == nullptr) {
        AttachPreviewIcons();
    }
    const shell::ShellPlaceLookup lookup(window_);
    std::vector<shell::PreviewPlace> preview =
        shell::BuildPlacesPreview(places_, lookup, checked_);
    if (preview == shown_ &&
        SendMessageW(preview_, TB_BUTTONCOUNT, 0, 0) == static_cast<LRESULT>(preview.size())) {
        return;  // nothing to redraw
    }
    // Rebuilt out of sight and drawn once: no flicker while the user types a folder.
    SendMessageW(preview_, WM_SETREDRAW, FALSE, 0);
    while (SendMessageW(preview_, TB_BUTTONCOUNT, 0, 0) > 0) {
        SendMessageW(preview_, TB_DELETEBUTTON, 0, 0);
    }
    std::vector<std::wstring> texts;
    for (const shell::PreviewPlace& place : preview) {
        texts.push_back(PreviewText(place));
    }
    std::vector<TBBUTTON> buttons(preview.size());
    for (size_t i = 0; i < preview.size(); ++i) {
        const bool shown = preview[i].state == shell::PreviewState::Shown;
        buttons[i].iBitmap =
            shown && preview[i].icon >= 0 ? PreviewIcon(preview[i].icon) : I_IMAGENONE;
        buttons[i].idCommand = static_cast<int>(i) + 1;
        // A place the dialog skips shows greyed, with the reason in its text.
        buttons[i].fsState = static_cast<BYTE>(TBSTATE_WRAP | (shown ? TBSTATE_ENABLED : 0));
        buttons[i].fsStyle = static_cast<BYTE>(BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_NOPREFIX);
        buttons[i].iString = reinterpret_cast<INT_PTR>(texts[i].c_str());
    }
    SendMessageW(preview_, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    SendMessageW(preview_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(preview_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    shown_ = std::move(preview);
    shownTexts_ = std::move(texts);
}

bool OptionsPage::OnPageMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
            result = 0;
            return true;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header != nullptr && header->hwndFrom == preview_ && preview_ != nullptr &&
                header->code == static_cast<UINT>(TBN_GETINFOTIPW)) {
                OnPreviewTip(*reinterpret_cast<NMTBGETINFOTIPW*>(lParam));
                result = 0;
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

}  // namespace lumendock::ui
