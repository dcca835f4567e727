// The message boxes the window shows, behind one interface: the program's own boxes
// (MessageDialogs), or a recorder in tests. The stores below know nothing of them: they throw or
// return what happened, and the page, frame or command line that started the work tells the user.
#pragma once

#include <string>

namespace lumendock {

// The first line of the warning a refused write shows; the failure's message follows it.
inline constexpr wchar_t kRefusedWriteWarning[] =
    L"You do not have permisions to edit the registry.\r\n";

// ApplicationError is the default box for an error nobody handled: captioned with the title.
enum class MessageKind { Warning, Error, Information, Confirmation, ApplicationError };
enum class MessageButtons { Ok, YesNo, YesNoCancel };
// Cancel: the Cancel button, or the box closed without an answer (Esc, its close box).
enum class MessageResult { Ok, Yes, No, Cancel };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a modal box and returns the button that closed it.
    virtual MessageResult Show(MessageKind kind, const std::wstring& text,
                               MessageButtons buttons) = 0;
};

// The warning of a write the registry refused; its error then goes on to the default error box.
inline void WarnOfRefusedWrite(Dialogs& dialogs, const std::wstring& failure) {
    dialogs.Show(MessageKind::Warning, kRefusedWriteWarning + failure, MessageButtons::Ok);
}

}  // namespace lumendock
