#include "store/Registry.h"

#include <cstring>
#include <vector>

#include "base/Errors.h"
#include "base/SystemLibrary.h"
#include "base/Text.h"

namespace lumendock {

namespace {

[[noreturn]] void Fail(RegistryOperation operation, std::wstring_view name, LONG rc = 0) {
    throw RegistryError(operation, std::wstring(name), rc);
}

void Report(LONG* error, LONG rc) {
    if (error != nullptr) {
        *error = rc;
    }
}

// RegDeleteKeyW deletes in the caller's own view: a 32-bit build on 64-bit Windows asks for the
// native one where the system has RegDeleteKeyExW (not Windows XP's 32-bit edition, which has
// one view only).
LONG DeleteOneKey(HKEY root, const std::wstring& relative) {
#ifdef _WIN64
    return RegDeleteKeyW(root, relative.c_str());
#else
    using RegDeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
    static const auto deleteKeyEx =
        SystemFunctionAs<RegDeleteKeyExFn>(L"advapi32.dll", "RegDeleteKeyExW");
    return deleteKeyEx != nullptr ? deleteKeyEx(root, relative.c_str(), kNativeView, 0)
                                  : RegDeleteKeyW(root, relative.c_str());
#endif
}

}  // namespace

LONG DeleteKeyTree(HKEY root, const std::wstring& relative) {
    // An empty path names the root itself, which is never ours to delete.
    if (relative.empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    LONG first = ERROR_SUCCESS;
    const auto note = [&first](LONG rc) {
        if (first == ERROR_SUCCESS) {
            first = rc;
        }
    };
    {
        UniqueHKey key;
        const LONG rcOpen =
            RegOpenKeyExW(root, relative.c_str(), 0, KEY_ALL_ACCESS | kNativeView, key.put());
        if (rcOpen != ERROR_SUCCESS) {
            return rcOpen;
        }
        DWORD cSubKeys = 0;
        DWORD cchMaxSubKey = 0;
        const LONG rcInfo =
            RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &cSubKeys, &cchMaxSubKey,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        note(rcInfo);
        if (rcInfo == ERROR_SUCCESS) {
            std::vector<wchar_t> subKey(static_cast<size_t>(cchMaxSubKey) + 1);
            for (DWORD i = cSubKeys; i-- > 0;) {
                DWORD cchSubKey = static_cast<DWORD>(subKey.size());
                const LONG rcEnum = RegEnumKeyExW(key.get(), i, subKey.data(), &cchSubKey, nullptr,
                                                  nullptr, nullptr, nullptr);
                note(rcEnum);
                if (rcEnum == ERROR_SUCCESS) {
                    note(DeleteKeyTree(
                        root, relative + L'\\' + std::wstring(subKey.data(), cchSubKey)));
                }
            }
        }
    }
    const LONG rcDelete = DeleteOneKey(root, relative);
    if (rcDelete == ERROR_SUCCESS) {
        return ERROR_SUCCESS;
    }
    return first != ERROR_SUCCESS ? first : rcDelete;
}

bool QueryRawValue(HKEY key, const std::wstring& name, DWORD& type, std::vector<BYTE>& data,
                   LONG* error) {
    LONG rc = ERROR_INVALID_HANDLE;
    auto report = scope_exit([&] {
        if (error != nullptr) {
            *error = rc;
        }
    });
    if (key == nullptr) {
        return false;
    }
    // A path's worth of bytes holds most values: one call reads them. A larger value is read
    // again at the size that call reports; another program may grow it meanwhile, and a few
    // retries settle it.
    DWORD cbData = MAX_PATH * sizeof(wchar_t);
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Never a null buffer, so that the API always copies and reports what it copied.
        data.assign(static_cast<size_t>(cbData) + sizeof(wchar_t), 0);
        DWORD cbGot = static_cast<DWORD>(data.size());
        rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &cbGot);
        if (rc == ERROR_SUCCESS) {
            data.resize(cbGot);
            return true;
        }
        if (rc != ERROR_MORE_DATA) {
            return false;
        }
        cbData = cbGot > cbData ? cbGot : cbData * 2;
    }
    return false;
}

std::wstring RelativeKeyPath(std::wstring_view path) {
    if (!path.empty() && path.front() == L'\\') {
        path.remove_prefix(1);
    }
    return std::wstring(path);
}

bool Registry::OpenKey(std::wstring_view path, bool canCreate, LONG* error) {
    return Open(path, canCreate, KEY_ALL_ACCESS, error);
}

bool Registry::OpenKeyForReading(std::wstring_view path) {
    return Open(path, false, KEY_READ, nullptr);
}

