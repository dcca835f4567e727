// Runs another program to its end with its standard output and error caught in pipes.
#pragma once

#include <windows.h>

#include <string>

namespace lumendock::test {

struct ChildResult {
    bool started = false;
    DWORD exitCode = 0;
    std::string out;
    std::string err;
};

// Waits for the program to end; a program that hangs fails the test through ctest's limit.
ChildResult RunChild(const std::wstring& commandLine);

// The folder of the running test program, with a trailing backslash.
std::wstring TestProgramFolder();

}  // namespace lumendock::test
