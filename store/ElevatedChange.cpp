#include "store/ElevatedChange.h"

#include <sddl.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <variant>
#include <vector>

#include "base/Errors.h"
#include "base/Handle.h"
#include "base/Text.h"
#include "store/KeyImage.h"
#include "store/PolicyRights.h"
#include "store/RegExport.h"
#include "store/RegImport.h"
#include "store/Registry.h"
#include "store/SettingsKeys.h"

namespace lumendock {

namespace {

using Kind = RegOperation::Kind;
using LocalMemory = Owner<HLOCAL, &LocalFree>;
using UniqueHandle = Owner<HANDLE, &CloseHandle>;

// The exit code's fields (see ExitCodeOf in the header).
constexpr DWORD kRegistryMark = 0x20000000;
constexpr DWORD kUndoFailedBit = 0x10000000;
constexpr DWORD kFieldsMask = 0xE0000000;
constexpr int kOperationShift = 16;
constexpr DWORD kOperationField = 0xFFF;
constexpr DWORD kErrorField = 0xFFFF;

RegBytes DwordData(DWORD value) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&value);
    return RegBytes(bytes, bytes + sizeof value);
}

RegBytes TextData(const std::wstring& text) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return RegBytes(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

RegOperation SetOperation(const std::wstring& key, const std::wstring& name, DWORD type,
                          RegBytes data) {
    return {Kind::SetValue, key, name, type, std::move(data)};
}

bool SameValues(const std::vector<ValueImage>& a, const std::vector<ValueImage>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (const ValueImage& value : a) {
        bool found = false;
        for (const ValueImage& other : b) {
            if (SameRegistryName(value.name, other.name)) {
                found = value.type == other.type && value.data == other.data;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// The keys a plan touches, as they stand and as the plan would leave them; every operation does
// what the applier does with it (a value's key is created first, unless the value is to go and
// the key is not there).
class PlanModel {
public:
    explicit PlanModel(HKEY root) : root_(root) {}

    void Run(const RegOperation& op) {
        switch (op.kind) {
            case Kind::RemoveKey:
                Remove(op.key);
                break;
            case Kind::CreateKey:
                Create(op.key);
                break;
            case Kind::SetValue:
            case Kind::RemoveValue: {
                if (op.kind == Kind::RemoveValue && !At(op.key).exists) {
                    break;
                }
                Create(op.key);
                KeyState& key = Values(op.key);
                std::erase_if(key.now, [&op](const ValueImage& value) {
                    return SameRegistryName(value.name, op.name);
                });
                if (op.kind == Kind::SetValue) {
                    key.now.push_back({op.name, op.type, op.data});
                }
                break;
            }
        }
    }

    bool Changed() const {
        if (subkeysLost_) {
            return true;
        }
        for (const KeyState& key : keys_) {
            if (key.existed != key.exists || (key.exists && !SameValues(key.before, key.now))) {
                return true;
            }
        }
        return false;
    }

private:
    struct KeyState {
        std::wstring path;
        bool existed = false;
        bool exists = false;
        bool valuesRead = false;
        bool hadSubkeys = false;
        bool removed = false;  // by an earlier operation of the plan
        std::vector<ValueImage> before;
        std::vector<ValueImage> now;
    };

    // Found or read; only whether it exists, which is all a key on the way needs.
    KeyState& At(const std::wstring& path) {
        for (KeyState& key : keys_) {
            if (SameRegistryName(key.path, path)) {
                return key;
            }
        }
        UniqueHKey handle;
        const LONG rc =
            RegOpenKeyExW(root_, path.c_str(), 0, KEY_QUERY_VALUE | kNativeView, handle.put());
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
            throw RegistryError(L"Cannot read " + path, rc);
        }
        KeyState key;
        key.path = path;
        key.existed = key.exists = rc == ERROR_SUCCESS;
        keys_.push_back(std::move(key));
        return keys_.back();
    }

    // With its values as they stand; read before the plan's first change to them.
    KeyState& Values(const std::wstring& path) {
        KeyState& key = At(path);
        if (!key.valuesRead) {
            key.valuesRead = true;
            if (std::optional<KeyImage> image = CaptureKey(root_, path)) {
                key.before = image->values;
                key.hadSubkeys = !image->subkeys.empty();
                if (key.exists) {
                    key.now = key.before;
                }
            }
        }
        return key;
    }

    void Create(const std::wstring& path) {
        for (size_t cut = path.find(L'\\');; cut = path.find(L'\\', cut + 1)) {
            At(path.substr(0, cut)).exists = true;
            if (cut == std::wstring::npos) {
                break;
            }
        }
    }

    void Remove(const std::wstring& path) {
        KeyState& removed = Values(path);
        // Keys below it that the plan does not name go too, and nothing brings them back.
        if (removed.exists && removed.hadSubkeys && !removed.removed) {
            subkeysLost_ = true;
        }
        removed.removed = true;
        for (KeyState& key : keys_) {
            const bool below = key.path.size() > path.size() && key.path[path.size()] == L'\\' &&
                               SameRegistryName(key.path.substr(0, path.size()), path);
            if (below || &key == &removed) {
                if (!key.valuesRead) {
                    Values(key.path);
                }
                key.exists = false;
                key.now.clear();
            }
        }
    }

    HKEY root_;
    std::deque<KeyState> keys_;  // a deque: a key found stays where it is while others come
    bool subkeysLost_ = false;
};

// The SID as ConvertSidToStringSidW writes it (any case): no alias such as "BA", no hex, nothing
// after it.
bool IsPlainSid(const std::wstring& text) {
    LocalMemory sid;
    if (!ConvertStringSidToSidW(text.c_str(), reinterpret_cast<PSID*>(sid.put())) ||
        !IsValidSid(sid.get())) {
        return false;
    }
    LocalMemory back;
    return ConvertSidToStringSidW(sid.get(), reinterpret_cast<wchar_t**>(back.put())) &&
           SameRegistryName(text, static_cast<const wchar_t*>(back.get()));
}

std::wstring WithReason(std::wstring text, LONG error) {
    if (error != ERROR_SUCCESS) {
        text += L"\r\n" + SystemErrorText(static_cast<unsigned long>(error));
    }
    return text;
}

std::wstring SetFailed(const std::wstring& name) {
    return RegistryFailureText(RegistryOperation::Write, name);
}

}  // namespace

SettingsPlan WindowsPlacesPlan(const std::array<WindowsPlace, kSlotCount>& places) {
    const SettingsKey& bar = *FindSettingsKey(RelativeKeyPath(kPlacesBarKey));
    SettingsPlan plan{{Kind::CreateKey, bar.path, {}, REG_NONE, {}}};
    for (size_t slot = 0; slot < places.size(); ++slot) {
        const WindowsPlace& place = places[slot];
        if (!place.path.empty()) {
            plan.push_back(SetOperation(bar.path, bar.values[slot].name, REG_SZ,
                                        TextData(place.path.back() == L'\\' ? place.path
                                                                            : place.path + L'\\')));
        } else {
            plan.push_back(SetOperation(bar.path, bar.values[slot].name, REG_DWORD,
                                        DwordData(static_cast<DWORD>(place.number))));
        }
    }
    return plan;
}

SettingsPlan WindowsPlacesDefaultsPlan() {
    return {{Kind::RemoveKey, RelativeKeyPath(kPlacesBarKey), {}, REG_NONE, {}}};
}

SettingsPlan DialogOptionsPlan(const DialogOptions& options) {
    const std::wstring key = RelativeKeyPath(kComdlg32PolicyKey);
    SettingsPlan plan;
    for (bool set : options) {
        if (set) {
            plan.push_back({Kind::CreateKey, key, {}, REG_NONE, {}});
            break;
        }
    }
    for (size_t i = 0; i < kDialogOptionCount; ++i) {
        if (options[i]) {
            plan.push_back(SetOperation(key, kDialogOptions[i].valueName, REG_DWORD, DwordData(1)));
        } else {
            plan.push_back({Kind::RemoveValue, key, kDialogOptions[i].valueName, REG_NONE, {}});
        }
    }
    return plan;
}

SettingsPlan DialogOptionsDefaultsPlan() { return DialogOptionsPlan(DialogOptions{}); }

bool PlanWouldChange(HKEY root, const SettingsPlan& plan) {
    try {
        PlanModel model(root);
        for (const RegOperation& op : plan) {
            model.Run(op);
        }
        return model.Changed();
    } catch (const Exception&) {
        return true;  // a key it cannot read: only the write itself can tell
    }
}

std::string RequestFileBytes(const SettingsPlan& plan) {
    std::wstring text = kRegeditHeader;
    text += kRegLineEnd;
    return EncodeUnicodeRegFile(text + PlanSections(plan));
}

DWORD ExitCodeOf(const ElevatedOutcome& outcome) {
    switch (outcome.kind) {
        case ElevatedOutcome::Kind::Applied:
            return 0;
        case ElevatedOutcome::Kind::Refused:
            return 1;
        case ElevatedOutcome::Kind::RegistryRefused:
        case ElevatedOutcome::Kind::LeftPartlyChanged:
            break;
    }
    const DWORD operation =
        outcome.operation < kOperationField ? static_cast<DWORD>(outcome.operation) : kOperationField;
    const DWORD error = outcome.error > 0 && static_cast<DWORD>(outcome.error) <= kErrorField
                            ? static_cast<DWORD>(outcome.error)
                            : 0;
    return kRegistryMark |
           (outcome.kind == ElevatedOutcome::Kind::LeftPartlyChanged ? kUndoFailedBit : 0) |
           operation << kOperationShift | error;
}

ElevatedOutcome OutcomeOf(DWORD exitCode) {
    using enum ElevatedOutcome::Kind;
    if (exitCode == 0) {
        return {Applied, 0, ERROR_SUCCESS};
    }
    if (exitCode == 1) {
        return {Refused, 0, ERROR_SUCCESS};
    }
    if ((exitCode & kFieldsMask) != kRegistryMark) {
        // Not a code the step gives: it ended some other way, at a point nobody knows.
        return {LeftPartlyChanged, kUnknownOperation, static_cast<LONG>(exitCode)};
    }
    return {(exitCode & kUndoFailedBit) != 0 ? LeftPartlyChanged : RegistryRefused,
            (exitCode >> kOperationShift) & kOperationField,
            static_cast<LONG>(exitCode & kErrorField)};
}

std::wstring DescribeElevatedFailure(const SettingsPlan& asked, const ElevatedOutcome& outcome) {
    using enum ElevatedOutcome::Kind;
    // The index counts the operations the step read, which may include a key line more.
    const std::variant<SettingsPlan, ImportRefusal> read =
        ParseSettingsFile(RequestFileBytes(asked));
    const SettingsPlan& plan = std::holds_alternative<SettingsPlan>(read)
                                   ? std::get<SettingsPlan>(read)
                                   : asked;
    if (outcome.kind == Applied) {
        return {};
    }
    if (outcome.kind == Refused) {
        return L"The elevated step refused the request: nothing was changed.";
    }
    if (outcome.operation >= plan.size()) {
        return L"The elevated step ended unexpectedly (exit code " +
               DecimalText(static_cast<DWORD>(outcome.error)) +
               L").\r\nThe registry may be left partly changed.";
    }
    const RegOperation& op = plan[outcome.operation];
    std::wstring text;
    if (op.kind == Kind::RemoveKey) {
        text = KeyRemovalRefusal(op.key, outcome.error);
    } else if (op.kind == Kind::CreateKey) {
        // The user knows a key by the first value Save writes (or removes) in it.
        for (size_t i = outcome.operation + 1; i < plan.size() && text.empty(); ++i) {
            if (plan[i].kind != Kind::RemoveKey && plan[i].kind != Kind::CreateKey &&
                SameRegistryName(plan[i].key, op.key)) {
                text = WithReason(SetFailed(plan[i].name), outcome.error);
            }
        }
        if (text.empty()) {
            text = KeyCreationRefusal(op.key, outcome.error);
        }
    } else {
        text = WithReason(SetFailed(op.name), outcome.error);
    }
    if (outcome.kind == LeftPartlyChanged) {
        text += L"\r\nThe registry is left partly changed.";
    }
    return text;
}

DWORD ApplyForUser(const std::wstring& sid, const std::wstring& path) {
    using enum ElevatedOutcome::Kind;
    const DWORD refused = ExitCodeOf({Refused, 0, ERROR_SUCCESS});
    UniqueHKey hive;
    if (!IsPlainSid(sid) ||
        RegOpenKeyExW(HKEY_USERS, sid.c_str(), 0, KEY_READ | KEY_WRITE, hive.put()) !=
            ERROR_SUCCESS) {
        return refused;
    }
    SettingsPlan plan;
    try {
        plan = ReadSettingsFile(path);
    } catch (const Exception&) {
        return refused;
    }
    // A failing operation's number must fit the exit code. Only the policy values need the
    // approval: the user writes everything else of his own, and an approval lent to more (a
    // navigation pane root, which names code to load) would be lent to what nobody asked it for.
    if (plan.size() >= kOperationField ||
        !std::all_of(plan.begin(), plan.end(),
                     [](const RegOperation& op) { return IsPolicyKey(op.key); })) {
        return refused;
    }
    try {
        ApplySettingsPlan(hive.get(), plan);
    } catch (const PlanRefusal& e) {
        return ExitCodeOf({e.UndoFailed() ? LeftPartlyChanged : RegistryRefused, e.Operation(),
                           e.SystemError()});
    }
    return ExitCodeOf({Applied, 0, ERROR_SUCCESS});
}

std::wstring CurrentUserSid(DWORD* error) {
    // The reason is taken at once: the owners' closing below may change the last error.
    const auto failed = [error] {
        if (error != nullptr) {
            *error = GetLastError();
        }
        return std::wstring();
    };
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        return failed();
    }
    DWORD cbUser = 0;
    // Asked for its size first, which fails as asked; a token that gives no size says why.
    if (!GetTokenInformation(token.get(), TokenUser, nullptr, 0, &cbUser) && cbUser == 0) {
        return failed();
    }
    std::vector<BYTE> user(cbUser);
    if (!GetTokenInformation(token.get(), TokenUser, user.data(), cbUser, &cbUser)) {
        return failed();
    }
    LocalMemory text;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid,
                                reinterpret_cast<wchar_t**>(text.put()))) {
        return failed();
    }
    return static_cast<const wchar_t*>(text.get());
}

}  // namespace lumendock
