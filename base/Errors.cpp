#include "base/Errors.h"

#include <windows.h>

#include "base/Handle.h"
#include "base/Text.h"

namespace lumendock {

Exception::Exception(std::wstring message, long systemError)
    : message_(std::move(message)), utf8_(Utf8FromWide(message_)), systemError_(systemError) {}

std::wstring RegistryFailureText(RegistryOperation operation, std::wstring_view name) {
    switch (operation) {
        case RegistryOperation::Read:
            return FormatOne(L"Failed to get data for '%s'", name);
        case RegistryOperation::CheckType:
            return FormatOne(L"Invalid data type for '%s'", name);
        case RegistryOperation::Write:
            return FormatOne(L"Failed to set data for '%s'", name);
        case RegistryOperation::Open:
            return L"Error Opening Key : " + std::wstring(name);
        case RegistryOperation::Other:
            break;
    }
    return std::wstring(name);
}

RegistryError::RegistryError(RegistryOperation operation, std::wstring name, long systemError)
    : Exception(RegistryFailureText(operation, name), systemError),
      operation_(operation),
      name_(std::move(name)) {}

std::wstring SystemErrorText(unsigned long code) {
    UniqueLocal buffer;
    const DWORD cchText = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
    std::wstring text;
    if (cchText > 0 && buffer) {
        text.assign(static_cast<const wchar_t*>(buffer.get()), cchText);
    }
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
        text.pop_back();
    }
    if (text.empty()) {
        text = L"System error " + DecimalText(code) + L".";
    }
    return text;
}

}  // namespace lumendock
