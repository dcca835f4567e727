#include "ui/frame/Links.h"

#include <string_view>
#include <utility>

namespace lumendock::ui {

namespace {

void AppendUtf8Escaped(std::wstring& out, char32_t codePoint) {
    static constexpr wchar_t kHex[] = L"0123456789abcdef";
    unsigned char bytes[4];
    size_t count = 0;
    if (codePoint < 0x80) {
        bytes[count++] = static_cast<unsigned char>(codePoint);
    } else if (codePoint < 0x800) {
        bytes[count++] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        bytes[count++] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes[count++] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else {
        bytes[count++] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    }
    for (size_t i = 0; i < count; ++i) {
        out += L'%';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xF];
    }
}

bool IsAsciiAlphanumeric(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

}  // namespace

std::wstring EscapeQueryValue(const std::wstring& value) {
    std::wstring out;
    for (size_t i = 0; i < value.size(); ++i) {
        const wchar_t c = value[i];
        if (IsAsciiAlphanumeric(c)) {
            out += c;
            continue;
        }
        char32_t codePoint = c;
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        if (high && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF) {
            codePoint = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                        (static_cast<char32_t>(value[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            codePoint = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        AppendUtf8Escaped(out, codePoint);
    }
    return out;
}

std::wstring WebsiteLink(const LinkSettings& settings) {
    return settings.website;
}

std::wstring ForumLink(const LinkSettings& settings) {
    return L"https://" + settings.forumHost + L"/index.php";
}

std::wstring DonationLink(const LinkSettings& settings) {
    // The payment form reads its fields in this order; the fixed values are stored escaped.
    const std::pair<const wchar_t*, std::wstring> fields[] = {
        {L"cmd", L"_xclick"},
        {L"business", EscapeQueryValue(settings.paymentAccount)},
        {L"item_name", EscapeQueryValue(settings.itemName)},
        {L"item_number", L"3"},
        {L"amount", L"5%2e00"},
        {L"no_shipping", L"0"},
        {L"no_note", L"1"},
        {L"tax", L"0"},
        {L"currency_code", L"USD"},
        {L"bn", L"PP%2dDonationsBF"},
        {L"charset", L"UTF%2d8"},
    };
    std::wstring link = settings.donationForm;
    wchar_t separator = L'?';
    for (const auto& [key, value] : fields) {
        link += separator;
        link += key;
        link += L'=';
        link += value;
        separator = L'&';
    }
    return link;
}

std::wstring MailLink(const LinkSettings& settings) {
    return L"mailto:" + settings.contactAddress + L"?Subject=Quorvatex Lumendock";
}

}  // namespace lumendock::ui
