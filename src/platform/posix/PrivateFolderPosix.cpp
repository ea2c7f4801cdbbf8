/*
 * Makes sure a folder exists, belongs to the effective user and is closed to others, creating it
 * with mode 0700 when asked. The name is examined with lstat only to decide whether to create it;
 * the verdict comes from a descriptor opened with O_NOFOLLOW and O_DIRECTORY, and open permissions
 * are tightened with fchmod on that descriptor. Each outcome carries a status and a reason text
 * for the caller.
 */
#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovix::platform {
namespace {

PrivateFolder result(PrivateFolderStatus status, std::string reason = {})
{
    return {status, std::move(reason)};
}

} // namespace

PrivateFolder PreparePrivateFolder(const std::string &path, bool create)
{
    struct stat info
    {
    };
    // Run only after open fails with ENOTDIR, to tell a link apart from something that is not a
    // folder.
    const auto isLink = [&path] {
        struct stat named
        {
        };
        return lstat(path.c_str(), &named) == 0 && S_ISLNK(named.st_mode);
    };
    if (lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return result(PrivateFolderStatus::Failed, std::strerror(errno));
        if (!create)
            return result(PrivateFolderStatus::Missing, "it does not exist");
        // EEXIST is accepted because another process may create the folder between lstat and
        // mkdir; the checks below still apply to whatever is there.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return result(PrivateFolderStatus::Failed, std::strerror(errno));
    }
    // Everything from here on is judged on the folder actually opened, never on a name that
    // may have been swapped meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            return result(PrivateFolderStatus::Refused,
                          errno == ELOOP || isLink() ? "it is a link" : "it is not a folder");
        return result(PrivateFolderStatus::Failed, std::strerror(errno));
    }
    PrivateFolder outcome = result(PrivateFolderStatus::Ready);
    if (fstat(fd, &info) != 0)
        outcome = result(PrivateFolderStatus::Failed, std::strerror(errno));
    else if (info.st_uid != geteuid())
        outcome = result(PrivateFolderStatus::Refused, "it belongs to another user");
    else if ((info.st_mode & 077) != 0 && fchmod(fd, 0700) != 0)
        outcome = result(PrivateFolderStatus::Refused, "others may use it and it cannot be closed");
    ::close(fd);
    return outcome;
}

} // namespace tovix::platform
