// A user's security identifier as text ("S-1-5-21-..."), which names his hive below HKEY_USERS:
// the asker names itself with it, the elevated step checks what it is given.
#pragma once

#include <windows.h>

#include <string>

namespace lumendock {

// This process's user; empty when the token will not say, and then the system's reason in
// *error.
std::wstring CurrentUserSid(DWORD* error = nullptr);

// Whether text is a SID as ConvertSidToStringSidW writes it (any case): no alias such as "BA",
// no hex, nothing after it. When not, *error is the system's reason where a conversion failed,
// ERROR_SUCCESS where the text converts but is not written that way.
bool IsPlainSid(const std::wstring& text, DWORD* error = nullptr);

}  // namespace lumendock