bool Registry::Open(std::wstring_view path, bool canCreate, REGSAM access, LONG* error) {
    const std::wstring relative = RelativeKeyPath(path);
    UniqueHKey key;
    const LONG rc =
        canCreate ? RegCreateKeyExW(root_, relative.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    access, nullptr, key.put(), nullptr)
                  : RegOpenKeyExW(root_, relative.c_str(), 0, access, key.put());
    Report(error, rc);
    if (rc != ERROR_SUCCESS) {
        return false;
    }
    current_ = std::move(key);
    return true;
}

bool Registry::ValueExists(std::wstring_view name) const {
    return CurrentKey() != nullptr &&
           RegQueryValueExW(CurrentKey(), std::wstring(name).c_str(), nullptr, nullptr, nullptr,
                            nullptr) == ERROR_SUCCESS;
}

RegDataType Registry::GetDataType(std::wstring_view name) const {
    DWORD type = REG_NONE;
    if (CurrentKey() == nullptr) {
        return RegDataType::Unknown;
    }
    const LONG rc = RegQueryValueExW(CurrentKey(), std::wstring(name).c_str(), nullptr, &type,
                                     nullptr, nullptr);
    if (rc == ERROR_FILE_NOT_FOUND) {
        return RegDataType::Unknown;
    }
    // A type the registry would not tell is no type at all: the reader must not go on to read
    // the value as text and then call a number an invalid type.
    if (rc != ERROR_SUCCESS) {
        Fail(RegistryOperation::Read, name, rc);
    }
    switch (type) {
        case REG_SZ:
            return RegDataType::String;
        case REG_EXPAND_SZ:
            return RegDataType::ExpandString;
        case REG_DWORD:
            return RegDataType::Integer;
        case REG_BINARY:
            return RegDataType::Binary;
        default:
            return RegDataType::Unknown;
    }
}

int32_t Registry::ReadInteger(std::wstring_view name) const {
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD cbValue = sizeof value;
    const LONG rc = CurrentKey() == nullptr
                        ? ERROR_INVALID_HANDLE
                        : RegQueryValueExW(CurrentKey(), std::wstring(name).c_str(), nullptr, &type,
                                           reinterpret_cast<BYTE*>(&value), &cbValue);
    if (rc != ERROR_SUCCESS) {
        Fail(RegistryOperation::Read, name, rc);
    }
    if (type != REG_DWORD) {
        Fail(RegistryOperation::CheckType, name);
    }
    return static_cast<int32_t>(value);
}

std::wstring Registry::ReadString(std::wstring_view name) const {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!QueryRawValue(CurrentKey(), std::wstring(name), type, data) || data.empty()) {
        return {};
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        Fail(RegistryOperation::CheckType, name);
    }
    // An odd last byte is half a character: it is dropped, never read past.
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    const size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos) {
        text.resize(nul);
    }
    return text;
}

void Registry::WriteInteger(std::wstring_view name, int32_t value) {
    const DWORD data = static_cast<DWORD>(value);
    SetValue(name, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

void Registry::SetValue(std::wstring_view name, DWORD type, const BYTE* data, size_t cbData) {
    LONG rc = ERROR_INVALID_HANDLE;
    if (cbData > MAXDWORD) {
        rc = ERROR_INVALID_PARAMETER;
    } else if (CurrentKey() != nullptr) {
        rc = RegSetValueExW(CurrentKey(), std::wstring(name).c_str(), 0, type, data,
                            static_cast<DWORD>(cbData));
    }
    if (rc != ERROR_SUCCESS) {
        Fail(RegistryOperation::Write, name, rc);
    }
}

void Registry::WriteString(std::wstring_view name, std::wstring_view text) {
    const std::wstring data(text);
    SetValue(name, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
             (data.size() + 1) * sizeof(wchar_t));
}

bool Registry::DeleteKey(std::wstring_view path, LONG* error) {
    const LONG rc = DeleteKeyTree(root_, RelativeKeyPath(path));
    Report(error, rc);
    return rc == ERROR_SUCCESS;
}

LONG Registry::DeleteCurrentValue(std::wstring_view name) {
    return CurrentKey() != nullptr ? RegDeleteValueW(CurrentKey(), std::wstring(name).c_str())
                                   : ERROR_INVALID_HANDLE;
}

bool Registry::DeleteValue(std::wstring_view name, LONG* error) {
    const LONG rc = DeleteCurrentValue(name);
    Report(error, rc);
    return rc == ERROR_SUCCESS;
}

bool Registry::RemoveValue(std::wstring_view name, LONG* error) {
    const LONG rc = DeleteCurrentValue(name);
    const bool gone = rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    Report(error, gone ? ERROR_SUCCESS : rc);
    return gone;
}

}  // namespace lumendock
