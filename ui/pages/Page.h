// What the main window knows of a page. The frame creates, lays out, loads, saves, resets and
// tests its pages through this interface alone, and passes each page's changes to the others.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/FolderPicker.h"
#include "shell/FolderProbe.h"
#include "shell/WindowsVersion.h"
#include "store/RegApply.h"
#include "store/Registry.h"
#include "store/WindowsPlaces.h"
#include "ui/controls/Win32Helpers.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/dialogs/NewerOpenDialog.h"

namespace lumendock::ui {

// Page tags, as the page-dependent commands tell the pages apart.
inline constexpr int kWindowsPageTag = 0;
inline constexpr int kOfficePageTag = 1;
inline constexpr int kOptionsPageTag = 2;

class Page;

// What the frame lends its pages. The frame keeps one, alive as long as its pages, and brings
// its look (DPI, font, glyphs) up to date when the window moves to another DPI; each page holds
// a reference to it.
struct PageContext {
    Dialogs* dialogs = nullptr;
    shell::FolderPicker* folderPicker = nullptr;
    std::function<std::optional<shell::WindowsVersion>()> queryVersion;
    // The user's hive; open from the start-up until the window goes.
    std::function<Registry&()> registry;
    // The page calls this whenever what its rows show changes, saved or not.
    std::function<void(const Page& changed)> changed;
    // What the controls are drawn with: the window's DPI and font, the tooltip window that the
    // folder buttons share, and the folder buttons' glyph (not owned).
    UINT dpi = 96;
    HFONT font = nullptr;  // the frame's, which the controls are made with
    HWND tooltip = nullptr;
    HICON folderGlyph = nullptr;
    int folderGlyphSize = 16;
    // The mark of a folder that does not exist (not owned), and how folders are checked (off the
    // window's thread).
    HICON missingGlyph = nullptr;
    int missingGlyphSize = 16;
    shell::FolderCheck folderCheck = shell::CheckFolder;
    NewerDialogShow showNewerDialog;
};

class Page {
public:
    virtual ~Page() = default;

    virtual int Tag() const = 0;
    virtual const wchar_t* Title() const = 0;  // the tab's caption
    virtual int Picture() const = 0;           // the tab's image
    // Creates the page window, hidden; the page passes its controls' owner drawing and colours
    // back to them and answers their commands.
    virtual void Create(HWND parent) = 0;
    virtual HWND Handle() const = 0;
    // Makes the page's controls from what it shows, once; the frame asks before the page first
    // shows. Until then the page loads, saves and hears of the others all the same.
    virtual void MakeControls() = 0;
    virtual bool ControlsMade() const = 0;
    // The frame's look (its PageContext's DPI, font and glyphs) on the controls, and the controls
    // placed for it; nothing to do when the look is the one they have.
    virtual void ApplyLook() = 0;

    // Whether this system's dialogs have what the page sets; a page without them has no tab and
    // is neither opened nor saved.
    virtual bool Available() const { return true; }
    // The start-up: what the page fills from the system once, then what the registry holds.
    virtual void Open() = 0;
    // Shows what the registry holds now (after the defaults, or an import).
    virtual void Load() = 0;
    // Whether the user changed what the page shows since it was last loaded or saved; a change
    // turned back by hand is none. Save writes only a changed page.
    virtual bool Changed() const { return false; }
    // Writes what the page shows. Returns what the user is told of each place that could not be
    // written; a failure that ends the saving is thrown. Once all is written, what the page
    // shows counts as saved.
    virtual std::vector<std::wstring> Save() = 0;
    // The Defaults command: the registry back to the system's defaults, the page following it.
    virtual void RestoreDefaults() = 0;
    // The Test command: a dialog that shows the places as saved.
    virtual void Test() = 0;
    // The window goes: let go of everything that points into the shell's lists.
    virtual void Close() {}

    // Whether Save and Defaults write Group Policy's keys, which a user may only read: such a
    // change goes through administrator approval when this process may not write them.
    virtual bool WritesPolicy() const { return false; }
    // What Save and Defaults would do to the registry, for a page that WritesPolicy.
    virtual SettingsPlan SavePlan() const { return {}; }
    virtual SettingsPlan DefaultsPlan() const { return {}; }
    // For such a page, the part of Save and Defaults that lies in the user's own keys (the
    // navigation pane's roots), which asks no approval: written in this process while the policy
    // values go through approval, and kept when it is not given. True when something was
    // written. Save's adds what could not be written to failures, as Save returns it; Defaults'
    // throws.
    virtual bool SaveOwnKeys(std::vector<std::wstring>& failures) {
        (void)failures;
        return false;
    }
    virtual bool RestoreOwnDefaults() { return false; }

    // The Windows dialogs' places the rows show now, as Save would write them; empty for a page
    // without such rows.
    virtual std::vector<WindowsPlace> CurrentPlaces() const { return {}; }
    // The places the Windows dialogs read after Save: the rows as Save writes them when the page
    // changed, otherwise what the registry holds, which Save leaves; none when that is nothing
    // at all (the dialogs then show Windows' own places).
    virtual std::optional<std::vector<WindowsPlace>> PlacesAfterSave() const {
        return CurrentPlaces();
    }
    // What the checks of the rows' folders said, by path, for the paths the rows show now (the
    // answer the rows' marks show); a path not checked yet is not there. A page left unchanged
    // shows the stored paths, so these cover PlacesAfterSave's paths too.
    virtual shell::KnownFolders CheckedFolders() const { return {}; }
    // Another page changed what it shows; places is that page's CurrentPlaces().
    virtual void OnPageChanged(const Page& changed, const std::vector<WindowsPlace>& places) {
        (void)changed;
        (void)places;
    }
};

// Makes one page; the frame's table holds one per page, in tab order.
using PageMaker = std::function<std::unique_ptr<Page>(const PageContext&)>;

}  // namespace lumendock::ui
