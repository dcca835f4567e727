// Text helpers shared by the layers.
#pragma once

#include <string>
#include <string_view>

namespace lumendock {

std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);

// Replaces the one "%s" in pattern with arg (the registry messages name a value this way).
std::wstring FormatOne(std::wstring_view pattern, std::wstring_view arg);

}  // namespace lumendock
