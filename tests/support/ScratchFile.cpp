#include "support/ScratchFile.h"

#include <windows.h>

#include <atomic>

#include "base/FileBytes.h"
#include "store/RegFileSyntax.h"

namespace lumendock::test {

ScratchFile::ScratchFile(std::wstring_view extension) {
    static std::atomic<int> counter{0};
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, folder);
    path_ = std::wstring(folder) + L"lumendock-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter) + std::wstring(extension);
    DeleteFileW(path_.c_str());
}

ScratchFile::~ScratchFile() { DeleteFileW(path_.c_str()); }

void ScratchFile::Write(const std::string& bytes) const { WriteFileBytes(path_, bytes); }

std::string ScratchFile::Read() const { return Exists() ? ReadFileBytes(path_) : std::string(); }

bool ScratchFile::Exists() const { return GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Utf16File(std::wstring_view text) { return EncodeUnicodeRegFile(text); }

}  // namespace lumendock::test
