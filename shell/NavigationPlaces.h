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
    Missing,        // a folder its check said is not there: still a root, saved all the same
    NotReached,     // a folder its check could not tell of, or that the shell cannot open: a
                    // root, named for now by its last part with the plain folder icon
    Checking,       // a folder whose check has not answered: a root, named as NotReached
    EmptySlot,      // neither number nor path: no root
    NotFileSystem,  // a virtual folder (My Computer, Network, Recycle Bin, Printers, Control
                    // Panel: the pane shows those already) or no absolute path: no root
    NoSuchFolder,   // a number the shell does not know here: no root
};

struct RootCandidate {
    RootState state = RootState::EmptySlot;
    // For a root, what Save writes; for NotFileSystem and NoSuchFolder, root.name alone: the
    // shell's name for the place, or what the row holds.
    NavigationRoot root;
    int icon = -1;  // the folder's icon in the system image lists, for a Root; -1 for none
    bool IsRoot() const {
        return state == RootState::Root || state == RootState::Missing ||
               state == RootState::NotReached || state == RootState::Checking;
    }
    bool operator==(const RootCandidate&) const = default;
};

// The plain folder icon, for a folder the shell cannot be asked about (yet).
inline constexpr wchar_t kPlainFolderIcon[] = L"%SystemRoot%\\system32\\shell32.dll,3";

using RootCandidates = std::array<RootCandidate, kSlotCount>;

// One per place, in slot order, the sort index ascending with the slot. A special folder's
// target is its path with the user's profile written as %USERPROFILE%, so that one exported file
// serves every user; a custom folder's is the text as typed, variables included (they are
// expanded to look the folder up). Whether a custom folder is there is what its check said of
// the text as typed (checked, the Windows page's one answer, which its marks and the Places Bar
// preview show too); nothing is asked of the shell before the check said it is there.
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
