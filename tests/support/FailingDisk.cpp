/*
 * Makes file writes fail for real, with five tools: a forked child for code that changes the
 * process for good, a lowered file-size soft limit, a small tmpfs in a private mount namespace
 * that can be filled, a switch to user 65534, and a temporary folder open to all users.
 * FileSizeLimit and OpenTempFolder undo their change in their destructors. MountPrivateTmpfs,
 * FillFileSystem and BecomeNobody change the calling process permanently, which RunInChild can
 * keep out of the test process.
 */
#include "support/FailingDisk.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tovix::testing {

int RunInChild(const std::function<int()> &body)
{
    // A fork failure returns -1, the same value as a timeout.
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // An exception escaping body leaves code at 99. _exit ends the child without running the
        // copied atexit handlers or static destructors.
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int status = 0;
    // Polls every 5 ms instead of blocking, so a child still running after the one-minute deadline
    // is killed, reaped and reported as -1.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child ended by a signal gives 128 plus it: SIGSEGV (11) gives 139.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

FileSizeLimit::FileSizeLimit(std::size_t bytes)
{
    // SIGXFSZ is ignored first, so a write past the limit fails with EFBIG instead of ending the
    // process; the old handler is kept for the destructor.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft
    // limit back without privilege.
    m_oldSoft = limit.rlim_cur;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Restores the soft limit and then the handler, the reverse of the constructor's order.
    limit.rlim_cur = m_oldSoft;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_oldHandler);
}

std::string MountPrivateTmpfs(const std::string &folder, std::size_t bytes)
{
    // Each failure returns a message instead of throwing; an empty string means the tmpfs is
    // mounted.
    if (::geteuid() != 0)
        return "mounting a tmpfs needs root";
    if (::unshare(CLONE_NEWNS) != 0)
        return std::string("unshare: ") + std::strerror(errno);
    // Nothing mounted here may reach the namespace the machine's other programs live in.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("making / private: ") + std::strerror(errno);
    // The tmpfs is capped at bytes: 65536 gives "size=65536,mode=0755".
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string("mount: ") + std::strerror(errno);
    return {};
}

void UnmountTmpfs(const std::string &folder)
{
    ::umount2(folder.c_str(), MNT_DETACH);
}

bool FillFileSystem(const std::string &folder)
{
    const std::string path = folder + "/.filler";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    static const char block[4096] = {};
    // Whole 4096-byte blocks are written until a write fails or writes nothing; EINTR retries.
    for (;;) {
        const ssize_t n = ::write(fd, block, sizeof block);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    // Whatever is left is smaller than a block: take it byte by byte.
    while (::write(fd, block, 1) == 1) {
    }
    // True only when the last write failed for lack of space; an EFBIG or any other error gives
    // false.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

bool BecomeNobody()
{
    // Groups are changed first, because after setuid to an unprivileged user they can no longer be
    // changed. The final geteuid check confirms the switch.
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0 &&
           ::geteuid() == 65534;
}

OpenTempFolder::OpenTempFolder()
{
    // mkdtemp fills the XXXXXX and makes the folder 0700; chmod opens it to 0755 so other users
    // can enter. On failure m_path stays empty and the destructor does nothing.
    char name[] = "/tmp/tovix-write-XXXXXX";
    if (::mkdtemp(name)) {
        m_path = name;
        ::chmod(name, 0755);
    }
}

OpenTempFolder::~OpenTempFolder()
{
    if (m_path.empty())
        return;
    std::error_code ignored;
    // Permissions are reset first, because entries a test left unreadable or unwritable would stop
    // remove_all; errors are ignored.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(m_path, ignored))
        ::chmod(entry.path().c_str(), entry.is_directory(ignored) ? 0755 : 0644);
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace tovix::testing
