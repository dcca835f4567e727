#include "support/RealKeys.h"

namespace lumendock::test {

namespace {

void SendKey(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

}  // namespace

void SendKeyPress(WORD vk, bool shift) {
    if (shift) {
        SendKey(VK_SHIFT, false);
    }
    SendKey(vk, false);
    SendKey(vk, true);
    if (shift) {
        SendKey(VK_SHIFT, true);
    }
}

void SendLetters(const std::wstring& letters) {
    for (const wchar_t letter : letters) {
        SendKeyPress(static_cast<WORD>(VkKeyScanW(letter) & 0xFF));
    }
}

}  // namespace lumendock::test
