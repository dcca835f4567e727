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

constexpr wchar_t kLeftPartlyChanged[] = L"\r\nThe registry is left partly changed:";

std::wstring Reason(LONG rc) { return SystemErrorText(static_cast<unsigned long>(rc)); }

std::wstring RefusalText(const std::wstring& what, LONG rc) {
    return L"The registry refused " + what + L": " + Reason(rc);
}

[[noreturn]] void Refused(const std::wstring& what, LONG rc) {
    throw RegistryError(RefusalText(what, rc), rc);
}

// Whether the key is there; a key the registry will not look at is no answer either way, and
// guessing would have the undo remove a key the user had.
bool KeyExists(HKEY root, const std::wstring& key) {
    UniqueHKey handle;
    const LONG rc = RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | kNativeView, handle.put());
    if (rc == ERROR_FILE_NOT_FOUND) {
        return false;
    }
    if (rc != ERROR_SUCCESS) {
        throw RegistryError(L"Cannot read " + KeyText(key) + L": " + Reason(rc), rc);
    }
    return true;
}

// Each change done so far, with how to take it back. An undo that fails says what it could not
// put back, so that the user is never told "nothing changed" when something did.
class Journal {
public:
    explicit Journal(HKEY root) : root_(root) {}

    // Takes every change back, the last first; what could not be put back, one line each.
    std::wstring Undo() {
        std::wstring failures;
        for (auto undo = undos_.rbegin(); undo != undos_.rend(); ++undo) {
            std::wstring failure;
            try {
                failure = (*undo)();
            } catch (const Exception& e) {
                failure = e.Message();  // a key the undo could not even look at
            }
            if (!failure.empty()) {
                failures += L"\r\n" + failure;
            }
        }
        undos_.clear();
        return failures;
    }

    void RemoveKey(const std::wstring& key) {
        std::optional<KeyImage> image = CaptureKey(root_, key);
        if (!image) {
            return;
        }
        undos_.push_back([this, key, image = std::move(*image)]() -> std::wstring {
            const LONG rc = RestoreKey(root_, key, image);
            return rc == ERROR_SUCCESS ? L""
                                       : L"Could not put back " + KeyText(key) + L": " + Reason(rc);
        });
        // "Not found" is as asked only when the key is gone indeed; while it stays, the
        // registry's own word is the reason the user is given.
        const LONG rc = DeleteKeyTree(root_, key);
        if (rc != ERROR_SUCCESS && (rc != ERROR_FILE_NOT_FOUND || KeyExists(root_, key))) {
            Refused(L"to remove " + KeyText(key), rc);
        }
    }

    UniqueHKey CreateKey(const std::wstring& key) {
        // The topmost key that does not exist yet goes again on undo, with all it came to hold.
        for (size_t end = key.find(L'\\'); ; end = key.find(L'\\', end + 1)) {
            const std::wstring prefix = key.substr(0, end);
            if (!KeyExists(root_, prefix)) {
                undos_.push_back([this, prefix]() -> std::wstring {
                    if (Registry(root_).DeleteKey(prefix) || !KeyExists(root_, prefix)) {
                        return L"";
                    }
                    return L"Could not remove " + KeyText(prefix) + L" again.";
                });
                break;
            }
            if (end == std::wstring::npos) {
                break;
            }
        }
        UniqueHKey handle;
        const LONG rc = RegCreateKeyExW(root_, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_QUERY_VALUE | KEY_SET_VALUE | kNativeView, nullptr, handle.put(),
                                        nullptr);
        if (rc != ERROR_SUCCESS) {
            throw RegistryError(KeyCreationRefusal(key, rc), rc);
        }
        return handle;
    }

    void ChangeValue(const RegOperation& op) {
        // A value to remove from a key that is not there is already as asked: no key is made
        // for it (a settings file's [key] line makes one; a Defaults plan must not).
        if (op.kind == RegOperation::Kind::RemoveValue && !KeyExists(root_, op.key)) {
            return;
        }
        UniqueHKey handle = CreateKey(op.key);
        ValueImage old{op.name, REG_NONE, {}};
        LONG rcOld = ERROR_SUCCESS;
        const bool existed = QueryRawValue(handle.get(), op.name, old.type, old.data, &rcOld);
        if (!existed && rcOld != ERROR_FILE_NOT_FOUND) {
            throw RegistryError(L"Cannot read \"" + op.name + L"\" in " + KeyText(op.key) + L": " +
                                    Reason(rcOld),
                                rcOld);
        }
        undos_.push_back([this, key = op.key, existed, old = std::move(old)]() -> std::wstring {
            UniqueHKey undoKey;
            LONG rc = RegOpenKeyExW(root_, key.c_str(), 0, KEY_SET_VALUE | kNativeView, undoKey.put());
            if (rc == ERROR_SUCCESS) {
                rc = existed ? SetRawValue(undoKey.get(), old.name, old.type, old.data)
                             : RegDeleteValueW(undoKey.get(), old.name.c_str());
            }
            if (rc == ERROR_SUCCESS || (!existed && rc == ERROR_FILE_NOT_FOUND)) {
                return L"";
            }
            return L"Could not put back \"" + old.name + L"\" in " + KeyText(key) + L": " +
                   Reason(rc);
        });
        const LONG rc = op.kind == RegOperation::Kind::SetValue
                            ? SetRawValue(handle.get(), op.name, op.type, op.data)
                            : RegDeleteValueW(handle.get(), op.name.c_str());
        // A value to remove that is not there is already as asked; one to set never is.
        const bool removal = op.kind == RegOperation::Kind::RemoveValue;
        const bool done = rc == ERROR_SUCCESS || (rc == ERROR_FILE_NOT_FOUND && removal);
        if (!done) {
            Refused(L"to change \"" + op.name + L"\" in " + KeyText(op.key), rc);
        }
    }

private:
    HKEY root_;
    std::vector<std::function<std::wstring()>> undos_;
};

// current ends at the operation that failed.
void Apply(Journal& journal, const SettingsPlan& plan, size_t& current) {
    for (current = 0; current < plan.size(); ++current) {
        const RegOperation& op = plan[current];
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
}

}  // namespace

void ApplySettingsPlan(HKEY root, const SettingsPlan& plan) {
    ApplySettingsPlanThen(root, plan, [] { return true; });
}

bool ApplySettingsPlanThen(HKEY root, const SettingsPlan& plan,
                           const std::function<bool()>& complete) {
    Journal journal(root);
    size_t current = 0;
    try {
        Apply(journal, plan, current);
        if (complete()) {
            return true;
        }
    } catch (const Exception& e) {
        const std::wstring undoFailures = journal.Undo();
        throw PlanRefusal(undoFailures.empty()
                              ? e.Message()
                              : e.Message() + kLeftPartlyChanged + undoFailures,
                          current, e.SystemError(), !undoFailures.empty());
    } catch (...) {
        journal.Undo();
        throw;
    }
    const std::wstring undoFailures = journal.Undo();
    if (!undoFailures.empty()) {
        throw RegistryError(std::wstring(kLeftPartlyChanged).substr(2) + undoFailures);
    }
    return false;
}

std::wstring KeyRemovalRefusal(const std::wstring& key, long systemError) {
    return RefusalText(L"to remove " + KeyText(key), systemError);
}

std::wstring KeyCreationRefusal(const std::wstring& key, long systemError) {
    return RefusalText(L"to create " + KeyText(key), systemError);
}

}  // namespace lumendock
