#include "store/NavigationRoots.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "base/Errors.h"
#include "base/SystemLibrary.h"
#include "store/KeyImage.h"
#include "store/Registry.h"
#include "store/SettingsKeys.h"

namespace lumendock {

namespace {

using Kind = RegOperation::Kind;
using Content = NavigationRootValue::Content;

RegBytes TextData(std::wstring_view text) {
    const std::wstring stored = std::wstring(text) + L'\0';
    const BYTE* bytes = reinterpret_cast<const BYTE*>(stored.data());
    return RegBytes(bytes, bytes + stored.size() * sizeof(wchar_t));
}

RegBytes DwordData(DWORD value) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&value);
    return RegBytes(bytes, bytes + sizeof value);
}

std::wstring Below(const std::wstring& key, const wchar_t* subkey) {
    std::wstring below = key;
    return *subkey == L'\0' ? below : below.append(L"\\").append(subkey);
}

// The class keys' views, the first one alone where the system has only it.
constexpr const wchar_t* kViews[] = {kClassesKey, kClasses32Key};
size_t ViewCount(bool twoViews) {
    return twoViews ? 2 : 1;
}

// Where a key of a root lies: its slot, whether in a class view (0, 1) or the NameSpace (2), and
// the rest of the path below the id ("" for the class key itself).
struct RootPlace {
    int slot = -1;
    int place = 0;
    std::wstring_view subkey;
};

RootPlace PlaceOf(std::wstring_view key) {
    constexpr const wchar_t* kTops[] = {kClassesKey, kClasses32Key, kDesktopNameSpaceKey};
    for (int place = 0; place < 3; ++place) {
        const std::wstring_view top = kTops[place];
        if (key.size() <= top.size() || key[top.size()] != L'\\' ||
            !SameRegistryName(key.substr(0, top.size()), top)) {
            continue;
        }
        std::wstring_view rest = key.substr(top.size() + 1);
        const size_t cut = std::min(rest.find(L'\\'), rest.size());
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (SameRegistryName(rest.substr(0, cut),
                                 kNavigationRootIds[static_cast<size_t>(slot)])) {
                return {slot, place, rest.substr(std::min(cut + 1, rest.size()))};
            }
        }
    }
    return {};
}

RegBytes DataOf(const NavigationRootValue& value, const NavigationRoot& root) {
    switch (value.content) {
        case Content::Fixed:
            return FixedData(value);
        case Content::Name:
            return TextData(root.name);
        case Content::Icon:
            return TextData(root.icon);
        case Content::SortOrderIndex:
            return DwordData(root.sortOrderIndex);
        case Content::Target:
            return TextData(root.target);
    }
    return {};
}

// The value below image at subkey ("" for the key itself), in any case; none when it is not there.
const ValueImage* FindValue(const std::optional<KeyImage>& image, std::wstring_view subkey,
                            std::wstring_view name) {
    const KeyImage* key = image ? &*image : nullptr;
    while (key != nullptr && !subkey.empty()) {
        const size_t cut = std::min(subkey.find(L'\\'), subkey.size());
        const KeyImage* below = nullptr;
        for (const auto& [subName, sub] : key->subkeys) {
            if (SameRegistryName(subName, subkey.substr(0, cut))) {
                below = &sub;
            }
        }
        key = below;
        subkey.remove_prefix(std::min(cut + 1, subkey.size()));
    }
    for (size_t i = 0; key != nullptr && i < key->values.size(); ++i) {
        if (SameRegistryName(key->values[i].name, name)) {
            return &key->values[i];
        }
    }
    return nullptr;
}

// The stored value as the root's shape has it: its type, and a fixed one's data.
bool Fits(const ValueImage* value, const NavigationRootValue& expected) {
    return value != nullptr && value->type == expected.type &&
           (expected.type != REG_DWORD || value->data.size() == sizeof(DWORD)) &&
           (expected.content != Content::Fixed || value->data == FixedData(expected));
}

