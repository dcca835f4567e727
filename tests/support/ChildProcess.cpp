#include "support/ChildProcess.h"

#include <thread>

#include "base/Handle.h"

namespace lumendock::test {

namespace {

std::string Drain(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    DWORD cbRead = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &cbRead, nullptr) && cbRead > 0) {
        text.append(buffer, cbRead);
    }
    return text;
}

}  // namespace

ChildResult RunChild(const std::wstring& commandLine) {
    ChildResult result;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    UniqueHandle outRead, outWrite, errRead, errWrite;
    if (!CreatePipe(outRead.put(), outWrite.put(), &inherit, 0) ||
        !CreatePipe(errRead.put(), errWrite.put(), &inherit, 0)) {
        return result;
    }
    SetHandleInformation(outRead.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outWrite.get();
    startup.hStdError = errWrite.get();
    PROCESS_INFORMATION process{};
    std::wstring line = commandLine;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return result;
    }
    result.started = true;
    UniqueHandle processHandle(process.hProcess);
    UniqueHandle threadHandle(process.hThread);
    // Our ends of the write sides go, so that the reads end when the child's do.
    outWrite.reset();
    errWrite.reset();
    std::thread errReader([&] { result.err = Drain(errRead.get()); });
    result.out = Drain(outRead.get());
    errReader.join();
    WaitForSingleObject(processHandle.get(), INFINITE);
    GetExitCodeProcess(processHandle.get(), &result.exitCode);
    return result;
}

std::wstring TestProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace lumendock::test
