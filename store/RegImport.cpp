#include "store/RegImport.h"

#include <optional>

#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/Text.h"
#include "store/NavigationRoots.h"
#include "store/SettingsKeys.h"

namespace lumendock {

namespace {

using Kind = RegOperation::Kind;

std::wstring TypeText(DWORD type) {
    switch (type) {
        case REG_SZ: return L"a string";
        case REG_DWORD: return L"a dword";
        case REG_BINARY: return L"hex";
        default: return L"hex(" + DecimalText(type) + L")";
    }
}

const wchar_t* FormText(SettingsValueForm form) {
    switch (form) {
        case SettingsValueForm::Number: return L"a dword";
        case SettingsValueForm::Text: return L"a string";
        case SettingsValueForm::NumberOrText: return L"a dword or a string";
        case SettingsValueForm::String: return L"a string";
        case SettingsValueForm::ExpandString: return L"hex(2), an expandable string";
    }
    return L"";
}

// "Place0" quoted, or the key's default value.
std::wstring NameText(const std::wstring& name) {
    return name.empty() ? std::wstring(L"the default value") : L"\"" + name + L"\"";
}

// The one datum a value may hold, as a line of the file gives it.
std::wstring FixedText(const NavigationRootValue& value) {
    const std::wstring line = RegValueLine(L"", value.type, FixedData(value));
    return line.substr(line.find(L'=') + 1);
}

struct Refused {
    ImportRefusal refusal;
};

class Parser {
public:
    explicit Parser(std::vector<std::wstring> lines) : lines_(std::move(lines)) {}

    SettingsPlan Run() {
        // The header was checked with the encoding.
        for (index_ = 1; index_ < lines_.size(); ++index_) {
            lineNumber_ = static_cast<int>(index_) + 1;
            const std::wstring_view line = TrimRegBlanksLeft(lines_[index_]);
            if (line.empty() || line.front() == L';') {
                continue;
            }
            if (line.front() == L'[') {
                OnKeyLine(TrimRegBlanks(line));
            } else if (line.front() == L'"' || line.front() == L'@') {
                OnValueLine(line);
            } else {
                Refuse(L"\"" + std::wstring(line) + L"\" is not a key, a value or a comment");
            }
        }
        // A root is checked whole once every line has passed on its own.
        if (const std::optional<NavigationRootFault> fault = CheckNavigationRootShapes(plan_)) {
            lineNumber_ = fault->operation < opLines_.size() ? opLines_[fault->operation]
                                                             : lineNumber_;
            Refuse(fault->what);
        }
        return std::move(plan_);
    }

private:
    void Add(RegOperation op) {
        plan_.push_back(std::move(op));
        opLines_.push_back(lineNumber_);
    }

    [[noreturn]] void Refuse(std::wstring what) const { throw Refused{{lineNumber_, std::move(what)}}; }

    void OnKeyLine(std::wstring_view line) {
        if (line.size() < 2 || line.back() != L']') {
            Refuse(L"the key line does not end with \"]\"");
        }
        std::wstring_view name = line.substr(1, line.size() - 2);
        const bool remove = name.starts_with(L'-');
        if (remove) {
            name.remove_prefix(1);
        }
        const std::wstring root = std::wstring(kCurrentUserRoot) + L'\\';
        const SettingsKey* key = nullptr;
        if (name.size() > root.size() && SameRegistryName(name.substr(0, root.size()), root)) {
            key = FindSettingsKey(name.substr(root.size()));
        }
        if (key == nullptr) {
            Refuse(L"the key [" + std::wstring(name) + L"] is not one Lumendock writes");
        }
        if (remove && !key->Removable()) {
            Refuse(L"the key [" + std::wstring(name) + L"] may not be removed");
        }
        // Another program's key is never made for a line that names it: only a value set in it
        // makes it.
        if (remove || key->role != SettingsKeyRole::Shared) {
            Add({remove ? Kind::RemoveKey : Kind::CreateKey, key->path, {}, REG_NONE, {}});
        }
        key_ = remove ? nullptr : key;
    }

    void OnValueLine(std::wstring_view line) {
        size_t pos = 0;
        // regedit writes a key's default value as @.
        const std::optional<std::wstring> name =
            line.front() == L'@' ? std::optional<std::wstring>(L"") : ParseQuotedString(line, pos);
        pos = line.front() == L'@' ? 1 : pos;
        if (!name) {
            Refuse(L"the value name is not a closed, well-escaped string");
        }
        if (key_ == nullptr) {
            Refuse(L"the value \"" + *name + L"\" stands outside a key");
        }
        const SettingsValue* value = FindSettingsValue(*key_, *name);
        if (value == nullptr && name->empty()) {
            Refuse(L"the default value is not one Lumendock writes");
        }
        if (value == nullptr) {
            Refuse(L"the value \"" + *name + L"\" is not one Lumendock writes in [" +
                   kCurrentUserRoot + L'\\' + key_->path + L"]");
        }
        std::wstring_view data = TrimRegBlanksLeft(line.substr(pos));
        if (!data.starts_with(L'=')) {
            Refuse(L"\"=\" is missing after \"" + *name + L"\"");
        }
        data = TrimRegBlanks(data.substr(1));
        RegOperation op{Kind::SetValue, key_->path, value->name, REG_NONE, {}};
        if (data == L"-") {
            op.kind = Kind::RemoveValue;
        } else {
            ParseData(data, op);
            if (!FormTakes(value->form, op.type)) {
                Refuse(NameText(*name) + L" takes " + FormText(value->form) + L", not " +
                       TypeText(op.type));
            }
            if (value->fixed != nullptr && op.data != FixedData(*value->fixed)) {
                std::wstring what = NameText(*name);
                what.append(L" in [").append(kCurrentUserRoot).append(L"\\").append(key_->path);
                Refuse(what.append(L"] may only be ").append(FixedText(*value->fixed)));
            }
        }
        Add(std::move(op));
    }

