#include "store/RegApply.h"

#include <functional>
#include <optional>
#include <utility>

#include "base/Errors.h"
#include "store/KeyImage.h"
#include "store/Registry.h"
#include "store/SettingsKeys.h"

namespace lumendock {

namespace {

std::wstring KeyText(const std::wstring& key) { return std::wstring(kCurrentUserRoot) + L'\\' + key; }

[[noreturn]] void Refused(const std::wstring& what, LONG rc) {
    throw RegistryError(L"The registry refused " + what + L": " +
                        SystemErrorText(static_cast<unsigned long>(rc)));
}

bool KeyExists(HKEY root, const std::wstring& key) {
    UniqueHKey handle;
    return RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE, handle.put()) == ERROR_SUCCESS;
}

class Journal {
public:
    explicit Journal(HKEY root) : root_(root) {}
    ~Journal() {
        for (auto undo = undos_.rbegin(); undo != undos_.rend(); ++undo) {
            (*undo)();
        }
    }
    void Commit() { undos_.clear(); }

    void RemoveKey(const std::wstring& key) {
        std::optional<KeyImage> image = CaptureKey(root_, key);
        if (!image) {
            return;
        }
        undos_.push_back([this, key, image = std::move(*image)] { RestoreKey(root_, key, image); });
        if (!Registry(root_).DeleteKey(key) && KeyExists(root_, key)) {
            Refused(L"to remove " + KeyText(key), ERROR_ACCESS_DENIED);
        }
    }

    UniqueHKey CreateKey(const std::wstring& key) {
        // The topmost key that does not exist yet goes again on undo, with all it came to hold.
        for (size_t end = key.find(L'\\'); ; end = key.find(L'\\', end + 1)) {
            const std::wstring prefix = key.substr(0, end);
            if (!KeyExists(root_, prefix)) {
                undos_.push_back([this, prefix] { Registry(root_).DeleteKey(prefix); });
                break;
            }
            if (end == std::wstring::npos) {
                break;
            }
        }
        UniqueHKey handle;
        const LONG rc = RegCreateKeyExW(root_, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, handle.put(),
                                        nullptr);
        if (rc != ERROR_SUCCESS) {
            Refused(L"to create " + KeyText(key), rc);
        }
        return handle;
    }

    void ChangeValue(const RegOperation& op) {
        UniqueHKey handle = CreateKey(op.key);
        ValueImage old{op.name, REG_NONE, {}};
        if (QueryRawValue(handle.get(), op.name, old.type, old.data)) {
            undos_.push_back([this, key = op.key, old = std::move(old)] {
                UniqueHKey undoKey;
                if (RegOpenKeyExW(root_, key.c_str(), 0, KEY_SET_VALUE, undoKey.put()) ==
                    ERROR_SUCCESS) {
                    SetRawValue(undoKey.get(), old.name, old.type, old.data);
                }
            });
        } else {
            undos_.push_back([this, key = op.key, name = op.name] {
                UniqueHKey undoKey;
                if (RegOpenKeyExW(root_, key.c_str(), 0, KEY_SET_VALUE, undoKey.put()) ==
                    ERROR_SUCCESS) {
                    RegDeleteValueW(undoKey.get(), name.c_str());
                }
            });
        }
        const LONG rc = op.kind == RegOperation::Kind::SetValue
                            ? SetRawValue(handle.get(), op.name, op.type, op.data)
                            : RegDeleteValueW(handle.get(), op.name.c_str());
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
            Refused(L"to change \"" + op.name + L"\" in " + KeyText(op.key), rc);
        }
    }

private:
    HKEY root_;
    std::vector<std::function<void()>> undos_;
};

}  // namespace

void ApplySettingsPlan(HKEY root, const SettingsPlan& plan) {
    Journal journal(root);
    for (const RegOperation& op : plan) {
        switch (op.kind) {
            case RegOperation::Kind::RemoveKey:
                journal.RemoveKey(op.key);
                break;
            case RegOperation::Kind::CreateKey:
                journal.CreateKey(op.key);
                break;
            case RegOperation::Kind::SetValue:
            case RegOperation::Kind::RemoveValue:
                journal.ChangeValue(op);
                break;
        }
    }
    journal.Commit();
}

}  // namespace lumendock