// Read whole (CaptureKey), so that a key or value the registry will not read throws.
std::optional<NavigationRoot> ReadRoot(HKEY root, int slot, const std::optional<KeyImage>& panel) {
    const std::optional<KeyImage> tree =
        CaptureKey(root, NavigationRootClassKey(kClassesKey, slot));
    const std::optional<KeyImage> nameSpace = CaptureKey(root, NavigationRootNameSpaceKey(slot));
    NavigationRoot found;
    for (const NavigationRootValue& expected : kNavigationRootClassValues) {
        const ValueImage* value = FindValue(tree, expected.subkey, expected.name);
        if (!Fits(value, expected)) {
            return std::nullopt;
        }
        switch (expected.content) {
            case Content::Fixed:
                break;
            case Content::Name:
                found.name = RegText(value->data);
                break;
            case Content::Icon:
                found.icon = RegText(value->data);
                break;
            case Content::Target:
                found.target = RegText(value->data);
                break;
            case Content::SortOrderIndex:
                std::memcpy(&found.sortOrderIndex, value->data.data(), sizeof(DWORD));
                break;
        }
    }
    const NavigationRootValue nameSpaceName{L"", L"", REG_SZ, Content::Name};
    if (!Fits(FindValue(nameSpace, L"", L""), nameSpaceName) ||
        !Fits(FindValue(panel, L"", kNavigationRootIds[static_cast<size_t>(slot)]),
              kNewStartPanelValue)) {
        return std::nullopt;
    }
    return found;
}

}  // namespace

RegBytes FixedData(const NavigationRootValue& value) {
    return value.type == REG_DWORD ? DwordData(value.number)
                                   : TextData(value.text != nullptr ? value.text : L"");
}

std::wstring NavigationRootClassKey(const wchar_t* view, int slot) {
    return std::wstring(view).append(L"\\").append(kNavigationRootIds[static_cast<size_t>(slot)]);
}

std::wstring NavigationRootNameSpaceKey(int slot) {
    return std::wstring(kDesktopNameSpaceKey) + L'\\' +
           kNavigationRootIds[static_cast<size_t>(slot)];
}

bool SystemHasTwoRegistryViews() {
#ifdef _WIN64
    return true;
#else
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    static const bool twoViews = [] {
        const auto isWow64 = SystemFunctionAs<IsWow64ProcessFn>(L"kernel32.dll", "IsWow64Process");
        BOOL wow64 = FALSE;
        return isWow64 != nullptr && isWow64(GetCurrentProcess(), &wow64) && wow64;
    }();
    return twoViews;
#endif
}

SettingsPlan NavigationRootsPlan(const NavigationRoots& roots, bool twoViews) {
    SettingsPlan plan;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::optional<NavigationRoot>& root = roots[static_cast<size_t>(slot)];
        for (const wchar_t* view : std::span(kViews, ViewCount(twoViews))) {
            const std::wstring classKey = NavigationRootClassKey(view, slot);
            plan.push_back({Kind::RemoveKey, classKey, {}, REG_NONE, {}});
            for (const NavigationRootValue& value : kNavigationRootClassValues) {
                if (root) {
                    plan.push_back({Kind::SetValue, Below(classKey, value.subkey), value.name,
                                    value.type, DataOf(value, *root)});
                }
            }
        }
        const std::wstring nameSpace = NavigationRootNameSpaceKey(slot);
        plan.push_back({Kind::RemoveKey, nameSpace, {}, REG_NONE, {}});
        if (root) {
            plan.push_back({Kind::SetValue, nameSpace, L"", REG_SZ, TextData(root->name)});
        }
    }
    // The shared key's values last, together: a file names the key once.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const wchar_t* id = kNavigationRootIds[static_cast<size_t>(slot)];
        if (roots[static_cast<size_t>(slot)]) {
            plan.push_back(
                {Kind::SetValue, kNewStartPanelKey, id, REG_DWORD, FixedData(kNewStartPanelValue)});
        } else {
            plan.push_back({Kind::RemoveValue, kNewStartPanelKey, id, REG_NONE, {}});
        }
    }
    return plan;
}

SettingsPlan NavigationRootsRemovalPlan() {
    return NavigationRootsPlan(NavigationRoots{}, true);
}

bool AnyNavigationRootRegistered(HKEY root) {
    UniqueHKey panel;
    if (RegOpenKeyExW(root, kNewStartPanelKey, 0, KEY_QUERY_VALUE, panel.put()) != ERROR_SUCCESS) {
        return false;
    }
    return std::any_of(
        kNavigationRootIds.begin(), kNavigationRootIds.end(), [&](const wchar_t* id) {
            return RegQueryValueExW(panel.get(), id, nullptr, nullptr, nullptr, nullptr) ==
                   ERROR_SUCCESS;
        });
}

NavigationRoots ReadNavigationRoots(HKEY root) {
    const std::optional<KeyImage> panel = CaptureKey(root, kNewStartPanelKey);
    NavigationRoots roots;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        roots[static_cast<size_t>(slot)] = ReadRoot(root, slot, panel);
    }
    return roots;
}

SettingsPlan StandingNavigationRootsPlan(HKEY root, bool twoViews) {
    return NavigationRootsPlan(ReadNavigationRoots(root), twoViews);
}

