// Elevated, the program must load no code from its own folder. KeepLibrarySearchToSystemFolder
// changes how this whole process finds libraries, so it runs in a test program of its own, beside
// which the build lays a library as a planted DLL would lie beside the program.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/SystemLibrary.h"

namespace lumendock::test {
namespace {

constexpr wchar_t kPlanted[] = L"lumendock_planted.dll";

TEST(LibrarySearch, ADllBesideTheProgramNoLongerLoadsByNameAndTheSystemsStillDo) {
    // Before the call, the search finds the planted library: the test can see it refused later.
    HMODULE planted = LoadLibraryW(kPlanted);
    ASSERT_NE(planted, nullptr) << "the planted library is not beside the test program";
    FreeLibrary(planted);
    ASSERT_EQ(GetModuleHandleW(kPlanted), nullptr) << "still loaded: a load would find it so";

    ASSERT_TRUE(KeepLibrarySearchToSystemFolder()) << "Wine 8 has SetDefaultDllDirectories";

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

}  // namespace
}  // namespace lumendock::test
