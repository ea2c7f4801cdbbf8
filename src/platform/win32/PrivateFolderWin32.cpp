/*
 * Checks that a path is a real folder, optionally creating it, and returns a status with a short
 * reason. A missing path is reported Missing unless create is set. A link or a non-folder is
 * Refused, and any other failure to examine or create it is Failed.
 */
#include "platform/PrivateFolder.h"
#include "platform/win32/Win32Text.h"

namespace tovix::platform {

PrivateFolder PreparePrivateFolder(const std::string &path, bool create)
{
    const std::wstring wide = win32::widen(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return {PrivateFolderStatus::Failed, "it cannot be examined"};
        if (!create)
            return {PrivateFolderStatus::Missing, "it does not exist"};
        // A new folder inherits the access list of the user's profile.
        if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return {PrivateFolderStatus::Failed, "it cannot be created"};
        // The attributes are read again after creation, so a path that something else created at
        // the same moment is checked like any other.
        attributes = GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return {PrivateFolderStatus::Failed, "it cannot be examined"};
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return {PrivateFolderStatus::Refused, "it is a link"};
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {PrivateFolderStatus::Refused, "it is not a folder"};
    return {PrivateFolderStatus::Ready, {}};
}

} // namespace tovix::platform
