// Watching the program's calls into the system by swapping an import table entry.
#pragma once

#include <windows.h>

#include <cstring>

namespace lumendock::test {

// One entry of an import table: the address the program calls through.
using ImportSlot = decltype(IMAGE_THUNK_DATA::u1.Function);

// Calls fn(name, slot) for every function that module imports by name from dll (ordinals are
// left out), in the table's order.
template <typename F>
void ForEachImport(HMODULE module, const char* dll, F fn) {
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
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
            fn(reinterpret_cast<const char*>(byName->Name), &slot->u1.Function);
        }
    }
}

// Points one entry of this program's import table elsewhere while it lives. The program calls
// the system through that table, so a test sees each call and what it handed back.
class ImportPatch {
public:
    // The first entry for function among this program's imports from dll; none when absent.
    ImportPatch(const char* dll, const char* function, void* replacement)
        : ImportPatch(FindSlot(dll, function), replacement) {}
    // An entry that ForEachImport handed out; none when slot is null.
    ImportPatch(ImportSlot* slot, void* replacement) : slot_(slot) {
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
    static ImportSlot* FindSlot(const char* dll, const char* function) {
        ImportSlot* found = nullptr;
        ForEachImport(GetModuleHandleW(nullptr), dll, [&](const char* name, ImportSlot* slot) {
            if (found == nullptr && std::strcmp(name, function) == 0) {
                found = slot;
            }
        });
        return found;
    }

    void* Swap(void* target) {
        DWORD oldProtection = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &oldProtection);
        void* previous = reinterpret_cast<void*>(*slot_);
        *slot_ = reinterpret_cast<ULONG_PTR>(target);
        VirtualProtect(slot_, sizeof *slot_, oldProtection, &oldProtection);
        return previous;
    }

    ImportSlot* slot_ = nullptr;
    void* original_ = nullptr;
};

}  // namespace lumendock::test
