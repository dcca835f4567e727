// The command line for logon scripts: export, import and reset the settings with no window, no
// message box, no start counted and no web page. The process is only the caller's business:
// everything here writes to the text it is given.
#pragma once

#include <string>
#include <vector>

#include "store/Registry.h"

namespace lumendock::cli {

enum ExitCode : int {
    kDone = 0,
    kFailed = 1,        // a file unreadable or refused, the registry refused a change
    kBadArguments = 2,  // with the usage
};

// The arguments after the program's name, split as the C runtime splits them.
std::vector<std::wstring> ArgumentsOf(const wchar_t* commandLine);

// `/export FILE`, `/import FILE`, `/export-gpo FOLDER`,
// `/reset windows|office|options|navigation|all`, `/version`, `/?` or `/help`; options in any
// case, `-` in place of `/`. What was done is appended to out, errors, warnings and the usage to
// err, lines ending in LF. (Text, not streams: iostreams would double the program's size.)
int RunCommandLine(const std::vector<std::wstring>& args, Registry& registry, std::wstring& out,
                   std::wstring& err);

}  // namespace lumendock::cli
