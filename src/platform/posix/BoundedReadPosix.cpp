/*
 * Opens a file or standard input for reading under a byte limit, works out what kind of object the
 * descriptor refers to, and then reads from it in chunks. open and openStandardInput each drop any
 * earlier descriptor first, then fill a FileRead with the limit, kind, size and status. readSome
 * works only after one of them has left a descriptor in m_handle. A named file must be regular and
 * within the limit. Standard input may also be a pipe, socket or device of unknown length, so
 * there only a folder or an oversized regular file is refused. m_ownsHandle keeps close from
 * closing standard input.
 */
#include "platform/BoundedRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovix::platform {
namespace {

// Maps the file-type bits of a stat mode to a FileKind; character and block devices both count as
// Device, and any type not matched is Unknown.
FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISFIFO(mode))
        return FileKind::Pipe;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    return FileKind::Unknown;
}

} // namespace

void BoundedFile::close()
{
    // Only a descriptor this object opened is closed, so standard input stays open; m_handle is
    // reset either way, after which readSome fails with EBADF.
    if (m_handle >= 0 && m_ownsHandle)
        ::close(int(m_handle));
    m_handle = -1;
}

FileRead BoundedFile::open(const std::string &path, std::uint64_t maxBytes)
{
    close();
    FileRead result;
    result.maxBytes = maxBytes;
    // O_NONBLOCK: opening a named pipe with no writer returns at once instead of waiting; it
    // changes nothing for a regular file. O_NOCTTY: a terminal never becomes ours.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.systemError = errno;
        // ENOENT or ENOTDIR mean that some part of the path is absent, so both are reported as
        // Missing.
        result.status = (errno == ENOENT || errno == ENOTDIR) ? FileReadStatus::Missing
                        : errno == ENXIO ? FileReadStatus::NotRegular // a socket or a device
                                         : FileReadStatus::Failed;
        return result;
    }
    m_handle = fd;
    m_ownsHandle = true;
    struct stat info
    {
    };
    // The file opened but could not be inspected: its errno is kept and the descriptor released.
    if (::fstat(fd, &info) != 0) {
        result.systemError = errno;
        close();
        return result;
    }
    result.kind = kindOf(info.st_mode);
    // Folders, pipes, sockets and devices all end as NotRegular, because only a regular file's
    // st_size tells in advance how much there is to read.
    if (result.kind != FileKind::Regular) {
        result.status = FileReadStatus::NotRegular;
        close();
        return result;
    }
    result.size = std::uint64_t(info.st_size);
    // The limit is inclusive: with maxBytes 1000, a 1000-byte file passes and a 1001-byte one is
    // TooLarge. On success the descriptor stays open for readSome.
    if (result.size > maxBytes) {
        result.status = FileReadStatus::TooLarge;
        close();
        return result;
    }
    result.status = FileReadStatus::Read;
    return result;
}

FileRead BoundedFile::openStandardInput(std::uint64_t maxBytes)
{
    close();
    FileRead result;
    result.maxBytes = maxBytes;
    m_handle = STDIN_FILENO;
    m_ownsHandle = false;
    struct stat info
    {
    };
    if (::fstat(STDIN_FILENO, &info) != 0) {
        result.systemError = errno;
        m_handle = -1;
        return result;
    }
    result.kind = kindOf(info.st_mode);
    // Only a folder is refused outright; a pipe, terminal or socket passes with its size left
    // unset, since its length is known only by reading it.
    if (result.kind == FileKind::Folder) {
        result.status = FileReadStatus::NotRegular;
        m_handle = -1;
        return result;
    }
    // Input redirected from a file gets the same size check as open.
    if (result.kind == FileKind::Regular) {
        result.size = std::uint64_t(info.st_size);
        if (result.size > maxBytes) {
            result.status = FileReadStatus::TooLarge;
            m_handle = -1;
            return result;
        }
    }
    result.status = FileReadStatus::Read;
    return result;
}

long long BoundedFile::readSome(char *into, std::size_t n, int *systemError)
{
    if (m_handle < 0) {
        if (systemError)
            *systemError = EBADF;
        return -1;
    }
    // Each call is capped at 2^30 bytes (1073741824); a larger request just returns a shorter
    // count, which callers must already expect from read.
    if (n > (std::size_t(1) << 30))
        n = std::size_t(1) << 30;
    for (;;) {
        const ssize_t got = ::read(int(m_handle), into, n);
        if (got >= 0)
            return got;
        // A read interrupted by a signal is retried rather than reported as an error.
        if (errno == EINTR)
            continue;
        if (systemError)
            *systemError = errno;
        return -1;
    }
}

} // namespace tovix::platform
