// The application button's menu in the real window: Export and Import through a recorded file
// dialog, the pages reloaded after an import, a refused file shown and nothing changed, and the
// button opened by click, Alt+M and its key tip.
#include <deque>
#include <exception>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/Text.h"
#include "store/PolicyFile.h"
#include "store/RegExport.h"
#include "support/MainWindowHarness.h"
#include "support/OfficeKeys.h"
#include "support/PolicyKeys.h"
#include "support/ScratchFile.h"
#include "ui/pages/Layout.h"

namespace lumendock::test {
namespace {

// Stands in for the file dialogs. Each pick records which command asked and the window that owns
// the dialog, then hands out the next scripted answer, so one test can script several picks in
// order.
class RecordingFilePicker : public ui::SettingsFilePicker {
public:
    std::optional<std::wstring> PickExportFile(HWND owner) override { return Answer(owner, "export"); }
    std::optional<std::wstring> PickImportFile(HWND owner) override { return Answer(owner, "import"); }

    std::deque<std::optional<std::wstring>> answers;  // an empty script cancels
    std::vector<std::string> calls;
    HWND owner = nullptr;

private:
    // Both picks go through here. The owner and the call name are recorded before the script is
    // consulted, so a cancelled pick is still seen. A scripted nullopt cancels as well. With
    // answers = {path}, the first call gets path and the second gets nullopt.
    std::optional<std::wstring> Answer(HWND from, const char* what) {
        owner = from;
        calls.push_back(what);
        if (answers.empty()) {
            return std::nullopt;
        }
        std::optional<std::wstring> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class SettingsMenuTest : public MainWindowTest {
protected:
    // The recording picker is handed to the window before it opens, so that the window is opened
    // with it in place.
    void Open() {
        settingsFiles = &files;
        OpenWindow();
    }
    RecordingFilePicker files;
    ScratchFile file;
};

TEST_F(SettingsMenuTest, ExportWritesTheRegistryAsItStands) {
    sandbox.PlantDword(kBar, L"Place1", 5);
    sandbox.PlantString(PlaceKey(L"9.0", 0), L"Name", L"Projects");
    Open();
    // A fatal failure inside a helper ends only the helper. The test therefore checks for one and
    // stops before it touches form.
    if (HasFatalFailure()) return;
    // There is one answer: this export gets the scratch path, and the later export finds the
    // script empty and is cancelled.
    files.answers = {file.Path()};

    form->OnExportSettings();

    EXPECT_EQ(files.calls, std::vector<std::string>{"export"});
    EXPECT_EQ(files.owner, form->Handle());
    // The file must match ExportSettings of the live hive once wrapped as UTF-16, so the menu adds
    // nothing of its own to it.
    EXPECT_EQ(file.Read(), Utf16File(ExportSettings(HKEY_CURRENT_USER)));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, L"The settings were exported to " + file.Path() + L".");

    // Cancelled: no file, no box.
    dialogs.shown.clear();
    form->OnExportSettings();
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SettingsMenuTest, ImportAppliesTheFileAndThePagesShowIt) {
    Open();
    if (HasFatalFailure()) return;
    // Checked before the import, so that the later check shows the page was reloaded and did not
    // simply start out checked.
    ASSERT_FALSE(windows().CustomBox(3).Checked());
    // The file sets Place3 in the places bar, ItemSize to zero under the 9.0 Places key, and a
    // user place Place2 named Team at D:\Team.
    file.Write(Utf16File(L"Windows Registry Editor Version 5.00\r\n\r\n[" +
                         std::wstring(kComdlg32Line) +
                         L"\\PlacesBar]\r\n\"Place3\"=\"C:\\\\Shared\\\\\"\r\n"
                         L"\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Common\\Open "
                         L"Find\\Places]\r\n\"ItemSize\"=dword:00000000\r\n"
                         L"\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\9.0\\Common\\Open "
                         L"Find\\Places\\UserDefinedPlaces\\Place2]\r\n\"Name\"=\"Team\"\r\n"
                         L"\"Path\"=\"D:\\\\Team\"\r\n"));
    files.answers = {file.Path()};

    form->OnImportSettings();

    EXPECT_EQ(sandbox.Read(kBar, L"Place3"), TextValue(L"C:\\Shared\\"));
    EXPECT_TRUE(windows().CustomBox(3).Checked());
    // The Office page picks up both the place and the switch from the imported keys without being
    // reopened.
    EXPECT_EQ(officeMade().Folder(2).Text(), L"D:\\Team");
    EXPECT_TRUE(officeMade().Switch().Checked());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Information);
}

TEST_F(SettingsMenuTest, ARefusedFileIsShownAndChangesNothing) {
    sandbox.PlantDword(kBar, L"Place0", 17);
    Open();
    if (HasFatalFailure()) return;
    // The snapshot is taken after the window opened, so whatever opening wrote is already in it;
    // equality later shows the import changed nothing.
    const RegistryTree before = WithoutStartCounter(sandbox.Snapshot());
    file.Write(Utf16File(L"Windows Registry Editor Version 5.00\r\n\r\n[-" +
                         std::wstring(kComdlg32Line) + L"\\PlacesBar]\r\n\r\n[" +
                         std::wstring(kComdlg32Line) + L"\\PlacesBar]\r\n\"Place0\"=hex:01\r\n"));
    files.answers = {file.Path()};

    form->OnImportSettings();

    EXPECT_EQ(WithoutStartCounter(sandbox.Snapshot()), before);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.shown[0].text,
              file.Path() + L" was not imported: line 6: \"Place0\" takes a dword or a string, "
                            L"not hex");
}

// What the command line says of a picture or a folder given as the file, the box says too.
TEST_F(SettingsMenuTest, APictureOrAFolderPickedForImportIsNamedForWhatItIs) {
    sandbox.PlantDword(kBar, L"Place0", 17);
    Open();
    if (HasFatalFailure()) return;
    const RegistryTree before = WithoutStartCounter(sandbox.Snapshot());
    ScratchFile picture(L".png");
    // Sixteen bytes that begin with neither registry header, in a file with a picture's extension.
    picture.Write(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    ScratchFolder folder;
    folder.Create();
    // Each case runs a whole import with the box list cleared first. The registry must still match
    // the earlier snapshot after each one.
    const struct {
        std::wstring path;
        std::wstring message;
    } cases[] = {
        {picture.Path(),
         picture.Path() + L" is not a registry file: it does not start with \"Windows Registry "
                          L"Editor Version 5.00\" or \"REGEDIT4\". Import takes a .reg file that "
                          L"Lumendock or regedit exported."},
        {folder.Path(), L"Cannot read " + folder.Path() + L": it is a folder, not a file."},
    };
    for (const auto& c : cases) {
        dialogs.shown.clear();
        files.answers = {c.path};

        form->OnImportSettings();

        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
        EXPECT_EQ(Utf8FromWide(dialogs.shown[0].text), Utf8FromWide(c.message));
        EXPECT_EQ(WithoutStartCounter(sandbox.Snapshot()), before);
    }
}

// The file's failure reaches the box with the system's code it came with, not only its words.
TEST_F(SettingsMenuTest, AFileThatCannotBeReadIsShownWithItsSystemsCode) {
    Open();
    if (HasFatalFailure()) return;
    ScratchFolder folder;
    folder.Create();
    // The folder exists but the file in it does not, so opening it fails with ERROR_FILE_NOT_FOUND
    // rather than a missing-path error.
    const std::wstring absent = folder.Path() + L"\\absent.reg";
    // Stays -1 if the callback never catches an Exception, so the final check fails instead of
    // passing by default.
    long shownCode = -1;
    // std::current_exception is non-null only while a handler runs. Rethrowing it here recovers
    // the exception the import is handling, and with it the system code.
    dialogs.onShow = [&](const ShownMessage&) {
        // The box shows while the failure is being handled.
        try {
            if (const std::exception_ptr shown = std::current_exception()) {
                std::rethrow_exception(shown);
            }
        } catch (const Exception& e) {
            shownCode = e.SystemError();
        }
    };
    files.answers = {absent};

    form->OnImportSettings();

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(Utf8FromWide(dialogs.shown[0].text),
              Utf8FromWide(L"Cannot read " + absent + L": " + SystemErrorText(ERROR_FILE_NOT_FOUND)));
    EXPECT_EQ(shownCode, ERROR_FILE_NOT_FOUND);
}

// A value the dialogs would not take is written as removed: the box names it.
TEST_F(SettingsMenuTest, ExportNamesEachValueTheFileRemoves) {
    // A dword's bytes stored as REG_BINARY, a type the export writes as removed.
    sandbox.Plant(kBar, L"Place1", REG_BINARY, DwordBytes(5));
    Open();
    if (HasFatalFailure()) return;
    // Cleared so that only the export's box is counted.
    dialogs.shown.clear();  // the Windows page's "Invalid data type for 'Place1'" as it loads
    files.answers = {file.Path()};

    form->OnExportSettings();

    // The file is still exactly ExportSettings's own text; the removal shows only in the box.
    EXPECT_EQ(file.Read(), Utf16File(ExportSettings(HKEY_CURRENT_USER)));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Warning);
    // The warning is the success sentence, a blank line, then a sentence naming the value's full
    // path and its type.
    EXPECT_EQ(Utf8FromWide(dialogs.shown[0].text),
              Utf8FromWide(L"The settings were exported to " + file.Path() + L".\r\n\r\n" +
                           kComdlg32Line + L"\\PlacesBar\\Place1 is a REG_BINARY value, which "
                           L"the dialogs do not take: the file removes it."));
}

// The command as the menu sends it: the folder picker over the window, then both files and a box
// that names them; a cancelled picker does nothing, a refused place shows the error alone.
TEST_F(SettingsMenuTest, ExportForGroupPolicyWritesBothFilesIntoTheChosenFolder) {
    sandbox.PlantDword(kBar, L"Place2", 5);
    sandbox.PlantString(PlaceKey(L"12.0", 3), L"Name", L"Team");
    Open();
    if (HasFatalFailure()) return;
    ScratchFolder folder;
    folder.Create();
    const std::wstring policy = folder.Path() + L"\\User\\Registry.pol";
    const std::wstring preferences = folder.Path() + L"\\User\\Preferences\\Registry\\Registry.xml";
    // Goes through WM_COMMAND as the menu does. SendMessageW returns only after the handler has
    // run, so the files and boxes can be checked right after.
    const auto send = [&] {
        SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(ui::kIdExportGroupPolicy, 0), 0);
    };

