#include "shell/LinkOpener.h"

#include <shellapi.h>

namespace lumendock::shell {

void ShellLinkOpener::Open(HWND owner, const wchar_t* verb, const std::wstring& link) {
    // A link nothing can open shows nothing: the shell's own error box would stop the program's
    // start, where the donation page opens before the window shows.
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_FLAG_NO_UI;
    execute.hwnd = owner;
    execute.lpVerb = verb;
    execute.lpFile = link.c_str();
    execute.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&execute);
}

}  // namespace lumendock::shell
