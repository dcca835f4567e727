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
        throw Exception(L"Cannot create " + path + L": " + SystemErrorText(error),
                        static_cast<long>(error));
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
    try {
        CreateFolder(user);
    } catch (const Exception& e) {
        // "Path not found" for User would not say which part is missing: the folder named.
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        const DWORD error = GetLastError();
        if (attributes == INVALID_FILE_ATTRIBUTES &&
            (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) {
            throw Exception(L"The folder " + folder +
                                L" does not exist: create it first (the Group Policy files go "
                                L"into User below it, which is made when missing).",
                            static_cast<long>(error));
        }
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            throw Exception(L"Cannot write into " + folder + L": it is a file, not a folder.",
                            e.SystemError());
        }
        throw;
    }
    CreateFolder(user + L"\\Preferences");
    CreateFolder(user + L"\\Preferences\\Registry");
    WriteFileBytes(files.policy, policy);
    WriteFileBytes(files.preferences, preferences);
    return files;
}

}  // namespace lumendock
