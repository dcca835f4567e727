// Text helpers shared by the layers.
#pragma once

#include <string>
#include <string_view>

namespace lumendock {

std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);

// Numbers as text, formatted here: std::to_wstring and swprintf would bring the C runtime's
// whole printf into the program (some 29 KB of the 32-bit release).
// value in decimal with at least cDigits digits (zeros in front), as std::to_wstring gives it
// when cDigits is 1.
std::wstring DecimalText(long long value, int cDigits = 1);
// value in hexadecimal with at least cDigits digits (zeros in front), as "%0*llX" gives it, or
// as "%0*llx" with lowerCase.
std::wstring HexText(unsigned long long value, int cDigits, bool lowerCase = false);

// Replaces the one "%s" in pattern with arg (the registry messages name a value this way).
std::wstring FormatOne(std::wstring_view pattern, std::wstring_view arg);

}  // namespace lumendock
