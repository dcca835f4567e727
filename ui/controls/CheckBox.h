// A check box whose state set from code runs its click handler when, and only when, the state
// changes, as a click by the user does (BM_SETCHECK alone runs nothing). The pages rely on it.
#pragma once
#include <windows.h>

#include <functional>

namespace lumendock::ui {

class CheckBox {
public:
    using ClickHandler = std::function<void(CheckBox& sender)>;

    void Attach(HWND hwnd, ClickHandler onClick);
    HWND Handle() const { return hwnd_; }
    int Tag() const;

    bool Checked() const;
    // Runs the click handler when the state changes; its exceptions reach the caller.
    void SetChecked(bool checked);

    // The box was clicked (BN_CLICKED): an automatic box has already changed its state.
    void OnClicked();

private:
    HWND hwnd_ = nullptr;
    ClickHandler onClick_;
};

}  // namespace lumendock::ui
