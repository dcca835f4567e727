// The main window: the ribbon of commands above a page control with the "Windows" and "Office"
// pages. The controls hold the pages' state; the commands read it back from them.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Gdi.h"
#include "shell/FolderPicker.h"
#include "shell/LinkOpener.h"
#include "shell/SpecialFolders.h"
#include "shell/WindowsVersion.h"
#include "store/Dialogs.h"
#include "store/OfficePlaces.h"
#include "store/Registry.h"
#include "store/StartCounter.h"
#include "ui/AboutBox.h"
#include "ui/Artwork.h"
#include "ui/CheckBox.h"
#include "ui/ExcelAutomation.h"
#include "ui/FolderEdit.h"
#include "ui/Links.h"
#include "ui/Ribbon.h"

namespace lumendock::ui {

// What the window needs from outside; tests replace each.
struct AppServices {
    Dialogs* dialogs = nullptr;  // message boxes, the default error box included
    shell::FolderPicker* folderPicker = nullptr;
    shell::LinkOpener* linkOpener = nullptr;
    std::function<std::optional<shell::WindowsVersion>()> queryVersion = shell::QueryWindowsVersion;
    std::function<void()> terminate;  // ends the message loop
    LinkSettings links;
    // The local date and time as an OLE date, for the start counter's install time.
    std::function<double()> localTime = CurrentLocalOleDate;
};

// Page tags, as the page-dependent commands tell the pages apart.
inline constexpr int kWindowsPageTag = 0;
inline constexpr int kOfficePageTag = 1;

class TfrmPlacesBar {
public:
    static constexpr wchar_t kClassName[] = L"TfrmPlacesBar";
    static constexpr wchar_t kCaption[] = L"Quorvatex Lumendock";

    explicit TfrmPlacesBar(AppServices services);
    virtual ~TfrmPlacesBar();
    TfrmPlacesBar(const TfrmPlacesBar&) = delete;
    TfrmPlacesBar& operator=(const TfrmPlacesBar&) = delete;

    // Creates the window with its layout and runs FormCreate; the window is not shown yet. An
    // error leaving FormCreate is shown in the default error box and the window stays.
    bool Create();
    // The same window with its controls, fonts and layout, and nothing of the start-up beside:
    // no start counter, no FormCreate. The benchmark weighs the start-up against it.
    bool CreateBare();
    // Shows the window centred on the desktop's work area.
    void Show(int showCommand);
    // Destroys the window (FormDestroy runs once).
    void Destroy();
    HWND Handle() const { return hwnd_; }

    // Keyboard handling before a message is dispatched: the ribbon's keys, Ctrl+Tab between the
    // pages, Tab through the controls. True when the message was used up.
    bool PreTranslateMessage(MSG& msg);

    // The active page's tag.
    int ActivePageTag() const;
    void SetActivePage(int tag);
    bool PageTabShown(int tag) const;

    // ---- Controls (the tests and the commands reach them by name) ----
    HWND pcMain = nullptr;
    HWND tsWin2K = nullptr;
    HWND tsOffice2K = nullptr;
    HWND lblWin2kInfo = nullptr;
    HWND lblSytemFolders = nullptr;
    HWND lblUserFolders = nullptr;
    std::array<HWND, 5> cboWin2KPlace{};
    std::array<CheckBox, 5> chkWin2K;
    std::array<FolderEdit, 5> edtWin2KFolder;
    HWND lblOfficeInfo = nullptr;
    CheckBox chkOfficePlacesBar;
    HWND lblFolderName = nullptr;
    HWND lblOfficeFolder = nullptr;
    std::array<HWND, 5> edtOfficeName{};
    std::array<FolderEdit, 5> edtOfficeFolder;
    // What a screen reader calls each row's list, folder or name: the column's label for the
    // first row, a hidden label for the others (a reader names a control after the static text
    // right before it, and rows 2 to 5 have none on screen).
    std::array<HWND, 5> lblWin2KPlaceRow{};
    std::array<HWND, 5> lblWin2KFolderRow{};
    std::array<HWND, 5> lblOfficeNameRow{};
    std::array<HWND, 5> lblOfficeFolderRow{};
    Ribbon dxRibbon1;
    // Counts the starts: the first two ask for a donation.
    StartCounter acAppStartCounter1;
    AboutBox acAboutBox;
    // Excel, for the Office page's test; connected only while a test runs, or after one failed.
    ExcelApplication ExcelApplication1;
    // The shell's system image lists (shared, never destroyed).
    shell::SharedImageLists systemImageLists;

