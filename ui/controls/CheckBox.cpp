#include "ui/controls/CheckBox.h"

#include "ui/controls/Win32Helpers.h"

namespace lumendock::ui {

void CheckBox::Attach(HWND hwnd, ClickHandler onClick) {
    hwnd_ = hwnd;
    onClick_ = std::move(onClick);
}

int CheckBox::Tag() const {
    return HwndGetTag(hwnd_);
}

bool CheckBox::Checked() const {
    return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::SetChecked(bool checked) {
    if (Checked() == checked) {
        return;
    }
    SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    OnClicked();
}

void CheckBox::OnClicked() {
    if (onClick_) {
        onClick_(*this);
    }
}

}  // namespace lumendock::ui
