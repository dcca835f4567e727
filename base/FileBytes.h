// Whole files as bytes, for the settings files the program exports and imports.
#pragma once

#include <string>

#include "base/Errors.h"

namespace lumendock {

// Throw Exception "Cannot read <path>: <reason>" / "Cannot write <path>: <reason>"; the reason
// for a folder named as the file is "it is a folder, not a file.". The system's code travels
// with it.
std::string ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);

}  // namespace lumendock
