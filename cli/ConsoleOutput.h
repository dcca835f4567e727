// Where the command line's text goes: the console the program was started from, or the files and
// pipes its standard output and error were redirected to. The program is a GUI one, so it has no
// console of its own; it borrows the parent's, and writes nothing when there is none.
#pragma once

#include <string>

namespace lumendock::cli {

class ConsoleOutput {
public:
    ConsoleOutput() = default;
    // Writes what was gathered: the output first, then the errors.
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    std::wstring& Out() { return out_; }
    std::wstring& Err() { return err_; }

private:
    std::wstring out_;
    std::wstring err_;
};

}  // namespace lumendock::cli
