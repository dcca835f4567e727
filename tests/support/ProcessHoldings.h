// What this process holds: GDI objects, USER objects and kernel handles, for the leak checks.
// Under Wine, which answers 0 to the usual questions, each is counted another way.
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace lumendock::test {

// -1 where a kind cannot be counted here.
struct Holdings {
    int gdi = -1;
    int user = -1;
    int handles = -1;
    bool operator==(const Holdings&) const = default;
};

Holdings Now();

int LiveUserObjects();
int LiveHandles();

// The kind of object behind each open handle, by handle value, so that a failing count can say
// what was left behind; Described tells the difference between two of them.
std::map<UINT_PTR, std::wstring> OpenHandles();
std::string Described(const std::map<UINT_PTR, std::wstring>& before,
                      const std::map<UINT_PTR, std::wstring>& after);

}  // namespace lumendock::test
