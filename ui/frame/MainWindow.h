// The main window: a frame with the ribbon of commands above a page control, hosting the pages
// ("Windows", "Office", "Options") through the Page interface. The frame owns the window's life,
// its messages, the command dispatch, the hourglass, the keyboard and the start-up; its look at a
// DPI is a DpiLook, its tabs and pages are PageTabs; the pages own their controls and registry
// work.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Gdi.h"
#include "shell/FolderPicker.h"
#include "shell/LinkOpener.h"
#include "shell/WindowsVersion.h"
#include "store/Registry.h"
#include "store/StartCounter.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/controls/Artwork.h"
#include "ui/frame/DpiLook.h"
#include "ui/frame/Links.h"
#include "ui/frame/PageTabs.h"
#include "ui/pages/Page.h"
#include "ui/ribbon/Ribbon.h"
#include "ui/dialogs/SettingsFilePicker.h"

namespace lumendock::ui {

// What the window needs from outside; tests replace each.
struct AppServices {
    Dialogs* dialogs = nullptr;  // message boxes, the default error box included
    shell::FolderPicker* folderPicker = nullptr;
    shell::LinkOpener* linkOpener = nullptr;
    SettingsFilePicker* settingsFiles = nullptr;  // none: Export and Import do nothing
    std::function<std::optional<shell::WindowsVersion>()> queryVersion = shell::QueryWindowsVersion;
    std::function<void()> terminate;  // ends the message loop
    LinkSettings links;
    // The local date and time as an OLE date, for the start counter's install time.
    std::function<double()> localTime = CurrentLocalOleDate;
    // Whether a folder exists; run off the window's thread, as a share may not answer.
    shell::FolderCheck folderCheck = shell::CheckFolder;
    // The newer open dialog, which the Options page's button shows.
    NewerDialogShow showNewerDialog = ShowNewerOpenDialog;
    // The DPI the window is made at; 0: its monitor's. Tests and pictures choose one that the
    // display does not have.
    UINT dpi = 0;
};

class MainWindow {
public:
    // Other programs find the window by its class name.
    static constexpr wchar_t kClassName[] = L"TfrmPlacesBar";
    static constexpr wchar_t kCaption[] = L"Quorvatex Lumendock";

    // The program's pages in tab order.
    static std::vector<PageMaker> StandardPages();

    explicit MainWindow(AppServices services, std::vector<PageMaker> pages = StandardPages());
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window with its layout and runs the start-up; the window is not shown yet. An
    // error leaving the start-up is shown in the default error box and the window stays.
    bool Create();
    // The same window with its controls, fonts and layout, and nothing of the start-up beside:
    // no start counter, no loading. The benchmark weighs the start-up against it.
    bool CreateBare();
    // Shows the window centred on the desktop's work area.
    void Show(int showCommand);
    // Destroys the window (OnDestroy runs once).
    void Destroy();
    HWND Handle() const { return hwnd_; }

    // Keyboard handling before a message is dispatched: the ribbon's keys, Ctrl+Tab between the
    // pages, Tab through the controls. True when the message was used up.
    bool PreTranslateMessage(MSG& msg);

    // The active page's tag.
    int ActivePageTag() const;
    void SetActivePage(int tag);
    bool PageTabShown(int tag) const;
    // The page with that tag, whether its tab shows or not; null for none.
    Page* FindPage(int tag) const { return tabs_.Find(tag); }
    HWND PageControl() const { return tabs_.Control(); }
    Ribbon& ribbon() { return ribbon_; }

    // ---- Commands ----
    // Saves the pages that changed (SaveChanges), and says so.
    void OnSave();
    void OnDefaults();
    void OnTest();
    void OnExit();
    void OnAbout();
    void OnForums();
    void OnDonate();
    void OnWebsite();
    void OnEmail();
    // The application button's menu and its commands.
    void OnAppMenu();
    void OnExportSettings();
    void OnImportSettings();
    void OnExportGroupPolicy();

    // Writes every page that changed since it was last loaded, and only those; the policy
    // values of the changed pages through administrator approval where this process may not
    // write them. A failure that ends the saving is thrown; each place that could not be
    // written, and an approval not given, is shown. True when everything changed was saved
    // (nothing changed included); success is told only when announce is set.
    bool SaveChanges(bool announce);
    // Whether a page the user can see shows changes not saved.
    bool HasUnsavedChanges() const;