    // The fixture's folder picker, not the file picker. A scripted nullopt cancels: the picker is
    // still called with the window as owner, but nothing is written and no box shows.
    picker.answers = {std::nullopt};
    send();
    ASSERT_EQ(picker.calls.size(), 1u);
    EXPECT_EQ(picker.calls[0].owner, form->Handle());
    EXPECT_TRUE(dialogs.shown.empty());

    picker.answers = {folder.Path()};
    send();
    // Registry.pol must equal PolicyFileBytes of the live hive, while the preferences XML is only
    // searched for the place name planted above.
    EXPECT_EQ(BytesOfFile(policy), PolicyFileBytes(HKEY_CURRENT_USER));
    EXPECT_NE(BytesOfFile(preferences).find("value=\"Team\""), std::string::npos);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(dialogs.shown[0].text,
              L"The settings for Group Policy were written to " + policy + L" and " + preferences + L".");

    dialogs.shown.clear();
    // A control character in the name makes the export refuse. PlaceKey index 3 is reported as row
    // 4, and 12.0 as Office 2007.
    sandbox.PlantString(PlaceKey(L"12.0", 3), L"Name", std::wstring(L"T\x0007" L"eam"));
    picker.answers = {folder.Path()};
    send();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(dialogs.shown[0].text.starts_with(L"The Name of the Office place in row 4 for Office 2007"))
        << Utf8FromWide(dialogs.shown[0].text);
    // The preferences file from the earlier export still holds Team, so a refused export leaves
    // the previous files in place.
    EXPECT_NE(BytesOfFile(preferences).find("value=\"Team\""), std::string::npos);
}