    // ---- Event handlers ----
    void FormCreate();
    void FormDestroy();
    void acAppStartCounter1FirstStart();
    void cboWin2KPlace0DrawItem(const DRAWITEMSTRUCT& item);
    void chkWin2K0Click(CheckBox& sender);
    void btnFolderPicker1Click(FolderEdit& sender);
    // Virtual so that tests can see how often the loop with InitOfficePlaces runs it.
    virtual void chkOfficePlacesBarClick();
    void btnBarSaveClick();
    void btnBarDefaultsClick();
    void btnBarTestClick();
    void btnBarExitClick();
    void btnBarAboutClick();
    void btnBarForumsClick();
    void btnBarDonateClick();
    void btnBarInfoClick();
    void bnBarEmailClick();

    // ---- Dialog tests ----
    // The standard open-file dialog, so that the Windows Places Bar shows as saved.
    void OpenDialogWin2K();
    // Excel's Open dialog through automation; "Microsoft Office Unavailable!" on any failure.
    void TestOfficeDialog();

    // ---- Windows page ----
    void InitWin2KPlaces();
    void LoadWin2KPlace(CheckBox& custom, HWND folders, FolderEdit& folder);
    void SaveWin2KPlace(CheckBox& custom, HWND folders, FolderEdit& folder);

    // ---- Office page ----
    void InitOfficePlaces();
    void LoadOfficePlace(HWND name, FolderEdit& folder);
    void SetEditEnabled(HWND edit, bool enabled);
    // Writes every row whose name and folder are both non-blank, whatever the switch shows, and
    // returns the places that could not be written.
    std::vector<OfficeWriteFailure> SaveOfficePlaces();

    // True while a command shows the hourglass over the whole window.
    bool ShowsHourglass() const { return busy_; }

    // The colours a folder list is drawn in, as system colour indexes.
    struct ListColours {
        int brush = COLOR_WINDOW;
        int text = COLOR_WINDOWTEXT;
    };
    ListColours FolderListColours(int row) const { return listColours_[row]; }

    Registry* registry() { return FRegistry.get(); }
    const shell::SpecialFolderItems& sysFolderItems() const { return sysFolders_; }
    UINT Dpi() const { return dpi_; }

private:
    // Shows the hourglass over the main window while it lives.
    class HourglassCursor {
    public:
        explicit HourglassCursor(TfrmPlacesBar& form);
        ~HourglassCursor();
        HourglassCursor(const HourglassCursor&) = delete;
        HourglassCursor& operator=(const HourglassCursor&) = delete;

    private:
        TfrmPlacesBar& form_;
    };

    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Messages the pages pass up: commands, owner drawing and colours of their controls.
    bool HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // What Create and CreateBare share: the classes, the window and CreateControls.
    bool CreateWindowWithControls();
    void CreateControls();
    void CreatePage(HWND& page, int tag);
    void ApplyFonts();
    void LayOut();
    SIZE TextExtent(const wchar_t* text) const;
    HWND PageOf(int tag) const;
    void ShowActivePage();
    void OnCommand(int id, int code, HWND control);
    HBRUSH OnControlColour(HDC dc, HWND control, bool isStatic);
    template <typename F>
    void Guard(F&& f) noexcept;

    int TabTag(int index) const;       // -1 for no such tab
    int TabOfPage(int tag) const;      // -1 when the page has no tab
    FolderEdit& FolderEditOf(int id);  // id of one of the ten folder edits
    int RowOfFolderList(HWND combo) const;
    bool IsPageEdit(HWND hwnd) const;  // one of the folder or name edits
    std::vector<HWND> TabStops() const;
    bool MoveFocus(bool backwards);

    AppServices services_;
    HWND hwnd_ = nullptr;
    HWND tooltip_ = nullptr;
    HWND lastFocus_ = nullptr;
    UINT dpi_ = 96;
    bool formDestroyed_ = false;
    bool busy_ = false;
    std::unique_ptr<Registry> FRegistry;
    shell::SpecialFolderItems sysFolders_;
    std::array<ListColours, 5> listColours_{};

    UniqueFont font_;
    UniqueImageList ilSmallImages;
    UniqueImageList ilLargeImages;
    UniqueIcon appButtonGlyph_;
    UniqueIcon folderGlyph_;
    int folderGlyphSize_ = 16;
};

}  // namespace lumendock::ui
