#include "store/PolicyFile.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/Handle.h"
#include "store/DialogOptions.h"
#include "store/Registry.h"
#include "store/SettingsKeys.h"
#include "store/WindowsPlaces.h"

namespace lumendock {

namespace {

void AppendChar(std::string& out, wchar_t c) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>((c >> 8) & 0xFF);
}

void AppendDword(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

void AppendName(std::string& out, std::wstring_view name) {
    for (wchar_t c : name) {
        AppendChar(out, c);
    }
    AppendChar(out, L'\0');
}

void AppendEntry(std::string& out, std::wstring_view key, std::wstring_view value, DWORD type,
                 const std::vector<BYTE>& data) {
    AppendChar(out, L'[');
    AppendName(out, key);
    AppendChar(out, L';');
    AppendName(out, value);
    AppendChar(out, L';');
    AppendDword(out, type);
    AppendChar(out, L';');
    AppendDword(out, static_cast<uint32_t>(data.size()));
    AppendChar(out, L';');
    out.append(reinterpret_cast<const char*>(data.data()), data.size());
    AppendChar(out, L']');
}

}  // namespace

std::string PolicyFileBytes(HKEY root) {
    std::string out = "PReg";
    AppendDword(out, 1);

    const std::wstring barPath = RelativeKeyPath(kPlacesBarKey);
    UniqueHKey bar;
    if (RegOpenKeyExW(root, barPath.c_str(), 0, KEY_QUERY_VALUE, bar.put()) == ERROR_SUCCESS) {
        for (const SettingsValue& value : FindSettingsKey(barPath)->values) {
            if (const std::optional<TakenValue> taken = ReadTakenValue(bar.get(), value)) {
                AppendEntry(out, barPath, value.name, taken->type, taken->data);
            }
        }
    }

    const std::wstring switchesPath = RelativeKeyPath(kComdlg32PolicyKey);
    const DialogOptions options = ReadDialogOptions(root);
    const std::vector<BYTE> on = {1, 0, 0, 0};
    for (size_t i = 0; i < kDialogOptions.size(); ++i) {
        if (options[i]) {
            AppendEntry(out, switchesPath, kDialogOptions[i].valueName, REG_DWORD, on);
        }
    }
    return out;
}

}  // namespace lumendock
