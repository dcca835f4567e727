// Elevated, the program must load no code from its own folder; the user's shell extensions, which
// run in the file dialogs it opens, must still load what they keep in a folder they add.
// NarrowLibrarySearch changes how this whole process finds libraries, so it runs in a test program
// of its own, beside which the build lays a library as a planted DLL would lie beside the program.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "base/SystemLibrary.h"
#include "base/Text.h"
#include "support/ChildProcess.h"
#include "support/ScratchFile.h"

namespace lumendock::test {
namespace {

constexpr wchar_t kPlanted[] = L"lumendock_planted.dll";

std::wstring ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    const DWORD cch = GetModuleFileNameW(module, path, MAX_PATH);
    return std::wstring(path, cch);
}

TEST(LibrarySearch, ADllBesideTheProgramNoLongerLoadsByNameAndTheSystemsStillDo) {
    // Before the call, the search finds the planted library: the test can see it refused later.
    HMODULE planted = LoadLibraryW(kPlanted);
    ASSERT_NE(planted, nullptr) << "the planted library is not beside the test program";
    FreeLibrary(planted);
    ASSERT_EQ(GetModuleHandleW(kPlanted), nullptr) << "still loaded: a load would find it so";

    ASSERT_TRUE(NarrowLibrarySearch()) << "Wine 8 has SetDefaultDllDirectories";

    planted = LoadLibraryW(kPlanted);
    EXPECT_EQ(planted, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    if (planted != nullptr) {
        FreeLibrary(planted);
    }
    // A library of the system, not loaded before, by its bare name.
    ASSERT_EQ(GetModuleHandleW(L"msimg32.dll"), nullptr);
    const HMODULE system = LoadLibraryW(L"msimg32.dll");
    EXPECT_NE(system, nullptr);
    if (system != nullptr) {
        FreeLibrary(system);
    }
}

// A shell extension that adds its own folder loads a library it keeps there by name; the one of
// the same name beside the program is still never taken, and once the folder is removed neither is.
TEST(LibrarySearch, AFolderAddedWithAddDllDirectoryIsSearchedAndTheProgramsIsNot) {
    using AddFn = void*(WINAPI*)(PCWSTR);
    using RemoveFn = BOOL(WINAPI*)(void*);
    const auto addDirectory = SystemFunctionAs<AddFn>(L"kernel32.dll", "AddDllDirectory");
    const auto removeDirectory = SystemFunctionAs<RemoveFn>(L"kernel32.dll", "RemoveDllDirectory");
    ASSERT_TRUE(addDirectory != nullptr && removeDirectory != nullptr);
    ASSERT_TRUE(NarrowLibrarySearch());
    ScratchFolder extension;
    extension.Create();
    const std::wstring besideProgram = TestProgramFolder() + kPlanted;
    const std::wstring kept = extension.Path() + L"\\" + kPlanted;
    ASSERT_TRUE(CopyFileW(besideProgram.c_str(), kept.c_str(), TRUE)) << GetLastError();

    void* cookie = addDirectory(extension.Path().c_str());
    ASSERT_NE(cookie, nullptr) << GetLastError();
    const HMODULE loaded = LoadLibraryW(kPlanted);
    const std::wstring loadedFrom = loaded != nullptr ? ModulePath(loaded) : std::wstring();
    if (loaded != nullptr) {
        FreeLibrary(loaded);
    }
    ASSERT_TRUE(removeDirectory(cookie));
    EXPECT_NE(loaded, nullptr) << "the library in the added folder did not load";
    EXPECT_EQ(lstrcmpiW(loadedFrom.c_str(), kept.c_str()), 0)
        << "loaded from " << Utf8FromWide(loadedFrom);

    const HMODULE afterRemoval = LoadLibraryW(kPlanted);
    EXPECT_EQ(afterRemoval, nullptr) << "loaded from " << Utf8FromWide(ModulePath(afterRemoval));
    if (afterRemoval != nullptr) {
        FreeLibrary(afterRemoval);
    }
}

}  // namespace
}  // namespace lumendock::test
