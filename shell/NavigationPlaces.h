// From the Windows places to the navigation pane's roots: which place can be a root, with the
// shell's name and icon for it and the folder it opens, and why the others cannot. The name is
// the Places Bar preview's label, asked of the same lookup (shell/PlacesPreview).
#pragma once
#include <windows.h>

#include <array>
#include <string>

#include "shell/PlacesPreview.h"
#include "store/NavigationRoots.h"
#include "store/WindowsPlaces.h"

namespace lumendock::shell {

enum class RootState {
    Root,           // a file-system folder that exists
    Missing,        // a file-system folder that does not exist: still a root, saved all the same
    Checking,       // a network folder whose check has not answered: a root, named for now by
                    // its last part with the plain folder icon
    EmptySlot,      // neither number nor path: no root
    NotFileSystem,  // a virtual folder (My Computer, Network, Recycle Bin, Printers, Control
                    // Panel: the pane shows those already) or no absolute path: no root
    NoSuchFolder,   // a number the shell does not know here: no root
};

struct RootCandidate {
    RootState state = RootState::EmptySlot;
    NavigationRoot root;  // for Root, Missing and Checking
    bool IsRoot() const {
        return state == RootState::Root || state == RootState::Missing ||
               state == RootState::Checking;
    }
    bool operator==(const RootCandidate&) const = default;
};

// The plain folder icon, for a folder the shell cannot be asked about (yet).
inline constexpr wchar_t kPlainFolderIcon[] = L"%SystemRoot%\\system32\\shell32.dll,3";

using RootCandidates = std::array<RootCandidate, kSlotCount>;

// One per place, in slot order, the sort index ascending with the slot. A
// special folder's target is its path with the user's profile written as %USERPROFILE%, so that
// one exported file serves every user; a custom folder's is the text as typed, variables
// included (they are expanded to look the folder up). A custom folder is looked up only once
// the Windows page's check off the window's thread has answered (checked, as for the preview).
RootCandidates NavigationRootCandidates(const std::array<WindowsPlace, kSlotCount>& places,
                                        const PlaceLookup& lookup, const KnownFolders& checked);

// The roots a Save writes: the candidates that are roots, in their slots.
NavigationRoots RootsOf(const RootCandidates& candidates);

// path with a leading folder that is the variable's value written as %name% (matched without
// regard to case, on a whole path component); path itself when it does not start there or the
// variable is not set.
std::wstring WithVariable(const std::wstring& path, const wchar_t* name);

// Tells the shell that the roots changed, so that open Explorer windows and dialogs show it:
// SHCNE_ASSOCCHANGED, the event Microsoft asks for whenever a shell extension's registration is
// made or changed (a root is one, of the shell's own delegate folder); it has the shell drop
// what it read of the classes and the desktop's namespace. Updating the desktop folder alone
// would leave a moved root's cached name and target.
void NotifyShellOfNavigationChange();

}  // namespace lumendock::shell
