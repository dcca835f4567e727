// The two files of a GPO's user half, written into a folder laid out as a GPO's own folder.
#pragma once

#include <windows.h>

#include <string>

namespace lumendock {

struct GroupPolicyFiles {
    std::wstring policy;       // FOLDER\User\Registry.pol
    std::wstring preferences;  // FOLDER\User\Preferences\Registry\Registry.xml
};

GroupPolicyFiles GroupPolicyFilesIn(std::wstring folder);

// Writes both files from what root holds, creating the folders below folder (folder itself must
// exist: the message of a missing one names it). Both are made before either is written, so a
// refused character leaves the folder as it was. Each file is written as the .reg export is. Throws
// Exception with the reason.
GroupPolicyFiles ExportGroupPolicy(HKEY root, const std::wstring& folder);

}  // namespace lumendock
