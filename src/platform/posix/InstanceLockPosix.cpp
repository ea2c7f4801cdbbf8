#include "platform/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovix::platform {
namespace {

class FlockLock : public InstanceLock
{
public:
    explicit FlockLock(int fd) : m_fd(fd) {}
    ~FlockLock() override { ::close(m_fd); } // closing lets go of the flock

private:
    int m_fd;
};

// The lock file at path is still the one open at fd (a remover may have unlinked it between
// our open and our flock).
bool stillNamed(int fd, const std::string &path)
{
    struct stat open
    {
    };
    struct stat named
    {
    };
    return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_nlink > 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

std::unique_ptr<InstanceLock> HoldInstanceLock(const std::string &path)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return nullptr;
        struct stat info
        {
        };
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
            ::close(fd);
            return nullptr;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (stillNamed(fd, path))
                return std::make_unique<FlockLock>(fd);
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            return nullptr;
        }
        ::close(fd);
        usleep(5000); // a remover holds it for a moment only
    }
    return nullptr;
}

InstanceLockState ProbeInstanceLock(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return InstanceLockState::Missing;
        return errno == ELOOP ? InstanceLockState::Free : InstanceLockState::Held;
    }
    struct stat info
    {
    };
    InstanceLockState state = InstanceLockState::Held;
    if (fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        state = InstanceLockState::Free; // no instance locks anything but a regular file
    } else if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        state = InstanceLockState::Free;
        flock(fd, LOCK_UN);
    }
    ::close(fd);
    return state;
}

bool RemoveStaleInstanceLock(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    bool removed = false;
    // Unlinked while we hold it, so nobody can be holding the name we remove.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = ::unlink(path.c_str()) == 0 || errno == ENOENT;
    ::close(fd);
    return removed;
}

} // namespace tovix::platform
