// The program's real message boxes, shown under Wine and answered from inside their modal loop,
// and the one place that shows what no handler dealt with.
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/Text.h"
#include "store/Slot.h"
#include "support/CaseName.h"
#include "support/ModalDialog.h"
#include "support/RecordingDialogs.h"
#include "ui/dialogs/ErrorGuard.h"
#include "ui/dialogs/MessageDialogs.h"

namespace lumendock::test {
namespace {

struct BoxCase {
    const char* what;
    MessageKind kind;
    MessageButtons buttons;
    int press;  // the button the user presses, or 0 for the key below
    const wchar_t* caption;
    MessageResult result;
    // Instead of a button, a key the user presses in the box (a button's letter, Esc, Enter).
    UINT key = 0;
};

const BoxCase kBoxCases[] = {
    {"warning", MessageKind::Warning, MessageButtons::Ok, IDOK, L"Warning", MessageResult::Ok},
    {"error", MessageKind::Error, MessageButtons::Ok, IDOK, L"Error", MessageResult::Ok},
    {"application error", MessageKind::ApplicationError, MessageButtons::Ok, IDOK, L"Lumendock",
     MessageResult::Ok},
    {"information", MessageKind::Information, MessageButtons::Ok, IDOK, L"Information",
     MessageResult::Ok},
    {"confirmation answered yes", MessageKind::Confirmation, MessageButtons::YesNo, IDYES,
     L"Confirm", MessageResult::Yes},
    {"confirmation answered no", MessageKind::Confirmation, MessageButtons::YesNo, IDNO, L"Confirm",
     MessageResult::No},
    // Escape on a Yes/No box: no is the safe answer.
    {"confirmation escaped", MessageKind::Confirmation, MessageButtons::YesNo, IDCANCEL, L"Confirm",
     MessageResult::No},
    // The question before unsaved changes are left: each of its three answers, by button and by
    // keyboard; Esc stays, as Cancel does.
    {"three answers, yes", MessageKind::Confirmation, MessageButtons::YesNoCancel, IDYES,
     L"Confirm", MessageResult::Yes},
    {"three answers, no", MessageKind::Confirmation, MessageButtons::YesNoCancel, IDNO, L"Confirm",
     MessageResult::No},
    {"three answers, cancel", MessageKind::Confirmation, MessageButtons::YesNoCancel, IDCANCEL,
     L"Confirm", MessageResult::Cancel},
    {"three answers, the letter of no", MessageKind::Confirmation, MessageButtons::YesNoCancel, 0,
     L"Confirm", MessageResult::No, 'N'},
    {"three answers, the letter of yes", MessageKind::Confirmation, MessageButtons::YesNoCancel, 0,
     L"Confirm", MessageResult::Yes, 'Y'},
    {"three answers, escape", MessageKind::Confirmation, MessageButtons::YesNoCancel, 0,
     L"Confirm", MessageResult::Cancel, VK_ESCAPE},
    // Enter presses the first button, which has the focus.
    {"three answers, enter", MessageKind::Confirmation, MessageButtons::YesNoCancel, 0, L"Confirm",
     MessageResult::Yes, VK_RETURN},
};

// A key as the keyboard sends it to the box's focused control: the box's own modal loop takes it
// through the dialog manager.
void PressKey(UINT key) {
    const HWND focus = GetFocus();
    if (key >= 'A' && key <= 'Z') {
        PostMessageW(focus, WM_CHAR, key - 'A' + 'a', 1);
    } else {
        PostMessageW(focus, WM_KEYDOWN, key, 1);
        PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
    }
}

class MessageDialogsTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageDialogsTest, ShowsCaptionTextAndButtonsAndReportsTheAnswer) {
    const BoxCase& c = GetParam();
    const std::wstring text = L"You do not have permisions to edit the registry.\r\nDetails";
    std::wstring caption;
    bool textShown = false;
    bool yes = false, no = false, ok = false, cancel = false;
    MessageResult result{};

    const bool answered =
        AnswerModalDialog([&] { result = MessageDialogs().Show(c.kind, text, c.buttons); },
                          [&](HWND box) {
                              caption = WindowText(box);
                              textShown = ShowsText(box, text);
                              yes = GetDlgItem(box, IDYES) != nullptr;
                              no = GetDlgItem(box, IDNO) != nullptr;
                              ok = GetDlgItem(box, IDOK) != nullptr;
                              cancel = GetDlgItem(box, IDCANCEL) != nullptr;
                              if (c.key != 0) {
                                  PressKey(c.key);
                              } else {
                                  PostMessageW(box, WM_COMMAND, c.press, 0);
                              }
                          });

    ASSERT_TRUE(answered) << "the box never showed or ignored the answer";
    EXPECT_EQ(Utf8FromWide(caption), Utf8FromWide(c.caption));
    EXPECT_TRUE(textShown) << "the message is not in the box";
    const bool question = c.buttons != MessageButtons::Ok;
    EXPECT_EQ(yes, question);
    EXPECT_EQ(no, question);
    EXPECT_EQ(ok, !question);
    EXPECT_EQ(cancel, c.buttons == MessageButtons::YesNoCancel);
    EXPECT_EQ(result, c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageDialogsTest, ::testing::ValuesIn(kBoxCases), CaseName());

// What escapes a handler is shown once: in the default error box, or, for a slot outside the bar,
// in the error box that names it, with nothing after it.
TEST(ErrorGuardTest, ShowsWhatEscapesInOneBox) {
    const struct {
        const char* what;
        std::function<void()> fail;
        ShownMessage box;
    } cases[] = {
        {"a slot outside the bar", [] { SlotName(5); },
         {MessageKind::Error, L"Invalid position specified!", MessageButtons::Ok}},
        {"a write the registry refused",
         [] { throw RegistryError(RegistryOperation::Write, L"Place0", ERROR_ACCESS_DENIED); },
         // A quote sorts before the full stop: none is added.
         {MessageKind::ApplicationError, L"Failed to set data for 'Place0'", MessageButtons::Ok}},
        {"a message ending in a full stop",
         [] { throw Exception(L"Cannot read C:\\x.reg: it is a folder, not a file."); },
         {MessageKind::ApplicationError, L"Cannot read C:\\x.reg: it is a folder, not a file.",
          MessageButtons::Ok}},
        {"memory", [] { throw std::bad_alloc(); },
         {MessageKind::ApplicationError, L"Out of memory.", MessageButtons::Ok}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDialogs dialogs;
        bool after = false;
        Guarded(dialogs, [&] {
            c.fail();
            after = true;
        });
        EXPECT_FALSE(after) << "the failure did not end the step";
        EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{c.box});
    }
}

}  // namespace
}  // namespace lumendock::test
