#include "support/HostileValues.h"

#include <cstring>
#include <cwctype>

#include "shell/FolderChoices.h"

namespace lumendock::test {

namespace {

constexpr size_t kHugeBytes = 1024 * 1024;

// Every type the registry names, and numbers it does not.
constexpr DWORD kAnyType[] = {REG_NONE,
                              REG_SZ,
                              REG_EXPAND_SZ,
                              REG_BINARY,
                              REG_DWORD,
                              REG_DWORD_BIG_ENDIAN,
                              REG_LINK,
                              REG_MULTI_SZ,
                              REG_RESOURCE_LIST,
                              REG_FULL_RESOURCE_DESCRIPTOR,
                              REG_RESOURCE_REQUIREMENTS_LIST,
                              REG_QWORD,
                              12,
                              0x100,
                              0x7FFFFFFF,
                              0x80000000,
                              0xFFFFFFFF};
// The types the program reads: edge sizes of these reach the most code.
constexpr DWORD kReadType[] = {REG_SZ, REG_EXPAND_SZ, REG_DWORD};

// Folders as users have them, and as they should not; names likewise.
constexpr const wchar_t* kFolders[] = {
    L"C:\\",
    L"C:\\Users\\Public\\Documents",
    L"D:\\Projects\\",
    L"\\\\server\\share\\folder",
    L"E:\\\u0424\u043e\u0442\u043e\\",
    L"C:\\Program Files (x86)\\Common Files",
    L"%USERPROFILE%\\Desktop",
    L"relative\\folder",
    L"  C:\\Padded  ",
    L"C:\\Twice\\\\",
    L"\\",
    L"",
    L"C:\\\u8868\\\U0001F600",
    L"\t\r\n",
};
constexpr const wchar_t* kNames[] = {
    L"Docs",
    L"  Projects ",
    L"Music\t",
    L"\u0424\u043e\u0442\u043e",
    L"A name far longer than fifteen characters",
    L"",
    L" ",
    L"x",
    L"\"Quoted\"",
};
// Characters for texts without meaning: path punctuation, blanks and controls, letters beyond
// ASCII, a lone surrogate, a non-character and a direction override.
constexpr wchar_t kTextChars[] = {L'A',   L'z',   L'0',   L'\\',  L':',   L' ',
                                  L'.',   L'\t',  L'\r',  L'\n',  L'%',   L'"',
                                  0x00E9, 0x8868, 0xD800, 0xFFFF, 0x202E, 0x0001};

// Wine 8's Uniscribe reads out of bounds when it places a Hebrew or Arabic mark after a letter of
// its script with another character between (U+0628 U+0041 U+064C in a plain edit control crashes,
// checked): any such text shown in the window would crash Wine, not the program. The bytes keep
// clear of those scripts; every other character may come.
void AvoidWineShapingFault(Bytes& data) {
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const unsigned unit = data[i] | data[i + 1] << 8;
        if ((unit >= 0x0590 && unit <= 0x08FF) || (unit >= 0xFB1D && unit <= 0xFDFF) ||
            (unit >= 0xFE70 && unit <= 0xFEFF)) {
            data[i + 1] ^= 0x40;  // into CJK or Hangul
        }
    }
}

std::wstring RandomText(HostileRandom& random, size_t cch) {
    std::wstring text;
    for (size_t i = 0; i < cch; ++i) {
        text += random.OneIn(2) ? static_cast<wchar_t>(L'a' + random.Below(26))
                                : random.Pick(kTextChars);
    }
    return text;
}

// cb bytes of one kind of content: text with or without NULs, or bytes without meaning.
Bytes Content(HostileRandom& random, size_t cb) {
    Bytes data(cb);
    switch (random.Below(6)) {
        case 0:
            data = random.RandomBytes(cb);
            AvoidWineShapingFault(data);
            break;
        case 1:
            break;  // all zero
        case 2:
            std::memset(data.data(), 0xFF, cb);
            break;
        default: {
            // Text filling the value: no NUL at all, one in the middle, or one at the end.
            std::wstring text = RandomText(random, cb / sizeof(wchar_t) + 1);
            const int nul = static_cast<int>(random.Below(3));
            if (nul == 1 && !text.empty()) {
                text[random.Below(static_cast<uint32_t>(text.size()))] = L'\0';
            } else if (nul == 2 && cb >= sizeof(wchar_t)) {
                text[cb / sizeof(wchar_t) - 1] = L'\0';
            }
            std::memcpy(data.data(), text.data(), cb);
            break;
        }
    }
    return data;
}

size_t RandomSize(HostileRandom& random) {
    switch (random.Below(4)) {
        case 0:
        case 1:
            return random.Below(10);  // 0 to 9: around a DWORD, a QWORD and one character
        case 2:
            return 9 + 2 * random.Below(45);  // odd
        default:
            return random.Below(600);
    }
}

RegValue Plausible(HostileRandom& random, ValueRole role) {
    switch (role) {
        case ValueRole::WindowsPlace:
            switch (random.Below(5)) {
                case 0:
                case 1:
                    return {REG_DWORD, DwordBytes(static_cast<uint32_t>(
                                           shell::kSpecialFolderChoices
                                               [random.Below(shell::kSpecialFolderChoices.size())]
                                                   .csidl))};
                case 2: {
                    constexpr uint32_t kOthers[] = {0xFFFFFFFF, 3, 999, 0x80000000, 0xFFFF};
                    return {REG_DWORD, DwordBytes(random.Pick(kOthers))};
                }
                default:
                    return {random.OneIn(4) ? static_cast<DWORD>(REG_EXPAND_SZ)
                                            : static_cast<DWORD>(REG_SZ),
                            TextBytes(random.Pick(kFolders))};
            }
        case ValueRole::ItemSize: {
            constexpr uint32_t kSwitches[] = {0, 0, 0, 1, 5, 0xFFFFFFFF};
            return {REG_DWORD, DwordBytes(random.Pick(kSwitches))};
        }
        case ValueRole::PlaceName:
            return {REG_SZ, TextBytes(random.Pick(kNames))};
        case ValueRole::PlacePath:
            return {
                random.OneIn(5) ? static_cast<DWORD>(REG_EXPAND_SZ) : static_cast<DWORD>(REG_SZ),
                TextBytes(random.Pick(kFolders))};
        case ValueRole::StartCounter: {
            constexpr uint32_t kCounts[] = {0, 1, 2, 3, 10, 0x7FFFFFFF, 0xFFFFFFFF};
            return {REG_DWORD, DwordBytes(random.Pick(kCounts))};
        }
        case ValueRole::InstallTime: {
            const double kDates[] = {45000.5, 0.0, -0.0, 1e308, -1.0};
            return {REG_BINARY, DoubleBytes(random.Pick(kDates))};
        }
        case ValueRole::Neighbour:
            break;
    }
    return {REG_SZ, TextBytes(L"neighbour")};
}

}  // namespace

