#include "shell/LinkOpener.h"

#include <shellapi.h>

namespace lumendock::shell {

void ShellLinkOpener::Open(HWND owner, const wchar_t* verb, const std::wstring& link) {
    // The shell shows its own message when no program handles the link; nothing to add.
    ShellExecuteW(owner, verb, link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace lumendock::shell
