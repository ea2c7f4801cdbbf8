/*
 * Writes new content so that a failure never leaves a half-written file under the target's name.
 * The bytes go to an exclusively created temporary file beside the target, are flushed, and are
 * then renamed over the target, or linked in without replacing anything when createOnly is set;
 * after that the folder is synced. ResolveWriteTarget first follows symbolic links, so the real
 * file is replaced rather than the link. When the folder takes no new file but the file itself is
 * writable, writeInPlace overwrites it and keeps the old content in hand to restore on failure.
 * ReadFileNoFollow reads a bounded regular file without following a final link.
 */
#include "platform/FileWriter.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#ifndef RENAME_NOREPLACE
// renameat2 is invoked through syscall, so only the flag's value is needed here.
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace tovix::platform {
namespace {

std::string errorText(int error)
{
    return std::generic_category().message(error);
}

FileWriteResult failed(const std::string &target, int error, std::string reason = {})
{
    FileWriteResult r;
    r.error = error;
    r.reason = reason.empty() ? errorText(error) : std::move(reason);
    r.target = target;
    return r;
}

FileWriteResult succeeded(const std::string &target)
{
    FileWriteResult r;
    r.ok = true;
    r.target = target;
    return r;
}

// "a/b/c" gives "a/b", "/c" gives "/", and "c" gives ".".
std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A relative path is joined to the current folder; if getcwd fails, the path comes back unchanged.
std::string absolute(const std::string &path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    std::vector<char> cwd(PATH_MAX);
    if (!::getcwd(cwd.data(), cwd.size()))
        return path;
    return std::string(cwd.data()) + "/" + path;
}

// pwrite at explicit offsets leaves the file position alone. A zero-byte write counts as EIO, so
// the loop cannot spin forever.
bool writeAll(int fd, std::string_view bytes, off_t offset, int &error)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Reads from offset 0 up to size bytes; a file that shrank in the meantime gives a shorter string
// but still succeeds.
bool readAll(int fd, std::string &out, size_t size, int &error)
{
    out.resize(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out.data() + done, size - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0)
            break; // shorter than its size said: take what is there
        done += size_t(n);
    }
    out.resize(done);
    return true;
}

// A fresh, exclusively created file beside target. Returns the descriptor or -1 (errno set).
int createTemporary(const std::string &target, bool privateFile, std::string &tempPath)
{
    // For the target "/d/f.txt", a temporary looks like "/d/.f.txt.~1a2b3c4d.tmp": hidden, and in
    // the same folder, so the final rename stays within one file system.
    const std::string folder = folderOf(target);
    const std::string base = target.substr(target.find_last_of('/') + 1);
    std::random_device random;
    // O_EXCL makes a taken name fail with EEXIST, so up to 16 random names are tried; any other
    // error ends the search at once. O_NOFOLLOW refuses a link placed at that name.
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
        tempPath = folder + "/." + base + ".~" + suffix + ".tmp";
        const int fd =
            ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                   privateFile ? 0600 : 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void syncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // the rename itself on disk; a failure here costs nothing already there
        ::close(fd);
    }
}

// Puts temp under target's name without replacing anything that has it.
int moveNoReplace(const std::string &temp, const std::string &target)
{
    // link fails with EEXIST when the target exists, which is what makes this never replace; after
    // success, temp's name is dropped and the target's name is left as the file's only name.
    if (::link(temp.c_str(), target.c_str()) == 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // File systems without hard links.
    if (::syscall(SYS_renameat2, AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(),
                  RENAME_NOREPLACE) == 0)
        return 0;
    // Returns the error number itself rather than -1.
    return errno;
}

// Writable file, folder that takes no new file: update the file itself, old content kept in
// hand to put back.
FileWriteResult writeInPlace(const std::string &target, std::string_view bytes)
{
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return failed(target, errno);
    struct stat st
    {
    };
    int error = 0;
    std::string old;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = errno ? errno : EINVAL;
        ::close(fd);
        return failed(target, error);
    }
    // The whole old content is held in memory so it can be written back.
    if (!readAll(fd, old, size_t(st.st_size), error)) {
        ::close(fd);
        return failed(target, error);
    }

    // Make sure the new content fits before the first byte of the old one changes.
    if (bytes.size() > old.size()) {
        // posix_fallocate returns its error instead of setting errno. EOPNOTSUPP or EINVAL mean
        // the file system cannot reserve space, so free space is estimated instead.
        const int reserved = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        if (reserved == EOPNOTSUPP || reserved == EINVAL) {
            struct statvfs vfs
            {
            };
            // The growth plus one block must fit in the space open to unprivileged users: with
            // 4096-byte blocks, growing by 10000 bytes needs at least 14096 bytes.
            if (::fstatvfs(fd, &vfs) == 0 &&
                (unsigned long long)vfs.f_bavail * vfs.f_frsize <
                    (unsigned long long)(bytes.size() - old.size()) + vfs.f_frsize) {
                ::close(fd);
                return failed(target, ENOSPC);
            }
        } else if (reserved != 0) {
            ::ftruncate(fd, off_t(old.size())); // a partly reserved tail goes again
            ::close(fd);
            return failed(target, reserved);
        }
    }

    bool ok = writeAll(fd, bytes, 0, error);
    // Only a shrink needs truncating; a grown file already has the new length.
    if (ok && bytes.size() < old.size() && ::ftruncate(fd, off_t(bytes.size())) != 0) {
        error = errno;
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        // Put the old content back; the space it needs was its own a moment ago.
        int ignored = 0;
        writeAll(fd, old, 0, ignored);
        ::ftruncate(fd, off_t(old.size()));
        ::fsync(fd);
        ::close(fd);
        return failed(target, error);
    }
    // close can report a write error that was deferred until then.
    if (::close(fd) != 0)
        return failed(target, errno);
    return succeeded(target);
}

} // namespace

