/*
 * Lists the entries of one folder whose names are not valid UTF-8, each with whether it is a
 * folder. A folder that cannot be opened yields an empty list.
 */
#include "platform/FolderNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tovix::platform {

std::vector<RawFolderEntry> UndecodableEntries(const std::string &folder)
{
    std::vector<RawFolderEntry> found;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return found;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || IsValidUtf8(name))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems report d_type as unknown, so the entry is checked with fstatat without
        // following symlinks. A link to a folder therefore counts as not a folder.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info
            {
            };
            isFolder = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(info.st_mode);
        }
        found.push_back({name, isFolder});
    }
    ::closedir(dir);
    return found;
}

} // namespace tovix::platform
