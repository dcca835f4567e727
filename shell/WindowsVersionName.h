// The name of the running Windows version.
#pragma once
#include <optional>
#include <string>

#include "shell/WindowsVersion.h"

namespace lumendock::shell {

// "Microsoft Windows XP" and the like; empty for versions newer than Vista, and when the version
// cannot be had.
std::wstring GetWindowsVersionName(const std::optional<WindowsVersion>& version);
std::wstring GetWindowsVersionName();

}  // namespace lumendock::shell
