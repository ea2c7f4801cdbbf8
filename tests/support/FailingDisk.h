// Ways to make file writes really fail, for the tests of everything that writes files: a
// file-size limit (EFBIG), a small full tmpfs in a private mount namespace (ENOSPC), and an
// unprivileged child for folder permissions that root would ignore. Plain C++ and POSIX.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tovix::testing {

// Runs body in a forked child and returns its exit status (128 + the signal that ended it,
// -1 when it could not start or did not end within a minute). The child ends with _exit.
int RunInChild(const std::function<int()> &body);

// While it lives, this process may not write a file beyond bytes (its soft limit; the hard
// limit stays, so the old limit comes back); SIGXFSZ is ignored, so such a write fails with
// EFBIG instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(std::size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    unsigned long long m_oldSoft = 0;
    void (*m_oldHandler)(int) = nullptr;
};

// Moves the calling thread into a mount namespace of its own and mounts a tmpfs of bytes
// over folder. Empty when done, else why not (not root, no unshare): tests skip then.
std::string MountPrivateTmpfs(const std::string &folder, std::size_t bytes);
// Undoes the mount of MountPrivateTmpfs (the namespace stays private).
void UnmountTmpfs(const std::string &folder);

// Fills the file system of folder to its last byte with a file named ".filler".
bool FillFileSystem(const std::string &folder);

// Makes the calling process user and group 65534 ("nobody"); false when it cannot.
bool BecomeNobody();

// A fresh folder under /tmp that every user may enter (0755); removed by the destructor.
class OpenTempFolder
{
public:
    OpenTempFolder();
    ~OpenTempFolder();
    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace tovix::testing
