// The ribbon's commands: saving every page, the active page's defaults and dialog test, the about
// box and the maker's links.
#include <windows.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "Version.h"
#include "base/Errors.h"
#include "shell/Elevation.h"
#include "store/ElevatedChange.h"
#include "store/PlanModel.h"
#include "store/PolicyRights.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/frame/Links.h"
#include "ui/frame/MainWindow.h"

namespace lumendock::ui {

namespace {

constexpr wchar_t kSaved[] = L"PlacesBar changes made successfully.";
// A declined approval: what was not done, and what was.
constexpr wchar_t kNotApproved[] =
    L"Administrator approval was not given: nothing of the Windows places or the file dialogs' "
    L"switches was ";
constexpr wchar_t kOfficeSaved[] = L" The Office places were saved.";
constexpr wchar_t kOwnKeysSaved[] = L" The navigation pane's places were saved.";
constexpr wchar_t kOwnKeysRestored[] = L" The navigation pane's places were removed.";
constexpr wchar_t kConfirmDefaults[] = L"Are you sure you want to set the defaults?";
constexpr wchar_t kAskToSave[] = L"Save the changes?";
constexpr wchar_t kDescription[] =
    L"Windows 2000/ME/XP/Vista and Office dialogs have 5 buttons on the left hand Outlook-style "
    L"bar known as the PlacesBar.  \r\nThis utility allows you to change them to be any folder "
    L"you want.  Why Microsoft didn't include a utility like this we will never know....";

}  // namespace

MainWindow::HourglassCursor::HourglassCursor(MainWindow& window) : window_(window) {
    window_.busy_ = true;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

MainWindow::HourglassCursor::~HourglassCursor() {
    window_.busy_ = false;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void MainWindow::OnSave() {
    SaveChanges(true);
}

bool MainWindow::HasUnsavedChanges() const {
    const auto& pages = tabs_.Pages();
    return std::any_of(pages.begin(), pages.end(),
                       [](const auto& page) { return page->Available() && page->Changed(); });
}

bool MainWindow::SaveChanges(bool announce) {
    std::vector<std::wstring> failures;
    std::exception_ptr stopped;
    {
        // Restored however the writing ends, before the default error box or a report shows.
        HourglassCursor hourglass(*this);
        try {
            WriteChangedPages(failures);
        } catch (...) {
            // A later page's failure must not swallow what an earlier page reported.
            stopped = std::current_exception();
        }
    }
    if (!failures.empty()) {
        // Office would show the old places: that is no success.
        std::wstring text;
        for (const std::wstring& failure : failures) {
            text += (text.empty() ? L"" : L"\r\n\r\n") + failure;
        }
        services_.dialogs->Show(MessageKind::Warning, text, MessageButtons::Ok);
    }
    if (stopped) {
        std::rethrow_exception(stopped);
    }
    if (failures.empty() && announce) {
        services_.dialogs->Show(MessageKind::Information, kSaved, MessageButtons::Ok);
    }
    return failures.empty();
}

void MainWindow::WriteChangedPages(std::vector<std::wstring>& failures) {
    // A page the user did not change is not written: values it cannot show (none at all, a
    // number its list lacks) stay, and its policy keys ask for no approval.
    std::vector<Page*> changed;
    SettingsPlan policy;
    for (const auto& page : tabs_.Pages()) {
        if (page->Available() && page->Changed()) {
            changed.push_back(page.get());
        }
    }
    for (const Page* page : changed) {
        if (page->WritesPolicy()) {
            const SettingsPlan plan = page->SavePlan();
            policy.insert(policy.end(), plan.begin(), plan.end());
        }
    }
    const bool approval = !policy.empty() && !MayWritePolicy();
    // With approval to ask for, the user's own keys are written first and the policy values
    // last, in one step: a declined approval then leaves every policy value as it was and every
    // other one saved.
    bool othersSaved = false;
    bool ownSaved = false;
    for (Page* page : changed) {
        if (!(approval && page->WritesPolicy())) {
            const std::vector<std::wstring> failed = page->Save();
            failures.insert(failures.end(), failed.begin(), failed.end());
            othersSaved = othersSaved || (!page->WritesPolicy() && failed.empty());
        } else {
            ownSaved = page->SaveOwnKeys(failures) || ownSaved;
        }
    }
    if (!approval) {
        return;
    }
    // Where the registry holds the pages' values already, there is nothing to ask.
    if (!PlanWouldChange(registry_->RootKey(), policy) || ApplyWithApproval(policy)) {
        for (Page* page : changed) {
            if (page->WritesPolicy()) {
                page->Load();
            }
        }
        OnPagesLoaded();
    } else {
        failures.push_back(std::wstring(kNotApproved) + L"saved." +
                           (othersSaved ? kOfficeSaved : L"") + (ownSaved ? kOwnKeysSaved : L""));
    }
}

bool MainWindow::AskToSaveChanges() {
    if (!HasUnsavedChanges()) {
        return true;
    }
    switch (services_.dialogs->Show(MessageKind::Confirmation, kAskToSave,
                                    MessageButtons::YesNoCancel)) {
        case MessageResult::Yes:
            // The command goes on at once: no report of success in between. A failed save
            // has been shown, or is thrown to the window's guard, and the command stops.
            return SaveChanges(false);
        case MessageResult::No:
            return true;
        default:
            return false;
    }
}

void MainWindow::OnDefaults() {
    if (services_.dialogs->Show(MessageKind::Confirmation, kConfirmDefaults,
                                MessageButtons::YesNo) != MessageResult::Yes) {
        return;
    }
    Page* page = FindPage(ActivePageTag());
    if (page == nullptr) {
        return;
    }
    if (page->WritesPolicy() && !MayWritePolicy()) {
        // The user's own keys first, whatever the answer: they need no approval.
        const bool ownRestored = page->RestoreOwnDefaults();
        const SettingsPlan plan = page->DefaultsPlan();
        if (PlanWouldChange(registry_->RootKey(), plan) && !ApplyWithApproval(plan)) {
            // The rows keep what they show.
            services_.dialogs->Show(MessageKind::Warning,
                                    std::wstring(kNotApproved) + L"changed." +
                                        (ownRestored ? kOwnKeysRestored : L""),
                                    MessageButtons::Ok);
            return;
        }
        page->Load();
    } else {
        page->RestoreDefaults();
    }
    // Loading the defaults sets the rows without telling anyone.
    OnPagesLoaded();
}

bool MainWindow::ApplyWithApproval(const SettingsPlan& plan) {
    // Numbered once: the step's operation index counts the request's operations.
    const ElevatedRequest request(plan);
    const shell::ElevatedRun run = shell::RunElevatedChange(hwnd_, request);
    switch (run.kind) {
        case shell::ElevatedRun::Kind::Declined:
            return false;
        case shell::ElevatedRun::Kind::NotStarted:
            throw Exception(L"Administrator approval could not be asked for: " +
                                SystemErrorText(run.error),
                            static_cast<long>(run.error));
        case shell::ElevatedRun::Kind::Unread:
            throw Exception(L"The change with administrator approval ran, but whether it was made "
                                L"could not be read: " +
                                SystemErrorText(run.error),
                            static_cast<long>(run.error));
        case shell::ElevatedRun::Kind::Finished:
            break;
    }
    const ElevatedOutcome outcome = OutcomeOf(run.exitCode);
    if (outcome.kind == ElevatedOutcome::Kind::Applied) {
        return true;
    }
    const std::wstring message = DescribeElevatedFailure(request, outcome);
    services_.dialogs->Show(MessageKind::Warning, kRefusedWriteWarning + message,
                            MessageButtons::Ok);
    throw RegistryError(message, outcome.error);
}

void MainWindow::OnTest() {
    if (Page* page = FindPage(ActivePageTag())) {
        page->Test();
    }
}

void MainWindow::OnExit() {
    if (AskToSaveChanges() && services_.terminate) {
        services_.terminate();
    }
}

void MainWindow::OnAbout() {
    const std::wstring& contact = services_.links.contactAddress;
    const std::wstring website = WebsiteLink(services_.links);
    // A bare address opened as a web link opens nothing: the E-Mail row opens it as mail.
    const AboutBoxContent content{
        .caption = L"Lumendock",
        .version = L"Version " + std::wstring(kProductVersion),
        .creditMaker = L"by Quorvatex",
        .description = kDescription,
        .emailText = contact,
        .emailTarget = L"mailto:" + contact,
        .wwwText = website,
        .wwwTarget = website,
    };
    aboutBox_.ShowModal(hwnd_, content, *services_.linkOpener, look_.Dpi());
}

void MainWindow::OnFirstStart() {
    services_.dialogs->Show(MessageKind::Information,
                            L"Please consider donating to this project if you like it!",
                            MessageButtons::Ok);
    services_.linkOpener->Open(hwnd_, L"open", DonationLink(services_.links));
}

void MainWindow::OnWebsite() {
    services_.linkOpener->Open(hwnd_, L"open", WebsiteLink(services_.links));
}

void MainWindow::OnForums() {
    services_.linkOpener->Open(hwnd_, L"open", ForumLink(services_.links));
}

void MainWindow::OnDonate() {
    services_.linkOpener->Open(hwnd_, L"open", DonationLink(services_.links));
}

void MainWindow::OnEmail() {
    // The mail link takes the mail program's default action, not "open".
    services_.linkOpener->Open(hwnd_, nullptr, MailLink(services_.links));
}

}  // namespace lumendock::ui
