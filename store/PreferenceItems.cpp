#include "store/PreferenceItems.h"

#include <objbase.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "base/Handle.h"
#include "base/Text.h"
#include "store/NavigationRoots.h"
#include "store/OfficePlaces.h"
#include "store/Registry.h"
#include "store/SettingsKeys.h"
#include "store/Slot.h"

namespace lumendock {

namespace {

constexpr wchar_t kRegistrySettingsClsid[] = L"{A3CCFC41-DFDB-43a5-8D26-0FE8B954DA51}";
constexpr wchar_t kCollectionClsid[] = L"{53B533F5-224C-47e3-B01B-CA3B3F3FF4BF}";
constexpr wchar_t kRegistryItemClsid[] = L"{9CD4B2F4-923D-47f5-A062-E897DD1DAD50}";
constexpr wchar_t kNavigationPaneCollection[] = L"Navigation pane";

// One Properties element's content. An item for a whole key leaves name, type and value blank, as
// the format asks of an item that acts on a key on its own.
struct Item {
    wchar_t action;  // 'U' or 'D'
    std::wstring key;
    std::wstring valueName;
    const wchar_t* type;
    std::wstring value;
    bool isDefault = false;  // the key's default value (valueName empty)
};

// The editor's picture for each action: 0 to 3 for create, replace, update, delete.
wchar_t ImageOf(wchar_t action) {
    return static_cast<wchar_t>(L'0' + std::wstring_view(L"CRUD").find(action));
}

// The first character XML 1.0 cannot carry, as a code point; nothing when all can go.
std::optional<unsigned> FirstUnfitChar(std::wstring_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;  // a pair stands for one character beyond the first plane
            continue;
        }
        const bool fits = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                          (c >= 0xE000 && c <= 0xFFFD);
        if (!fits) {
            return c;
        }
    }
    return std::nullopt;
}

// Text for an attribute in double quotes. Tabs and line ends go as references, or a parser would
// read them as blanks.
struct Escape {
    wchar_t c;
    const wchar_t* text;
};
constexpr Escape kEscapes[] = {{L'&', L"&amp;"},  {L'<', L"&lt;"},  {L'>', L"&gt;"},
                               {L'"', L"&quot;"}, {L'\t', L"&#9;"}, {L'\n', L"&#10;"},
                               {L'\r', L"&#13;"}};

// Appends ` name="value"`, the value escaped.
void AppendAttribute(std::wstring& out, const wchar_t* name, std::wstring_view value) {
    out += L' ';
    out += name;
    out += L"=\"";
    for (wchar_t c : value) {
        const Escape* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                            [c](const Escape& e) { return e.c == c; });
        if (escape != std::end(kEscapes)) {
            out += escape->text;
        } else {
            out += c;
        }
    }
    out += L'"';
}

// The time the editor stamps on an item, in UTC.
std::wstring ChangedStamp() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    return DecimalText(now.wYear, 4) + L'-' + DecimalText(now.wMonth, 2) + L'-' +
           DecimalText(now.wDay, 2) + L' ' + DecimalText(now.wHour, 2) + L':' +
           DecimalText(now.wMinute, 2) + L':' + DecimalText(now.wSecond, 2);
}

std::wstring NewUid() {
    GUID guid{};
    wchar_t text[40] = {};
    if (FAILED(CoCreateGuid(&guid)) || StringFromGUID2(guid, text, 40) == 0) {
        throw Exception(L"Cannot make an identifier for a Group Policy item.");
    }
    return text;
}

void AppendItem(std::wstring& out, const Item& item, const std::wstring& changed) {
    // The editor names an item after its value, or after its key when it has none.
    const std::wstring name =
        item.valueName.empty() ? item.key.substr(item.key.find_last_of(L'\\') + 1) : item.valueName;
    const std::wstring uid = NewUid();
    const wchar_t action[] = {item.action, L'\0'};
    const wchar_t image[] = {ImageOf(item.action), L'\0'};
    const std::pair<const wchar_t*, std::wstring_view> registry[] = {
        {L"clsid", kRegistryItemClsid}, {L"name", name}, {L"status", name}, {L"image", image},
        {L"changed", changed},          {L"uid", uid}};
    const std::pair<const wchar_t*, std::wstring_view> properties[] = {
        {L"action", action},         {L"displayDecimal", L"0"},
        {L"default", item.isDefault ? L"1" : L"0"},
        {L"hive", kCurrentUserRoot}, {L"key", item.key},        {L"name", item.valueName},
        {L"type", item.type},        {L"value", item.value}};
    out += L"<Registry";
    for (const auto& [attribute, value] : registry) {
        AppendAttribute(out, attribute, value);
    }
    out += L"><Properties";
    for (const auto& [attribute, value] : properties) {
        AppendAttribute(out, attribute, value);
    }
    out += L"/></Registry>";
}

std::wstring DwordText(const std::vector<BYTE>& data) {
    return HexText(data[3], 2) + HexText(data[2], 2) + HexText(data[1], 2) + HexText(data[0], 2);
}

const wchar_t* TypeName(DWORD type) {
    switch (type) {
        case REG_DWORD:
            return L"REG_DWORD";
        case REG_EXPAND_SZ:
            return L"REG_EXPAND_SZ";
        default:
            return L"REG_SZ";
    }
}