bool AnyNavigationRootLeft(HKEY root) {
    for (const RegOperation& op : NavigationRootsRemovalPlan()) {
        const std::optional<KeyImage> image = CaptureKey(root, op.key);
        if (image && (op.kind == Kind::RemoveKey || FindValue(image, L"", op.name) != nullptr)) {
            return true;
        }
    }
    return false;
}

std::optional<NavigationRootFault> CheckNavigationRootShapes(const SettingsPlan& plan) {
    // For each slot, what the plan leaves written: bit i (and 10 + i) for the class tree's value
    // i in the first (second) view, then the NameSpace entry and the NewStartPanel value.
    constexpr int kValues = static_cast<int>(std::size(kNavigationRootClassValues));
    constexpr int kNameSpaceBit = 2 * kValues;
    constexpr int kPanelBit = kNameSpaceBit + 1;
    std::array<uint32_t, kSlotCount> written{};
    std::array<size_t, kSlotCount> first;
    first.fill(plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        const RegOperation& op = plan[i];
        const RootPlace at = PlaceOf(op.key);
        int slot = at.slot;
        uint32_t bits = 0;
        if (slot >= 0 && op.kind == Kind::RemoveKey) {
            bits =
                at.place == 2 ? 1u << kNameSpaceBit : ((1u << kValues) - 1) << (kValues * at.place);
        } else if (slot >= 0 && at.place == 2) {
            bits = op.name.empty() ? 1u << kNameSpaceBit : 0;
        } else if (slot >= 0) {
            for (int v = 0; v < kValues; ++v) {
                const NavigationRootValue& expected = kNavigationRootClassValues[v];
                if (SameRegistryName(at.subkey, expected.subkey) &&
                    SameRegistryName(op.name, expected.name)) {
                    bits = 1u << (kValues * at.place + v);
                }
            }
        } else if (SameRegistryName(op.key, kNewStartPanelKey)) {
            for (slot = kSlotCount - 1; slot >= 0; --slot) {
                if (SameRegistryName(op.name, kNavigationRootIds[static_cast<size_t>(slot)])) {
                    break;
                }
            }
            bits = 1u << kPanelBit;
        }
        if (slot < 0) {
            continue;
        }
        first[static_cast<size_t>(slot)] = std::min(first[static_cast<size_t>(slot)], i);
        if (op.kind == Kind::SetValue) {
            written[static_cast<size_t>(slot)] |= bits;
        } else if (op.kind != Kind::CreateKey) {
            written[static_cast<size_t>(slot)] &= ~bits;
        }
    }
    const uint32_t firstView = (1u << kValues) - 1;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const uint32_t has = written[static_cast<size_t>(slot)];
        const uint32_t needs = firstView | 1u << kNameSpaceBit | 1u << kPanelBit |
                               ((has >> kValues & firstView) != 0 ? firstView << kValues : 0);
        if (has == 0 || (has & needs) == needs) {
            continue;
        }
        int bit = 0;
        while ((has >> bit & 1) != 0 || (needs >> bit & 1) == 0) {
            ++bit;
        }
        // "the navigation pane root {id} is not whole: "X" in [key] is missing", appended in
        // place: each temporary of a chain of + costs the release its own cleanup.
        const wchar_t* id = kNavigationRootIds[static_cast<size_t>(slot)];
        const wchar_t* name = id;
        std::wstring key = kNewStartPanelKey;
        if (bit < kNameSpaceBit) {
            const NavigationRootValue& expected = kNavigationRootClassValues[bit % kValues];
            key = Below(NavigationRootClassKey(kViews[bit / kValues], slot), expected.subkey);
            name = expected.name;
        } else if (bit == kNameSpaceBit) {
            key = NavigationRootNameSpaceKey(slot);
            name = L"";
        }
        NavigationRootFault fault{first[static_cast<size_t>(slot)], L"the navigation pane root "};
        fault.what.append(id).append(L" is not whole: ");
        if (*name == L'\0') {
            fault.what.append(L"the default value");
        } else {
            fault.what.append(L"\"").append(name).append(L"\"");
        }
        fault.what.append(L" in [")
            .append(kCurrentUserRoot)
            .append(L"\\")
            .append(key)
            .append(L"] is missing");
        return fault;
    }
    return std::nullopt;
}

void FitNavigationRootsToViews(SettingsPlan& plan, bool twoViews) {
    if (!twoViews) {
        std::erase_if(plan, [](const RegOperation& op) { return PlaceOf(op.key).place == 1; });
    }
}

}  // namespace lumendock
