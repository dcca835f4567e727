#include "store/PolicyRights.h"

#include <string>

#include "store/DialogOptions.h"
#include "store/Registry.h"
#include "store/SettingsKeys.h"
#include "store/WindowsPlaces.h"

namespace lumendock {

namespace {

// The key itself when it exists, otherwise the nearest key above it, is where a write would
// create or set: the rights that count are that key's. A key the registry will not say exists
// or not is no place this process may write.
LONG WriteErrorAt(HKEY root, std::wstring path) {
    while (true) {
        UniqueHKey key;
        const LONG rc = RegOpenKeyExW(root, path.c_str(), 0, KEY_SET_VALUE | KEY_CREATE_SUB_KEY,
                                      key.put());
        if (rc != ERROR_FILE_NOT_FOUND || path.empty()) {
            return rc;
        }
        const size_t cut = path.rfind(L'\\');
        path.erase(cut == std::wstring::npos ? 0 : cut);
    }
}

}  // namespace

bool MayWritePolicyKeys(HKEY root) { return PolicyKeysWriteError(root) == ERROR_SUCCESS; }

LONG PolicyKeysWriteError(HKEY root) {
    const LONG rc = WriteErrorAt(root, RelativeKeyPath(kComdlg32PolicyKey));
    return rc != ERROR_SUCCESS ? rc : WriteErrorAt(root, RelativeKeyPath(kPlacesBarKey));
}

bool IsPolicyKey(std::wstring_view key) {
    return SameRegistryName(key, RelativeKeyPath(kComdlg32PolicyKey)) ||
           SameRegistryName(key, RelativeKeyPath(kPlacesBarKey));
}

bool PlanTouchesPolicy(const SettingsPlan& plan) {
    for (const RegOperation& op : plan) {
        if (IsPolicyKey(op.key)) {
            return true;
        }
    }
    return false;
}

}  // namespace lumendock
