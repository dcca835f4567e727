#include "base/Errors.h"

#include "base/Text.h"

namespace lumendock {

Exception::Exception(std::wstring message)
    : message_(std::move(message)), utf8_(Utf8FromWide(message_)) {}

EAbort::EAbort() : Exception(L"Operation aborted") {}

}  // namespace lumendock
