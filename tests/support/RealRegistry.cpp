#include "support/RealRegistry.h"

#include <gtest/gtest.h>

#include "base/Handle.h"
#include "store/UserSid.h"
#include "store/SettingsKeys.h"

namespace lumendock::test {

namespace {

// Whole trees, so that whatever else lives there comes back too: the policy and Office keys,
// and the navigation pane roots' keys (NewStartPanel, which holds their values, whole).
std::vector<std::wstring> SavedKeys() {
    std::vector<std::wstring> keys = {
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32",
        L"Software\\Microsoft\\Office",
    };
    for (const SettingsKey& key : NavigationRootKeys()) {
        if (key.role != SettingsKeyRole::Within) {
            keys.push_back(key.path);
        }
    }
    return keys;
}

}  // namespace

// HKEY_USERS\<the user's SID>: the same hive as HKEY_CURRENT_USER, but out of reach of an
// override of HKEY_CURRENT_USER (a handle opened from HKEY_CURRENT_USER itself follows it).
RealRegistry::RealRegistry() {
    const std::wstring sid = CurrentUserSid();
    EXPECT_FALSE(sid.empty());
    EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, sid.c_str(), 0, KEY_ALL_ACCESS, root_.put()), ERROR_SUCCESS);
    for (const std::wstring& key : SavedKeys()) {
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
    for (const std::wstring& key : SavedKeys()) {
        registry.DeleteKey(key);
    }
}

}  // namespace lumendock::test
