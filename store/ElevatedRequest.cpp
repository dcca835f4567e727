#include "store/ElevatedRequest.h"

#include "store/RegExport.h"
#include "store/RegFileSyntax.h"
#include "store/SettingsKeys.h"

namespace lumendock {

namespace {

using Kind = RegOperation::Kind;

// Whether the importer makes a CreateKey of a line naming the key.
bool KeyLineMakesKey(const std::wstring& key) {
    const SettingsKey* found = FindSettingsKey(key);
    return found == nullptr || found->role != SettingsKeyRole::Shared;
}

}  // namespace

ElevatedRequest::ElevatedRequest(const SettingsPlan& plan) {
    // As PlanSections writes the file: the key the value lines below belong to.
    const std::wstring* openKey = nullptr;
    for (const RegOperation& op : plan) {
        switch (op.kind) {
            case Kind::RemoveKey:
                openKey = nullptr;
                break;
            case Kind::CreateKey:
                openKey = &op.key;
                break;
            case Kind::SetValue:
            case Kind::RemoveValue:
                if (openKey == nullptr || !SameRegistryName(*openKey, op.key)) {
                    if (KeyLineMakesKey(op.key)) {
                        operations_.push_back({Kind::CreateKey, op.key, {}, REG_NONE, {}});
                    }
                    openKey = &op.key;
                }
                break;
        }
        operations_.push_back(op);
    }
}

std::string ElevatedRequest::FileBytes() const {
    std::wstring text = kRegeditHeader;
    text += kRegLineEnd;
    return EncodeUnicodeRegFile(text + PlanSections(operations_));
}

}  // namespace lumendock