std::string ResolveWriteTarget(const std::string &path)
{
    std::string current = absolute(path);
    // Follows at most 40 links. A relative link target is joined to the link's folder without
    // normalising, so /d/a pointing to ../b becomes /d/../b.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st
        {
        };
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        // A link's st_size is the length of its target; a zero size falls back to PATH_MAX. The
        // extra byte lets a cut-short result show up as n filling the buffer.
        std::vector<char> buffer(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
        // If the link is unreadable or its target is too long, the link path itself is returned.
        if (n <= 0 || size_t(n) >= buffer.size())
            return current;
        const std::string link(buffer.data(), size_t(n));
        current = link.front() == '/' ? link : folderOf(current) + "/" + link;
    }
    return current; // a loop of links: the open or rename reports it
}

FileWriteResult WriteFileSafely(const std::string &path, std::string_view bytes,
                                const FileWriteOptions &options)
{
    // A copy made to never overwrite takes the name itself, link or not.
    const std::string target = options.createOnly ? absolute(path) : ResolveWriteTarget(path);
    struct stat st
    {
    };
    const bool exists = ::lstat(target.c_str(), &st) == 0;
    // A missing target is fine, since it becomes a new file; any other lstat failure, such as
    // EACCES, ends the write here.
    if (!exists && errno != ENOENT)
        return failed(target, errno);
    if (exists) {
        if (options.createOnly)
            return failed(target, EEXIST);
        if (S_ISDIR(st.st_mode))
            return failed(target, EISDIR);
        // After resolution, a link is still present only if following stopped early.
        if (S_ISLNK(st.st_mode))
            return failed(target, ELOOP);
        if (!S_ISREG(st.st_mode))
            return failed(target, EINVAL, "not a regular file");
        // Checks both the owner's write bit and real access for this user.
        if (options.refuseReadOnly &&
            (!(st.st_mode & S_IWUSR) || ::access(target.c_str(), W_OK) != 0))
            return failed(target, EACCES, "the file is read-only");
    }

    std::string temp;
    const int fd = createTemporary(target, options.privateFile, temp);
    if (fd < 0) {
        const int error = errno;
        // Writes in place only when the file exists, the caller allows it, and its attributes are
        // to be kept (in place keeps the file's own). The folder must also have refused a new file
        // with EACCES or EPERM while the file itself stays writable.
        if (exists && options.allowInPlace && !options.createOnly && !options.replaceAttributes &&
            (error == EACCES || error == EPERM) && ::access(target.c_str(), W_OK) == 0)
            return writeInPlace(target, bytes);
        return failed(target, error);
    }
    if (exists && !options.replaceAttributes) {
        // Owner and group where we may (chown first: it clears set-id bits), then the mode.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0)
            ::fchown(fd, uid_t(-1), st.st_gid);
        ::fchmod(fd, st.st_mode & 07777);
    }

    int error = 0;
    bool ok = writeAll(fd, bytes, 0, error);
    // The data reaches the disk before the rename, so the name never points at unflushed content.
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    // close always runs; its error counts only when nothing failed before it.
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok) {
        if (options.createOnly) {
            // If something has taken the name since the check, this fails with EEXIST instead of
            // replacing it.
            error = moveNoReplace(temp, target);
            ok = error == 0;
        } else if (::rename(temp.c_str(), target.c_str()) != 0) {
            error = errno;
            ok = false;
        }
    }
    // On any failure, the temporary file goes and the target is left untouched.
    if (!ok) {
        ::unlink(temp.c_str());
        return failed(target, error);
    }
    syncFolder(folderOf(target));
    return succeeded(target);
}

FileReadResult ReadFileNoFollow(const std::string &path, std::size_t maxBytes)
{
    FileReadResult r;
    // O_NONBLOCK lets a FIFO open without waiting, after which it is rejected as not regular;
    // O_NOFOLLOW makes a final link fail rather than be read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        r.missing = errno == ENOENT;
        r.reason = errorText(errno);
        return r;
    }
    struct stat st
    {
    };
    int error = 0;
    if (::fstat(fd, &st) != 0)
        r.reason = errorText(errno);
    else if (!S_ISREG(st.st_mode))
        r.reason = "not a regular file";
    else if (std::size_t(st.st_size) > maxBytes)
        r.reason = errorText(EFBIG);
    else if (!readAll(fd, r.bytes, size_t(st.st_size), error))
        r.reason = errorText(error);
    else
        r.ok = true;
    ::close(fd);
    return r;
}

} // namespace tovix::platform
