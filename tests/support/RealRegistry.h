// The real HKEY_CURRENT_USER's settings keys (the navigation pane roots' among them) for a test
// that needs another process (Wine's regedit) to see them: they are saved and emptied when it
// starts and put back when it ends.
// Construct it before any RegistrySandbox, so that its root is the real hive; register the test
// program with RESOURCE_LOCK real_hkcu so that no other program uses those keys meanwhile.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "store/KeyImage.h"
#include "store/Registry.h"

namespace lumendock::test {

class RealRegistry {
public:
    RealRegistry();
    ~RealRegistry();
    RealRegistry(const RealRegistry&) = delete;
    RealRegistry& operator=(const RealRegistry&) = delete;

    // The real HKEY_CURRENT_USER, whatever override the process has.
    HKEY Root() const { return root_.get(); }
    // Empties the settings keys again.
    void Clear();

private:
    UniqueHKey root_;
    std::vector<std::pair<std::wstring, std::optional<KeyImage>>> saved_;
};

}  // namespace lumendock::test
