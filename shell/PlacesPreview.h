// The Places Bar as the open-file dialog will show it, worked out from the Windows places alone:
// which places get a button, with the shell's name and icon, and why the others get none. The
// dialog asks the shell, so the preview asks the same shell through PlaceLookup.
#pragma once
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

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
    // A path whose lookup may block for seconds (a share, a mapped drive): looked up only once
    // a check off the window's thread said that it exists.
    virtual bool IsNetworkPath(const std::wstring& path) const = 0;
};

enum class PreviewState {
    Shown,           // a button with the shell's label and icon
    EmptySlot,       // neither number nor path: the dialog skips it
    NoSuchFolder,    // a number the shell does not know here: skipped
    FolderNotFound,  // a path that does not exist, or is no absolute path: skipped
    Checking,        // a network path whose check has not answered yet
};

struct PreviewPlace {
    PreviewState state = PreviewState::EmptySlot;
    std::wstring label;  // the shell's name when shown; otherwise what the row holds
    int icon = -1;
    bool operator==(const PreviewPlace&) const = default;
};

// What the off-thread checks said of network paths: true when the folder exists.
using KnownFolders = std::map<std::wstring, bool>;

// One entry per place, in order; only the Shown ones are buttons in the dialog.
std::vector<PreviewPlace> BuildPlacesPreview(const std::vector<WindowsPlace>& places,
                                             const PlaceLookup& lookup,
                                             const KnownFolders& network);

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
    bool IsNetworkPath(const std::wstring& path) const override;

private:
    HWND owner_;
};

}  // namespace lumendock::shell
