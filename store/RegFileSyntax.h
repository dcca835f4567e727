// The text of .reg files as regedit writes and reads them: headers, encodings, quoting, the
// dword and hex forms and the continuation lines of long hex data.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumendock {

using RegBytes = std::vector<BYTE>;

inline constexpr wchar_t kRegeditHeader[] = L"Windows Registry Editor Version 5.00";
inline constexpr wchar_t kRegedit4Header[] = L"REGEDIT4";
inline constexpr wchar_t kRegLineEnd[] = L"\r\n";

// "text" with only backslashes and double quotes escaped, as regedit writes strings.
std::wstring QuoteRegString(std::wstring_view text);
// `"name"=dword:0000001f`. In these lines an empty name is the key's default value, `@`.
std::wstring RegDwordLine(std::wstring_view name, uint32_t value);
// `"name"=hex(2):41,00,...` (`hex:` for REG_BINARY), wrapped as regedit wraps long data: a line
// ends in `,\` once it reaches 77 characters and the next one starts with two spaces.
std::wstring RegHexLine(std::wstring_view name, DWORD type, const RegBytes& data);
// `"name"=-`: the value removed.
std::wstring RegRemovedValueLine(std::wstring_view name);
// A value's line as regedit writes it: a four-byte REG_DWORD as `dword:`, a REG_SZ that quotes
// (one terminating NUL, no other NUL or control character) as a string, anything else as hex.
std::wstring RegValueLine(std::wstring_view name, DWORD type, const RegBytes& data);
// A REG_SZ or REG_EXPAND_SZ value's text up to its first NUL; an odd last byte is half a
// character and is dropped.
std::wstring RegText(const RegBytes& data);
// The bytes of a version 5 file: UTF-16LE after a byte-order mark.
std::string EncodeUnicodeRegFile(std::wstring_view text);

// A file's text in its own encoding, or why it cannot be one: a version 5 header needs UTF-16LE
// with a byte-order mark, "REGEDIT4" UTF-8 or the ANSI code page.
struct DecodedRegFile {
    std::wstring text;
    std::wstring error;  // empty when the text is good; then the header has been checked
    bool registryFile = true;  // false: it starts with neither header in any encoding
};
DecodedRegFile DecodeRegFile(std::string_view bytes);

// Physical lines, split at CR LF, LF or CR.
std::vector<std::wstring> SplitRegLines(std::wstring_view text);

// Reads the quoted string starting at text[pos] (the opening quote); pos ends past the closing
// one. Escapes: \\ \" \n \r \0. Nothing when the quote is never closed or an escape is unknown.
std::optional<std::wstring> ParseQuotedString(std::wstring_view text, size_t& pos);

// "41,00,42" (blanks allowed around bytes, an empty list is no bytes); nothing when malformed.
std::optional<RegBytes> ParseHexList(std::wstring_view list);

// Blanks and tabs off one or both ends.
std::wstring_view TrimRegBlanks(std::wstring_view text);
std::wstring_view TrimRegBlanksLeft(std::wstring_view text);

}  // namespace lumendock
