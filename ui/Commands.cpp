// The ribbon's commands: saving both pages, restoring the defaults, the dialog tests, the about
// box and the maker's links.
#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "shell/WindowsVersion.h"
#include "store/OfficePlaces.h"
#include "store/WindowsPlaces.h"
#include "ui/AboutBox.h"
#include "ui/ExcelAutomation.h"
#include "ui/Links.h"
#include "ui/frm_Placesbar.h"

namespace lumendock::ui {

namespace {

constexpr wchar_t kSaved[] = L"PlacesBar changes made successfully.";
constexpr wchar_t kConfirmDefaults[] = L"Are you sure you want to set the defaults?";
constexpr wchar_t kDescription[] =
    L"Windows 2000/ME/XP/Vista and Office dialogs have 5 buttons on the left hand Outlook-style "
    L"bar known as the PlacesBar.  \r\nThis utility allows you to change them to be any folder "
    L"you want.  Why Microsoft didn't include a utility like this we will never know....";

}  // namespace

TfrmPlacesBar::HourglassCursor::HourglassCursor(TfrmPlacesBar& form) : form_(form) {
    form_.busy_ = true;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

TfrmPlacesBar::HourglassCursor::~HourglassCursor() {
    form_.busy_ = false;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void TfrmPlacesBar::btnBarSaveClick() {
    std::vector<OfficeWriteFailure> failures;
    {
        // Restored however the writing ends, before the default error box or a report shows.
        HourglassCursor hourglass(*this);
        if (shell::IsWin2KOrLater(services_.queryVersion())) {
            for (int row = 0; row < 5; ++row) {
                SaveWin2KPlace(chkWin2K[row], cboWin2KPlace[row], edtWin2KFolder[row]);
            }
        }
        failures = SaveOfficePlaces();
    }
    if (!failures.empty()) {
        // Office would show the old places: that is no success.
        std::wstring text;
        for (const OfficeWriteFailure& failure : failures) {
            text += (text.empty() ? L"" : L"\r\n\r\n") + DescribeOfficeWriteFailure(failure);
        }
        services_.dialogs->Show(MessageKind::Warning, text, MessageButtons::Ok);
        return;
    }
    services_.dialogs->Show(MessageKind::Information, kSaved, MessageButtons::Ok);
}

void TfrmPlacesBar::btnBarDefaultsClick() {
    if (services_.dialogs->Show(MessageKind::Confirmation, kConfirmDefaults,
                                MessageButtons::YesNo) != MessageResult::Yes) {
        return;
    }
    switch (ActivePageTag()) {
        case kWindowsPageTag:
            WindowsPlacesStore(*FRegistry, *services_.dialogs).DeleteRegKey(kPlacesBarKey);
            InitWin2KPlaces();
            break;
        case kOfficePageTag:
            OfficePlacesStore(*FRegistry, *services_.dialogs).ResetOfficePlaces();
            // Runs the switch's handler only when it was ticked: it switches the store off.
            chkOfficePlacesBar.SetChecked(false);
            break;
        default:
            break;
    }
}

void TfrmPlacesBar::btnBarTestClick() {
    switch (ActivePageTag()) {
        case kWindowsPageTag:
            OpenDialogWin2K();
            break;
        case kOfficePageTag:
            TestOfficeDialog();
            break;
        default:
            break;
    }
}

void TfrmPlacesBar::OpenDialogWin2K() {
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW dialog{};
    // The system shows the Places Bar only to callers that pass the full structure.
    dialog.lStructSize = shell::IsWin2KOrLater(services_.queryVersion())
                             ? sizeof dialog
                             : OPENFILENAME_SIZE_VERSION_400W;
    dialog.hwndOwner = hwnd_;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.nFilterIndex = 1;
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    // Only the bar is of interest: what the user picks, or cancelling, changes nothing.
    GetOpenFileNameW(&dialog);
}

void TfrmPlacesBar::TestOfficeDialog() {
    try {
        ShowExcelOpenDialog(ExcelApplication1);
    } catch (...) {
        // Whatever went wrong, Excel could not be had; a connection made stays for the next try.
        services_.dialogs->Show(MessageKind::Error, L"Microsoft Office Unavailable!",
                                MessageButtons::Ok);
    }
}

void TfrmPlacesBar::btnBarExitClick() {
    if (services_.terminate) {
        services_.terminate();
    }
}

void TfrmPlacesBar::btnBarAboutClick() {
    const std::wstring& contact = services_.links.contactAddress;
    const std::wstring website = WebsiteLink(services_.links);
    // A bare address opened as a web link opens nothing: the E-Mail row opens it as mail.
    const AboutBoxContent content{
        .caption = L"Lumendock",
        .creditMaker = L"by Quorvatex",
        .description = kDescription,
        .emailText = contact,
        .emailTarget = L"mailto:" + contact,
        .wwwText = website,
        .wwwTarget = website,
    };
    acAboutBox.ShowModal(hwnd_, content, *services_.linkOpener);
}

void TfrmPlacesBar::acAppStartCounter1FirstStart() {
    services_.dialogs->Show(MessageKind::Information,
                            L"Please consider donating to this project if you like it!",
                            MessageButtons::Ok);
    services_.linkOpener->Open(hwnd_, L"open", DonationLink(services_.links));
}

void TfrmPlacesBar::btnBarInfoClick() {
    services_.linkOpener->Open(hwnd_, L"open", WebsiteLink(services_.links));
}

void TfrmPlacesBar::btnBarForumsClick() {
    services_.linkOpener->Open(hwnd_, L"open", ForumLink(services_.links));
}

void TfrmPlacesBar::btnBarDonateClick() {
    services_.linkOpener->Open(hwnd_, L"open", DonationLink(services_.links));
}

void TfrmPlacesBar::bnBarEmailClick() {
    // The mail link takes the mail program's default action, not "open".
    services_.linkOpener->Open(hwnd_, nullptr, MailLink(services_.links));
}

}  // namespace lumendock::ui
