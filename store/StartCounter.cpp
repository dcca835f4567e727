#include "store/StartCounter.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "base/SystemLibrary.h"
#include "store/Registry.h"

namespace lumendock {

namespace {

constexpr wchar_t kStartCounter[] = L"Start Counter";
constexpr wchar_t kInstallTime[] = L"InstallTime";

}  // namespace

double CurrentLocalOleDate() {
    // Asked for on the first start alone: oleaut32 is not worth loading in every other.
    using ToOleDate = INT(WINAPI*)(LPSYSTEMTIME, double*);
    static const auto toOleDate =
        SystemFunctionAs<ToOleDate>(L"oleaut32.dll", "SystemTimeToVariantTime");
    SYSTEMTIME now{};
    GetLocalTime(&now);
    double date = 0;
    if (toOleDate != nullptr) {
        toOleDate(&now, &date);
    }
    return date;
}

StartCounter::StartCounter(HKEY root, std::wstring regKey)
    : root_(root), regKey_(std::move(regKey)) {}

// Fills data with the value's bytes, whatever its type; shorter data leaves the rest zero. All zero
// when the value is missing, the key cannot be opened, or the data is longer.
void StartCounter::ReadExactly(const wchar_t* name, void* data, DWORD cbData) const {
    std::memset(data, 0, cbData);
    UniqueHKey key;
    // Query access only: a key that may merely be read still gives its values.
    if (RegOpenKeyExW(root_, regKey_.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
        return;
    }
    DWORD cbGot = cbData;
    if (RegQueryValueExW(key.get(), name, nullptr, nullptr, static_cast<BYTE*>(data), &cbGot) !=
        ERROR_SUCCESS) {
        // A failed query (ERROR_MORE_DATA above all) may leave part of the buffer written.
        std::memset(data, 0, cbData);
    }
}

// A counter that cannot be stored is not worth a message: the write is simply skipped.
void StartCounter::Write(const wchar_t* name, DWORD type, const void* data, DWORD cbData) const {
    UniqueHKey key;
    if (RegCreateKeyExW(root_, regKey_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, key.put(), nullptr) == ERROR_SUCCESS) {
        RegSetValueExW(key.get(), name, 0, type, static_cast<const BYTE*>(data), cbData);
    }
}

int StartCounter::Counter() const {
    int32_t counter = 0;
    ReadExactly(kStartCounter, &counter, sizeof counter);
    return counter;
}

double StartCounter::InstallTime() const {
    double installTime = 0;
    ReadExactly(kInstallTime, &installTime, sizeof installTime);
    return installTime;
}

void StartCounter::CountStart() {
    const int counter = Counter();
    // Unsigned arithmetic wraps INT_MAX to INT_MIN where signed overflow would be undefined.
    const DWORD next = static_cast<DWORD>(counter) + 1u;
    Write(kStartCounter, REG_DWORD, &next, sizeof next);

    // -0.0 compares equal to 0.0 and counts as unset too; a NaN compares unequal and is kept.
    if (InstallTime() == 0.0) {
        const double now = clock();
        Write(kInstallTime, REG_BINARY, &now, sizeof now);
    }

    if (counter == 0 && onFirstStart) {
        onFirstStart();
    }
}

}  // namespace lumendock
