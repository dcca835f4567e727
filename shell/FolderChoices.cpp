#include "shell/FolderChoices.h"

#include <map>
#include <memory>
#include <utility>

#include "base/Errors.h"
#include "base/Handle.h"
#include "shell/ShellServices.h"

namespace lumendock::shell {

IconIndexLookup ExtractingIconLookup(HIMAGELIST icons, HWND owner) {
    int size = 0;
    int height = 0;
    ImageList_GetIconSize(icons, &size, &height);
    return [icons, owner, size](int32_t csidl) -> int32_t {
        const UniqueIcon icon = SpecialFolderSmallIcon(owner, csidl, size);
        return icon ? ImageListAddIcon(icons, icon.get()) : -1;
    };
}

UniqueImageList CreateFolderIconList(int size) {
    return UniqueImageList(ImageList_Create(size > 0 ? size : GetSystemMetrics(SM_CXSMICON),
                                            size > 0 ? size : GetSystemMetrics(SM_CYSMICON),
                                            ILC_COLOR32 | ILC_MASK,
                                            static_cast<int>(kSpecialFolderChoices.size()), 4));
}

IconIndexLookup RememberingLookup(IconIndexLookup lookup) {
    auto answers = std::make_shared<std::map<int32_t, int32_t>>();
    return [lookup = std::move(lookup), answers](int32_t csidl) {
        const auto known = answers->find(csidl);
        if (known != answers->end()) {
            return known->second;
        }
        const int32_t index = lookup(csidl);
        answers->emplace(csidl, index);
        return index;
    };
}

void AddSpecialFolder(HWND combo, int32_t csidl, const std::wstring& displayName,
                      const IconIndexLookup& iconIndexOf, SpecialFolderItems& items) {
    auto item = std::make_unique<SpecialFolder>();
    item->csidl = csidl;
    item->iconIndex = iconIndexOf(csidl);
    item->displayName = displayName;
    // The list puts each name where it sorts; the item goes to the index it answers with.
    const LRESULT index =
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(displayName.c_str()));
    if (index == CB_ERR || index == CB_ERRSPACE) {
        throw Exception(L"Unable to insert a line");
    }
    items.reserve(items.size() + 1);
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(item.get()));
    items.push_back(std::move(item));
}

void FillFolderList(HWND combo, const IconIndexLookup& iconIndexOf, SpecialFolderItems& items) {
    // Without redrawing, the list leaves its scroll bar alone until the last entry is in.
    {
        SendMessageW(combo, WM_SETREDRAW, FALSE, 0);
        const auto redraw = scope_exit([combo] {
            SendMessageW(combo, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(combo, nullptr, TRUE);
        });
        for (const SpecialFolderChoice& entry : kSpecialFolderChoices) {
            AddSpecialFolder(combo, entry.csidl, entry.displayName, iconIndexOf, items);
        }
    }
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

void FillFolderListUnlooked(HWND combo, SpecialFolderItems& items) {
    FillFolderList(combo, [](int32_t) { return kIconNotLookedUp; }, items);
}

int32_t IconIndexOf(SpecialFolder& item, const IconIndexLookup& lookup) {
    if (item.iconIndex == kIconNotLookedUp) {
        item.iconIndex = lookup(item.csidl);
    }
    return item.iconIndex;
}

SpecialFolder* SpecialFolderAt(HWND combo, int index) {
    const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    if (data == CB_ERR) {
        return nullptr;
    }
    return reinterpret_cast<SpecialFolder*>(data);
}

void DetachSpecialFolders(HWND combo) {
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), 0);
    }
}

std::wstring SystemImageListPath(const std::wstring& windowsVersionName) {
    if (windowsVersionName == L"Microsoft Windows NT" ||
        windowsVersionName == L"Microsoft Windows 95" ||
        windowsVersionName == L"Microsoft Windows 98") {
        return L"*.*";
    }
    return L"";
}

}  // namespace lumendock::shell