    // True while a command shows the hourglass over the whole window.
    bool ShowsHourglass() const { return busy_; }
    Registry* registry() { return registry_.get(); }
    UINT Dpi() const { return look_.Dpi(); }

private:
    // Shows the hourglass over the main window while it lives.
    class HourglassCursor {
    public:
        explicit HourglassCursor(MainWindow& window);
        ~HourglassCursor();
        HourglassCursor(const HourglassCursor&) = delete;
        HourglassCursor& operator=(const HourglassCursor&) = delete;

    private:
        MainWindow& window_;
    };

    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // What Create and CreateBare share: the class, the window and CreateControls.
    bool CreateWindowWithControls();
    // The look at dpi, the tooltips, the pages, the tab control and the ribbon.
    void CreateControls(UINT dpi);
    // The context the pages are made with; its look is look_'s.
    void FillPageContext();
    void CreateRibbon();
    // Places the ribbon, the tabs and the pages, each page with the look of pageContext_.
    void LayOut();
    // The look of another DPI on the ribbon, the tabs, the tooltips and the pages' context.
    void ApplyLook();
    // The client area it has now at dpi, scaled as the system would; the one it was made with
    // stays exactly that at the new DPI.
    SIZE ClientAt(UINT dpi) const;
    // Resizes the window, where it stands, so that its client area has that size: the frame a
    // system draws may differ from what it computes for a DPI.
    void FitClientArea(SIZE client);
    void ShowActivePage();
    // The tooltips' font at the window's DPI.
    void SetTooltipFont();
    // Group Policy's keys, which a user may only read: whether this process may write them is
    // asked anew before each write and whenever a page that writes them shows. While such a
    // page shows and the answer is no, Save and Defaults carry the shield.
    bool MayWritePolicy();
    void ShowShields(bool shown);
    // Runs the plan in one step with administrator approval. True when it was applied, false
    // when approval was not given (nothing changed). A step that failed shows the warning a
    // refused write shows and throws its RegistryError; one that could not start, or whose end
    // could not be read, throws why.
    bool ApplyWithApproval(const SettingsPlan& plan);
    // SaveChanges' writing: failures gets what could not be written; what ends it is thrown.
    void WriteChangedPages(std::vector<std::wstring>& failures);
    // Before what would drop the pages' unsaved changes (the window going, an import): asks
    // whether to save them. True to go on: nothing changed, No, or Yes and the save done.
    bool AskToSaveChanges();
    // The start-up after the start counter: the second start's prompt, the registry, the pages.
    void Start();
    void OnFirstStart();
    // Every page hears of every other's rows, after loading them without a change event.
    void OnPagesLoaded() { tabs_.OnPagesLoaded(); }

    // ---- Messages, one handler each; a false return leaves the message to DefWindowProc ----
    void OnCommand(int id, int code, HWND control);
    void OnNotify(const NMHDR* header);
    void OnSize(int width, int height);
    // Asked before WM_DPICHANGED: the rectangle it suggests then has this size.
    bool OnGetDpiScaledSize(UINT dpi, SIZE* size) const;
    // The window moved to a monitor of another DPI: everything at the new one, in the rectangle
    // the system suggests.
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    bool OnSetCursor() const;
    bool OnActivate(WORD state);
    // WM_SETTINGCHANGE and WM_SYSCOLORCHANGE, which top-level windows alone hear of.
    void OnSystemChange(UINT message, WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    void OnNcDestroy();
    template <typename F>
    void Guard(F&& f) noexcept;

    std::vector<HWND> TabStops() const;
    bool MoveFocus(bool backwards);

    AppServices services_;
    std::vector<PageMaker> pageMakers_;
    // The font, glyphs and pictures at the window's DPI.
    DpiLook look_;
    // What the pages are made with and hold on to; its look follows look_.
    PageContext pageContext_;
    PageTabs tabs_;
    HWND hwnd_ = nullptr;
    // The folder edits' tips and the ribbon's hints.
    HWND tooltip_ = nullptr;
    // Whether the tooltips have a font of look_'s: until the window leaves the system's DPI they
    // keep the system's own.
    bool tooltipFontSet_ = false;
    HWND lastFocus_ = nullptr;
    // The client size LayOut last placed the controls for: showing the window sends a WM_SIZE
    // of the same size, which needs no second layout.
    SIZE laidOutSize_{-1, -1};
    bool destroyed_ = false;
    bool busy_ = false;
    std::unique_ptr<Registry> registry_;
    Ribbon ribbon_;
    // Counts the starts: the first two ask for a donation.
    StartCounter startCounter_;
    AboutBox aboutBox_;
};

}  // namespace lumendock::ui
