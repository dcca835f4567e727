// The Places Bar as the open-file dialog will show it, worked out from the Windows places alone:
// which places get a button, with the shell's name and icon, and why the others get none. The
// dialog asks the shell, so the preview asks the same shell through PlaceLookup. Whether a path's
// folder is there is what the page's folder checks said (FolderProbe), the answer its marks show:
// the preview and the marks never disagree, and no path is looked up before its check said that
// it exists (a share that does not answer can block the shell for seconds).
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/FolderProbe.h"
#include "store/WindowsPlaces.h"

namespace lumendock::shell {

// What the shell shows for a folder: its display name and its icon in the system image lists.
struct ShellPlace {
    std::wstring label;
    int icon = -1;
};

class PlaceLookup {
public:
    virtual ~PlaceLookup() = default;
    // The special folder with that number; none when this system has no such folder.
    virtual std::optional<ShellPlace> SpecialFolder(int csidl) const = 0;
    // The folder at an absolute path, taken as it is (no variables expanded); none when it does
    // not exist or cannot be parsed.
    virtual std::optional<ShellPlace> FolderAt(const std::wstring& path) const = 0;
};

enum class PreviewState {
    Shown,           // a button with the shell's label and icon
    EmptySlot,       // neither number nor path: the dialog skips it
    NoSuchFolder,    // a number the shell does not know here: skipped
    FolderNotFound,  // a path that does not exist, or is no absolute path: skipped
    Checking,        // a path whose check has not answered yet
    NotReached,      // a path whose check could not tell, or that the shell could not open
};

struct PreviewPlace {
    PreviewState state = PreviewState::EmptySlot;
    std::wstring label;  // the shell's name when shown; otherwise what the row holds
    int icon = -1;
    bool operator==(const PreviewPlace&) const = default;
};

// One entry per place, in order; only the Shown ones are buttons in the dialog. checked holds
// what the folder checks said of the rows' paths.
std::vector<PreviewPlace> BuildPlacesPreview(const std::vector<WindowsPlace>& places,
                                             const PlaceLookup& lookup,
                                             const KnownFolders& checked);

// "C:\..." or "\\server\share...": the only forms the dialog can open.
bool IsAbsoluteFolderPath(const std::wstring& path);
bool IsUncPath(const std::wstring& path);

// The lookup on the shell (SHGetSpecialFolderLocation / SHParseDisplayName and SHGetFileInfo,
// the system image lists' index).
class ShellPlaceLookup final : public PlaceLookup {
public:
    explicit ShellPlaceLookup(HWND owner) : owner_(owner) {}
    std::optional<ShellPlace> SpecialFolder(int csidl) const override;
    std::optional<ShellPlace> FolderAt(const std::wstring& path) const override;

private:
    HWND owner_;
};

}  // namespace lumendock::shell
