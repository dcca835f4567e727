// Counts the program's starts in the user's registry and remembers when it was first started.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace lumendock {

// The local date and time now as an OLE date (SystemTimeToVariantTime of GetLocalTime).
double CurrentLocalOleDate();

class StartCounter {
public:
    static constexpr wchar_t kRegKey[] = L"Software\\Quorvatex\\Lumendock\\Default";
    explicit StartCounter(HKEY root = HKEY_CURRENT_USER, std::wstring regKey = kRegKey);
    // The number of starts, read from the registry anew on every call; 0 when it cannot be read.
    int Counter() const;
    // The stored install time, or 0 when missing or unreadable.
    double InstallTime() const;
    // Counts this start: the counter goes up by one (wrapping), the install time is set when it is
    // not yet, and onFirstStart runs when no start was counted before.
    void CountStart();

    std::function<void()> onFirstStart;
    std::function<double()> clock = CurrentLocalOleDate;  // tests fix the clock

private:
    void ReadExactly(const wchar_t* name, void* data, DWORD cbData) const;
    void Write(const wchar_t* name, DWORD type, const void* data, DWORD cbData) const;

    HKEY root_;
    std::wstring regKey_;
};

}  // namespace lumendock
