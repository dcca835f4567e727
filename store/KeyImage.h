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

// Nothing when the key does not exist. Throws RegistryError "Cannot read <key>: <reason>" when
// the key, a value or a subkey cannot be read: an image that left something out would lose it
// when the key came back.
std::optional<KeyImage> CaptureKey(HKEY root, const std::wstring& key);

// Creates the key and writes the image back over what is there, going on past a failure to put
// back what it can. Returns the first failure's error, ERROR_SUCCESS when everything came back.
LONG RestoreKey(HKEY root, const std::wstring& key, const KeyImage& image);

LONG SetRawValue(HKEY key, const std::wstring& name, DWORD type, const RegBytes& data);

}  // namespace lumendock
