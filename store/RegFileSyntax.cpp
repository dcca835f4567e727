#include "store/RegFileSyntax.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/Text.h"

namespace lumendock {

namespace {

// regedit's column limit for hex data.
constexpr size_t kMaxHexColumns = 77;

// regedit writes lower-case hex digits.
std::wstring Hex(unsigned value, int cDigits) {
    return HexText(value, cDigits, true);
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

std::wstring FirstLine(std::wstring_view text) {
    const size_t end = text.find_first_of(L"\r\n");
    return std::wstring(TrimRegBlanks(text.substr(0, end)));
}

// The first line of bytes read as characters of cbChar bytes; only the headers' ASCII needs to
// come out right, so no code page is asked.
std::wstring FirstLineOf(std::string_view bytes, size_t cbChar, bool bigEndian) {
    constexpr size_t kMaxChars = 256;  // far past a header with blanks around it
    std::wstring text;
    for (size_t i = 0; i + cbChar <= bytes.size() && text.size() < kMaxChars; i += cbChar) {
        unsigned c = static_cast<BYTE>(bytes[i]);
        if (cbChar == 2) {
            const unsigned next = static_cast<BYTE>(bytes[i + 1]);
            c = bigEndian ? (c << 8 | next) : (c | next << 8);
        }
        text += static_cast<wchar_t>(c);
    }
    return FirstLine(text);
}

// Whether the file starts with either header in any encoding, right or wrong: a registry file
// in the wrong encoding is told how to mend it; anything else (a picture, a text) is no registry
// file at all.
bool StartsWithAHeader(std::string_view bytes) {
    for (const std::string_view mark : {std::string_view("\xFF\xFE"), std::string_view("\xFE\xFF"),
                                        std::string_view("\xEF\xBB\xBF")}) {
        if (bytes.starts_with(mark)) {
            bytes.remove_prefix(mark.size());
            break;
        }
    }
    const struct {
        size_t cbChar;
        bool bigEndian;
    } readings[] = {{1, false}, {2, false}, {2, true}};
    for (const auto& reading : readings) {
        const std::wstring line = FirstLineOf(bytes, reading.cbChar, reading.bigEndian);
        if (line == kRegeditHeader || line == kRegedit4Header) {
            return true;
        }
    }
    return false;
}

void NotARegistryFile(DecodedRegFile& file) {
    file.registryFile = false;
    file.error = L"it does not start with \"" + std::wstring(kRegeditHeader) + L"\" or \"" +
                 kRegedit4Header +
                 L"\". Import takes a .reg file that Lumendock or regedit exported.";
}

// Text regedit can quote: a NUL-terminated string with no other NUL and no control character.
// Anything else goes out as hex, so that its bytes survive.
std::optional<std::wstring> QuotableText(const RegBytes& data) {
    if (data.size() < sizeof(wchar_t) || data.size() % sizeof(wchar_t) != 0) {
        return std::nullopt;
    }
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), data.size());
    if (text.back() != L'\0') {
        return std::nullopt;
    }
    text.pop_back();
    for (wchar_t c : text) {
        if (c < L' ') {
            return std::nullopt;
        }
    }
    return text;
}

std::optional<std::wstring> DecodeBytes(UINT codePage, DWORD flags, std::string_view bytes) {
    if (bytes.empty()) {
        return std::wstring();
    }
    if (bytes.size() > INT_MAX) {
        return std::nullopt;
    }
    const int cbIn = static_cast<int>(bytes.size());
    const int cchOut = MultiByteToWideChar(codePage, flags, bytes.data(), cbIn, nullptr, 0);
    if (cchOut <= 0) {
        return std::nullopt;
    }
    std::wstring out(static_cast<size_t>(cchOut), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), cbIn, out.data(), cchOut);
    return out;
}

// A value's name before "=": the key's default value is @, as regedit writes it.
std::wstring ValueName(std::wstring_view name) {
    return name.empty() ? std::wstring(L"@") : QuoteRegString(name);
}

}  // namespace

std::wstring QuoteRegString(std::wstring_view text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'\\' || c == L'"') {
            out += L'\\';
        }
        out += c;
    }
    return out + L'"';
}

std::wstring RegDwordLine(std::wstring_view name, uint32_t value) {
    return ValueName(name) + L"=dword:" + Hex(value, 8);
}