// The menu is modal: each way of opening it is seen by the command it posts.
TEST_F(SettingsMenuTest, TheButtonOpensByClickAltMAndItsKeyTip) {
    Open();
    if (HasFatalFailure()) return;
    HWND ribbon = form->ribbon().Window();
    // The button's rectangle is in screen coordinates. Its centre is converted to the ribbon's
    // client coordinates, which WM_LBUTTONDOWN's lParam takes; for example, left 10 and right 30
    // give x 20.
    const RECT glyph = form->ribbon().AppButtonScreenRect();
    POINT at{(glyph.left + glyph.right) / 2, (glyph.top + glyph.bottom) / 2};
    ScreenToClient(ribbon, &at);

    // Drains every WM_COMMAND queued for the window and says whether any carried kIdAppMenu. Each
    // way of opening is then checked against an empty queue.
    const auto posted = [&] {
        MSG msg{};
        bool found = false;
        while (PeekMessageW(&msg, form->Handle(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
            found = found || LOWORD(msg.wParam) == ui::kIdAppMenu;
        }
        return found;
    };
    SendMessageW(ribbon, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    EXPECT_TRUE(posted()) << "click";

    // KF_ALTDOWN shifted 16 places lands on bit 29 of lParam, the context bit that marks Alt as
    // held. A true return means the window consumed the key.
    MSG altM{form->Handle(), WM_SYSKEYDOWN, 'M', static_cast<LPARAM>(KF_ALTDOWN) << 16, 0, {}};
    EXPECT_TRUE(form->PreTranslateMessage(altM));
    EXPECT_TRUE(posted()) << "Alt+M";

    // A lone Alt press and release enters key tip mode. A plain M then takes the button's tip,
    // leaves key tip mode and posts the same command.
    MSG altDown{form->Handle(), WM_SYSKEYDOWN, VK_MENU, static_cast<LPARAM>(KF_ALTDOWN) << 16, 0, {}};
    MSG altUp{form->Handle(), WM_SYSKEYUP, VK_MENU, 0, 0, {}};
    form->PreTranslateMessage(altDown);
    form->PreTranslateMessage(altUp);
    ASSERT_TRUE(form->ribbon().InKeyTipMode());
    MSG m{form->Handle(), WM_KEYDOWN, 'M', 0, 0, {}};
    EXPECT_TRUE(form->PreTranslateMessage(m));
    EXPECT_FALSE(form->ribbon().InKeyTipMode());
    EXPECT_TRUE(posted()) << "key tip M";
}

}  // namespace
}  // namespace lumendock::test
