// The folders the shell knows by number (CSIDL) that the Places Bar may show, and the lists on the
// Windows page that offer them, every entry drawn with its folder's icon.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Gdi.h"

namespace lumendock::shell {

// An item whose icon has not been asked for yet: no icon is drawn for it.
inline constexpr int32_t kIconNotLookedUp = -2;

// What a folder list keeps with each of its names.
struct SpecialFolder {
    int32_t csidl = 0;
    // In the icon list the lookup fills; -1 when the shell has none, kIconNotLookedUp before
    // IconIndexOf.
    int32_t iconIndex = -1;
    std::wstring displayName;
};

struct SpecialFolderChoice {
    const wchar_t* displayName;
    int32_t csidl;
};

// Added in this order; each list shows them sorted by name. The program's own names, the same on
// a translated system.
inline constexpr std::array<SpecialFolderChoice, 18> kSpecialFolderChoices{{
    {L"Network Neighborhood", 18},  // CSIDL_NETWORK
    {L"Favorites", 6},              // CSIDL_FAVORITES
    {L"My Computer", 17},           // CSIDL_DRIVES
    {L"My Documents", 5},           // CSIDL_PERSONAL
    {L"Recent", 8},                 // CSIDL_RECENT
    {L"History", 34},               // CSIDL_HISTORY
    {L"Desktop", 0},                // CSIDL_DESKTOP
    {L"Recycle Bin", 10},           // CSIDL_BITBUCKET
    {L"Send To", 9},                // CSIDL_SENDTO
    {L"Printers", 4},               // CSIDL_PRINTERS
    {L"Start Menu", 11},            // CSIDL_STARTMENU
    {L"Startup", 7},                // CSIDL_STARTUP
    {L"Programs", 2},               // CSIDL_PROGRAMS
    {L"My Pictures", 39},           // CSIDL_MYPICTURES
    {L"My Videos", 14},             // CSIDL_MYVIDEO
    {L"My Music", 13},              // CSIDL_MYMUSIC
    {L"Network Places", 19},        // CSIDL_NETHOOD
    {L"Internet", 1},               // CSIDL_INTERNET
}};

// Looks up a special folder's small icon: its index in an image list (-1 for none).
using IconIndexLookup = std::function<int32_t(int32_t csidl)>;
// The shell's small icon of each folder asked for, at the size of icons (see
// SpecialFolderSmallIcon), added to them; answers its index there, -1 when the shell gives none.
IconIndexLookup ExtractingIconLookup(HIMAGELIST icons, HWND owner);
// An empty list for ExtractingIconLookup, of the kind of the shell's small icons, size × size
// pixels (0: their size).
UniqueImageList CreateFolderIconList(int size = 0);
// Asks lookup once per folder and answers again from what it said: the five lists of a start
// share one set of answers.
IconIndexLookup RememberingLookup(IconIndexLookup lookup);

// Owns the items of the folder lists; the lists only point at them.
using SpecialFolderItems = std::vector<std::unique_ptr<SpecialFolder>>;

// Adds one entry at its sorted place with a new item attached. Throws when the list refuses it.
void AddSpecialFolder(HWND combo, int32_t csidl, const std::wstring& displayName,
                      const IconIndexLookup& iconIndexOf, SpecialFolderItems& items);
// Adds every folder of the choices and selects the first entry.
void FillFolderList(HWND combo, const IconIndexLookup& iconIndexOf, SpecialFolderItems& items);
// The same with no icon looked up: a closed list shows only one entry, and each folder is located
// and its icon taken only when IconIndexOf asks, as an entry is drawn.
void FillFolderListUnlooked(HWND combo, SpecialFolderItems& items);
// The item's icon index: asked of lookup the first time, then kept in the item.
int32_t IconIndexOf(SpecialFolder& item, const IconIndexLookup& lookup);

// The item of entry index, or null for an entry without one (or no such entry).
SpecialFolder* SpecialFolderAt(HWND combo, int index);

// Detaches every item from the list's entries (the entries stay); the items themselves are freed
// by their owner.
void DetachSpecialFolders(HWND combo);

// The path given when asking for the system image lists on that version.
std::wstring SystemImageListPath(const std::wstring& windowsVersionName);

}  // namespace lumendock::shell