std::wstring RegHexLine(std::wstring_view name, DWORD type, const RegBytes& data) {
    std::wstring out = ValueName(name) + L"=";
    if (type == REG_BINARY) {
        out += L"hex:";
    } else {
        out += L"hex(" + Hex(type, 1) + L"):";
    }
    size_t cchLine = out.size();
    for (size_t i = 0; i < data.size(); ++i) {
        out += Hex(data[i], 2);
        if (i + 1 == data.size()) {
            break;
        }
        out += L',';
        cchLine += 3;
        if (cchLine >= kMaxHexColumns) {
            out += L"\\\r\n  ";
            cchLine = 2;
        }
    }
    return out;
}

std::wstring RegRemovedValueLine(std::wstring_view name) { return ValueName(name) + L"=-"; }

std::wstring RegValueLine(std::wstring_view name, DWORD type, const RegBytes& data) {
    if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
        DWORD dword = 0;
        std::memcpy(&dword, data.data(), sizeof dword);
        return RegDwordLine(name, dword);
    }
    if (type == REG_SZ) {
        if (const std::optional<std::wstring> quotable = QuotableText(data)) {
            return ValueName(name) + L"=" + QuoteRegString(*quotable);
        }
    }
    return RegHexLine(name, type, data);
}

std::wstring RegText(const RegBytes& data) {
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    return text.substr(0, text.find(L'\0'));
}

std::string EncodeUnicodeRegFile(std::wstring_view text) {
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + text.size() * 2);
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

DecodedRegFile DecodeRegFile(std::string_view bytes) {
    DecodedRegFile file;
    if (!StartsWithAHeader(bytes)) {
        NotARegistryFile(file);
        return file;
    }
    if (bytes.starts_with("\xFF\xFE")) {
        bytes.remove_prefix(2);
        if (bytes.size() % 2 != 0) {
            file.error = L"the file ends in the middle of a character";
            return file;
        }
        file.text.resize(bytes.size() / 2);
        for (size_t i = 0; i < file.text.size(); ++i) {
            file.text[i] = static_cast<wchar_t>(static_cast<BYTE>(bytes[2 * i]) |
                                                static_cast<BYTE>(bytes[2 * i + 1]) << 8);
        }
        if (FirstLine(file.text) != kRegeditHeader) {
            file.error = L"a UTF-16 file must start with \"" + std::wstring(kRegeditHeader) + L"\"";
        }
        return file;
    }
    if (bytes.starts_with("\xFE\xFF")) {
        file.error = L"big-endian UTF-16 is not an encoding regedit reads";
        return file;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    if (bytes.find('\0') != std::string_view::npos) {
        file.error = L"the file holds NUL bytes: UTF-16 needs a byte-order mark";
        return file;
    }
    std::optional<std::wstring> text = DecodeBytes(CP_UTF8, MB_ERR_INVALID_CHARS, bytes);
    if (!text) {
        text = DecodeBytes(CP_ACP, 0, bytes);
    }
    if (!text) {
        file.error = L"the file's text cannot be read";
        return file;
    }
    file.text = std::move(*text);
    const std::wstring header = FirstLine(file.text);
    if (header == kRegeditHeader) {
        file.error = L"\"" + header + L"\" needs a UTF-16 file with a byte-order mark";
    } else if (header != kRegedit4Header) {
        NotARegistryFile(file);
    }
    return file;
}

std::vector<std::wstring> SplitRegLines(std::wstring_view text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n' ? 2 : 1);
    }
    return lines;
}

std::optional<std::wstring> ParseQuotedString(std::wstring_view text, size_t& pos) {
    std::wstring out;
    for (size_t i = pos + 1; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'"') {
            pos = i + 1;
            return out;
        }
        if (c != L'\\') {
            out += c;
            continue;
        }
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
            case L'\\': out += L'\\'; break;
            case L'"': out += L'"'; break;
            case L'n': out += L'\n'; break;
            case L'r': out += L'\r'; break;
            case L'0': out += L'\0'; break;
            default: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<RegBytes> ParseHexList(std::wstring_view list) {
    RegBytes bytes;
    list = TrimRegBlanks(list);
    if (list.empty()) {
        return bytes;
    }
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(L',', start);
        const std::wstring_view item =
            TrimRegBlanks(list.substr(start, comma == std::wstring_view::npos ? list.npos
                                                                              : comma - start));
        if (item.empty() || item.size() > 2) {
            return std::nullopt;
        }
        int value = 0;
        for (wchar_t c : item) {
            const int digit = HexDigit(c);
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + digit;
        }
        bytes.push_back(static_cast<BYTE>(value));
        if (comma == std::wstring_view::npos) {
            return bytes;
        }
        start = comma + 1;
    }
}

std::wstring_view TrimRegBlanksLeft(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::wstring_view TrimRegBlanks(std::wstring_view text) {
    text = TrimRegBlanksLeft(text);
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace lumendock
