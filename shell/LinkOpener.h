// Opening a web page or a mail form through the shell. Tests replace it.
#pragma once

#include <windows.h>

#include <string>

namespace lumendock::shell {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // verb is "open", or null for the link's default action. Failures show nothing.
    virtual void Open(HWND owner, const wchar_t* verb, const std::wstring& link) = 0;
};

class ShellLinkOpener : public LinkOpener {
public:
    void Open(HWND owner, const wchar_t* verb, const std::wstring& link) override;
};

}  // namespace lumendock::shell
