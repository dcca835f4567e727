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

std::wstring DecimalText(long long value, int cDigits) {
    // The magnitude as unsigned: the smallest value has no positive counterpart.
    unsigned long long rest = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                        : static_cast<unsigned long long>(value);
    std::wstring text;
    do {
        text.push_back(static_cast<wchar_t>(L'0' + rest % 10));
        rest /= 10;
    } while (rest != 0 || static_cast<int>(text.size()) < cDigits);
    if (value < 0) {
        text.push_back(L'-');
    }
    return std::wstring(text.rbegin(), text.rend());
}

std::wstring HexText(unsigned long long value, int cDigits, bool lowerCase) {
    const wchar_t* const digits = lowerCase ? L"0123456789abcdef" : L"0123456789ABCDEF";
    std::wstring text;
    do {
        text.push_back(digits[value & 0xF]);
        value >>= 4;
    } while (value != 0 || static_cast<int>(text.size()) < cDigits);
    return std::wstring(text.rbegin(), text.rend());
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