    void ParseData(std::wstring_view data, RegOperation& op) {
        if (data.starts_with(L'"')) {
            size_t pos = 0;
            const std::optional<std::wstring> text = ParseQuotedString(data, pos);
            if (!text) {
                Refuse(L"the string is not closed or holds an unknown escape");
            }
            if (!TrimRegBlanks(data.substr(pos)).empty()) {
                Refuse(L"text follows the closing quote");
            }
            op.type = REG_SZ;
            const std::wstring stored = *text + L'\0';
            const BYTE* bytes = reinterpret_cast<const BYTE*>(stored.data());
            op.data.assign(bytes, bytes + stored.size() * sizeof(wchar_t));
        } else if (SameRegistryName(data.substr(0, 6), L"dword:")) {
            std::wstring digits(data.substr(6));
            if (!digits.empty() && digits.size() <= 8) {
                digits.insert(0, 8 - digits.size(), L'0');
            }
            // Little-endian, as the value is stored.
            const std::optional<RegBytes> parsed =
                digits.size() == 8 ? ParseHexList(digits.substr(6, 2) + L',' + digits.substr(4, 2) +
                                                  L',' + digits.substr(2, 2) + L',' +
                                                  digits.substr(0, 2))
                                   : std::nullopt;
            if (!parsed) {
                Refuse(L"a dword takes one to eight hex digits");
            }
            op.type = REG_DWORD;
            op.data = *parsed;
        } else if (SameRegistryName(data.substr(0, 3), L"hex")) {
            ParseHex(data.substr(3), op);
        } else {
            Refuse(L"\"" + std::wstring(data) + L"\" is not a string, a dword or hex data");
        }
    }

    void ParseHex(std::wstring_view rest, RegOperation& op) {
        op.type = REG_BINARY;
        if (rest.starts_with(L'(')) {
            const size_t close = rest.find(L')');
            const std::optional<RegBytes> type =
                close == 2 || close == 3 ? ParseHexList(rest.substr(1, close - 1)) : std::nullopt;
            if (!type) {
                Refuse(L"the hex type is not one or two hex digits");
            }
            op.type = type->front();
            rest.remove_prefix(close + 1);
        }
        if (!rest.starts_with(L':')) {
            Refuse(L"\":\" is missing after hex");
        }
        std::wstring list(TrimRegBlanks(rest.substr(1)));
        while (list.ends_with(L'\\')) {
            list.pop_back();
            if (++index_ == lines_.size() || OnlyBlanksFrom(index_)) {
                Refuse(L"the file ends inside continued hex data");
            }
            list += TrimRegBlanks(lines_[index_]);
        }
        const std::optional<RegBytes> bytes = ParseHexList(list);
        if (!bytes) {
            Refuse(L"the hex data is not a list of bytes");
        }
        op.data = *bytes;
    }

    bool OnlyBlanksFrom(size_t index) const {
        for (; index < lines_.size(); ++index) {
            if (!TrimRegBlanks(lines_[index]).empty()) {
                return false;
            }
        }
        return true;
    }

    std::vector<std::wstring> lines_;
    size_t index_ = 0;
    int lineNumber_ = 1;
    const SettingsKey* key_ = nullptr;
    SettingsPlan plan_;
    std::vector<int> opLines_;  // each operation's line
};

}  // namespace

std::wstring ImportRefusal::Message() const {
    return line > 0 ? L"line " + DecimalText(line) + L": " + what : what;
}

std::variant<SettingsPlan, ImportRefusal> ParseSettingsFile(std::string_view bytes) {
    const DecodedRegFile file = DecodeRegFile(bytes);
    if (!file.error.empty()) {
        return ImportRefusal{file.registryFile ? 1 : 0, file.error};
    }
    try {
        return Parser(SplitRegLines(file.text)).Run();
    } catch (const Refused& refused) {
        return refused.refusal;
    }
}

SettingsPlan ReadSettingsFile(const std::wstring& path) {
    std::variant<SettingsPlan, ImportRefusal> parsed = ParseSettingsFile(ReadFileBytes(path));
    if (const ImportRefusal* refusal = std::get_if<ImportRefusal>(&parsed)) {
        throw Exception(path +
                        (refusal->line > 0 ? L" was not imported: " : L" is not a registry file: ") +
                        refusal->Message());
    }
    SettingsPlan plan = std::move(std::get<SettingsPlan>(parsed));
    FitNavigationRootsToViews(plan, SystemHasTwoRegistryViews());
    return plan;
}

void ImportSettingsFile(HKEY root, const std::wstring& path) {
    ApplySettingsPlan(root, ReadSettingsFile(path));
}

}  // namespace lumendock
