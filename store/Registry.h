// The one registry accessor the places stores share. It holds at most one open key, the current
// key, and names keys by absolute paths from its root.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Handle.h"

namespace lumendock {

// Asked with every key that a settings plan, a key image and the navigation roots' reader open,
// so that a path means the same key in both builds: on 64-bit Windows a 32-bit program would
// otherwise reach the 32-bit view (Wow6432Node) when it names Software\Classes\CLSID. Ignored by
// 32-bit Windows; a 64-bit program sees its own view anyway.
inline constexpr REGSAM kNativeView = KEY_WOW64_64KEY;

enum class RegDataType { String, ExpandString, Integer, Binary, Unknown };

class Registry {
public:
    explicit Registry(HKEY root = HKEY_CURRENT_USER) : root_(root) {}
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    HKEY RootKey() const { return root_; }
    HKEY CurrentKey() const { return current_.get(); }

    // Opens path (a leading backslash is optional: it is always taken from the root) with full
    // access, creating every missing key along it when canCreate is set. On success it becomes
    // the current key; on failure the current key stays as it was. *error, when asked for, is
    // the system's answer: ERROR_SUCCESS, or why the key did not open (ERROR_FILE_NOT_FOUND for
    // one that is not there, when asked only to open).
    bool OpenKey(std::wstring_view path, bool canCreate, LONG* error = nullptr);
    // Opens an existing key for reading only. The policy keys are read-only for a user, so a
    // read that asked for full access would see them as absent.
    bool OpenKeyForReading(std::wstring_view path);
    void CloseKey() { current_.reset(); }

    bool ValueExists(std::wstring_view name) const;
    // Unknown for a missing value or another type; throws "Failed to get data for '%s'" when
    // the registry will not say.
    RegDataType GetDataType(std::wstring_view name) const;

    // The signed number of a REG_DWORD value. Fewer than 4 bytes of data read as the bytes there,
    // zero-extended. Throws RegistryError when the value is missing, holds more than 4 bytes
    // ("Failed to get data for '%s'") or is of another type ("Invalid data type for '%s'").
    int32_t ReadInteger(std::wstring_view name) const;

    // The text of a REG_SZ or REG_EXPAND_SZ value up to its first NUL, unexpanded. A missing value
    // or one without data gives "". Data of any other type throws "Invalid data type for '%s'".
    std::wstring ReadString(std::wstring_view name) const;

    // Throw "Failed to set data for '%s'" when the write fails or no key is open.
    void WriteInteger(std::wstring_view name, int32_t value);
    void WriteString(std::wstring_view name, std::wstring_view text);

    // Deletes path with everything below it, each key's subkeys from the last to the first. False,
    // never throwing, when the key is absent or cannot be deleted; *error says which
    // (ERROR_FILE_NOT_FOUND, or why it stays). The current key stays open.
    bool DeleteKey(std::wstring_view path, LONG* error = nullptr);
    // Deletes a value of the current key; false when it is missing or cannot be deleted (*error
    // says which).
    bool DeleteValue(std::wstring_view name, LONG* error = nullptr);
    // Deletes a value of the current key; true when it is gone afterwards, deleted now or never
    // there. *error says why not (ERROR_SUCCESS when it is gone).
    bool RemoveValue(std::wstring_view name, LONG* error = nullptr);

private:
    bool Open(std::wstring_view path, bool canCreate, REGSAM access, LONG* error);
    // Throws "Failed to set data for '%s'" with the system's reason.
    void SetValue(std::wstring_view name, DWORD type, const BYTE* data, size_t cbData);
    // RegDeleteValueW's answer; ERROR_INVALID_HANDLE when no key is open.
    LONG DeleteCurrentValue(std::wstring_view name);

    HKEY root_;
    UniqueHKey current_;
};

// Reads a whole value of any type and size. False when it cannot be queried (missing, no key),
// with the system's error in *error when asked for.
bool QueryRawValue(HKEY key, const std::wstring& name, DWORD& type, std::vector<BYTE>& data,
                   LONG* error = nullptr);

// Deletes relative (below root) with everything below it, each key's subkeys from the last to the
// first; never the root itself (ERROR_INVALID_PARAMETER for an empty path). ERROR_SUCCESS when
// the key went; ERROR_FILE_NOT_FOUND when the registry says it is not there (or a subkey is not);
// otherwise the first failure on the way: a subkey that stays makes the key's own deletion fail
// too, but the first failure is the one that says why.
// Keys are opened and deleted in the native view (kNativeView).
LONG DeleteKeyTree(HKEY root, const std::wstring& relative);

// The path as the Win32 API wants it below the root: without its leading backslash.
std::wstring RelativeKeyPath(std::wstring_view path);

}  // namespace lumendock
