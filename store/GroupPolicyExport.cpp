#include "store/GroupPolicyExport.h"

#include "base/Errors.h"
#include "base/FileBytes.h"
#include "store/PolicyFile.h"
#include "store/PreferenceItems.h"

namespace lumendock {

namespace {

void CreateFolder(const std::wstring& path) {
    if (CreateDirectoryW(path.c_str(), nullptr)) {
        return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) {
        throw Exception(L"Cannot create " + path + L": " + SystemErrorText(error));
    }
}

}  // namespace

GroupPolicyFiles GroupPolicyFilesIn(std::wstring folder) {
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) {
        folder.pop_back();
    }
    return {folder + L"\\User\\Registry.pol",
            folder + L"\\User\\Preferences\\Registry\\Registry.xml"};
}

GroupPolicyFiles ExportGroupPolicy(HKEY root, const std::wstring& folder) {
    const std::string policy = PolicyFileBytes(root);
    const std::string preferences = PreferenceItemsXml(root);
    const GroupPolicyFiles files = GroupPolicyFilesIn(folder);
    const std::wstring user = files.policy.substr(0, files.policy.find_last_of(L'\\'));
    CreateFolder(user);
    CreateFolder(user + L"\\Preferences");
    CreateFolder(user + L"\\Preferences\\Registry");
    WriteFileBytes(files.policy, policy);
    WriteFileBytes(files.preferences, preferences);
    return files;
}

}  // namespace lumendock
