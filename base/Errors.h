// The exceptions that carry failures through the program. Each carries the text the user sees.
#pragma once

#include <exception>
#include <string>

namespace lumendock {

// Any failure the program reports: the message is shown as it stands.
class Exception : public std::exception {
public:
    explicit Exception(std::wstring message);
    const std::wstring& Message() const noexcept { return message_; }
    // UTF-8 copy of the message, for diagnostics.
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    std::wstring message_;
    std::string utf8_;
};

// A registry read or write that failed; the message names the value.
class RegistryError : public Exception {
public:
    using Exception::Exception;
};

// Abandons the whole operation after the user has already been told why. Nobody reports it.
class SilentAbort : public Exception {
public:
    SilentAbort();
};

// The system's own text for a Win32 error code, without the line break it ends with.
std::wstring SystemErrorText(unsigned long code);

}  // namespace lumendock
