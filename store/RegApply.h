// Applies the changes a settings file asks for, all or nothing: the state of everything an
// operation touches is recorded before it runs, and the first failure puts it all back.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "store/RegFileSyntax.h"

namespace lumendock {

struct RegOperation {
    enum class Kind { RemoveKey, CreateKey, SetValue, RemoveValue };
    Kind kind;
    std::wstring key;   // below the root, no leading backslash
    std::wstring name;  // for values
    DWORD type = REG_NONE;
    RegBytes data;
    bool operator==(const RegOperation&) const = default;
};

using SettingsPlan = std::vector<RegOperation>;

// The registry refused operation Operation() of a plan. The message names the key or value and
// gives the system's reason; SystemError() is that reason's code (0 when the call gave none), so
// that a caller can pass the failure on as numbers (the elevated step's exit code).
class PlanRefusal : public RegistryError {
public:
    PlanRefusal(std::wstring message, size_t operation, long systemError, bool undoFailed)
        : RegistryError(std::move(message), systemError),
          operation_(operation),
          undoFailed_(undoFailed) {}
    size_t Operation() const noexcept { return operation_; }
    // Some of the earlier operations could not be undone; the message lists them.
    bool UndoFailed() const noexcept { return undoFailed_; }

private:
    size_t operation_;
    bool undoFailed_;
};

// Runs the plan in order below root. On the first operation the registry refuses, every earlier
// one is undone (keys created are removed, keys removed come back with their values and
// subkeys, values get their old type and data) and a PlanRefusal naming the key or value and
// the system's reason is thrown.
void ApplySettingsPlan(HKEY root, const SettingsPlan& plan);

// As ApplySettingsPlan, and then complete, the step that finishes the change elsewhere (the
// policy values written with administrator approval, in another process): when it returns false
// or throws, the whole plan is undone as after a refusal. False when complete returned false; an
// undo that fails then throws RegistryError saying what the registry kept ("The registry is left
// partly changed: ...").
bool ApplySettingsPlanThen(HKEY root, const SettingsPlan& plan,
                           const std::function<bool()>& complete);

// The applier's own words when the registry refuses to remove or create a key of a plan:
// "The registry refused to remove HKEY_CURRENT_USER\<key>: <reason>".
std::wstring KeyRemovalRefusal(const std::wstring& key, long systemError);
std::wstring KeyCreationRefusal(const std::wstring& key, long systemError);

}  // namespace lumendock
