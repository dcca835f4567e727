#include "shell/WindowsVersionName.h"

namespace lumendock::shell {

std::wstring GetWindowsVersionName(const std::optional<WindowsVersion>& version) {
    if (!version) {
        return {};
    }
    const DWORD major = version->major;
    const DWORD minor = version->minor;
    switch (version->platformId) {
        case VER_PLATFORM_WIN32_NT:
            if (major <= 4)
                return L"Microsoft Windows NT";
            if (major == 5 && minor == 0)
                return L"Microsoft Windows 2000";
            if (major == 5 && minor == 1)
                return L"Microsoft Windows XP";
            if (major == 5 && minor == 2)
                return L"Microsoft Windows Server 2003";
            if (major == 6 && minor == 0)
                return L"Microsoft Windows Vista";
            return {};
        case VER_PLATFORM_WIN32_WINDOWS:
            if (major == 4 && minor == 90)
                return L"Microsoft Windows ME";
            if ((major == 4 && minor == 0) || major > 4)
                return L"Microsoft Windows 95";
            return L"Microsoft Windows 98";
        default:
            return L"Win32s";
    }
}

std::wstring GetWindowsVersionName() {
    return GetWindowsVersionName(QueryWindowsVersion());
}

}  // namespace lumendock::shell
