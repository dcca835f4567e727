// The DLLs the built program names in its import tables, read from the file on disk. Windows
// loads those before the program's first line runs, so SetDefaultDllDirectories cannot guard
// them: each must be one that Windows takes from the system folder whatever lies beside the
// program, or an elevated start from a Downloads folder runs a planted copy.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/ChildProcess.h"
#include "support/ScratchFile.h"

namespace lumendock::test {
namespace {

// What a PE file says of the libraries it needs: the DLLs of its import table, then those of its
// delay-load table, each in its table's order.
struct PeImports {
    std::string fault;  // why the file could not be read; empty when it was
    WORD machine = 0;
    std::vector<std::string> dlls;
};

class PeReader {
public:
    explicit PeReader(std::string bytes) : bytes_(std::move(bytes)) {}

    template <typename T>
    bool Read(size_t offset, T& out) const {
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof out) {
            return false;
        }
        std::memcpy(&out, bytes_.data() + offset, sizeof out);
        return true;
    }

    void AddSection(const IMAGE_SECTION_HEADER& section) { sections_.push_back(section); }

    // Where the byte at a relative virtual address lies in the file, through the section that
    // holds it.
    std::optional<size_t> OffsetOf(DWORD rva) const {
        for (const IMAGE_SECTION_HEADER& s : sections_) {
            const DWORD size = std::max<DWORD>(s.Misc.VirtualSize, s.SizeOfRawData);
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress < size) {
                return size_t{s.PointerToRawData} + (rva - s.VirtualAddress);
            }
        }
        return std::nullopt;
    }

    std::optional<std::string> TextAt(DWORD rva) const {
        const std::optional<size_t> at = OffsetOf(rva);
        if (!at || *at >= bytes_.size()) {
            return std::nullopt;
        }
        const size_t end = bytes_.find('\0', *at);
        if (end == std::string::npos) {
            return std::nullopt;
        }
        return bytes_.substr(*at, end - *at);
    }

private:
    std::string bytes_;
    std::vector<IMAGE_SECTION_HEADER> sections_;
};

// The directory entries of either kind of optional header, and the image base for delay-load
// tables that give addresses instead of offsets.
struct Directories {
    IMAGE_DATA_DIRECTORY imports{};
    IMAGE_DATA_DIRECTORY delayed{};
    ULONGLONG imageBase = 0;
};

template <typename OptionalHeader>
std::optional<Directories> DirectoriesAt(const PeReader& pe, size_t offset) {
    OptionalHeader header{};
    if (!pe.Read(offset, header) ||
        header.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT) {
        return std::nullopt;
    }
    return Directories{header.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT],
                       header.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT], header.ImageBase};
}