// The item that brings one value to how it stands under key (open, or null when absent).
Item ValueItem(HKEY key, const std::wstring& path, const SettingsValue& value) {
    const std::optional<TakenValue> taken = key ? ReadTakenValue(key, value) : std::nullopt;
    const bool number = value.form == SettingsValueForm::Number;
    if (!taken) {
        return {L'D', path, value.name, number ? L"REG_DWORD" : L"REG_SZ",
                number ? L"00000000" : L""};
    }
    return {L'U', path, value.name, TypeName(taken->type),
            taken->type == REG_DWORD ? DwordText(taken->data) : RegText(taken->data)};
}

UniqueHKey OpenForReading(HKEY root, const std::wstring& path) {
    UniqueHKey key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
        key.reset();
    }
    return key;
}

void RefuseUnfit(const Item& item, const OfficeVersion& version, int slot) {
    if (const std::optional<unsigned> c = FirstUnfitChar(item.value)) {
        throw Exception(L"The " + item.valueName + L" of the Office place in row " +
                        DecimalText(slot + 1) + L" for " + version.name + L" (" + version.key +
                        L") holds U+" + HexText(*c, 4) +
                        L", a character XML cannot carry: nothing was exported.");
    }
}

std::vector<Item> VersionItems(HKEY root, const OfficeVersion& version) {
    std::vector<Item> items;
    const std::wstring placesPath = RelativeKeyPath(OfficePlacesKey(version.key));
    const SettingsKey& places = *FindSettingsKey(placesPath);
    items.push_back(ValueItem(OpenForReading(root, placesPath).get(), placesPath,
                              *FindSettingsValue(places, kItemSize)));
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::wstring path =
            RelativeKeyPath(OfficePlaceKey(version.key, L"Place" + DecimalText(slot)));
        const UniqueHKey key = OpenForReading(root, path);
        if (!key) {
            items.push_back({L'D', path, L"", L"", L""});
            continue;
        }
        for (const SettingsValue& value : FindSettingsKey(path)->values) {
            items.push_back(ValueItem(key.get(), path, value));
            RefuseUnfit(items.back(), version, slot);
        }
    }
    return items;
}

// A navigation pane root's items, from the plan that would write or remove it: an Update for each
// value it sets, a Delete for each key or value it removes; a key that is removed only to be
// written anew needs no item (the updates write every value it holds), and no key needs one of
// its own to be made.
std::vector<Item> PlanItems(const SettingsPlan& plan) {
    std::vector<Item> items;
    for (auto op = plan.begin(); op != plan.end(); ++op) {
        const auto writtenAgain = std::any_of(op + 1, plan.end(), [&op](const RegOperation& later) {
            const std::wstring& top = op->key;
            return later.kind == RegOperation::Kind::SetValue &&
                   SameRegistryName(later.key.substr(0, top.size()), top) &&
                   (later.key.size() == top.size() || later.key[top.size()] == L'\\');
        });
        switch (op->kind) {
            case RegOperation::Kind::CreateKey:
                break;
            case RegOperation::Kind::RemoveKey:
                if (!writtenAgain) {
                    items.push_back({L'D', op->key, L"", L"", L""});
                }
                break;
            case RegOperation::Kind::RemoveValue: {
                const SettingsValue* value = FindSettingsValue(*FindSettingsKey(op->key), op->name);
                const bool number = value->form == SettingsValueForm::Number;
                items.push_back({L'D', op->key, op->name, number ? L"REG_DWORD" : L"REG_SZ",
                                 number ? L"00000000" : L"", op->name.empty()});
                break;
            }
            case RegOperation::Kind::SetValue: {
                Item item{L'U', op->key, op->name, TypeName(op->type),
                          op->type == REG_DWORD ? DwordText(op->data) : RegText(op->data),
                          op->name.empty()};
                if (const std::optional<unsigned> c = FirstUnfitChar(item.value)) {
                    std::wstring text = L"The default value";
                    if (!op->name.empty()) {
                        text.assign(L"The value \"").append(op->name).append(L"\"");
                    }
                    text.append(L" of ").append(kCurrentUserRoot);
                    text.append(L"\\").append(op->key).append(L" holds U+").append(HexText(*c, 4));
                    throw Exception(text.append(L", a character XML cannot carry: nothing was exported."));
                }
                items.push_back(std::move(item));
                break;
            }
        }
    }
    return items;
}

void AppendCollection(std::wstring& xml, const wchar_t* name, const std::vector<Item>& items,
                      const std::wstring& changed) {
    xml += L"<Collection";
    AppendAttribute(xml, L"clsid", kCollectionClsid);
    AppendAttribute(xml, L"name", name);
    xml += L">";
    for (const Item& item : items) {
        AppendItem(xml, item, changed);
    }
    xml += L"</Collection>";
}

}  // namespace

std::string PreferenceItemsXml(HKEY root) {
    const std::wstring changed = ChangedStamp();
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<RegistrySettings";
    AppendAttribute(xml, L"clsid", kRegistrySettingsClsid);
    xml += L">";
    for (const OfficeVersion& version : kOfficeVersions) {
        AppendCollection(xml, version.name, VersionItems(root, version), changed);
    }
    // The roots are no policy: preference items, never Registry.pol.
    AppendCollection(xml, kNavigationPaneCollection,
                     PlanItems(StandingNavigationRootsPlan(root, true)), changed);
    xml += L"</RegistrySettings>\r\n";
    return Utf8FromWide(xml);
}

}  // namespace lumendock
