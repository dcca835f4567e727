// Whole files as bytes, for the settings files the program exports and imports.
#pragma once

#include <string>

namespace lumendock {

// Throw Exception "Cannot read <path>: <reason>" / "Cannot write <path>: <reason>".
std::string ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);

}  // namespace lumendock
