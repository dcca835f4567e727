#include "support/ProcessHoldings.h"

#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/GdiObjects.h"

namespace lumendock::test {
namespace {

// Wine keeps the USER objects of a process (windows, icons and cursors, menus, accelerator
// tables ...) in a table of its own and finds an entry from the low word of a handle alone:
// handle = 0x20 + 2 * index. Icons, menus and accelerator tables are looked up only there, so
// probing every index costs no trip to the server; windows are counted by walking them instead.
constexpr int kUserHandleSlots = (0xFFEF - 0x20 + 1) / 2;

using GetCursorFrameInfoFn = HCURSOR(WINAPI*)(HCURSOR, DWORD, DWORD, DWORD*, DWORD*);

int IconsMenusAndAccelerators() {
    static const auto frameInfo = reinterpret_cast<GetCursorFrameInfoFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetCursorFrameInfo")));
    int live = 0;
    for (int index = 0; index < kUserHandleSlots; ++index) {
        const auto handle = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(0x20 + 2 * index));
        DWORD rate = 0, steps = 0;
        if ((frameInfo != nullptr &&
             frameInfo(static_cast<HCURSOR>(handle), 0, 0, &rate, &steps) != nullptr) ||
            IsMenu(static_cast<HMENU>(handle)) ||
            CopyAcceleratorTableW(static_cast<HACCEL>(handle), nullptr, 0) > 0) {
            ++live;
        }
    }
    return live;
}

BOOL CALLBACK CountChild(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// A window of this process with every window below it.
int WithDescendants(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != GetCurrentProcessId()) {
        return 0;
    }
    int count = 1;
    EnumChildWindows(hwnd, &CountChild, reinterpret_cast<LPARAM>(&count));
    return count;
}

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM count) {
    *reinterpret_cast<int*>(count) += WithDescendants(hwnd);
    return TRUE;
}

int WindowsOfThisProcess() {
    int count = 0;
    EnumWindows(&CountTopLevel, reinterpret_cast<LPARAM>(&count));
    // Message-only windows are not top-level windows of the desktop.
    for (HWND hwnd = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); hwnd != nullptr;
         hwnd = FindWindowExW(HWND_MESSAGE, hwnd, nullptr, nullptr)) {
        count += WithDescendants(hwnd);
    }
    return count;
}

}  // namespace

// Windows answers with its own count; under Wine, where that is 0, windows, icons, cursors,
// menus and accelerator tables are counted as above.
int LiveUserObjects() {
    const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    if (counted != 0) {
        return static_cast<int>(counted);
    }
    return WindowsOfThisProcess() + IconsMenusAndAccelerators();
}

namespace {

// The system's list of open handles, as ntdll gives it (class 16).
struct SystemHandleEntry {
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    void* object;
    ULONG access;
};
struct SystemHandleList {
    ULONG count;
    SystemHandleEntry entries[1];
};
using NtQuerySystemInformationFn = LONG(WINAPI*)(int, void*, ULONG, ULONG*);

}  // namespace

// Windows counts a process's handles; Wine answers 0 there but lists every handle of the system.
int LiveHandles() {
    DWORD counted = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &counted) && counted != 0) {
        return static_cast<int>(counted);
    }
    static const auto query = reinterpret_cast<NtQuerySystemInformationFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) {
        return -1;
    }
    constexpr int kSystemHandleInformation = 16;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    std::vector<BYTE> buffer(1 << 16);
    LONG status = kInfoLengthMismatch;
    for (int attempt = 0; attempt < 16 && status == kInfoLengthMismatch; ++attempt) {
        ULONG cbNeeded = 0;
        status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                       &cbNeeded);
        if (status == kInfoLengthMismatch) {
            buffer.resize(std::max<size_t>(buffer.size() * 2, cbNeeded + 4096));
        }
    }
    if (status != 0) {
        return -1;
    }
    const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
    int live = 0;
    for (ULONG i = 0; i < list->count; ++i) {
        live += list->entries[i].ownerPid == GetCurrentProcessId();
    }
    return live;
}

namespace {

// What kind of object each open handle of this process refers to, by handle value, so that a
// failing count can say what was left behind.
using NtQueryObjectFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);

std::wstring KindOf(HANDLE handle) {
    static const auto query = reinterpret_cast<NtQueryObjectFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    if (query == nullptr) {
        return L"?";
    }
    constexpr int kObjectTypeInformation = 2;
    alignas(8) BYTE buffer[1024] = {};
    ULONG needed = 0;
    if (query(handle, kObjectTypeInformation, buffer, sizeof buffer, &needed) != 0) {
        return L"?";
    }
    const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
    return std::wstring(name->Buffer, name->Length / sizeof(wchar_t));
}

}  // namespace

std::map<UINT_PTR, std::wstring> OpenHandles() {
    std::map<UINT_PTR, std::wstring> open;
    for (UINT_PTR value = 4; value < 0x10000; value += 4) {
        const auto handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (GetHandleInformation(handle, &flags)) {
            open[value] = KindOf(handle);
        }
    }
    return open;
}

std::string Described(const std::map<UINT_PTR, std::wstring>& before,
                      const std::map<UINT_PTR, std::wstring>& after) {
    std::string text;
    for (const auto& [value, kind] : after) {
        const auto was = before.find(value);
        if (was == before.end() || was->second != kind) {
            char line[160];
            snprintf(line, sizeof line, "\n  new: %#llx %ls",
                     static_cast<unsigned long long>(value), kind.c_str());
            text += line;
        }
    }
    for (const auto& [value, kind] : before) {
        const auto now = after.find(value);
        if (now == after.end() || now->second != kind) {
            char line[160];
            snprintf(line, sizeof line, "\n  gone: %#llx %ls",
                     static_cast<unsigned long long>(value), kind.c_str());
            text += line;
        }
    }
    return text;
}

Holdings Now() {
    return {LiveGdiObjects().value_or(-1), LiveUserObjects(), LiveHandles()};
}

}  // namespace lumendock::test
