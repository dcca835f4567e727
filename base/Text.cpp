#include "base/Text.h"

#include <windows.h>

#include <climits>

namespace lumendock {

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int cchText = static_cast<int>(text.size());
    const int cbOut =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), cchText, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(cbOut), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), cchText, out.data(), cbOut, nullptr, nullptr);
    return out;
}

std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int cbText = static_cast<int>(text.size());
    const int cchOut = MultiByteToWideChar(CP_UTF8, 0, text.data(), cbText, nullptr, 0);
    std::wstring out(static_cast<size_t>(cchOut), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), cbText, out.data(), cchOut);
    return out;
}

std::wstring FormatOne(std::wstring_view pattern, std::wstring_view arg) {
    std::wstring out(pattern);
    const size_t at = out.find(L"%s");
    if (at != std::wstring::npos) {
        out.replace(at, 2, arg);
    }
    return out;
}

}  // namespace lumendock
