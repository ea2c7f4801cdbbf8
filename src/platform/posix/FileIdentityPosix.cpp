/*
 * Collects a path's device, inode, size and modification time, so that two observations can be
 * compared. stat follows links. An unreadable or empty path gives exists false.
 */
#include "platform/FileIdentity.h"

#include <sys/stat.h>

namespace tovix::platform {

FileIdentity QueryFileIdentity(const std::string &path)
{
    FileIdentity id;
    struct stat st = {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return id;
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    id.device = std::uint64_t(st.st_dev);
    id.fileId = std::uint64_t(st.st_ino);
    id.size = std::int64_t(st.st_size);
    // For example, 2 s and 5 ns give 2000000005.
    id.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

} // namespace tovix::platform
