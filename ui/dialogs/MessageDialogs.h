// The program's own message boxes: captions by kind, with the system's icons and buttons.
#pragma once

#include <windows.h>

#include "ui/dialogs/Dialogs.h"

namespace lumendock {

class MessageDialogs : public Dialogs {
public:
    explicit MessageDialogs(HWND owner = nullptr) : owner_(owner) {}
    void SetOwner(HWND owner) { owner_ = owner; }
    MessageResult Show(MessageKind kind, const std::wstring& text, MessageButtons buttons) override;

private:
    HWND owner_;
};

}  // namespace lumendock
