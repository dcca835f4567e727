// Key presses as a keyboard makes them (SendInput), for tests and pictures that must see what
// the window does with real input rather than with a posted message. They go to the foreground
// window's focus once its thread takes its messages.
#pragma once
#include <windows.h>

#include <string>

namespace lumendock::test {

// Presses and releases a key, with Shift held if asked.
void SendKeyPress(WORD vk, bool shift = false);
// Presses the key of each letter in turn (letters and digits the layout types without Shift).
void SendLetters(const std::wstring& letters);

}  // namespace lumendock::test
