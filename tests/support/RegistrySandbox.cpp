#include "support/RegistrySandbox.h"

#include <sddl.h>

#include <atomic>
#include <cstring>
#include <iomanip>

#include "base/Text.h"

namespace lumendock::test {

namespace {

constexpr wchar_t kScratchParent[] = L"Software\\LumendockTests";

void Check(LONG rc, const char* what, std::wstring_view path) {
    if (rc != ERROR_SUCCESS) {
        ADD_FAILURE() << what << " failed with " << rc << " for " << Utf8FromWide(path);
    }
}

UniqueHKey CreateBelow(HKEY root, std::wstring_view path, DWORD options = REG_OPTION_NON_VOLATILE) {
    UniqueHKey key;
    Check(RegCreateKeyExW(root, RelativeKeyPath(path).c_str(), 0, nullptr, options, KEY_ALL_ACCESS,
                          nullptr, key.put(), nullptr),
          "RegCreateKeyExW", path);
    return key;
}

}  // namespace

void SetKeyAccess(HKEY root, std::wstring_view path, const wchar_t* sddl) {
    UniqueHKey key;
    Check(
        RegOpenKeyExW(root, RelativeKeyPath(path).c_str(), 0, WRITE_DAC | READ_CONTROL, key.put()),
        "RegOpenKeyExW(WRITE_DAC)", path);
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd,
                                                              nullptr)) {
        ADD_FAILURE() << "bad SDDL";
        return;
    }
    Check(RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, sd), "RegSetKeySecurity", path);
    LocalFree(sd);
}

namespace {

void Walk(HKEY key, const std::wstring& path, RegistryTree& tree) {
    tree.keys.insert(path);
    DWORD cSubKeys = 0, cchMaxSubKey = 0, cValues = 0, cchMaxValueName = 0, cbMaxValue = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &cSubKeys, &cchMaxSubKey, nullptr,
                         &cValues, &cchMaxValueName, &cbMaxValue, nullptr,
                         nullptr) != ERROR_SUCCESS) {
        return;
    }
    for (DWORD i = 0; i < cValues; ++i) {
        std::vector<wchar_t> name(cchMaxValueName + 2);
        Bytes data(cbMaxValue + 2);
        DWORD cchName = static_cast<DWORD>(name.size());
        DWORD cbData = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (RegEnumValueW(key, i, name.data(), &cchName, nullptr, &type, data.data(), &cbData) ==
            ERROR_SUCCESS) {
            data.resize(cbData);
            tree.values[{path, std::wstring(name.data(), cchName)}] = {type, data};
        }
    }
    for (DWORD i = 0; i < cSubKeys; ++i) {
        std::vector<wchar_t> name(cchMaxSubKey + 2);
        DWORD cchName = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &cchName, nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS) {
            const std::wstring sub(name.data(), cchName);
            UniqueHKey child;
            if (RegOpenKeyExW(key, sub.c_str(), 0, KEY_READ, child.put()) == ERROR_SUCCESS) {
                Walk(child.get(), path.empty() ? sub : path + L'\\' + sub, tree);
            }
        }
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const RegValue& value) {
    os << "type " << value.type << ", " << value.data.size() << " bytes:";
    const size_t shown = value.data.size() < 48 ? value.data.size() : 48;
    for (size_t i = 0; i < shown; ++i) {
        os << ' ' << std::hex << std::setw(2) << std::setfill('0') << int(value.data[i])
           << std::dec;
    }
    return os << (shown < value.data.size() ? " ..." : "");
}

std::ostream& operator<<(std::ostream& os, const RegistryTree& tree) {
    for (const auto& key : tree.keys) {
        os << "\n  [" << Utf8FromWide(key) << "]";
    }
    for (const auto& [where, value] : tree.values) {
        os << "\n  " << Utf8FromWide(where.first) << " : " << Utf8FromWide(where.second) << " = "
           << value;
    }
    return os;
}

RegistryTree Without(RegistryTree tree, const std::wstring& branch) {
    std::erase_if(tree.keys, [&](const std::wstring& key) {
        return key.rfind(branch, 0) == 0 || (!key.empty() && branch.rfind(key + L"\\", 0) == 0);
    });
    std::erase_if(tree.values,
                  [&](const auto& value) { return value.first.first.rfind(branch, 0) == 0; });
    return tree;
}

