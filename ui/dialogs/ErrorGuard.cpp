#include "ui/dialogs/ErrorGuard.h"

#include <exception>
#include <new>

#include "base/Errors.h"
#include "base/Text.h"
#include "store/Slot.h"
#include "ui/dialogs/MessageDialogs.h"

namespace lumendock {

namespace {

Dialogs* controlErrorDialogs = nullptr;

}  // namespace

Dialogs& ControlErrorDialogs() noexcept {
    static MessageDialogs unowned;
    return controlErrorDialogs != nullptr ? *controlErrorDialogs : unowned;
}

void SetControlErrorDialogs(Dialogs* dialogs) noexcept {
    controlErrorDialogs = dialogs;
}

std::wstring DefaultErrorText(const std::wstring& message) {
    if (!message.empty() && message.back() > L'.') {
        return message + L".";
    }
    return message;
}

void ReportCurrentException(Dialogs& dialogs) noexcept {
    try {
        std::wstring message;
        try {
            throw;
        } catch (const InvalidSlot& e) {
            // An error box of its own, and the operation it ended says nothing more.
            dialogs.Show(MessageKind::Error, e.Message(), MessageButtons::Ok);
            return;
        } catch (const Exception& e) {
            message = e.Message();
        } catch (const std::bad_alloc&) {
            message = L"Out of memory";
        } catch (const std::exception& e) {
            message = WideFromUtf8(e.what());
        } catch (...) {
            message = L"Unexpected error";
        }
        dialogs.Show(MessageKind::ApplicationError, DefaultErrorText(message), MessageButtons::Ok);
    } catch (...) {
        // Nothing is left to tell the user with; the program must go on all the same.
    }
}

}  // namespace lumendock
