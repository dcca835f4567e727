// Stands in for the message boxes: records each one and answers from a script.
#pragma once

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ui/dialogs/Dialogs.h"

namespace lumendock::test {

struct ShownMessage {
    MessageKind kind;
    std::wstring text;
    MessageButtons buttons;
    bool operator==(const ShownMessage&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ShownMessage& message);

class RecordingDialogs : public Dialogs {
public:
    MessageResult Show(MessageKind kind, const std::wstring& text, MessageButtons buttons) override;

    std::vector<ShownMessage> shown;
    // Answers for the boxes that ask (Yes/No, Yes/No/Cancel), taken in turn; No when the script
    // has run out.
    std::deque<MessageResult> answers;
    // Runs as each box shows, to look at the program's state at that moment.
    std::function<void(const ShownMessage&)> onShow;
};

}  // namespace lumendock::test