PeImports ImportsOfFile(const std::wstring& path) {
    PeImports result;
    PeReader pe(BytesOfFile(path));
    IMAGE_DOS_HEADER dos{};
    DWORD signature = 0;
    IMAGE_FILE_HEADER file{};
    if (!pe.Read(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0 ||
        !pe.Read(dos.e_lfanew, signature) || signature != IMAGE_NT_SIGNATURE ||
        !pe.Read(dos.e_lfanew + sizeof signature, file)) {
        result.fault = "no PE headers";
        return result;
    }
    result.machine = file.Machine;
    const size_t optional = dos.e_lfanew + sizeof signature + sizeof file;
    WORD magic = 0;
    pe.Read(optional, magic);
    const std::optional<Directories> directories =
        magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC   ? DirectoriesAt<IMAGE_OPTIONAL_HEADER64>(pe, optional)
        : magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC ? DirectoriesAt<IMAGE_OPTIONAL_HEADER32>(pe, optional)
                                                 : std::nullopt;
    if (!directories) {
        result.fault = "no optional header with an import directory";
        return result;
    }
    for (WORD i = 0; i < file.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER section{};
        if (!pe.Read(optional + file.SizeOfOptionalHeader + i * sizeof section, section)) {
            result.fault = "a section header past the end";
            return result;
        }
        pe.AddSection(section);
    }
    const auto addName = [&](DWORD rva) {
        if (const std::optional<std::string> name = pe.TextAt(rva)) {
            result.dlls.push_back(*name);
        } else {
            result.fault = "a DLL name outside the file";
        }
    };
    if (directories->imports.VirtualAddress != 0) {
        const std::optional<size_t> table = pe.OffsetOf(directories->imports.VirtualAddress);
        IMAGE_IMPORT_DESCRIPTOR entry{};
        for (size_t i = 0; table && pe.Read(*table + i * sizeof entry, entry) && entry.Name != 0;
             ++i) {
            addName(entry.Name);
        }
        if (!table) {
            result.fault = "the import table outside the file";
        }
    }
    if (directories->delayed.VirtualAddress != 0) {
        const std::optional<size_t> table = pe.OffsetOf(directories->delayed.VirtualAddress);
        IMAGE_DELAYLOAD_DESCRIPTOR entry{};
        for (size_t i = 0;
             table && pe.Read(*table + i * sizeof entry, entry) && entry.DllNameRVA != 0; ++i) {
            // The oldest tables hold addresses as loaded at the image base.
            addName(entry.Attributes.RvaBased != 0
                        ? entry.DllNameRVA
                        : static_cast<DWORD>(entry.DllNameRVA - directories->imageBase));
        }
        if (!table) {
            result.fault = "the delay-load table outside the file";
        }
    }
    return result;
}

// The known DLLs, which Windows maps from the system folder only, and COMCTL32, which the
// manifest sends to the side-by-side assembly of the common controls.
constexpr const char* kSystemDlls[] = {"ADVAPI32.dll", "GDI32.dll",  "KERNEL32.dll",
                                       "msvcrt.dll",   "ole32.dll",  "SHELL32.dll",
                                       "USER32.dll",   "COMCTL32.dll"};

bool IsSystemDll(const std::string& dll) {
    return std::any_of(std::begin(kSystemDlls), std::end(kSystemDlls),
                       [&](const char* system) { return lstrcmpiA(dll.c_str(), system) == 0; });
}

bool Names(const PeImports& imports, const char* dll) {
    return std::any_of(imports.dlls.begin(), imports.dlls.end(),
                       [&](const std::string& name) { return lstrcmpiA(name.c_str(), dll) == 0; });
}

struct BuiltProgram {
    const char* what;
    const wchar_t* path;  // from the test program's folder
    WORD machine;
};

void PrintTo(const BuiltProgram& p, std::ostream* os) { *os << p.what; }

const BuiltProgram kBuiltPrograms[] = {
    {"x86_64", L"..\\Lumendock.exe", IMAGE_FILE_MACHINE_AMD64},
    // The release: only built, beside this build's folder, when `make build-i686` ran.
    {"i686", L"..\\..\\i686\\Lumendock.exe", IMAGE_FILE_MACHINE_I386},
};

class ProgramImports : public ::testing::TestWithParam<BuiltProgram> {};

TEST_P(ProgramImports, NameOnlyDllsWindowsTakesFromTheSystemFolder) {
    const BuiltProgram& program = GetParam();
    const std::wstring path = TestProgramFolder() + program.path;
    if (program.machine == IMAGE_FILE_MACHINE_I386 && !FileExists(path)) {
        GTEST_SKIP() << "build/i686/Lumendock.exe is not there: only the x86_64 build was made "
                        "(make build-i686 makes it)";
    }
    const PeImports imports = ImportsOfFile(path);

    ASSERT_EQ(imports.fault, "");
    EXPECT_EQ(imports.machine, program.machine);
    EXPECT_TRUE(Names(imports, "KERNEL32.dll")) << "the import table was not read";
    for (const std::string& dll : imports.dlls) {
        EXPECT_TRUE(IsSystemDll(dll)) << dll << " is imported: Windows looks for it beside the "
                                      << "program first. Load it with SystemFunctionAs instead.";
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, ProgramImports, ::testing::ValuesIn(kBuiltPrograms),
                         CaseName());

// The reader sees what the pin must catch: this test program links version.dll, which is not the
// program's.
TEST(ProgramImportsReader, FindsTheDllsOutsideTheList) {
    wchar_t self[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const PeImports imports = ImportsOfFile(self);

    ASSERT_EQ(imports.fault, "");
    for (const char* dll : {"VERSION.dll", "KERNEL32.dll", "USER32.dll"}) {
        EXPECT_TRUE(Names(imports, dll)) << dll;
    }
    EXPECT_FALSE(IsSystemDll("VERSION.dll"));
    EXPECT_TRUE(IsSystemDll("kernel32.DLL"));
}

}  // namespace
}  // namespace lumendock::test
