// The addresses the program opens: the maker's web site, forum, donation page and mail.
#pragma once

#include <string>

namespace lumendock::ui {

// Build settings (BuildLinkSettings in the generated BuildSettings.h).
struct LinkSettings {
    std::wstring website;
    std::wstring forumHost;
    std::wstring contactAddress;
    std::wstring donationForm;  // scheme, host and path
    std::wstring paymentAccount;
    std::wstring itemName;
};

std::wstring WebsiteLink(const LinkSettings& settings);
std::wstring ForumLink(const LinkSettings& settings);
// The donation form with its query; the same page for both start prompts and the Donate command.
std::wstring DonationLink(const LinkSettings& settings);
std::wstring MailLink(const LinkSettings& settings);

// Every character but ASCII letters and digits as %xx (lower-case hex) of its UTF-8 bytes, the
// way the fixed values of the donation query are written.
std::wstring EscapeQueryValue(const std::wstring& value);

}  // namespace lumendock::ui
