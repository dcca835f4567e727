// The exceptions that carry failures through the program. Each carries the text the user sees.
#pragma once

#include <exception>
#include <string>
#include <utility>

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

// A registry read or write that failed; the message names the value. The system's error code
// travels with it where the call gave one (0 when it did not), for a caller that passes the
// failure on as a number: the elevated step's exit code.
class RegistryError : public Exception {
public:
    explicit RegistryError(std::wstring message, long systemError = 0)
        : Exception(std::move(message)), systemError_(systemError) {}
    long SystemError() const noexcept { return systemError_; }

private:
    long systemError_;
};

// Abandons the whole operation after the user has already been told why. Nobody reports it.
class SilentAbort : public Exception {
public:
    SilentAbort();
};

// The system's own text for a Win32 error code, without the line break it ends with.
std::wstring SystemErrorText(unsigned long code);

}  // namespace lumendock