uint64_t HostileRandom::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t HostileRandom::Below(uint32_t bound) {
    return static_cast<uint32_t>(Next() % bound);
}

Bytes HostileRandom::RandomBytes(size_t cb) {
    Bytes data(cb);
    for (size_t i = 0; i < cb; i += sizeof(uint64_t)) {
        const uint64_t word = Next();
        std::memcpy(data.data() + i, &word, cb - i < sizeof word ? cb - i : sizeof word);
    }
    return data;
}

uint64_t NextIterationSeed(uint64_t seed) {
    return HostileRandom(seed).Next();
}

std::optional<RegValue> HostileValue(HostileRandom& random, ValueRole role, Hostility hostility) {
    if (hostility == Hostility::Huge) {
        const DWORD type = random.OneIn(4) ? random.Pick(kAnyType) : random.Pick(kReadType);
        return RegValue{type, Content(random, kHugeBytes + random.Below(2))};
    }
    const uint32_t kind = random.Below(20);
    if (kind < 3) {
        return std::nullopt;
    }
    if ((kind < 11 || hostility == Hostility::Tame) && role != ValueRole::Neighbour) {
        return Plausible(random, role);
    }
    const DWORD type = random.OneIn(2) ? random.Pick(kReadType) : random.Pick(kAnyType);
    return RegValue{type, Content(random, RandomSize(random))};
}

std::wstring HostileText(HostileRandom& random) {
    switch (random.Below(6)) {
        case 0:
        case 1:
            return random.Pick(kFolders);
        case 2:
            return random.Pick(kNames);
        case 3:
            return std::wstring(random.Pick(kFolders)) + std::wstring(random.Below(3), L'\\');
        case 4:
            return RandomText(random, random.Below(40));
        default:
            return random.OneIn(4) ? RandomText(random, 300 + random.Below(300)) : L"";
    }
}

std::wstring ScrambleCase(HostileRandom& random, const std::wstring& text) {
    std::wstring scrambled = text;
    for (wchar_t& c : scrambled) {
        if (c < 0x80 && std::iswalpha(c)) {
            c = random.OneIn(2) ? static_cast<wchar_t>(std::towupper(c))
                                : static_cast<wchar_t>(std::towlower(c));
        }
    }
    return scrambled;
}

}  // namespace lumendock::test
