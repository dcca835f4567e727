// A private HKEY_CURRENT_USER for one test: every HKCU access of the process goes to a scratch key
// until the sandbox ends, and the scratch key is deleted then. Helpers plant and read back values
// of any type and size, and make keys that refuse writing or creation.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "store/Registry.h"

namespace lumendock::test {

using Bytes = std::vector<BYTE>;

struct RegValue {
    DWORD type = REG_NONE;
    Bytes data;
    bool operator==(const RegValue&) const = default;
};
std::ostream& operator<<(std::ostream& os, const RegValue& value);

// Everything below the sandbox root: key paths, and values by (key path, value name).
struct RegistryTree {
    std::set<std::wstring> keys;
    std::map<std::pair<std::wstring, std::wstring>, RegValue> values;
    bool operator==(const RegistryTree&) const = default;
};
std::ostream& operator<<(std::ostream& os, const RegistryTree& tree);

// The tree with everything below `branch` left out, and the keys on the way to it.
RegistryTree Without(RegistryTree tree, const std::wstring& branch);
// The shell records where the special folders lie below Explorer's key when it is asked for them;
// that is the shell's doing, not the program's.
RegistryTree WithoutShellFolders(RegistryTree tree);

// Everything below an open key, as RegistrySandbox::Snapshot lists it.
RegistryTree SnapshotOf(HKEY key);

// Gives the key below root an access list of its own (SDDL, e.g. "D:(A;;KR;;;WD)" for read-only).
void SetKeyAccess(HKEY root, std::wstring_view path, const wchar_t* sddl);

// Adds the key and every key above it, as a snapshot lists them.
void AddKeyChain(RegistryTree& tree, const std::wstring& path);

// Byte images of the common kinds of data.
Bytes DwordBytes(uint32_t value);
// UTF-16 text with its terminating NUL (withNul false leaves it off).
Bytes TextBytes(std::wstring_view text, bool withNul = true);
// A double's eight bytes, as an OLE date is stored.
Bytes DoubleBytes(double value);

// Whole values of those kinds.
RegValue DwordValue(uint32_t value);
RegValue TextValue(std::wstring_view text, DWORD type = REG_SZ);

class RegistrySandbox {
public:
    RegistrySandbox();
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    // Paths are below the sandboxed HKEY_CURRENT_USER; a leading backslash is optional.
    void CreateKey(std::wstring_view path);
    // Deletes the key with everything below it; nothing when it is absent.
    void DeleteKey(std::wstring_view path);
    void Plant(std::wstring_view path, std::wstring_view name, DWORD type, const Bytes& data);
    void PlantDword(std::wstring_view path, std::wstring_view name, uint32_t value);
    void PlantString(std::wstring_view path, std::wstring_view name, std::wstring_view text,
                     DWORD type = REG_SZ);

    bool KeyExists(std::wstring_view path) const;
    std::optional<RegValue> Read(std::wstring_view path, std::wstring_view name) const;
    RegistryTree Snapshot() const;
    // The scratch key's path below the real HKEY_CURRENT_USER.
    std::wstring ScratchPath() const;

    // The key (created when absent) opens for reading but refuses full access.
    void MakeReadOnly(std::wstring_view path) { Restrict(path, L"D:(A;;KR;;;WD)"); }
    // Full access again for a key made read-only.
    void MakeWritable(std::wstring_view path) { SetKeyAccess(root_, path, L"D:(A;;KA;;;WD)"); }
    // The key (created when absent) gets this access list until the sandbox ends.
    void Restrict(std::wstring_view path, const wchar_t* sddl);
    // The key can be neither opened nor created: its parent is made volatile, and a non-volatile
    // key may not be created below a volatile one. The parent must not exist yet.
    void MakeUncreatable(std::wstring_view path);

private:
    HKEY root_ = nullptr;  // the scratch key, opened before the override
    std::wstring name_;
    std::vector<std::wstring> restricted_;
};

// A test with its own sandbox.
class SandboxTest : public ::testing::Test {
protected:
    RegistrySandbox sandbox;
};

}  // namespace lumendock::test
