#include "shell/ShellWarmUp.h"

#include <objbase.h>
#include <shlobj.h>

#include <utility>

#include "shell/ShellServices.h"

namespace lumendock::shell {

ShellWarmUp::ShellWarmUp(std::wstring imageListPath)
    : worker_([path = std::move(imageListPath)] {
          // The shell's folder objects want an apartment on every thread that uses them.
          const HRESULT hrCom = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
          GetSystemImageLists(path);
          // The desktop is the first entry of every list, shown wherever no place is set.
          SpecialFolderIconIndex(nullptr, CSIDL_DESKTOP);
          if (SUCCEEDED(hrCom)) {
              CoUninitialize();
          }
      }) {}

ShellWarmUp::~ShellWarmUp() {
    Wait();
}

void ShellWarmUp::Wait() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

}  // namespace lumendock::shell
