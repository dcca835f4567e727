// Where the file dialogs' policies lie below HKEY_CURRENT_USER, spelled out apart from the
// store's own names so that a wrong key in the store shows.
#pragma once

namespace lumendock::test {

inline constexpr wchar_t kComdlg32[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32";
inline constexpr wchar_t kBar[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32\\PlacesBar";
// The same keys as a .reg file names them.
inline constexpr wchar_t kComdlg32Line[] =
    L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32";

}  // namespace lumendock::test
