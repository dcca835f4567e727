#include "store/ElevatedChange.h"

#include <variant>

#include "base/FileBytes.h"
#include "store/PolicyRights.h"
#include "store/RegImport.h"
#include "store/Registry.h"
#include "store/UserSid.h"

namespace lumendock {

DWORD ApplyForUser(const std::wstring& sid, const std::wstring& path) {
    using enum ElevatedOutcome::Kind;
    DWORD sidError = ERROR_SUCCESS;
    if (!IsPlainSid(sid, &sidError)) {
        return ExitCodeOf({.kind = Refused,
                           .error = static_cast<LONG>(sidError),
                           .cause = RefusalCause::MalformedSid});
    }
    UniqueHKey hive;
    const LONG rcHive = RegOpenKeyExW(HKEY_USERS, sid.c_str(), 0, KEY_READ | KEY_WRITE, hive.put());
    if (rcHive != ERROR_SUCCESS) {
        return ExitCodeOf({.kind = Refused, .error = rcHive, .cause = RefusalCause::NoHive});
    }
    std::string bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const Exception& e) {
        return ExitCodeOf({.kind = Refused,
                           .error = static_cast<LONG>(e.SystemError()),
                           .cause = RefusalCause::Unreadable});
    }
    // What the importer refuses, the step refuses.
    std::variant<SettingsPlan, ImportRefusal> parsed = ParseSettingsFile(bytes);
    if (const ImportRefusal* refusal = std::get_if<ImportRefusal>(&parsed)) {
        return ExitCodeOf({.kind = Refused,
                           .cause = RefusalCause::NotImportable,
                           .line = static_cast<size_t>(refusal->line)});
    }
    const SettingsPlan& plan = std::get<SettingsPlan>(parsed);
    // Only the policy values need the approval: the user writes everything else of his own, and
    // an approval lent to more (a navigation pane root, which names code to load) would be lent
    // to what nobody asked it for.
    for (size_t i = 0; i < plan.size(); ++i) {
        if (!IsPolicyKey(plan[i].key)) {
            return ExitCodeOf({.kind = Refused, .operation = i, .cause = RefusalCause::NotPolicy});
        }
    }
    // A failing operation's number must fit the exit code.
    if (plan.size() >= kMaxRequestOperations) {
        return ExitCodeOf({.kind = Refused, .cause = RefusalCause::TooLong});
    }
    try {
        ApplySettingsPlan(hive.get(), plan);
    } catch (const PlanRefusal& e) {
        return ExitCodeOf({e.UndoFailed() ? LeftPartlyChanged : RegistryRefused, e.Operation(),
                           e.SystemError()});
    }
    return ExitCodeOf({Applied});
}

}  // namespace lumendock
