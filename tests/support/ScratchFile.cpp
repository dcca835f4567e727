/*
 * Makes temporary file and folder names that are unique within the process and across test
 * programs. Each object clears its path when it is made and when it ends, so a test starts with
 * nothing at the name and leaves nothing behind. ScratchFolder makes the folder only when Create
 * is called. A missing file reads as empty bytes.
 */
#include "support/ScratchFile.h"

#include <windows.h>

#include <atomic>

#include "base/FileBytes.h"
#include "store/RegFileSyntax.h"

namespace lumendock::test {

namespace {

// The process id keeps programs that run at once apart, and the atomic counter keeps calls apart,
// even on different threads. For example, the third call in process 1234 gives
// "lumendock-1234-3.reg" in the temp folder.
std::wstring UniqueTempName(std::wstring_view extension) {
    static std::atomic<int> counter{0};
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"lumendock-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter) + std::wstring(extension);
}

// Empties the folder depth first and then removes it; every failure is ignored. When the path is
// missing, the search finds nothing and RemoveDirectoryW simply fails.
void DeleteTree(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Without this skip, the function would recurse into the folder itself and into its
            // parent.
            if (name == L"." || name == L"..") {
                continue;
            }
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                DeleteTree(path + L"\\" + name);
            } else {
                DeleteFileW((path + L"\\" + name).c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

}  // namespace

ScratchFile::ScratchFile(std::wstring_view extension) : path_(UniqueTempName(extension)) {
    // A leftover from an earlier run with the same process id and count would otherwise be taken
    // for the test's own file.
    DeleteFileW(path_.c_str());
}

ScratchFile::~ScratchFile() { DeleteFileW(path_.c_str()); }

void ScratchFile::Write(const std::string& bytes) const { WriteFileBytes(path_, bytes); }

std::string ScratchFile::Read() const { return BytesOfFile(path_); }

bool ScratchFile::Exists() const { return FileExists(path_); }

std::string BytesOfFile(const std::wstring& path) {
    // ReadFileBytes is called only for a file that is there, so a missing file gives an empty
    // string.
    return FileExists(path) ? ReadFileBytes(path) : std::string();
}

bool FileExists(const std::wstring& path) {
    // Any attributes count, so a folder at the path also makes this true.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

ScratchFolder::ScratchFolder() : path_(UniqueTempName(L".folder")) { DeleteTree(path_); }

ScratchFolder::~ScratchFolder() { DeleteTree(path_); }

void ScratchFolder::Create() const { CreateDirectoryW(path_.c_str(), nullptr); }

std::string Utf16File(std::wstring_view text) { return EncodeUnicodeRegFile(text); }

}  // namespace lumendock::test
