// Functions of system libraries that only some commands need, loaded when first asked for: a
// library linked to the program is loaded and set up in every start-up, with all it needs.
#pragma once
#include <windows.h>

#include <string>

namespace lumendock {

// The full path of a file in the system folder; empty when that folder cannot be had.
std::wstring SystemFilePath(const wchar_t* file);

// The function from the library in the system folder (never one of the same name beside the
// program or in the current folder); the library stays loaded until the program ends. Null when
// the library or the function is not there.
FARPROC SystemFunction(const wchar_t* library, const char* name);

// Has every library loaded by name from now on come from the system folder or from a folder added
// with AddDllDirectory, never from the program's own folder or the current one: elevated, a DLL
// planted beside the program would run with the approval. The added folders are searched because
// the user's shell extensions run inside the file dialogs the program opens, and one may add its
// own folder to load what it keeps there (as 7-Zip, NSIS and PuTTY narrow it). False where Windows
// lacks the call (XP; Vista and 7 without KB2533623), and the search stays as it was.
bool NarrowLibrarySearch();

template <typename F>
F SystemFunctionAs(const wchar_t* library, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(SystemFunction(library, name)));
}

}  // namespace lumendock
