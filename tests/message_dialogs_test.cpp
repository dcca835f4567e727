// The program's real message boxes, shown under Wine and answered from inside their modal loop.
#include <string>

#include <gtest/gtest.h>

#include "base/Text.h"
#include "support/CaseName.h"
#include "support/ModalDialog.h"
#include "ui/dialogs/MessageDialogs.h"

namespace lumendock::test {
namespace {

struct BoxCase {
    const char* what;
    MessageKind kind;
    MessageButtons buttons;
    int press;  // the button the user presses
    const wchar_t* caption;
    MessageResult result;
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
};

class MessageDialogsTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageDialogsTest, ShowsCaptionTextAndButtonsAndReportsTheAnswer) {
    const BoxCase& c = GetParam();
    const std::wstring text = L"You do not have permisions to edit the registry.\r\nDetails";
    std::wstring caption;
    bool textShown = false;
    bool yes = false, no = false, ok = false;
    MessageResult result{};

    const bool answered =
        AnswerModalDialog([&] { result = MessageDialogs().Show(c.kind, text, c.buttons); },
                          [&](HWND box) {
                              caption = WindowText(box);
                              textShown = ShowsText(box, text);
                              yes = GetDlgItem(box, IDYES) != nullptr;
                              no = GetDlgItem(box, IDNO) != nullptr;
                              ok = GetDlgItem(box, IDOK) != nullptr;
                              PostMessageW(box, WM_COMMAND, c.press, 0);
                          });

    ASSERT_TRUE(answered) << "the box never showed or ignored the answer";
    EXPECT_EQ(Utf8FromWide(caption), Utf8FromWide(c.caption));
    EXPECT_TRUE(textShown) << "the message is not in the box";
    const bool yesNo = c.buttons == MessageButtons::YesNo;
    EXPECT_EQ(yes, yesNo);
    EXPECT_EQ(no, yesNo);
    EXPECT_EQ(ok, !yesNo);
    EXPECT_EQ(result, c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageDialogsTest, ::testing::ValuesIn(kBoxCases), CaseName());

}  // namespace
}  // namespace lumendock::test
