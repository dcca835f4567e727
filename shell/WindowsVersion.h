// The running Windows version, and the start-up gate that decides whether the Windows page exists.
#pragma once
#include <windows.h>

#include <optional>

namespace lumendock::shell {

struct WindowsVersion {
    DWORD platformId = 0;  // VER_PLATFORM_WIN32s, _WIN32_WINDOWS or _WIN32_NT
    DWORD major = 0;
    DWORD minor = 0;
};

// Empty when the system will not say.
std::optional<WindowsVersion> QueryWindowsVersion();

// Windows 2000, ME or later: the systems whose file dialogs have a Places Bar.
bool IsWin2KOrLater(const std::optional<WindowsVersion>& version);
bool IsWin2KOrLater();

}  // namespace lumendock::shell
