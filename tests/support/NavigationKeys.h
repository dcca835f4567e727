// Where the navigation pane's roots lie below HKEY_CURRENT_USER and what each holds, spelled out
// apart from the store's own names (as the README lists them), so that a wrong key, id or value
// in the store shows.
#pragma once

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <set>
#include <string>

#include "store/NavigationRoots.h"
#include "support/RegistrySandbox.h"

namespace lumendock::test {

// One per slot.
inline const wchar_t* const kRootIds[] = {
    L"{7749CAF8-47D9-44BE-B738-F2299AB879A4}", L"{7A5991BE-FA49-48FA-AC6E-1F5B61491C9F}",
    L"{D25FCB81-51FB-4E08-B4C3-865024FF06A8}", L"{DC1A7103-668F-4498-B4F3-944143A935FE}",
    L"{ADAEA3EE-C1A0-44D0-8D89-07A87F29ED69}"};

inline constexpr wchar_t kClasses[] = L"Software\\Classes\\CLSID";
inline constexpr wchar_t kClasses32[] = L"Software\\Classes\\Wow6432Node\\CLSID";
inline constexpr wchar_t kNameSpace[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop\\NameSpace";
inline constexpr wchar_t kNewStartPanel[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\HideDesktopIcons\\NewStartPanel";

// A root as the twelve steps of "Integrate a Cloud Storage Provider" write it, for the class id
// in each view and in the NameSpace and NewStartPanel keys, added to tree.
inline void AddRoot(RegistryTree& tree, const std::wstring& id, const std::wstring& name,
                    const std::wstring& icon, const std::wstring& target, uint32_t sortOrder) {
    for (const wchar_t* view : {kClasses, kClasses32}) {
        const std::wstring key = std::wstring(view) + L"\\" + id;
        const auto set = [&](const std::wstring& path, const wchar_t* value, RegValue data) {
            AddKeyChain(tree, path);
            tree.values[{path, value}] = std::move(data);
        };
        set(key, L"", TextValue(name));
        set(key + L"\\DefaultIcon", L"", TextValue(icon, REG_EXPAND_SZ));
        set(key, L"System.IsPinnedToNameSpaceTree", DwordValue(1));
        set(key, L"SortOrderIndex", DwordValue(sortOrder));
        set(key + L"\\InProcServer32", L"",
            TextValue(L"%SystemRoot%\\system32\\shell32.dll", REG_EXPAND_SZ));
        set(key + L"\\Instance", L"CLSID", TextValue(L"{0E5AAE11-A475-4c5b-AB00-C66DE400274E}"));
        set(key + L"\\Instance\\InitPropertyBag", L"Attributes", DwordValue(0x11));
        set(key + L"\\Instance\\InitPropertyBag", L"TargetFolderPath",
            TextValue(target, REG_EXPAND_SZ));
        set(key + L"\\ShellFolder", L"FolderValueFlags", DwordValue(0x28));
        set(key + L"\\ShellFolder", L"Attributes", DwordValue(0xF080004D));
    }
    const std::wstring nameSpace = std::wstring(kNameSpace) + L"\\" + id;
    AddKeyChain(tree, nameSpace);
    tree.values[{nameSpace, L""}] = TextValue(name);
    AddKeyChain(tree, kNewStartPanel);
    tree.values[{kNewStartPanel, id}] = DwordValue(1);
}

// The part of a tree that holds a root of one of the ids (its class trees, NameSpace entry and
// NewStartPanel value), and the rest.
inline bool IsRootKeyOf(const std::wstring& key, const std::wstring& id) {
    for (const std::wstring& top :
         {std::wstring(kClasses) + L"\\" + id, std::wstring(kClasses32) + L"\\" + id,
          std::wstring(kNameSpace) + L"\\" + id}) {
        if (_wcsicmp(key.c_str(), top.c_str()) == 0 ||
            (key.size() > top.size() && _wcsnicmp(key.c_str(), top.c_str(), top.size()) == 0 &&
             key[top.size()] == L'\\')) {
            return true;
        }
    }
    return false;
}

inline RegistryTree RootsPart(const RegistryTree& tree, bool ours) {
    RegistryTree part;
    const auto isOurs = [](const std::wstring& key, const std::wstring* value) {
        for (const wchar_t* id : kRootIds) {
            if (IsRootKeyOf(key, id) ||
                (value != nullptr && _wcsicmp(key.c_str(), kNewStartPanel) == 0 &&
                 _wcsicmp(value->c_str(), id) == 0)) {
                return true;
            }
        }
        return false;
    };
    for (const std::wstring& key : tree.keys) {
        if (isOurs(key, nullptr) == ours) {
            part.keys.insert(key);
        }
    }
    for (const auto& [where, value] : tree.values) {
        if (isOurs(where.first, &where.second) == ours) {
            part.values[where] = value;
        }
    }
    return part;
}

// What an export writes for slots without a root, in both views.
inline std::wstring RootsRemovedSections() {
    std::wstring text;
    for (const wchar_t* id : kRootIds) {
        for (const wchar_t* key : {kClasses, kClasses32, kNameSpace}) {
            text += L"\r\n[-HKEY_CURRENT_USER\\" + std::wstring(key) + L"\\" + id + L"]\r\n";
        }
    }
    text += L"\r\n[HKEY_CURRENT_USER\\" + std::wstring(kNewStartPanel) + L"]\r\n";
    for (const wchar_t* id : kRootIds) {
        text += L"\"" + std::wstring(id) + L"\"=-\r\n";
    }
    return text;
}

// The keys and values of these roots as the twelve steps give them, in both views.
inline RegistryTree RootsTree(const NavigationRoots& roots) {
    RegistryTree tree;
    for (size_t slot = 0; slot < roots.size(); ++slot) {
        if (roots[slot]) {
            AddRoot(tree, kRootIds[slot], roots[slot]->name, roots[slot]->icon, roots[slot]->target,
                    roots[slot]->sortOrderIndex);
        }
    }
    return tree;
}

// Another program's root (a cloud client's), and a desktop icon's setting beside it.
inline constexpr wchar_t kForeignId[] = L"{04271989-C4D2-4B1D-9E0B-7E32B1A1B0C1}";

inline void PlantForeignRoot(RegistrySandbox& s) {
    for (const wchar_t* view : {kClasses, kClasses32}) {
        const std::wstring key = std::wstring(view) + L"\\" + kForeignId;
        s.PlantString(key, L"", L"Cloud");
        s.PlantString(key + L"\\InProcServer32", L"", L"C:\\Cloud\\ext.dll");
        s.PlantString(key + L"\\InProcServer32", L"ThreadingModel", L"Apartment");
        s.Plant(key + L"\\Instance\\InitPropertyBag", L"Blob", REG_BINARY, Bytes{1, 2, 3});
    }
    s.PlantString(std::wstring(kNameSpace) + L"\\" + kForeignId, L"", L"Cloud");
    s.PlantDword(kNewStartPanel, kForeignId, 1);
    s.PlantDword(kNewStartPanel, L"{20D04FE0-3AEA-1069-A2D8-08002B30309D}", 0);
}

// The program's class ids that the desktop folder, which the pane's root level shows, lists (Wine
// reads no per-user classes and has no delegate folder: names and targets are checked in the
// registry). Its caller links shlwapi.
inline std::set<std::wstring> OurIdsOnTheDesktop() {
    std::set<std::wstring> ids;
    IShellFolder* desktop = nullptr;
    EXPECT_EQ(SHGetDesktopFolder(&desktop), S_OK);
    IEnumIDList* items = nullptr;
    EXPECT_EQ(desktop->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items), S_OK);
    LPITEMIDLIST child = nullptr;
    while (items != nullptr && items->Next(1, &child, nullptr) == S_OK) {
        STRRET name{};
        wchar_t* text = nullptr;
        if (SUCCEEDED(desktop->GetDisplayNameOf(child, SHGDN_FORPARSING, &name)) &&
            SUCCEEDED(StrRetToStrW(&name, child, &text))) {
            for (const wchar_t* id : kRootIds) {
                if (_wcsicmp(text, (std::wstring(L"::") + id).c_str()) == 0) {
                    ids.insert(id);
                }
            }
            CoTaskMemFree(text);
        }
        CoTaskMemFree(child);
    }
    if (items != nullptr) {
        items->Release();
    }
    desktop->Release();
    return ids;
}

}  // namespace lumendock::test
