// The five extra places of the Office 2000-2007 file dialogs. Places are read from Office 9.0
// alone and written, switched and reset in all four versions, always in the order of the list.
#pragma once
#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "store/Registry.h"

namespace lumendock {

struct OfficeVersion {
    const wchar_t* key;   // the version's registry name, "9.0"
    const wchar_t* name;  // as users know it, "Office 2000"
};

inline constexpr std::array<OfficeVersion, 4> kOfficeVersions = {{
    {L"9.0", L"Office 2000"},
    {L"10.0", L"Office XP"},
    {L"11.0", L"Office 2003"},
    {L"12.0", L"Office 2007"},
}};

// The switch of the five places: REG_DWORD 0 is on, anything else or nothing is off.
inline constexpr wchar_t kItemSize[] = L"ItemSize";

// "\Software\Microsoft\Office\<version>\Common\Open Find\Places".
std::wstring OfficePlacesKey(std::wstring_view version);
// The key of one place below the version's Places key; slotName is "Place0".."Place4".
std::wstring OfficePlaceKey(std::wstring_view version, std::wstring_view slotName);

struct OfficePlace {
    std::wstring name;
    std::wstring path;
};

// A place that could not be written into one version; the versions after it were not tried.
struct OfficeWriteFailure {
    int slot = 0;
    std::wstring name;  // as it was to be stored, trimmed
    OfficeVersion version{};
    LONG error = ERROR_SUCCESS;
};

// What the user is told about a failed place: which place, which Office, and the system's reason.
std::wstring DescribeOfficeWriteFailure(const OfficeWriteFailure& failure);

// Reads and writes through the accessor and tells nobody: what went wrong is thrown or returned
// to the page or command line that asked.
class OfficePlacesStore {
public:
    explicit OfficePlacesStore(Registry& registry) : registry_(registry) {}

    // One version's switch. Creates the Places key when absent; a key that can be neither opened
    // nor created reads as off, and then *unopened, when asked for, says why (it is left as it
    // is otherwise). An "ItemSize" of another type throws the accessor's read error.
    bool IsOfficeSwitchOn(std::wstring_view placesKey, LONG* unopened = nullptr);

    // Writes REG_DWORD 0, creating the key. Throws "Error Opening Key : " + keyPath when the key
    // can be neither opened nor created, or the accessor's error when the write fails.
    void WriteRegZero(std::wstring_view keyPath, std::wstring_view valueName);
    // Deletes the value when the key opens; creates nothing and throws nothing. ERROR_SUCCESS
    // when the value went or was not there (nor its key); otherwise why it stays.
    LONG DeleteRegValue(std::wstring_view keyPath, std::wstring_view valueName);

    // One place from Office 9.0; empty texts where it has none. Creates nothing. Throws the
    // accessor's error for a Path or Name of another type.
    OfficePlace ReadOfficePlace(int slot);

    // Writes the place into the four versions in order when neither name nor path is blank: the
    // name trimmed, the path less one trailing backslash. Stops at the first version that fails
    // and returns it, leaving the later versions as they were.
    std::optional<OfficeWriteFailure> WriteOfficePlace(int slot, const std::wstring& path,
                                                       const std::wstring& name);

    // Deletes the five place keys of every version, each with everything below it; throws
    // nothing. ERROR_SUCCESS when none stays; otherwise why the last that stays does.
    LONG ResetOfficePlaces();

    // The switch is on when any version has it on; the walk stops at the first that does.
    // *unopened as IsOfficeSwitchOn's, for the last version whose key did not open.
    bool DetectOfficeSwitch(LONG* unopened = nullptr);
    // "ItemSize" = 0 into every version; the first failure stops the walk and is thrown.
    void SwitchOfficePlacesOn();
    // "ItemSize" deleted from every version that has its Places key; as DeleteRegValue, why the
    // last that stays does.
    LONG SwitchOfficePlacesOff();

private:
    Registry& registry_;
};

// The Defaults of the Office places, with or without a window: the five place keys of every
// version go. The switch is left as it is; the Office page switches it off through its box. Why
// a key stays, as ResetOfficePlaces.
LONG RestoreOfficePlacesDefaults(Registry& registry);

}  // namespace lumendock
