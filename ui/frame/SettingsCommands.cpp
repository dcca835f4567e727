// The application button's menu: export and import of the settings as .reg files, and Exit.
#include <windows.h>

#include <utility>
#include <vector>

#include "base/Errors.h"
#include "base/Handle.h"
#include "shell/NavigationPlaces.h"
#include "store/PlanModel.h"
#include "store/GroupPolicyExport.h"
#include "store/PolicyRights.h"
#include "store/RegExport.h"
#include "store/RegImport.h"
#include "ui/pages/Layout.h"
#include "ui/frame/MainWindow.h"

namespace lumendock::ui {

namespace {

constexpr wchar_t kGroupPolicyFolderTitle[] =
    L"Choose the folder of a Group Policy Object: its User folder is written there.";

// Runs a settings file's step; its failure is shown as an error and the command goes no further.
// True when the step ran to its end.
template <typename F>
bool RanOrShown(Dialogs& dialogs, F&& step) {
    try {
        std::forward<F>(step)();
        return true;
    } catch (const Exception& e) {
        dialogs.Show(MessageKind::Error, e.Message(), MessageButtons::Ok);
        return false;
    }
}

}  // namespace

void MainWindow::OnAppMenu() {
    const UniqueMenu menu(CreatePopupMenu());
    if (!menu) {
        return;
    }
    AppendMenuW(menu.get(), MF_STRING, kIdExportSettings, L"&Export settings...");
    AppendMenuW(menu.get(), MF_STRING, kIdImportSettings, L"&Import settings...");
    AppendMenuW(menu.get(), MF_STRING, kIdExportGroupPolicy, L"Export for &Group Policy...");
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.get(), MF_STRING, kIdExit, L"E&xit");
    // Below the glyph, as Office 2007's application button drops its menu.
    TPMPARAMS exclude{sizeof exclude, ribbon_.AppButtonScreenRect()};
    const UINT id = static_cast<UINT>(
        TrackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_VERTICAL,
                         exclude.rcExclude.left, exclude.rcExclude.bottom, hwnd_, &exclude));
    if (id != 0) {
        OnCommand(static_cast<int>(id), 0, nullptr);
    }
}

void MainWindow::OnExportSettings() {
    if (services_.settingsFiles == nullptr || !registry_) {
        return;
    }
    const std::optional<std::wstring> path = services_.settingsFiles->PickExportFile(hwnd_);
    if (!path) {
        return;
    }
    std::vector<LeftOutValue> leftOut;
    if (!RanOrShown(*services_.dialogs,
                    [&] { leftOut = ExportSettingsFile(registry_->RootKey(), *path); })) {
        return;
    }
    // The values the file removes, a paragraph each, as /export warns of them.
    std::wstring text = L"The settings were exported to " + *path + L".";
    for (const LeftOutValue& value : leftOut) {
        text += L"\r\n\r\n" + LeftOutText(value);
    }
    services_.dialogs->Show(leftOut.empty() ? MessageKind::Information : MessageKind::Warning, text,
                            MessageButtons::Ok);
}

void MainWindow::OnImportSettings() {
    if (services_.settingsFiles == nullptr || !registry_) {
        return;
    }
    // The import loads every page anew: their unsaved changes are asked about first, before
    // the file is picked, as an editor asks before its Open dialog.
    if (!AskToSaveChanges()) {
        return;
    }
    const std::optional<std::wstring> path = services_.settingsFiles->PickImportFile(hwnd_);
    if (!path) {
        return;
    }
    bool approved = true;
    // All or nothing: after a failure the registry and the pages are as they were.
    const bool ran = RanOrShown(*services_.dialogs, [&] {
        HourglassCursor hourglass(*this);
        SettingsPlan plan = ReadSettingsFile(*path);
        const HKEY root = registry_->RootKey();
        if (PlanTouchesPolicy(plan) && !MayWritePolicy()) {
            // The approval is asked for the policy values alone; the user's own keys are written
            // here first and undone when it is not given or fails: all or nothing, as an import is.
            SettingsPlan own;
            SettingsPlan policy;
            for (const RegOperation& op : plan) {
                (IsPolicyKey(op.key) ? policy : own).push_back(op);
            }
            approved = ApplySettingsPlanThen(root, own, [&] {
                return !PlanWouldChange(root, policy) || ApplyWithApproval(policy);
            });
        } else {
            ApplySettingsPlan(root, plan);
        }
        if (approved) {
            shell::NotifyShellOfNavigationChange();  // any settings file may hold roots
        }
    });
    if (!ran) {
        return;
    }
    if (!approved) {
        services_.dialogs->Show(
            MessageKind::Warning,
            L"Administrator approval was not given: nothing of " + *path + L" was imported.",
            MessageButtons::Ok);
        return;
    }
    for (const auto& page : tabs_.Pages()) {
        if (page->Available()) {
            page->Load();
        }
    }
    // Loading sets the rows without telling anyone.
    OnPagesLoaded();
    services_.dialogs->Show(MessageKind::Information, L"The settings were imported from " + *path + L".",
                            MessageButtons::Ok);
}

void MainWindow::OnExportGroupPolicy() {
    if (services_.folderPicker == nullptr || !registry_) {
        return;
    }
    std::wstring folder;
    if (!services_.folderPicker->Pick(hwnd_, kGroupPolicyFolderTitle, L"", folder)) {
        return;
    }
    GroupPolicyFiles files;
    if (!RanOrShown(*services_.dialogs,
                    [&] { files = ExportGroupPolicy(registry_->RootKey(), folder); })) {
        return;
    }
    services_.dialogs->Show(MessageKind::Information,
                            L"The settings for Group Policy were written to " + files.policy +
                                L" and " + files.preferences + L".",
                            MessageButtons::Ok);
}

}  // namespace lumendock::ui
