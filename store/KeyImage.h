// A key as it stands, with its values and everything below it: taken before a change so that
// the change can be undone.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/RegFileSyntax.h"

namespace lumendock {

struct ValueImage {
    std::wstring name;
    DWORD type = REG_NONE;
    RegBytes data;
};

struct KeyImage {
    std::vector<ValueImage> values;
    std::vector<std::pair<std::wstring, KeyImage>> subkeys;
};

// Nothing when the key cannot be opened for reading.
std::optional<KeyImage> CaptureKey(HKEY root, const std::wstring& key);

// Creates the key and writes the image back over what is there. Best effort: an undo that fails
// has nothing better to fall back on.
void RestoreKey(HKEY root, const std::wstring& key, const KeyImage& image);

LONG SetRawValue(HKEY key, const std::wstring& name, DWORD type, const RegBytes& data);

}  // namespace lumendock
