#include "support/RecordingDialogs.h"

#include "base/Text.h"

namespace lumendock::test {

std::ostream& operator<<(std::ostream& os, const ShownMessage& message) {
    static const char* const kKinds[] = {"Warning", "Error", "Information", "Confirmation",
                                         "Application error"};
    static const char* const kButtons[] = {" [OK]", " [Yes/No]", " [Yes/No/Cancel]"};
    return os << kKinds[static_cast<int>(message.kind)] << " \"" << Utf8FromWide(message.text)
              << "\"" << kButtons[static_cast<int>(message.buttons)];
}

MessageResult RecordingDialogs::Show(MessageKind kind, const std::wstring& text,
                                     MessageButtons buttons) {
    shown.push_back({kind, text, buttons});
    if (onShow) {
        onShow(shown.back());
    }
    if (buttons == MessageButtons::Ok) {
        return MessageResult::Ok;
    }
    if (answers.empty()) {
        return MessageResult::No;
    }
    const MessageResult answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace lumendock::test
