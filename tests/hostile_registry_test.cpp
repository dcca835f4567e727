// The whole program against a hostile registry. Each iteration plants every value the program
// reads at random (left out, any type, any size, bytes without meaning, often what a real profile
// holds), sometimes neighbours it must leave alone and keys it may not write, then starts the real
// window and runs Save and the Defaults of both pages in a random order, with random edits of the
// rows between. After each step: no message but the program's own, and the registry changed only
// where the program may write, every other value keeping its exact bytes.
//
// LUMENDOCK_HOSTILE_SEED (decimal or 0x...) and LUMENDOCK_HOSTILE_ITERATIONS choose the run. Each
// iteration has its own seed, named in every failure: that seed with one iteration replays it,
// and prints what it planted.
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/Text.h"
#include "shell/FolderChoices.h"
#include "shell/WindowsVersion.h"
#include "store/DialogOptions.h"
#include "support/ElevationStandIn.h"
#include "support/HostileValues.h"
#include "support/MainWindowHarness.h"
#include "support/OfficeKeys.h"
#include "ui/pages/Layout.h"
#include "ui/frame/Links.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::test {
namespace {

using ui::HwndGetText;
using ui::HwndSetText;

constexpr uint64_t kDefaultSeed = 0x4C756D656E646F63;  // "Lumendoc"
constexpr int kDefaultIterations = 200;
// Far beyond any step, even one with a 1 MiB value: the step is taken to hang.
constexpr ULONGLONG kStepLimitMs = 120'000;

// ---------------------------------------------------------------------------------------------
// Paths. The registry ignores case, and the planting scrambles it, so the model compares key
// paths and value names folded to lower case.

std::wstring Fold(std::wstring text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return text;
}

const std::wstring kComdlg = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32";
const std::wstring kBar = kComdlg + L"\\PlacesBar";
const std::wstring kCounterKey = L"Software\\Quorvatex\\Lumendock\\Default";
const std::wstring kExplorer = Fold(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer");

std::wstring SlotName(int slot) {
    return L"Place" + std::to_wstring(slot);
}

std::wstring UserPlacesKey(std::wstring_view version) {
    return PlacesKey(version) + L"\\UserDefinedPlaces";
}

using ValueKey = std::pair<std::wstring, std::wstring>;

bool AtOrBelow(const std::wstring& key, const std::wstring& tree) {
    return key == tree || key.rfind(tree + L"\\", 0) == 0;
}

// The snapshot folded, without what the shell records below Explorer's key (the shell's doing).
RegistryTree Folded(const RegistryTree& tree) {
    RegistryTree folded;
    for (const std::wstring& key : tree.keys) {
        folded.keys.insert(Fold(key));
    }
    for (const auto& [where, value] : tree.values) {
        folded.values[{Fold(where.first), Fold(where.second)}] = value;
    }
    return Without(std::move(folded), kExplorer);
}

std::optional<RegValue> Lookup(const std::map<ValueKey, RegValue>& values, const ValueKey& key) {
    const auto found = values.find(key);
    return found != values.end() ? std::optional<RegValue>(found->second) : std::nullopt;
}

std::optional<RegValue> ValueIn(const RegistryTree& tree, const std::wstring& key,
                                const std::wstring& name) {
    return Lookup(tree.values, {Fold(key), Fold(name)});
}

std::string Show(const std::optional<RegValue>& value) {
    return value ? ::testing::PrintToString(*value) : std::string("(none)");
}

// ---------------------------------------------------------------------------------------------
// What the program makes of a value, as its accessor documents it.

// A REG_SZ or REG_EXPAND_SZ read: whole characters up to the first NUL.
std::wstring DecodedText(const RegValue& value) {
    std::wstring text(value.data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), value.data.data(), text.size() * sizeof(wchar_t));
    return text.substr(0, text.find(L'\0'));
}

struct Read {
    std::wstring error;  // the default error box's text when the read fails
    int32_t number = -1;
    std::wstring text;
};

std::wstring InvalidType(const std::wstring& name) {
    return L"Invalid data type for '" + name + L"'";
}
std::wstring FailedGet(const std::wstring& name) {
    return L"Failed to get data for '" + name + L"'";
}
std::wstring FailedSet(const std::wstring& name) {
    return L"Failed to set data for '" + name + L"'";
}

// A text read: nothing or no data is empty; data of another type fails.
Read ReadText(const std::optional<RegValue>& value, const std::wstring& name) {
    if (!value || value->data.empty()) {
        return {};
    }
    if (value->type != REG_SZ && value->type != REG_EXPAND_SZ) {
        return {InvalidType(name), -1, L""};
    }
    return {L"", -1, DecodedText(*value)};
}

// A Places Bar slot: a REG_DWORD is a number (up to 4 bytes, zero-extended), anything else text.
Read ReadSlot(const std::optional<RegValue>& value, const std::wstring& name) {
    if (!value || value->type != REG_DWORD) {
        return ReadText(value, name);
    }
    if (value->data.size() > sizeof(uint32_t)) {
        return {FailedGet(name), -1, L""};
    }
    uint32_t number = 0;
    std::memcpy(&number, value->data.data(), value->data.size());
    return {L"", static_cast<int32_t>(number), L""};
}

// The start counter reads a value of any type whose data fits, zero-extended; otherwise 0.
template <typename T>
T ReadExactly(const RegistryTree& tree, const wchar_t* name) {
    T result{};
    const std::optional<RegValue> value = ValueIn(tree, kCounterKey, name);
    if (value && value->data.size() <= sizeof result) {
        std::memcpy(&result, value->data.data(), value->data.size());
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The program's own messages: every text it can show in these steps, exactly.

enum Step : unsigned {
    kStart = 1,
    kSave = 2,
    kDefaultsWindows = 4,
    kDefaultsOffice = 8,
    kSwitch = 16,
    kDestroy = 32,
    kPlant = 64,
};

const char* StepName(unsigned step) {
    switch (step) {
        case kStart:
            return "start-up";
        case kSave:
            return "Save";
        case kDefaultsWindows:
            return "Defaults on the Windows page";
        case kDefaultsOffice:
            return "Defaults on the Office page";
        case kSwitch:
            return "click on the Office switch";
        case kPlant:
            return "planting";
        default:
            return "closing the window";
    }
}

constexpr wchar_t kPrompt[] = L"Please consider donating to this project if you like it!";
constexpr wchar_t kSaved[] = L"PlacesBar changes made successfully.";
constexpr wchar_t kConfirm[] = L"Are you sure you want to set the defaults?";
constexpr wchar_t kRefused[] = L"You do not have permisions to edit the registry.\r\n";
// Read-only policy keys send their change to the elevated step, whose approval the stand-in
// declines.
constexpr wchar_t kNotSaved[] =
    L"Administrator approval was not given: nothing of the Windows places or the file dialogs' "
    L"switches was saved.";
constexpr wchar_t kOfficeSaved[] = L" The Office places were saved.";
constexpr wchar_t kNotChanged[] =
    L"Administrator approval was not given: nothing of the Windows places or the file dialogs' "
    L"switches was changed.";

struct OwnMessage {
    MessageKind kind;
    MessageButtons buttons;
    std::wstring text;
    unsigned steps;  // where it may show
};

const std::vector<OwnMessage>& OwnMessages() {
    static const std::vector<OwnMessage> messages = [] {
        using enum MessageKind;
        const MessageButtons ok = MessageButtons::Ok;
        std::vector<OwnMessage> all{
            {Information, ok, kPrompt, kStart},
            {Information, ok, kSaved, kSave},
            {Confirmation, MessageButtons::YesNo, kConfirm, kDefaultsWindows | kDefaultsOffice},
            {Warning, ok, std::wstring(kNotSaved) + kOfficeSaved, kSave},
            {Warning, ok, kNotChanged, kDefaultsWindows},
        };
        for (int slot = 0; slot < 5; ++slot) {
            const std::wstring name = SlotName(slot);
            all.push_back({ApplicationError, ok, InvalidType(name), kStart | kDefaultsWindows});
            all.push_back({ApplicationError, ok, FailedGet(name), kStart | kDefaultsWindows});
            all.push_back({Warning, ok, kRefused + FailedSet(name), kSave});
            all.push_back({ApplicationError, ok, FailedSet(name), kSave});
        }
        for (const wchar_t* name : {L"ItemSize", L"Name", L"Path"}) {
            all.push_back({ApplicationError, ok, InvalidType(name), kStart | kSwitch});
        }
        all.push_back({ApplicationError, ok, FailedGet(L"ItemSize"), kStart | kSwitch});
        all.push_back({ApplicationError, ok, FailedSet(L"ItemSize"), kStart | kSwitch});
        // The default error box ends this one with a full stop.
        for (const wchar_t* version : kVersions) {
            all.push_back({ApplicationError, ok,
                           L"Error Opening Key : \\" + PlacesKey(version) + L".",
                           kStart | kSwitch});
        }
        return all;
    }();
    return messages;
}

// ---------------------------------------------------------------------------------------------
// What the window shows.

struct WindowsRow {
    int csidl = -1;  // of the selected entry
    bool custom = false;
    std::wstring folder;
    bool operator==(const WindowsRow&) const = default;
};

struct OfficeRow {
    std::wstring name;
    std::wstring folder;
    bool operator==(const OfficeRow&) const = default;
};

struct Screen {
    std::array<WindowsRow, 5> windows;
    std::array<OfficeRow, 5> office;
    bool ticked = false;
};

Screen Capture(const MainWindowRig& rig) {
    ui::WindowsPage& windows = rig.windows();
    ui::OfficePage& office = rig.officeMade();
    Screen screen;
    for (int row = 0; row < 5; ++row) {
        screen.windows[row] = {rig.SelectedCsidl(row), windows.CustomBox(row).Checked(),
                               windows.Folder(row).Text()};
        screen.office[row] = {HwndGetText(office.NameEdit(row)), office.Folder(row).Text()};
    }
    screen.ticked = office.Switch().Checked();
    return screen;
}

void PrintTo(const WindowsRow& row, std::ostream* os) {
    *os << "CSIDL " << row.csidl << (row.custom ? ", custom \"" : ", list \"")
        << Utf8FromWide(row.folder.substr(0, 80)) << "\" (" << row.folder.size() << " chars)";
}

void PrintTo(const OfficeRow& row, std::ostream* os) {
    *os << '"' << Utf8FromWide(row.name.substr(0, 80)) << "\" / \""
        << Utf8FromWide(row.folder.substr(0, 80)) << "\" (" << row.name.size() << " / "
        << row.folder.size() << " chars)";
}

// Every character of 32 or less goes from both ends, as the Office store trims.
std::wstring Trimmed(const std::wstring& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && text[first] <= L' ') {
        ++first;
    }
    while (last > first && text[last - 1] <= L' ') {
        --last;
    }
    return text.substr(first, last - first);
}

// ---------------------------------------------------------------------------------------------
// What one step may change: keys it may create or delete, and for each value it may write the
// outcomes besides "as before". What it must have done when it reports success is required.

struct Allowance {
    std::set<std::wstring> creatable;
    std::vector<std::wstring> deletable;
    std::map<ValueKey, std::vector<std::optional<RegValue>>> outcomes;
    std::map<ValueKey, std::optional<RegValue>> required;
    std::vector<std::wstring> mustVanish;

    // The key and every key above it. The chain's root "" is in every snapshot, so allowing it
    // changes nothing.
    void Create(const std::wstring& key) {
        RegistryTree chain;
        AddKeyChain(chain, Fold(key));
        creatable.merge(chain.keys);
    }
    void Allow(const std::wstring& key, const std::wstring& name, std::optional<RegValue> outcome) {
        outcomes[{Fold(key), Fold(name)}].push_back(std::move(outcome));
    }
    void Require(const std::wstring& key, const std::wstring& name,
                 std::optional<RegValue> outcome) {
        required[{Fold(key), Fold(name)}] = std::move(outcome);
    }
};

void CheckChanges(const RegistryTree& before, const RegistryTree& after, const Allowance& allowed) {
    for (const std::wstring& key : before.keys) {
        if (after.keys.count(key) == 0 &&
            std::none_of(allowed.deletable.begin(), allowed.deletable.end(),
                         [&](const std::wstring& tree) { return AtOrBelow(key, Fold(tree)); })) {
            ADD_FAILURE() << "key deleted: " << Utf8FromWide(key);
        }
    }
    for (const std::wstring& key : after.keys) {
        if (before.keys.count(key) == 0 && allowed.creatable.count(key) == 0) {
            ADD_FAILURE() << "key created: " << Utf8FromWide(key);
        }
    }
    std::set<ValueKey> names;
    for (const auto& [where, value] : before.values) {
        names.insert(where);
    }
    for (const auto& [where, value] : after.values) {
        names.insert(where);
    }
    for (const ValueKey& where : names) {
        if (after.keys.count(where.first) == 0) {
            continue;  // gone with its key, which was checked above
        }
        const std::optional<RegValue> was = Lookup(before.values, where);
        const std::optional<RegValue> is = Lookup(after.values, where);
        if (was == is) {
            continue;
        }
        const auto outcomes = allowed.outcomes.find(where);
        if (outcomes != allowed.outcomes.end() &&
            std::find(outcomes->second.begin(), outcomes->second.end(), is) !=
                outcomes->second.end()) {
            continue;
        }
        ADD_FAILURE() << "value changed: " << Utf8FromWide(where.first) << " : "
                      << Utf8FromWide(where.second) << "\n  from " << Show(was) << "\n  to   "
                      << Show(is);
    }
    for (const auto& [where, value] : allowed.required) {
        const std::optional<RegValue> is = Lookup(after.values, where);
        if (is != value) {
            ADD_FAILURE() << "not written: " << Utf8FromWide(where.first) << " : "
                          << Utf8FromWide(where.second) << "\n  expected " << Show(value)
                          << "\n  found    " << Show(is);
        }
    }
    for (const std::wstring& key : allowed.mustVanish) {
        if (after.keys.count(Fold(key)) != 0) {
            ADD_FAILURE() << "key not deleted: " << Utf8FromWide(key);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Names the iteration and step when the process dies or stops, which gtest cannot report.

class Tripwire {
public:
    Tripwire() {
        previousFilter_ = SetUnhandledExceptionFilter(&Tripwire::OnCrash);
        watchdog_ = std::thread([this] { Watch(); });
    }
    ~Tripwire() {
        stop_ = true;
        watchdog_.join();
        SetUnhandledExceptionFilter(previousFilter_);
    }
    Tripwire(const Tripwire&) = delete;
    Tripwire& operator=(const Tripwire&) = delete;

    static void Set(const std::string& where) {
        std::snprintf(where_, sizeof where_, "%s", where.c_str());
        since_ = GetTickCount64();
    }

private:
    static LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
        std::fprintf(stderr, "\nhostile registry: exception %08lx during %s\n",
                     exception->ExceptionRecord->ExceptionCode, where_);
        std::fflush(stderr);
        return EXCEPTION_CONTINUE_SEARCH;
    }
    void Watch() {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (GetTickCount64() - since_ > kStepLimitMs) {
                std::fprintf(stderr, "\nhostile registry: no progress for %llu s during %s\n",
                             kStepLimitMs / 1000, where_);
                std::fflush(stderr);
                TerminateProcess(GetCurrentProcess(), 3);
            }
        }
    }

    static inline char where_[512] = "setting up";
    static inline std::atomic<ULONGLONG> since_{GetTickCount64()};
    std::atomic<bool> stop_{false};
    std::thread watchdog_;
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter_ = nullptr;
};

// What the iterations met, printed at the end so that a run shows what it covered.
using Tally = std::map<std::string, int>;

// ---------------------------------------------------------------------------------------------
// One iteration: a fresh private HKCU, planted; the window started, driven and closed.

class HostileRun {
public:
    HostileRun(uint64_t seed, int iteration, Tally& tally)
        : random_(seed), seed_(seed), iteration_(iteration), tally_(tally) {}

    // verbose: print what was planted, for an iteration replayed alone.
    void Go(bool verbose);

private:
    // ---- Planting ----
    void Plant();
    void PlantValue(const std::wstring& key, const std::wstring& name, const RegValue& value);
    bool Volatile(const std::wstring& key) const {
        return volatileParent_ && AtOrBelow(Fold(key), *volatileParent_);
    }
    // A key the program cannot open for writing, or create.
    bool Refused(const std::wstring& key) const {
        return readOnly_.count(Fold(key)) != 0 || (uncreatable_ && *uncreatable_ == Fold(key));
    }
    // A refused key at the key or above it: writing below may fail.
    bool RefusedOnChain(const std::wstring& key) const;
    // A read-only key at or below the tree: deleting the tree may stop short.
    bool Undeletable(const std::wstring& tree) const;
    bool OfficeRefused() const;
    // The bar's key read-only, as Windows has it: the program may not write the policy keys, and
    // a change of them asks for approval.
    bool Protected() const { return Windows() && readOnly_.count(Fold(kBar)) != 0; }

    // ---- Steps ----
    void Start();
    void Save();
    void Defaults(int page);
    void ClickSwitch();
    void Close();
    void Edit();

    void PrintPlanted(const RegistryTree& tree) const;
    // Adds the time since the step began to the step's total in the tally.
    void CountTime();
    void Enter(unsigned step);
    std::vector<ShownMessage> TakeMessages();
    // Each message is one of the program's own for the step; returns the application errors.
    std::vector<std::wstring> CheckOwn(const std::vector<ShownMessage>& shown, unsigned step);
    RegistryTree Snap() const { return Folded(sandbox_.Snapshot()); }
    bool Windows() const { return shell::IsWin2KOrLater(rig_.version); }

    // The Windows rows as a load from the tree leaves them; the error of the row it stops at.
    std::wstring ExpectWindowsLoad(const RegistryTree& tree, const Screen& before,
                                   std::array<WindowsRow, 5>& rows) const;
    void CheckWindowsRows(const std::array<WindowsRow, 5>& expected);
    // After a step that ran the Office switch's loop without an error.
    void CheckOfficePage(const RegistryTree& after, const Screen& before, bool loopRan);
    bool IsOfficeFailureReport(const std::wstring& text) const;

    HostileRandom random_;
    uint64_t seed_;
    int iteration_;
    Tally& tally_;

    RegistrySandbox sandbox_;
    bool scramble_ = false;
    std::optional<std::wstring> volatileParent_;  // folded
    std::optional<std::wstring> uncreatable_;     // folded
    std::set<std::wstring> readOnly_;             // folded

    // Declines every approval asked for; it outlives the window.
    ElevationStandIn elevation_;
    // No start counter planted: the iteration plants its own. After the sandbox: the window
    // closes before the sandbox goes.
    MainWindowRig rig_;
    unsigned step_ = 0;
    std::optional<::testing::ScopedTrace> trace_;  // names the step in every failure
    size_t elevations_ = 0;                        // approvals asked for so far
    ULONGLONG stepStarted_ = 0;
    int csidlOfFirstEntry_ = -1;
};

bool HostileRun::RefusedOnChain(const std::wstring& key) const {
    const std::wstring folded = Fold(key);
    const auto above = [&](const std::wstring& blocker) { return AtOrBelow(folded, blocker); };
    return std::any_of(readOnly_.begin(), readOnly_.end(), above) ||
           (uncreatable_ && above(*uncreatable_));
}

bool HostileRun::Undeletable(const std::wstring& tree) const {
    return std::any_of(readOnly_.begin(), readOnly_.end(),
                       [&](const std::wstring& key) { return AtOrBelow(key, Fold(tree)); });
}

// A Save's warning without the sentence of a declined approval that follows an Office report.
std::wstring WithoutNotSaved(const std::wstring& text) {
    const std::wstring after = std::wstring(L"\r\n\r\n") + kNotSaved;
    if (text.ends_with(after)) {
        return text.substr(0, text.size() - after.size());
    }
    return text == std::wstring(kNotSaved) + kOfficeSaved ? std::wstring() : text;
}

bool HostileRun::OfficeRefused() const {
    const std::wstring office = L"Software\\Microsoft\\Office";
    return Undeletable(office) || (uncreatable_ && AtOrBelow(*uncreatable_, Fold(office)));
}

void HostileRun::PlantValue(const std::wstring& key, const std::wstring& name,
                            const RegValue& value) {
    if (Volatile(key)) {
        return;  // below a volatile key nothing lasting can be created
    }
    sandbox_.Plant(scramble_ ? ScrambleCase(random_, key) : key,
                   scramble_ ? ScrambleCase(random_, name) : name, value.type, value.data);
}

void HostileRun::Plant() {
    scramble_ = random_.OneIn(6);
    const Hostility hostility = random_.OneIn(3) ? Hostility::Tame : Hostility::Wild;

    // A key that can be neither opened nor created needs a parent that does not exist yet.
    if (random_.OneIn(14)) {
        const std::wstring version = random_.Pick(kVersions);
        const std::wstring candidates[] = {kBar, PlacesKey(version),
                                           PlaceKey(version, static_cast<int>(random_.Below(5))),
                                           kCounterKey};
        const std::wstring key = random_.Pick(candidates);
        sandbox_.MakeUncreatable(key);
        uncreatable_ = Fold(key);
        volatileParent_ = Fold(key.substr(0, key.rfind(L'\\')));
        ++tally_["uncreatable key"];
    }

    struct Target {
        std::wstring key;
        std::wstring name;
        ValueRole role;
    };
    std::vector<std::vector<Target>> groups;  // by key: a whole key may be left out
    std::vector<Target> bar;
    for (int slot = 0; slot < 5; ++slot) {
        bar.push_back({kBar, SlotName(slot), ValueRole::WindowsPlace});
    }
    groups.push_back(bar);
    for (const wchar_t* version : kVersions) {
        groups.push_back({{PlacesKey(version), L"ItemSize", ValueRole::ItemSize}});
        for (int slot = 0; slot < 5; ++slot) {
            groups.push_back({{PlaceKey(version, slot), L"Name", ValueRole::PlaceName},
                              {PlaceKey(version, slot), L"Path", ValueRole::PlacePath}});
        }
    }
    groups.push_back({{kCounterKey, L"Start Counter", ValueRole::StartCounter},
                      {kCounterKey, L"InstallTime", ValueRole::InstallTime}});
    // Now and then one value of 1 MiB.
    const bool huge = random_.OneIn(10);
    const size_t hugeGroup = random_.Below(static_cast<uint32_t>(groups.size()));
    for (size_t g = 0; g < groups.size(); ++g) {
        if (random_.OneIn(4)) {
            continue;
        }
        const size_t hugeTarget = random_.Below(static_cast<uint32_t>(groups[g].size()));
        for (size_t t = 0; t < groups[g].size(); ++t) {
            const Target& target = groups[g][t];
            const bool thisHuge = huge && g == hugeGroup && t == hugeTarget;
            const std::optional<RegValue> value =
                HostileValue(random_, target.role, thisHuge ? Hostility::Huge : hostility);
            if (value) {
                PlantValue(target.key, target.name, *value);
                tally_[thisHuge ? "1 MiB value" : "value planted"] += 1;
            }
        }
    }

    // Neighbours: values and keys beside and below the program's that it must leave alone
    // (or delete with their tree, where it deletes).
    if (random_.OneIn(3)) {
        const int count = 1 + static_cast<int>(random_.Below(6));
        for (int i = 0; i < count; ++i) {
            const std::wstring version = random_.Pick(kVersions);
            const int slot = static_cast<int>(random_.Below(5));
            const ValueKey neighbours[] = {
                {kBar, L"Place5"},
                {kBar, L"Other"},
                {kBar, L""},
                {kBar + L"\\Below", L"Place0"},
                {kComdlg, L"NoPlacesBar"},
                {kComdlg + L"\\Other", L"Place0"},
                {PlacesKey(version), L"ItemSize2"},
                {PlacesKey(version), L""},
                {PlacesKey(version) + L"\\StandardPlaces\\Desktop", L"Show"},
                {PlaceKey(version, slot), L"View"},
                {PlaceKey(version, slot) + L"\\Below", L"Path"},
                {UserPlacesKey(version) + L"\\Place5", L"Name"},
                {UserPlacesKey(version), L"Path"},
                {PlacesKey(L"13.0"), L"ItemSize"},
                {PlaceKey(L"8.0", slot), L"Path"},
                {kCounterKey, L"Other"},
                {L"Software\\Quorvatex\\Lumendock\\Other", L"Start Counter"},
                {L"Software\\Other", L"Place0"},
            };
            const ValueKey& where = random_.Pick(neighbours);
            std::optional<RegValue> value =
                HostileValue(random_, ValueRole::Neighbour, Hostility::Wild);
            PlantValue(where.first, where.second, value ? *value : TextValue(L"kept"));
            ++tally_["neighbour planted"];
        }
    }

    // Keys that open for reading only; last, since nothing can be planted into them afterwards.
    if (random_.OneIn(7)) {
        std::set<std::wstring> chosen;
        const int count = random_.OneIn(4) ? 2 : 1;
        for (int i = 0; i < count; ++i) {
            const std::wstring version = random_.Pick(kVersions);
            const int slot = static_cast<int>(random_.Below(5));
            const std::wstring candidates[] = {
                kBar,
                kBar + L"\\Locked",
                PlacesKey(version),
                UserPlacesKey(version),
                PlaceKey(version, slot),
                PlaceKey(version, slot) + L"\\Locked",
                kCounterKey,
                L"Software\\Quorvatex\\Lumendock",
            };
            const std::wstring& key = random_.Pick(candidates);
            if (!Volatile(key)) {
                chosen.insert(key);
            }
        }
        // The deepest first: a key cannot be created below one that is already read-only.
        std::vector<std::wstring> ordered(chosen.begin(), chosen.end());
        std::sort(ordered.begin(), ordered.end(),
                  [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
        for (const std::wstring& key : ordered) {
            sandbox_.MakeReadOnly(key);
            readOnly_.insert(Fold(key));
            ++tally_["read-only key"];
        }
    }
}

void HostileRun::CountTime() {
    const ULONGLONG now = GetTickCount64();
    if (step_ != 0) {
        tally_[std::string("ms in ") + StepName(step_)] += static_cast<int>(now - stepStarted_);
    }
    stepStarted_ = now;
}

void HostileRun::Enter(unsigned step) {
    CountTime();
    step_ = step;
    char where[200];
    std::snprintf(where, sizeof where,
                  "%s in iteration %d (replay it alone with LUMENDOCK_HOSTILE_SEED=0x%llx "
                  "LUMENDOCK_HOSTILE_ITERATIONS=1)",
                  StepName(step), iteration_, static_cast<unsigned long long>(seed_));
    Tripwire::Set(where);
    trace_.reset();
    trace_.emplace(__FILE__, __LINE__, StepName(step));
    rig_.dialogs.shown.clear();
}

std::vector<ShownMessage> HostileRun::TakeMessages() {
    std::vector<ShownMessage> shown = std::move(rig_.dialogs.shown);
    rig_.dialogs.shown.clear();
    return shown;
}

bool HostileRun::IsOfficeFailureReport(const std::wstring& text) const {
    // Each failed row in turn: which place, which Office, and the system's reason.
    const std::wstring reasons[] = {SystemErrorText(ERROR_ACCESS_DENIED),
                                    SystemErrorText(ERROR_CHILD_MUST_BE_VOLATILE)};
    const std::wstring versions[] = {L"Office 2000 (9.0)", L"Office XP (10.0)",
                                     L"Office 2003 (11.0)", L"Office 2007 (12.0)"};
    size_t at = 0;
    int entries = 0;
    for (int row = 0; row < 5 && at < text.size(); ++row) {
        const std::wstring name = Trimmed(HwndGetText(rig_.officeMade().NameEdit(row)));
        if (name.empty() || Trimmed(rig_.officeMade().Folder(row).Text()).empty()) {
            continue;  // a blank row is not saved, so it cannot fail
        }
        const std::wstring head = L"The Office place \"" + name + L"\" in row " +
                                  std::to_wstring(row + 1) + L" could not be saved for ";
        if (text.compare(at, head.size(), head) != 0) {
            continue;
        }
        size_t next = std::wstring::npos;
        for (const std::wstring& version : versions) {
            for (const std::wstring& reason : reasons) {
                const std::wstring entry = head + version + L".\r\n" + reason;
                if (text.compare(at, entry.size(), entry) == 0) {
                    next = at + entry.size();
                }
            }
        }
        if (next == std::wstring::npos) {
            return false;
        }
        ++entries;
        at = next;
        if (at < text.size()) {
            if (text.compare(at, 4, L"\r\n\r\n") != 0) {
                return false;
            }
            at += 4;
        }
    }
    return entries > 0 && at == text.size();
}

std::vector<std::wstring> HostileRun::CheckOwn(const std::vector<ShownMessage>& shown,
                                               unsigned step) {
    std::vector<std::wstring> errors;
    for (const ShownMessage& message : shown) {
        const bool report = message.text.rfind(L"The Office place", 0) == 0;
        ++tally_[report ? "Office places reported" : Utf8FromWide(message.text.substr(0, 40))];
        const auto& own = OwnMessages();
        const bool known =
            std::any_of(own.begin(), own.end(),
                        [&](const OwnMessage& m) {
                            return (m.steps & step) != 0 && m.kind == message.kind &&
                                   m.buttons == message.buttons && m.text == message.text;
                        }) ||
            (step == kSave && message.kind == MessageKind::Warning &&
             message.buttons == MessageButtons::Ok &&
             IsOfficeFailureReport(WithoutNotSaved(message.text)));
        EXPECT_TRUE(known) << "not one of the program's messages for this step: " << message;
        if (message.kind == MessageKind::ApplicationError) {
            errors.push_back(message.text);
        }
    }
    return errors;
}

std::wstring HostileRun::ExpectWindowsLoad(const RegistryTree& tree, const Screen& before,
                                           std::array<WindowsRow, 5>& rows) const {
    rows = before.windows;
    // A bar that may only be read (as Windows keeps it for a user) reads as any other.
    for (int row = 0; row < 5; ++row) {
        WindowsRow& shown = rows[row];
        shown.csidl = csidlOfFirstEntry_;
        shown.folder.clear();
        const Read read = ReadSlot(ValueIn(tree, kBar, SlotName(row)), SlotName(row));
        if (!read.error.empty()) {
            return read.error;
        }
        if (read.number == -1) {
            shown.custom = !read.text.empty();
            shown.folder = read.text;
            continue;
        }
        const bool listed = std::any_of(
            shell::kSpecialFolderChoices.begin(), shell::kSpecialFolderChoices.end(),
            [&](const shell::SpecialFolderChoice& e) { return e.csidl == read.number; });
        if (listed) {
            shown.csidl = read.number;
            shown.custom = false;
        }
        // A number of no listed folder: the first entry, and the Custom box as it was.
    }
    return L"";
}

void HostileRun::CheckWindowsRows(const std::array<WindowsRow, 5>& expected) {
    const Screen now = Capture(rig_);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(now.windows[row], expected[row]) << "Windows row " << row;
    }
}

void HostileRun::CheckOfficePage(const RegistryTree& after, const Screen& before, bool loopRan) {
    const Screen now = Capture(rig_);
    for (int row = 0; row < 5; ++row) {
        OfficeRow expected = before.office[row];
        if (now.ticked) {
            // Loaded from Office 2000 alone; a place key that does not open reads as empty.
            const std::wstring key = PlaceKey(L"9.0", row);
            const bool readable = readOnly_.count(Fold(key)) == 0;
            const Read path = readable ? ReadText(ValueIn(after, key, L"Path"), L"Path") : Read{};
            const Read name = readable ? ReadText(ValueIn(after, key, L"Name"), L"Name") : Read{};
            EXPECT_TRUE(path.error.empty() && name.error.empty())
                << "row " << row << " loaded without the box for "
                << Utf8FromWide(path.error + name.error);
            expected = {name.text, path.text};
        }
        EXPECT_EQ(now.office[row], expected) << "Office row " << row;
    }
    if (!loopRan || OfficeRefused()) {
        return;
    }
    // The switch's loop ends with the switch written to all four versions, or taken from all.
    for (const wchar_t* version : kVersions) {
        const std::optional<RegValue> switchValue = ValueIn(after, PlacesKey(version), L"ItemSize");
        EXPECT_EQ(switchValue, now.ticked ? std::optional<RegValue>(DwordValue(0)) : std::nullopt)
            << "ItemSize of " << Utf8FromWide(version) << " with the switch "
            << (now.ticked ? "ticked" : "cleared") << ": " << Show(switchValue);
    }
}

// ---- Steps ----

void HostileRun::Start() {
    Enter(kStart);
    const RegistryTree before = Snap();
    const Screen blank{};

    rig_.OpenWindow();
    if (::testing::Test::HasFatalFailure()) {
        return;  // the window was not created
    }

    const RegistryTree after = Snap();
    const std::vector<ShownMessage> shown = TakeMessages();
    const std::vector<std::wstring> errors = CheckOwn(shown, kStart);

    // The start counter: up by one, the install time set when it was not.
    Allowance allowed;
    const int32_t counter = ReadExactly<int32_t>(before, L"Start Counter");
    const RegValue counted = DwordValue(static_cast<uint32_t>(counter) + 1);
    allowed.Create(kCounterKey);
    allowed.Allow(kCounterKey, L"Start Counter", counted);
    const bool counterWritable = !RefusedOnChain(kCounterKey);
    if (counterWritable) {
        allowed.Require(kCounterKey, L"Start Counter", counted);
    }
    if (ReadExactly<double>(before, L"InstallTime") == 0.0) {
        const Bytes now = DoubleBytes(rig_.localTime);
        allowed.Allow(kCounterKey, L"InstallTime", RegValue{REG_BINARY, now});
        if (counterWritable) {
            allowed.Require(kCounterKey, L"InstallTime", RegValue{REG_BINARY, now});
        }
    }
    // The four Places keys; the switch written or taken.
    for (const wchar_t* version : kVersions) {
        allowed.Create(PlacesKey(version));
        allowed.Allow(PlacesKey(version), L"ItemSize", DwordValue(0));
        allowed.Allow(PlacesKey(version), L"ItemSize", std::nullopt);
    }
    CheckChanges(before, after, allowed);

    // The first start asks for a donation and opens the page; the second opens it silently.
    const bool first = counter == 0;
    const bool second = ReadExactly<int32_t>(after, L"Start Counter") == 2;
    EXPECT_EQ(!shown.empty() && shown.front().text == kPrompt, first)
        << "the donation prompt with the counter at " << counter;
    EXPECT_EQ(rig_.links.calls.size(), static_cast<size_t>((first ? 1 : 0) + (second ? 1 : 0)));
    for (size_t i = 0; i < rig_.links.calls.size(); ++i) {
        EXPECT_EQ(rig_.links.calls[i].link, ui::DonationLink(rig_.linkSettings))
            << "link opened " << i + 1;
    }
    EXPECT_LE(errors.size(), 1u) << "one error ends the start-up";
    EXPECT_LE(shown.size(), first ? 2u : 1u);
    tally_[first ? "first start" : "later start"] += 1;

    if (Windows()) {
        csidlOfFirstEntry_ = shell::SpecialFolderAt(rig_.windows().FolderList(0), 0) != nullptr
                                 ? shell::SpecialFolderAt(rig_.windows().FolderList(0), 0)->csidl
                                 : -1;
        std::array<WindowsRow, 5> rows;
        Screen laidOut;
        for (WindowsRow& row : laidOut.windows) {
            row.csidl = csidlOfFirstEntry_;
        }
        const std::wstring windowsError = ExpectWindowsLoad(before, laidOut, rows);
        CheckWindowsRows(rows);
        if (!windowsError.empty()) {
            EXPECT_EQ(errors, std::vector<std::wstring>{windowsError})
                << "the Windows page stops the start-up at its first bad slot";
            tally_["start-up stopped on the Windows page"] += 1;
            return;
        }
    }
    for (const std::wstring& error : errors) {
        EXPECT_EQ(error.find(L"'Place"), std::wstring::npos)
            << "the Windows page read without fault, yet: " << Utf8FromWide(error);
    }
    if (errors.empty()) {
        CheckOfficePage(after, blank, true);
        tally_[rig_.officeMade().Switch().Checked() ? "started, Office on" : "started, Office off"]++;
    } else {
        tally_["start-up stopped on the Office page"] += 1;
    }
}

void HostileRun::Save() {
    Enter(kSave);
    const RegistryTree before = Snap();
    const Screen screen = Capture(rig_);
    const DialogOptions options = Windows() ? rig_.options().ShownOptions() : DialogOptions{};
    // Save writes only the pages changed since they were loaded, and leaves the others alone.
    const bool windowsChanged = Windows() && rig_.windows().Changed();
    const bool optionsChanged = Windows() && rig_.options().Changed();
    const bool officeChanged = rig_.office().Changed();
    rig_.Click(rig_.form->ribbon().Button(ui::kIdSave));
    const RegistryTree after = Snap();
    const std::vector<ShownMessage> shown = TakeMessages();
    CheckOwn(shown, kSave);

    const bool saved = shown.size() == 1 && shown[0].text == kSaved;
    // Declined, the policy values stay; saved, they were there already.
    const bool protectedKeys = Protected();
    Allowance allowed;
    if (windowsChanged) {
        if (!protectedKeys) {
            allowed.Create(kBar);
        }
        for (int row = 0; row < 5; ++row) {
            const WindowsRow& r = screen.windows[row];
            RegValue value = DwordValue(static_cast<uint32_t>(r.custom ? -1 : r.csidl));
            if (r.custom && !r.folder.empty()) {
                value = TextValue(r.folder.back() == L'\\' ? r.folder : r.folder + L'\\');
            }
            if (!protectedKeys) {
                allowed.Allow(kBar, SlotName(row), value);
            }
            if (saved) {
                allowed.Require(kBar, SlotName(row), value);
            }
        }
    }
    if (optionsChanged) {
        // The file dialogs' switches after the places: 1 when ticked, gone when cleared.
        for (size_t i = 0; i < kDialogOptionCount; ++i) {
            const std::optional<RegValue> value =
                options[i] ? std::optional<RegValue>(DwordValue(1)) : std::nullopt;
            if (!protectedKeys) {
                allowed.Allow(kComdlg, kDialogOptions[i].valueName, value);
            }
            if (saved) {
                allowed.Require(kComdlg, kDialogOptions[i].valueName, value);
            }
        }
    }
    for (int row = 0; row < 5 && officeChanged; ++row) {
        const OfficeRow& r = screen.office[row];
        const std::wstring name = Trimmed(r.name);
        if (name.empty() || Trimmed(r.folder).empty()) {
            continue;  // blank rows never clear a place
        }
        std::wstring path = r.folder;
        if (path.back() == L'\\') {
            path.pop_back();
        }
        for (const wchar_t* version : kVersions) {
            allowed.Create(PlaceKey(version, row));
            allowed.Allow(PlaceKey(version, row), L"Name", TextValue(name));
            allowed.Allow(PlaceKey(version, row), L"Path", TextValue(path));
            if (saved) {
                allowed.Require(PlaceKey(version, row), L"Name", TextValue(name));
                allowed.Require(PlaceKey(version, row), L"Path", TextValue(path));
            }
        }
    }
    CheckChanges(before, after, allowed);

    // Success alone, a refused Places Bar (the store's warning, then the default box), or the
    // report of the Office places that failed.
    const bool refused = shown.size() == 2 && shown[0].kind == MessageKind::Warning &&
                         shown[0].text == kRefused + shown[1].text &&
                         shown[1].kind == MessageKind::ApplicationError;
    const bool reported = shown.size() == 1 && shown[0].kind == MessageKind::Warning;
    const bool declined = reported && shown[0].text != WithoutNotSaved(shown[0].text);
    EXPECT_TRUE(saved || refused || reported) << ::testing::PrintToString(shown);
    const bool unchanged = !windowsChanged && !optionsChanged && !officeChanged;
    EXPECT_TRUE(saved || !unchanged) << "nothing to write, and yet " << ::testing::PrintToString(shown);
    // The bar refuses only when its key does, and asks for approval instead where it may not be
    // written.
    EXPECT_EQ(refused, windowsChanged && Refused(kBar) && !protectedKeys)
        << ::testing::PrintToString(shown);
    EXPECT_EQ(elevation_.calls.size(), elevations_ + (declined ? 1 : 0));
    EXPECT_TRUE(!declined || protectedKeys);
    elevations_ = elevation_.calls.size();
    tally_[unchanged  ? "saved, nothing changed"
           : saved    ? "saved"
           : refused  ? "save refused"
           : declined ? "save declined"
                      : "save reported Office places"] += 1;
}

void HostileRun::Defaults(int page) {
    rig_.form->SetActivePage(page);
    // Without a Windows page the Office page is the one shown.
    const unsigned step =
        rig_.form->ActivePageTag() == ui::kWindowsPageTag ? kDefaultsWindows : kDefaultsOffice;
    Enter(step);
    const RegistryTree before = Snap();
    const Screen screen = Capture(rig_);
    const bool yes = !random_.OneIn(5);
    rig_.dialogs.answers = {yes ? MessageResult::Yes : MessageResult::No};
    rig_.Click(rig_.form->ribbon().Button(ui::kIdDefaults));
    const RegistryTree after = Snap();
    const std::vector<ShownMessage> shown = TakeMessages();
    const std::vector<std::wstring> errors = CheckOwn(shown, step);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].text, kConfirm);
    tally_[std::string(StepName(step)) + (yes ? ", yes" : ", no")] += 1;

    Allowance allowed;
    if (!yes) {
        EXPECT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
        CheckChanges(before, after, allowed);
        return;
    }
    if (step == kDefaultsWindows && Protected()) {
        // Declined: nothing changes, and the rows keep what they showed.
        CheckChanges(before, after, allowed);
        CheckWindowsRows(screen.windows);
        EXPECT_EQ(shown, (std::vector<ShownMessage>{
                             {MessageKind::Confirmation, kConfirm, MessageButtons::YesNo},
                             {MessageKind::Warning, kNotChanged, MessageButtons::Ok}}));
        EXPECT_EQ(elevation_.calls.size(), ++elevations_);
        return;
    }
    if (step == kDefaultsWindows) {
        allowed.deletable.push_back(kBar);
        if (!Undeletable(kBar)) {
            allowed.mustVanish.push_back(kBar);
        }
        CheckChanges(before, after, allowed);
        std::array<WindowsRow, 5> rows;
        const std::wstring error = ExpectWindowsLoad(after, screen, rows);
        CheckWindowsRows(rows);
        EXPECT_EQ(errors,
                  error.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{error});
        return;
    }
    for (const wchar_t* version : kVersions) {
        for (int slot = 0; slot < 5; ++slot) {
            allowed.deletable.push_back(PlaceKey(version, slot));
            if (!Undeletable(PlaceKey(version, slot))) {
                allowed.mustVanish.push_back(PlaceKey(version, slot));
            }
        }
        if (screen.ticked) {
            // The switch is cleared, and its handler takes it from every version.
            allowed.Create(PlacesKey(version));
            allowed.Allow(PlacesKey(version), L"ItemSize", std::nullopt);
        }
    }
    CheckChanges(before, after, allowed);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(shown);
    EXPECT_FALSE(rig_.officeMade().Switch().Checked());
    if (errors.empty()) {
        CheckOfficePage(after, screen, screen.ticked);
    }
}

void HostileRun::ClickSwitch() {
    rig_.form->SetActivePage(ui::kOfficePageTag);
    Enter(kSwitch);
    const RegistryTree before = Snap();
    const Screen screen = Capture(rig_);
    rig_.Click(rig_.officeMade().Switch().Handle());
    const RegistryTree after = Snap();
    const std::vector<ShownMessage> shown = TakeMessages();
    const std::vector<std::wstring> errors = CheckOwn(shown, kSwitch);
    EXPECT_LE(shown.size(), 1u) << ::testing::PrintToString(shown);

    Allowance allowed;
    for (const wchar_t* version : kVersions) {
        allowed.Create(PlacesKey(version));
        allowed.Allow(PlacesKey(version), L"ItemSize", DwordValue(0));
        allowed.Allow(PlacesKey(version), L"ItemSize", std::nullopt);
    }
    CheckChanges(before, after, allowed);
    if (errors.empty()) {
        CheckOfficePage(after, screen, true);
    }
    tally_["switch clicked"] += 1;
}

void HostileRun::Close() {
    Enter(kDestroy);
    const RegistryTree before = Snap();
    rig_.form.reset();
    EXPECT_EQ(Snap(), before) << "closing the window writes nothing";
    EXPECT_TRUE(TakeMessages().empty());
    CountTime();
}

// An edit of the rows, as a user makes it; a click on the Office switch is a step of its own.
void HostileRun::Edit() {
    const int row = static_cast<int>(random_.Below(5));
    switch (random_.Below(8)) {
        case 0:
        case 1:
            if (Windows()) {
                const HWND combo = rig_.windows().FolderList(row);
                const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
                if (count > 0) {
                    SelectEntry(combo,
                                static_cast<int>(random_.Below(static_cast<uint32_t>(count))));
                }
            }
            break;
        case 2:
            if (Windows()) {
                rig_.form->SetActivePage(ui::kWindowsPageTag);
                rig_.Click(rig_.windows().CustomBox(row).Handle());
            }
            break;
        case 3:
            rig_.windows().Folder(row).SetText(HostileText(random_));
            break;
        case 4:
            HwndSetText(rig_.officeMade().NameEdit(row), HostileText(random_));
            break;
        case 5:
            // A whole row, so that more rows are saved.
            HwndSetText(rig_.officeMade().NameEdit(row), HostileText(random_));
            rig_.officeMade().Folder(row).SetText(HostileText(random_));
            break;
        case 6:
            rig_.officeMade().Folder(row).SetText(HostileText(random_));
            break;
        default:
            ClickSwitch();
            break;
    }
    PumpMessages(rig_.form.get());
}

// Every value in full (a 1 MiB one in part), so that a fault can be reported byte for byte.
void HostileRun::PrintPlanted(const RegistryTree& tree) const {
    std::cout << "planted, " << (Windows() ? "with" : "without") << " a Windows page:\n";
    for (const auto& [where, value] : tree.values) {
        std::cout << "  " << Utf8FromWide(where.first) << " : \"" << Utf8FromWide(where.second)
                  << "\" type " << value.type << ", " << value.data.size() << " bytes:";
        const size_t shown = std::min<size_t>(value.data.size(), 4096);
        for (size_t i = 0; i < shown; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", value.data[i]);
            std::cout << hex;
        }
        std::cout << (shown < value.data.size() ? " ...\n" : "\n");
    }
}

void HostileRun::Go(bool verbose) {
    const std::pair<std::optional<shell::WindowsVersion>, int> versions[] = {
        {shell::WindowsVersion{VER_PLATFORM_WIN32_NT, 5, 1}, 14},       // XP
        {shell::WindowsVersion{VER_PLATFORM_WIN32_NT, 6, 1}, 2},        // 7
        {shell::WindowsVersion{VER_PLATFORM_WIN32_WINDOWS, 4, 10}, 1},  // 98: no Windows page
        {std::nullopt, 1},                                              // the system will not say
    };
    uint32_t pick = random_.Below(18);
    for (const auto& [version, weight] : versions) {
        if (pick < static_cast<uint32_t>(weight)) {
            rig_.version = version;
            break;
        }
        pick -= static_cast<uint32_t>(weight);
    }

    Enter(kPlant);
    Plant();
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    if (verbose) {
        PrintPlanted(sandbox_.Snapshot());
        for (const std::wstring& key : readOnly_) {
            std::cout << "  read-only: " << Utf8FromWide(key) << "\n";
        }
        if (uncreatable_) {
            std::cout << "  uncreatable: " << Utf8FromWide(*uncreatable_) << "\n";
        }
        std::cout.flush();
    }
    Start();
    if (::testing::Test::HasFatalFailure() || rig_.form == nullptr) {
        return;
    }
    // Whatever the loading met, what it left shown is what was loaded: nothing to ask about.
    EXPECT_FALSE(rig_.form->HasUnsavedChanges());
    // Save and the two Defaults in a random order, with edits between.
    unsigned steps[] = {kSave, kDefaultsWindows, kDefaultsOffice};
    for (int i = 2; i > 0; --i) {
        std::swap(steps[i], steps[random_.Below(static_cast<uint32_t>(i + 1))]);
    }
    for (unsigned step : steps) {
        for (uint32_t edits = random_.Below(4); edits > 0; --edits) {
            Edit();
        }
        if (step == kSave) {
            Save();
        } else {
            Defaults(step == kDefaultsWindows ? ui::kWindowsPageTag : ui::kOfficePageTag);
        }
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    Close();
}

uint64_t FromEnvironment(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    return std::strtoull(text, nullptr, 0);
}

TEST(HostileRegistry, EveryStepShowsOnlyItsOwnMessagesAndWritesOnlyWhereItMay) {
    const uint64_t seed = FromEnvironment("LUMENDOCK_HOSTILE_SEED", kDefaultSeed);
    const int iterations =
        static_cast<int>(FromEnvironment("LUMENDOCK_HOSTILE_ITERATIONS", kDefaultIterations));
    Tripwire tripwire;
    Tally tally;
    const auto started = std::chrono::steady_clock::now();
    uint64_t iterationSeed = seed;
    int done = 0;
    for (; done < iterations; ++done, iterationSeed = NextIterationSeed(iterationSeed)) {
        char trace[200];
        std::snprintf(trace, sizeof trace,
                      "iteration %d of seed 0x%llx; replay it alone with "
                      "LUMENDOCK_HOSTILE_SEED=0x%llx LUMENDOCK_HOSTILE_ITERATIONS=1",
                      done, static_cast<unsigned long long>(seed),
                      static_cast<unsigned long long>(iterationSeed));
        SCOPED_TRACE(trace);
        HostileRun(iterationSeed, done, tally).Go(iterations == 1);
        if (::testing::Test::HasFailure()) {
            ++done;
            break;  // one iteration's failures are enough to read
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "hostile registry: " << done << " iterations of seed 0x" << std::hex << seed
              << std::dec << " in " << seconds << " s\n";
    for (const auto& [what, count] : tally) {
        std::cout << "  " << count << " x " << what << "\n";
    }
}

}  // namespace
}  // namespace lumendock::test
