// The five places as roots of the navigation pane of the newer open and save dialogs (Windows 7
// to 11) and Explorer. Each root is a delegate folder of the shell registered in the user's own
// keys, as Microsoft documents it for cloud-storage providers ("Integrate a Cloud Storage
// Provider"): a class key under Software\Classes\CLSID, its entry in Explorer's
// Desktop\NameSpace and a HideDesktopIcons\NewStartPanel value. Nothing needs approval. The
// program owns five fixed class ids, one per slot, and never touches another.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "store/RegApply.h"
#include "store/Slot.h"

namespace lumendock {

// One per slot, as the registry shows them. Fixed for good: a root written by an older build
// must be found and removed by a newer one.
inline constexpr std::array<const wchar_t*, kSlotCount> kNavigationRootIds = {
    L"{7749CAF8-47D9-44BE-B738-F2299AB879A4}", L"{7A5991BE-FA49-48FA-AC6E-1F5B61491C9F}",
    L"{D25FCB81-51FB-4E08-B4C3-865024FF06A8}", L"{DC1A7103-668F-4498-B4F3-944143A935FE}",
    L"{ADAEA3EE-C1A0-44D0-8D89-07A87F29ED69}"};

// Below HKEY_CURRENT_USER, without a leading backslash. The class trees have two views on 64-bit
// Windows: the second is the one 32-bit programs' dialogs read.
inline constexpr wchar_t kClassesKey[] = L"Software\\Classes\\CLSID";
inline constexpr wchar_t kClasses32Key[] = L"Software\\Classes\\Wow6432Node\\CLSID";
inline constexpr wchar_t kDesktopNameSpaceKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop\\NameSpace";
inline constexpr wchar_t kNewStartPanelKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\HideDesktopIcons\\NewStartPanel";

// The shell's own delegate folder and where it lives: the only code a root names.
inline constexpr wchar_t kDelegateFolderClsid[] = L"{0E5AAE11-A475-4c5b-AB00-C66DE400274E}";
inline constexpr wchar_t kShellFolderServer[] = L"%SystemRoot%\\system32\\shell32.dll";
// Slot 0's SortOrderIndex (the value Microsoft's example gives); the others follow it.
inline constexpr DWORD kFirstSortOrderIndex = 0x42;

// What a root shows and opens. Names, icon locations and targets are kept as written: the icon
// and the target are REG_EXPAND_SZ, so variables in them are the shell's to expand.
struct NavigationRoot {
    std::wstring name;    // the class key's and the NameSpace entry's default value
    std::wstring icon;    // DefaultIcon: "path,index"
    std::wstring target;  // TargetFolderPath
    DWORD sortOrderIndex = kFirstSortOrderIndex;
    bool operator==(const NavigationRoot&) const = default;
};
// By slot; none where the slot has no root.
using NavigationRoots = std::array<std::optional<NavigationRoot>, kSlotCount>;

// A value of a root's class tree, below the class key ("" for the key itself); the plans, the
// reader and the settings files' table all walk this one list.
struct NavigationRootValue {
    enum class Content { Fixed, Name, Icon, SortOrderIndex, Target };
    const wchar_t* subkey;
    const wchar_t* name;  // "" for the key's default value
    DWORD type;
    Content content;
    DWORD number = 0;               // a fixed REG_DWORD's data
    const wchar_t* text = nullptr;  // a fixed text's data
};
inline constexpr NavigationRootValue kNavigationRootClassValues[] = {
    {L"", L"", REG_SZ, NavigationRootValue::Content::Name},
    {L"", L"System.IsPinnedToNameSpaceTree", REG_DWORD, NavigationRootValue::Content::Fixed, 1},
    {L"", L"SortOrderIndex", REG_DWORD, NavigationRootValue::Content::SortOrderIndex},
    {L"DefaultIcon", L"", REG_EXPAND_SZ, NavigationRootValue::Content::Icon},
    {L"InProcServer32", L"", REG_EXPAND_SZ, NavigationRootValue::Content::Fixed, 0,
     kShellFolderServer},
    {L"Instance", L"CLSID", REG_SZ, NavigationRootValue::Content::Fixed, 0, kDelegateFolderClsid},
    {L"Instance\\InitPropertyBag", L"Attributes", REG_DWORD, NavigationRootValue::Content::Fixed,
     0x11},
    {L"Instance\\InitPropertyBag", L"TargetFolderPath", REG_EXPAND_SZ,
     NavigationRootValue::Content::Target},
    {L"ShellFolder", L"FolderValueFlags", REG_DWORD, NavigationRootValue::Content::Fixed, 0x28},
    {L"ShellFolder", L"Attributes", REG_DWORD, NavigationRootValue::Content::Fixed, 0xF080004D},
};

// A root's value in NewStartPanel, named by its id: hidden from the desktop, shown in the
// navigation pane only.
inline constexpr NavigationRootValue kNewStartPanelValue = {L"", L"", REG_DWORD,
                                                            NavigationRootValue::Content::Fixed, 1};

// A fixed value's data as stored (text with its terminating NUL).
RegBytes FixedData(const NavigationRootValue& value);

// The class key of a slot's root in a view (kClassesKey or kClasses32Key), and its NameSpace entry.
std::wstring NavigationRootClassKey(const wchar_t* view, int slot);
std::wstring NavigationRootNameSpaceKey(int slot);

// Whether this Windows has the 32-bit view of the class keys: 64-bit Windows (this build when
// it is 64-bit, or a 32-bit build running on 64-bit Windows, asked at run time).
bool SystemHasTwoRegistryViews();

// Writes the roots given and removes the program's roots of the other slots, in slot order, in
// each view the system has (twoViews) and nothing else. A root's class tree and NameSpace entry
// are removed first and written anew, so that no stale value of an earlier root survives; the
// NewStartPanel key is another program's, of which only the slots' values are set or removed,
// after every slot's keys.
SettingsPlan NavigationRootsPlan(const NavigationRoots& roots, bool twoViews);
// Removes every root of the program (the switch off, Defaults, /reset navigation), in both views
// whatever this system has: removing what is not there writes nothing.
SettingsPlan NavigationRootsRemovalPlan();

// The cheap start-up check for the Options page's switch: one key opened, NewStartPanel, and
// its five value names asked for. Every root the program writes has its value there and loses
// it with the root. Never throws: a key the registry will not show counts as no root.
bool AnyNavigationRootRegistered(HKEY root);

// The roots as they stand, read in the first view: a slot has one only when every value of the
// class tree is there with its type (and a fixed one with its data), and its NameSpace entry
// and NewStartPanel value are there; anything less reads as none (and the export writes it as
// removed). Throws RegistryError "Cannot read <key or value>: <reason>" when the registry will
// not read a key or value: an export that took it for absent would remove the user's root.
NavigationRoots ReadNavigationRoots(HKEY root);

// The plan that writes the roots as they stand (ReadNavigationRoots): what an export writes, in
// both views whatever this system has (FitNavigationRootsToViews takes the second out on import).
SettingsPlan StandingNavigationRootsPlan(HKEY root, bool twoViews);

// Whether anything of the program's roots is left in either view: a class key, a NameSpace entry
// or a NewStartPanel value. Throws RegistryError "Cannot read <key>: <reason>" when a key will not
// be looked at.
bool AnyNavigationRootLeft(HKEY root);

// A settings file's roots, checked whole after every line passed on its own: a root the file
// writes must have every value of its class tree in the first view (and in the second when it
// names it at all), its NameSpace entry and its NewStartPanel value. The operation of the first
// line of a root that is not whole, and what it lacks.
struct NavigationRootFault {
    size_t operation = 0;
    std::wstring what;
};
std::optional<NavigationRootFault> CheckNavigationRootShapes(const SettingsPlan& plan);

// Fits a settings file's roots to the views this system has: the export names both views, so
// that one file serves every Windows; on 32-bit Windows the second view's operations are left out.
void FitNavigationRootsToViews(SettingsPlan& plan, bool twoViews);

}  // namespace lumendock
