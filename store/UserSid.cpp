#include "store/UserSid.h"

#include <sddl.h>

#include <vector>

#include "base/Handle.h"
#include "store/SettingsKeys.h"

namespace lumendock {

namespace {

// The reason is taken at once: the owners' closing afterwards may change the last error.
bool Failed(DWORD* error) {
    if (error != nullptr) {
        *error = GetLastError();
    }
    return false;
}

}  // namespace

std::wstring CurrentUserSid(DWORD* error) {
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        Failed(error);
        return {};
    }
    DWORD cbUser = 0;
    // Asked for its size first, which fails as asked; a token that gives no size says why.
    if (!GetTokenInformation(token.get(), TokenUser, nullptr, 0, &cbUser) && cbUser == 0) {
        Failed(error);
        return {};
    }
    std::vector<BYTE> user(cbUser);
    if (!GetTokenInformation(token.get(), TokenUser, user.data(), cbUser, &cbUser)) {
        Failed(error);
        return {};
    }
    UniqueLocal text;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid,
                                reinterpret_cast<wchar_t**>(text.put()))) {
        Failed(error);
        return {};
    }
    return static_cast<const wchar_t*>(text.get());
}

bool IsPlainSid(const std::wstring& text, DWORD* error) {
    if (error != nullptr) {
        *error = ERROR_SUCCESS;
    }
    UniqueLocal sid;
    if (!ConvertStringSidToSidW(text.c_str(), reinterpret_cast<PSID*>(sid.put()))) {
        return Failed(error);
    }
    if (!IsValidSid(sid.get())) {
        return false;
    }
    UniqueLocal back;
    if (!ConvertSidToStringSidW(sid.get(), reinterpret_cast<wchar_t**>(back.put()))) {
        return Failed(error);
    }
    return SameRegistryName(text, static_cast<const wchar_t*>(back.get()));
}

}  // namespace lumendock