RegistryTree WithoutShellFolders(RegistryTree tree) {
    return Without(std::move(tree), L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer");
}

Bytes DwordBytes(uint32_t value) {
    Bytes data(sizeof value);
    std::memcpy(data.data(), &value, sizeof value);
    return data;
}

Bytes TextBytes(std::wstring_view text, bool withNul) {
    std::wstring copy(text);
    const size_t cb = (copy.size() + (withNul ? 1 : 0)) * sizeof(wchar_t);
    Bytes data(cb);
    std::memcpy(data.data(), copy.c_str(), cb);
    return data;
}

Bytes DoubleBytes(double value) {
    Bytes data(sizeof value);
    std::memcpy(data.data(), &value, sizeof value);
    return data;
}

RegValue DwordValue(uint32_t value) {
    return {REG_DWORD, DwordBytes(value)};
}

RegValue TextValue(std::wstring_view text, DWORD type) {
    return {type, TextBytes(text)};
}

RegistrySandbox::RegistrySandbox() {
    static std::atomic<int> counter{0};
    name_ = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    UniqueHKey parent = CreateBelow(HKEY_CURRENT_USER, kScratchParent);
    RegDeleteTreeW(parent.get(), name_.c_str());
    root_ = CreateBelow(parent.get(), name_).release();
    Check(RegOverridePredefKey(HKEY_CURRENT_USER, root_), "RegOverridePredefKey", name_);
}

RegistrySandbox::~RegistrySandbox() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    // A test may have removed a restricted key since (as an elevated step does).
    for (const auto& path : restricted_) {
        if (KeyExists(path)) {
            SetKeyAccess(root_, path, L"D:(A;;KA;;;WD)");
        }
    }
    RegCloseKey(root_);
    UniqueHKey parent;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kScratchParent, 0, KEY_ALL_ACCESS, parent.put()) ==
        ERROR_SUCCESS) {
        RegDeleteTreeW(parent.get(), name_.c_str());
        RegDeleteKeyW(parent.get(), name_.c_str());
    }
}

void RegistrySandbox::CreateKey(std::wstring_view path) {
    CreateBelow(root_, path);
}

void AddKeyChain(RegistryTree& tree, const std::wstring& path) {
    tree.keys.insert(L"");
    for (size_t cut = path.find(L'\\');; cut = path.find(L'\\', cut + 1)) {
        tree.keys.insert(path.substr(0, cut));
        if (cut == std::wstring::npos) {
            break;
        }
    }
}

void RegistrySandbox::DeleteKey(std::wstring_view path) {
    const std::wstring relative = RelativeKeyPath(path);
    RegDeleteTreeW(root_, relative.c_str());
    RegDeleteKeyW(root_, relative.c_str());
}

void RegistrySandbox::Plant(std::wstring_view path, std::wstring_view name, DWORD type,
                            const Bytes& data) {
    UniqueHKey key = CreateBelow(root_, path);
    Check(RegSetValueExW(key.get(), std::wstring(name).c_str(), 0, type, data.data(),
                         static_cast<DWORD>(data.size())),
          "RegSetValueExW", name);
}

void RegistrySandbox::PlantDword(std::wstring_view path, std::wstring_view name, uint32_t value) {
    Plant(path, name, REG_DWORD, DwordBytes(value));
}

void RegistrySandbox::PlantString(std::wstring_view path, std::wstring_view name,
                                  std::wstring_view text, DWORD type) {
    Plant(path, name, type, TextBytes(text));
}

bool RegistrySandbox::KeyExists(std::wstring_view path) const {
    UniqueHKey key;
    return RegOpenKeyExW(root_, RelativeKeyPath(path).c_str(), 0, KEY_READ, key.put()) ==
           ERROR_SUCCESS;
}

std::optional<RegValue> RegistrySandbox::Read(std::wstring_view path,
                                              std::wstring_view name) const {
    UniqueHKey key;
    if (RegOpenKeyExW(root_, RelativeKeyPath(path).c_str(), 0, KEY_READ, key.put()) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    const std::wstring valueName(name);
    DWORD type = 0;
    DWORD cbData = 0;
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr, &cbData) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    RegValue value{type, Bytes(cbData + 2)};
    DWORD cbGot = static_cast<DWORD>(value.data.size());
    RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, value.data.data(), &cbGot);
    value.data.resize(cbGot);
    return value;
}

RegistryTree SnapshotOf(HKEY key) {
    RegistryTree tree;
    Walk(key, L"", tree);
    return tree;
}

RegistryTree RegistrySandbox::Snapshot() const { return SnapshotOf(root_); }

std::wstring RegistrySandbox::ScratchPath() const {
    return std::wstring(kScratchParent) + L'\\' + name_;
}

void RegistrySandbox::Restrict(std::wstring_view path, const wchar_t* sddl) {
    CreateBelow(root_, path);
    SetKeyAccess(root_, path, sddl);
    restricted_.emplace_back(path);
}

void RegistrySandbox::MakeUncreatable(std::wstring_view path) {
    const std::wstring relative = RelativeKeyPath(path);
    const size_t cut = relative.rfind(L'\\');
    ASSERT_NE(cut, std::wstring::npos) << "a key directly below the root cannot be blocked";
    const std::wstring parent = relative.substr(0, cut);
    ASSERT_FALSE(KeyExists(parent)) << "the parent must not exist yet";
    // Only the parent is volatile, so that the rest of the tree can still be created around it.
    const size_t cutParent = parent.rfind(L'\\');
    if (cutParent != std::wstring::npos) {
        CreateBelow(root_, parent.substr(0, cutParent));
    }
    CreateBelow(root_, parent, REG_OPTION_VOLATILE);
}

}  // namespace lumendock::test
