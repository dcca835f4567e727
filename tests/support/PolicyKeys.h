// The file dialogs' policy keys, as the tests plant and read them below the sandboxed HKCU.
#pragma once

namespace lumendock::test {

inline constexpr wchar_t kComdlg32Path[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32";
inline constexpr wchar_t kPlacesBarPath[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32\\PlacesBar";

}  // namespace lumendock::test
