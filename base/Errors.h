// The exceptions that carry failures through the program. Each carries the text the user sees.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace lumendock {

// Any failure the program reports: the message is shown as it stands. A failure a system call
// gave carries that call's error code along with the words, so that the one place that reports it
// (or passes it on as a number) still has it: the text alone loses it.
class Exception : public std::exception {
public:
    explicit Exception(std::wstring message, long systemError = 0);
    const std::wstring& Message() const noexcept { return message_; }
    // The system's error code; 0 when no system call gave one.
    long SystemError() const noexcept { return systemError_; }
    // UTF-8 copy of the message, for diagnostics.
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    std::wstring message_;
    std::string utf8_;
    long systemError_;
};

// What the registry was asked to do when it failed.
enum class RegistryOperation {
    Read,       // a value's data
    CheckType,  // a value's data, which was of another type than the one asked for
    Write,      // a value's data
    Open,       // a key, created where missing
    Other,      // anything else: the message says what
};

// The words for an operation on a value or key that failed, as the user sees them: "Failed to get
// data for 'Place0'", "Invalid data type for 'Place0'", "Failed to set data for 'Place0'",
// "Error Opening Key : <path>". The one place those texts live.
std::wstring RegistryFailureText(RegistryOperation operation, std::wstring_view name);

// A registry read or write that failed: what was being done and on which value or key; the
// system's error code travels in the base.
class RegistryError : public Exception {
public:
    // Worded from the operation and the name (RegistryFailureText).
    RegistryError(RegistryOperation operation, std::wstring name, long systemError = 0);
    // Any other failure, with its own words.
    explicit RegistryError(std::wstring message, long systemError = 0)
        : Exception(std::move(message), systemError) {}
    // What was being done (a plan's refusal has its own Operation(): the step's index).
    RegistryOperation Attempted() const noexcept { return operation_; }
    // The value's or key's name; empty for Other.
    const std::wstring& Name() const noexcept { return name_; }

private:
    RegistryOperation operation_ = RegistryOperation::Other;
    std::wstring name_;
};

// The system's own text for a Win32 error code, without the line break it ends with.
std::wstring SystemErrorText(unsigned long code);

}  // namespace lumendock
