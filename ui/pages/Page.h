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
#include "store/Dialogs.h"
#include "store/Registry.h"
#include "store/WindowsPlaces.h"
#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

// Page tags, as the page-dependent commands tell the pages apart.
inline constexpr int kWindowsPageTag = 0;
inline constexpr int kOfficePageTag = 1;
inline constexpr int kOptionsPageTag = 2;

class Page;

// What the controls are drawn with at the window's DPI (glyphs not owned).
struct PageLook {
    UINT dpi = 96;
    HFONT font = nullptr;
    HICON folderGlyph = nullptr;
    int folderGlyphSize = 16;
    HICON missingGlyph = nullptr;
    int missingGlyphSize = 16;
};

// What the frame lends its pages.
struct PageContext {
    Dialogs* dialogs = nullptr;
    shell::FolderPicker* folderPicker = nullptr;
    std::function<std::optional<shell::WindowsVersion>()> queryVersion;
    // The user's hive; open from the start-up until the window goes.
    std::function<Registry&()> registry;
    // The page calls this whenever what its rows show changes, saved or not.
    std::function<void(const Page& changed)> changed;
    // What the controls are created with: the window's DPI and font, the tooltip window that the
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
    shell::FolderCheck folderCheck = shell::FolderExists;
};

class Page {
public:
    virtual ~Page() = default;

    virtual int Tag() const = 0;
    virtual const wchar_t* Title() const = 0;  // the tab's caption
    virtual int Picture() const = 0;           // the tab's image
    // Creates the page window, hidden, with its controls; the page passes its controls' owner
    // drawing and colours back to them and answers their commands.
    virtual void Create(HWND parent) = 0;
    virtual HWND Handle() const = 0;
    virtual void SetFont(HFONT font) = 0;
    // Places the controls inside the page window.
    virtual void LayOut(UINT dpi) = 0;
    // The window moved to another DPI: the font and glyphs for it, on the controls made and on
    // those made later; LayOut follows.
    virtual void SetLook(const PageLook& look) = 0;

    // Whether this system's dialogs have what the page sets; a page without them has no tab and
    // is neither opened nor saved.
    virtual bool Available() const { return true; }
    // The start-up: what the page fills from the system once, then what the registry holds.
    virtual void Open() = 0;
    // Shows what the registry holds now (after the defaults, or an import).
    virtual void Load() = 0;
    // Writes what the page shows. Returns what the user is told of each place that could not be
    // written; a failure that ends the saving is thrown.
    virtual std::vector<std::wstring> Save() = 0;
    // The Defaults command: the registry back to the system's defaults, the page following it.
    virtual void RestoreDefaults() = 0;
    // The Test command: a dialog that shows the places as saved.
    virtual void Test() = 0;
    // The window goes: let go of everything that points into the shell's lists.
    virtual void Close() {}

    // The Windows dialogs' places the rows show now, as Save would write them; empty for a page
    // without such rows.
    virtual std::vector<WindowsPlace> CurrentPlaces() const { return {}; }
    // Another page changed what it shows; places is that page's CurrentPlaces().
    virtual void OnPageChanged(const Page& changed, const std::vector<WindowsPlace>& places) {
        (void)changed;
        (void)places;
    }
};

// Makes one page; the frame's table holds one per page, in tab order.
using PageMaker = std::function<std::unique_ptr<Page>(const PageContext&)>;

}  // namespace lumendock::ui
