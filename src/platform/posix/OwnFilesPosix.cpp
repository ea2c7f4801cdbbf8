/*
 * Reads and creates files that must belong to the current user, through raw POSIX descriptors held
 * by a small owner that closes them on every return path. ReadOwnFile opens without following a
 * final link when asked, then checks the opened descriptor's type, owner, permission bits and size
 * before reading, and reports whether the file was missing, refused or failed. CreatePrivateFile
 * only makes a new 0600 file, writes and syncs it, and deletes it again if any step goes wrong.
 */
#include "platform/OwnFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovix::platform {
namespace {

// Owns one descriptor, where a negative number means none, so the destructor and close() never
// close the same number twice.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now, telling whether the close succeeded (a write may fail only then).
    bool close()
    {
        const int fd = m_fd;
        // Cleared before the call so the destructor does not close the number again, even when
        // close reports an error.
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

} // namespace

OwnFile ReadOwnFile(const std::string &path, unsigned flags, std::size_t maxBytes)
{
    OwnFile result;
    // kOwnFileNoLinks adds O_NOFOLLOW, so a symbolic link as the last path part makes open fail
    // with ELOOP, which is reported as Refused below.
    const int openFlags = O_RDONLY | O_CLOEXEC | ((flags & kOwnFileNoLinks) ? O_NOFOLLOW : 0);
    Descriptor fd(::open(path.c_str(), openFlags));
    if (fd.get() < 0) {
        // A missing file and a missing folder on the way (ENOTDIR) both count as Missing, ELOOP
        // from the link check is Refused, and any other error is Failed.
        result.status = errno == ENOENT    ? OwnFileStatus::Missing
                        : errno == ELOOP   ? OwnFileStatus::Refused
                        : errno == ENOTDIR ? OwnFileStatus::Missing
                                           : OwnFileStatus::Failed;
        return result;
    }
    struct stat info
    {
    };
    if (fstat(fd.get(), &info) != 0)
        return result;
    // Checks run on the opened file, not the name: it must be a regular file owned by the
    // effective user, with no group or other bits when kOwnFilePrivate is set, and no larger than
    // maxBytes.
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        ((flags & kOwnFilePrivate) && (info.st_mode & 077) != 0) ||
        std::size_t(info.st_size) > maxBytes) {
        result.status = OwnFileStatus::Refused;
        return result;
    }
    // The file may grow while it is read: more than maxBytes is refused all the same.
    result.bytes.reserve(std::size_t(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            break;
        // A read error or growth beyond maxBytes drops everything read so far, so the caller never
        // gets a partial file.
        if (got < 0 || result.bytes.size() + std::size_t(got) > maxBytes) {
            result.status = got < 0 ? OwnFileStatus::Failed : OwnFileStatus::Refused;
            result.bytes.clear();
            return result;
        }
        result.bytes.append(buffer, std::size_t(got));
    }
    result.status = OwnFileStatus::Read;
    return result;
}

bool CreatePrivateFile(const std::string &path, std::string_view bytes)
{
    // O_EXCL with O_NOFOLLOW makes an existing file or link at path fail the open instead of being
    // written through.
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        // A zero-byte write leaves done short of the size, which the sync check below turns into
        // failure.
        if (wrote <= 0)
            break;
        done += std::size_t(wrote);
    }
    // On disk before anyone renames it over an older file.
    const bool synced = done == bytes.size() && ::fsync(fd.get()) == 0;
    const bool closed = fd.close();
    // A short write, failed sync or failed close removes the partly written file and reports
    // false.
    if (!synced || !closed) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

} // namespace tovix::platform
