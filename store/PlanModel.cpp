#include "store/PlanModel.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/Handle.h"
#include "store/KeyImage.h"
#include "store/Registry.h"
#include "store/SettingsKeys.h"

namespace lumendock {

namespace {

using Kind = RegOperation::Kind;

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

}  // namespace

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

}  // namespace lumendock
