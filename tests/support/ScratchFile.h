// A file name in the temporary folder, unique to the test, deleted when the test ends.
#pragma once

#include <string>
#include <string_view>

namespace lumendock::test {

class ScratchFile {
public:
    explicit ScratchFile(std::wstring_view extension = L".reg");
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::wstring& Path() const { return path_; }
    void Write(const std::string& bytes) const;
    // The bytes as they are now; empty when the file does not exist.
    std::string Read() const;
    bool Exists() const;

private:
    std::wstring path_;
};

// A folder in the temporary folder, unique to the test, deleted with everything in it when the
// test ends. Created only when asked, so that a test can also use its path as a missing folder.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    void Create() const;

private:
    std::wstring path_;
};

// A file's bytes; empty when it does not exist.
std::string BytesOfFile(const std::wstring& path);
bool FileExists(const std::wstring& path);

// The bytes of a version 5 .reg file holding text: UTF-16LE after a byte-order mark.
std::string Utf16File(std::wstring_view text);

}  // namespace lumendock::test
