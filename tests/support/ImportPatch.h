// Watching the program's calls into the system by swapping an import table entry.
#pragma once

#include <windows.h>

#include <cstring>

namespace lumendock::test {

// Points one entry of this program's import table elsewhere while it lives. The program calls
// the system through that table, so a test sees each call and what it handed back.
class ImportPatch {
public:
    ImportPatch(const char* dll, const char* function, void* replacement) {
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
        const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports =
            nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* entry =
                 reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             entry->Name != 0 && slot_ == nullptr; ++entry) {
            if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) {
                continue;
            }
            auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
            auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
            for (; name->u1.AddressOfData != 0; ++name, ++slot) {
                if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) {
                    continue;
                }
                const auto* byName =
                    reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                    slot_ = &slot->u1.Function;
                    break;
                }
            }
        }
        if (slot_ != nullptr) {
            original_ = Swap(replacement);
        }
    }
    ~ImportPatch() {
        if (slot_ != nullptr) {
            Swap(original_);
        }
    }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    explicit operator bool() const { return slot_ != nullptr; }
    void* Original() const { return original_; }

private:
    void* Swap(void* target) {
        DWORD oldProtection = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &oldProtection);
        void* previous = reinterpret_cast<void*>(*slot_);
        *slot_ = reinterpret_cast<ULONG_PTR>(target);
        VirtualProtect(slot_, sizeof *slot_, oldProtection, &oldProtection);
        return previous;
    }

    decltype(IMAGE_THUNK_DATA::u1.Function)* slot_ = nullptr;
    void* original_ = nullptr;
};

}  // namespace lumendock::test
