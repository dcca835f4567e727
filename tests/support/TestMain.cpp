// Entry of every test program: the same single-threaded COM apartment as the program itself.
#include <windows.h>
#include <objbase.h>

#include <cstring>

#include <gtest/gtest.h>

#include "store/ElevatedOutcome.h"

int main(int argc, char** argv) {
    // Started as the window's elevated step (a Save against read-only policy keys with nothing
    // standing in for the prompt: Wine runs "runas" as "open"): refuse at once, as the program
    // refuses a request it cannot take, rather than run every test again.
    if (argc > 1 && std::strcmp(argv[1], "/apply-for") == 0) {
        return static_cast<int>(
            lumendock::ExitCodeOf({.kind = lumendock::ElevatedOutcome::Kind::Refused,
                                   .cause = lumendock::RefusalCause::BadArguments}));
    }
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::testing::InitGoogleTest(&argc, argv);
    const HRESULT hrCom = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int result = RUN_ALL_TESTS();
    if (SUCCEEDED(hrCom)) {
        CoUninitialize();
    }
    return result;
}
