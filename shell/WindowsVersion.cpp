#include "shell/WindowsVersion.h"

namespace lumendock::shell {

std::optional<WindowsVersion> QueryWindowsVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // Only the family and the major version matter here, which the compatibility shims of newer
    // systems leave intact.
    if (!GetVersionExW(&info)) {
        return std::nullopt;
    }
#pragma GCC diagnostic pop
    return WindowsVersion{info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion};
}

bool IsWin2KOrLater(const std::optional<WindowsVersion>& version) {
    if (!version) {
        return false;
    }
    switch (version->platformId) {
        case VER_PLATFORM_WIN32_NT:
            return version->major >= 5;
        case VER_PLATFORM_WIN32_WINDOWS:
            // Both at once: 4.90 (ME) passes, 4.10 (98) and 5.0 of the 9x family do not.
            return version->major >= 4 && version->minor >= 90;
        default:
            return false;
    }
}

bool IsWin2KOrLater() {
    return IsWin2KOrLater(QueryWindowsVersion());
}

}  // namespace lumendock::shell
