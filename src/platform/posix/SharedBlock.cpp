#include "platform/SharedBlock.h"

#include "platform/Environment.h"
#include "platform/posix/LinkRegistry.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovix::platform {
namespace {

void setError(std::string *error, std::string text)
{
    if (error)
        *error = std::move(text);
}

std::string sanitize(std::string_view part)
{
    std::string out;
    for (char c : part)
        out += (c == '/' || c == '\0') ? '_' : c;
    return out;
}

// The mapped blocks, as the SIGBUS handler sees them. Entries are claimed and released
// under g_guardMutex; the handler only reads the atomics (it must not take locks).
struct Guard
{
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::size_t> size{0};
    std::atomic<bool> lost{false};
};
constexpr int kMaxGuards = 64;
Guard g_guards[kMaxGuards];
std::mutex g_guardMutex;
struct sigaction g_previous
{
};

void onBusError(int signal, siginfo_t *info, void *context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Guard &guard : g_guards) {
        const std::uintptr_t start = guard.start.load();
        const std::size_t size = guard.size.load();
        if (start == 0 || address < start || address - start >= size)
            continue;
        // The block's file was cut short: put zero pages where it was mapped, so the
        // faulting access and every later one read zeros, and mark the block lost.
        void *p = mmap(reinterpret_cast<void *>(start), size, PROT_READ | PROT_WRITE,
                       MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            guard.lost.store(true);
            return;
        }
        break;
    }
    // Not one of ours: whatever was there before us decides.
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) {
            g_previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL); // the access is repeated and ends the process as usual
}

int claimGuard(std::uint8_t *data, std::size_t size)
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action
        {
        };
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous);
    });
    std::lock_guard<std::mutex> lock(g_guardMutex);
    for (int i = 0; i < kMaxGuards; ++i) {
        if (g_guards[i].start.load() != 0)
            continue;
        g_guards[i].lost.store(false);
        g_guards[i].size.store(size);
        g_guards[i].start.store(reinterpret_cast<std::uintptr_t>(data));
        return i;
    }
    return -1;
}

void releaseGuard(int index)
{
    if (index < 0)
        return;
    std::lock_guard<std::mutex> lock(g_guardMutex);
    g_guards[index].start.store(0);
    g_guards[index].size.store(0);
}

} // namespace

SharedBlock::~SharedBlock()
{
    releaseGuard(m_guard);
    if (m_data)
        munmap(m_data, m_size);
}

bool SharedBlock::lost() const
{
    return m_guard >= 0 && g_guards[m_guard].lost.load();
}

std::string SharedBlock::SystemName(std::string_view linkNamespace, std::string_view name)
{
    return posix::LinkFolder(linkNamespace) + "/block-" + sanitize(name);
}

std::unique_ptr<SharedBlock> SharedBlock::Open(std::string_view name, std::size_t size,
                                               std::string *error)
{
    return OpenInNamespace(linkNamespace(), name, size, error);
}

std::unique_ptr<SharedBlock> SharedBlock::OpenInNamespace(std::string_view linkNamespace,
                                                          std::string_view name, std::size_t size,
                                                          std::string *error)
{
    if (size == 0) {
        setError(error, "empty block");
        return nullptr;
    }
    std::string folderError;
    if (!posix::EnsurePrivateFolder(posix::LinkFolder(linkNamespace), &folderError)) {
        setError(error, folderError);
        return nullptr;
    }
    const std::string path = SystemName(linkNamespace, name);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        setError(error, "cannot open the block " + path + ": " + std::strerror(errno));
        return nullptr;
    }
    struct stat st
    {
    };
    // The mode given to open does not apply to a file that already exists.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0) {
        close(fd);
        setError(error, "the block " + path + " is not private to this user");
        return nullptr;
    }
    if (static_cast<std::size_t>(st.st_size) < size &&
        ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        setError(error, "cannot size the block " + path + ": " + std::strerror(errno));
        return nullptr;
    }
    // Somebody may have truncated it between the two calls: check again before mapping.
    if (fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < size) {
        close(fd);
        setError(error, "the block " + path + " is too short");
        return nullptr;
    }
    void *mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) {
        setError(error, "cannot map the block " + path + ": " + std::strerror(errno));
        return nullptr;
    }
    auto *data = static_cast<std::uint8_t *>(mapped);
    const int guard = claimGuard(data, size);
    if (guard < 0) { // without the guard a truncation would be fatal: refuse instead
        munmap(mapped, size);
        setError(error, "too many blocks mapped");
        return nullptr;
    }
    return std::unique_ptr<SharedBlock>(new SharedBlock(data, size, guard));
}

bool SharedBlock::Remove(std::string_view linkNamespace, std::string_view name)
{
    return unlink(SystemName(linkNamespace, name).c_str()) == 0;
}

} // namespace tovix::platform
