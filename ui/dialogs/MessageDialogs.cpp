#include "ui/dialogs/MessageDialogs.h"

#include "ui/dialogs/ErrorGuard.h"

namespace lumendock {

namespace {

struct KindStyle {
    const wchar_t* caption;
    UINT icon;
};

KindStyle StyleOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning:
            return {L"Warning", MB_ICONWARNING};
        case MessageKind::Error:
            return {L"Error", MB_ICONERROR};
        case MessageKind::Information:
            return {L"Information", MB_ICONINFORMATION};
        case MessageKind::Confirmation:
            return {L"Confirm", MB_ICONQUESTION};
        case MessageKind::ApplicationError:
            return {kApplicationTitle, MB_ICONERROR};
    }
    return {L"Error", MB_ICONERROR};
}

}  // namespace

MessageResult MessageDialogs::Show(MessageKind kind, const std::wstring& text,
                                   MessageButtons buttons) {
    const KindStyle style = StyleOf(kind);
    UINT flags = style.icon;
    switch (buttons) {
        case MessageButtons::Ok:
            flags |= MB_OK;
            break;
        case MessageButtons::YesNo:
            flags |= MB_YESNO;
            break;
        case MessageButtons::YesNoCancel:
            flags |= MB_YESNOCANCEL;
            break;
    }
    // Without an owner the box must still keep the user out of the program's other windows.
    if (owner_ == nullptr) {
        flags |= MB_TASKMODAL;
    }
    const int answer = MessageBoxW(owner_, text.c_str(), style.caption, flags);
    switch (answer) {
        case IDYES:
            return MessageResult::Yes;
        case IDNO:
            return MessageResult::No;
        default:
            break;
    }
    // OK, or the box closed without an answer (Esc, its close box): a question with Cancel stays
    // where it was, one without says no.
    if (buttons == MessageButtons::Ok) {
        return MessageResult::Ok;
    }
    return buttons == MessageButtons::YesNoCancel ? MessageResult::Cancel : MessageResult::No;
}

}  // namespace lumendock
