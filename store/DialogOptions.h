// The three switches of the Windows file dialogs that live next to the Places Bar key: hide the
// bar, the Back button and the recent-files list. The dialogs read them as REG_DWORD flags.
#pragma once

#include <array>
#include <string_view>

#include "store/Registry.h"

namespace lumendock {

inline constexpr wchar_t kComdlg32PolicyKey[] =
    L"\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32";

enum class DialogOption { HidePlacesBar, HideBackButton, HideRecentFiles };

inline constexpr size_t kDialogOptionCount = 3;

struct DialogOptionInfo {
    DialogOption option;
    const wchar_t* valueName;  // the policy value the dialogs read
    const wchar_t* caption;    // the check box that sets it
};

// In the order the page shows them and Save writes them.
inline constexpr std::array<DialogOptionInfo, kDialogOptionCount> kDialogOptions = {{
    {DialogOption::HidePlacesBar, L"NoPlacesBar", L"Hide the Places Bar"},
    {DialogOption::HideBackButton, L"NoBackButton", L"Hide the Back button"},
    {DialogOption::HideRecentFiles, L"NoFileMru", L"Hide the list of recent files"},
}};

// Indexed like kDialogOptions.
using DialogOptions = std::array<bool, kDialogOptionCount>;

// Set only for a REG_DWORD of exactly four bytes that is not 0; any other type or size, a missing
// value or an unreadable key reads as not set. Never throws, shows nothing, creates nothing.
DialogOptions ReadDialogOptions(HKEY root);

// Writes in table order: REG_DWORD 1 for a set option, the value deleted for a cleared one (the
// key is created only when an option is set). The first value that cannot be written or deleted
// stops it: thrown as RegistryError "Failed to set data for '<value>'" with the system's reason
// (the key's, when it did not open), as a Windows place's write fails.
void SaveDialogOptions(Registry& registry, const DialogOptions& options);

// Deletes the three values and nothing else of the key. False when one of them exists and could
// not be deleted; then *why, when asked for, is the system's reason (ERROR_SUCCESS when it gave
// none).
bool RestoreDialogOptionsDefaults(Registry& registry, LONG* why = nullptr);

}  // namespace lumendock
