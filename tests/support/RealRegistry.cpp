#include "support/RealRegistry.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include "base/Handle.h"

namespace lumendock::test {

namespace {

// Whole trees, so that whatever else lives there comes back too.
const wchar_t* const kSavedKeys[] = {
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32",
    L"Software\\Microsoft\\Office",
};

using UniqueHandle = Owner<HANDLE, &CloseHandle>;

// HKEY_USERS\<the user's SID>: the same hive as HKEY_CURRENT_USER, but out of reach of an
// override of HKEY_CURRENT_USER (a handle opened from HKEY_CURRENT_USER itself follows it).
std::wstring CurrentUserSid() {
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        return {};
    }
    BYTE buffer[256] = {};
    DWORD cbBuffer = 0;
    if (!GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &cbBuffer)) {
        return {};
    }
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
        return {};
    }
    std::wstring sid = text;
    LocalFree(text);
    return sid;
}

}  // namespace

RealRegistry::RealRegistry() {
    const std::wstring sid = CurrentUserSid();
    EXPECT_FALSE(sid.empty());
    EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, sid.c_str(), 0, KEY_ALL_ACCESS, root_.put()), ERROR_SUCCESS);
    for (const wchar_t* key : kSavedKeys) {
        saved_.emplace_back(key, CaptureKey(Root(), key));
    }
    Clear();
}

RealRegistry::~RealRegistry() {
    Clear();
    for (const auto& [key, image] : saved_) {
        if (image) {
            RestoreKey(Root(), key, *image);
        }
    }
}

void RealRegistry::Clear() {
    Registry registry(Root());
    for (const wchar_t* key : kSavedKeys) {
        registry.DeleteKey(key);
    }
}

}  // namespace lumendock::test
