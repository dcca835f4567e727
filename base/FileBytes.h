// Whole files as bytes, for the settings files the program exports and imports.
#pragma once

#include <string>
#include <utility>

#include "base/Errors.h"

namespace lumendock {

// A file that could not be read or written, with the system's error code (the elevated step
// passes on why it could not read its request as a number).
class FileError : public Exception {
public:
    FileError(std::wstring message, unsigned long systemError)
        : Exception(std::move(message)), systemError_(systemError) {}
    unsigned long SystemError() const noexcept { return systemError_; }

private:
    unsigned long systemError_;
};

// Throw FileError "Cannot read <path>: <reason>" / "Cannot write <path>: <reason>"; the reason
// for a folder named as the file is "it is a folder, not a file.".
std::string ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);

}  // namespace lumendock
