// The single-instance guard on Linux.
//
// Whoever holds an exclusive lock on "<name>.lock" is the primary; the kernel drops the lock
// when the process ends however it ends, so a crashed editor never blocks the next start
// (its left-over socket file is replaced). The primary listens on "<name>" and answers each
// hand-over once it has taken it.
//
// Hand-over frame: "TVXH", a 32-bit little-endian count, then per path a 32-bit
// little-endian length and that many bytes (as the command line had them), then the working
// folder the same way. Answer: "K", then the primary's display as a 32-bit length and its
// bytes. Sizes are bounded; a frame that breaks the bounds, or a peer of another user, is
// dropped.
#include "platform/SingleInstance.h"

#include "platform/Environment.h"
#include "platform/posix/UnixAddress.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tovix::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Every hand-over frame must begin with these four bytes; readFrame drops anything else.
constexpr char kMagic[4] = {'T', 'V', 'X', 'H'};
// Bounds on one frame: at most kMaxPaths paths, each up to kMaxPathBytes, and all paths together
// up to kMaxFrameBytes (4 MiB); the working folder has only the per-path bound.
constexpr std::uint32_t kMaxPaths = 4096;
constexpr std::uint32_t kMaxPathBytes = 65536;
constexpr size_t kMaxFrameBytes = 4u << 20;
// Total time a later start spends trying the lock, connecting and waiting for the answer.
constexpr auto kHandOverBudget = std::chrono::milliseconds(900);
constexpr int kReadTimeoutMs = 500; // per frame, on the primary's side
constexpr char kAck = 'K';
constexpr std::uint32_t kMaxDisplayBytes = 256;

// Keeps letters, digits, dot and dash and turns every other byte into '_', so a namespace cannot
// add path separators: "a/b c" becomes "a_b_c".
std::string sanitized(const std::string &text)
{
    std::string out;
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-';
        out += plain ? c : '_';
    }
    return out;
}

// FNV-1a over the bytes, written as 16 hex digits lowest nibble first; used only to shorten a
// socket name that would not fit.
std::string hexHash(const std::string &text)
{
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i, h >>= 4)
        out += digits[h & 15];
    return out;
}

// The user's folder for endpoints: created 0700, or checked to be the user's own 0700
// folder and not a link. Empty when it is not safe.
std::string privateFolder()
{
    const std::string folder =
        userRuntimeBaseDir() + "/tovix-editor-" + std::to_string(currentUserId());
    // EEXIST is fine here, since an existing entry is judged by lstat below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st
    {
    };
    // lstat makes a link at this name fail the folder test instead of being followed; ownership is
    // compared with the real user id.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return folder;
}

// SO_PEERCRED gives the credentials of the process at the other end of a Unix socket; both sides
// drop a peer whose uid differs.
bool peerIsSameUser(int fd)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::getuid();
}

// Little-endian: 1 becomes the bytes 01 00 00 00.
void putU32(std::string &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Inverse of putU32, starting from the last byte, so 01 00 00 00 reads back as 1.
std::uint32_t getU32(const char *p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

// Milliseconds left, clamped at zero so that poll returns at once after the deadline.
int remainingMs(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads exactly size bytes before the deadline.
bool readExactly(int fd, char *data, size_t size, Clock::time_point deadline)
{
    size_t done = 0;
    while (done < size) {
        pollfd p{fd, POLLIN, 0};
        // Polling before each read keeps a silent peer from blocking past the deadline; EINTR
        // retries with whatever time is left.
        const int ready = ::poll(&p, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means the peer closed early, which fails like a timeout.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const std::string &bytes, Clock::time_point deadline)
{
    size_t done = 0;
    while (done < bytes.size()) {
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<HandOver> readFrame(int fd)
{
    // One deadline covers the whole frame, so a sender cannot stretch it by trickling bytes.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    char head[8];
    if (!readExactly(fd, head, sizeof head, deadline) || std::memcmp(head, kMagic, 4) != 0)
        return std::nullopt;
    const std::uint32_t count = getU32(head + 4);
    if (count > kMaxPaths)
        return std::nullopt;
    HandOver handOver;
    size_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        char lengthBytes[4];
        if (!readExactly(fd, lengthBytes, 4, deadline))
            return std::nullopt;
        const std::uint32_t length = getU32(lengthBytes);
        // Each length is checked, and added to the running total, before its string is allocated,
        // so an oversized claimed length never allocates.
        total += length;
        if (length > kMaxPathBytes || total > kMaxFrameBytes)
            return std::nullopt;
        std::string path(length, '\0');
        if (length && !readExactly(fd, path.data(), length, deadline))
            return std::nullopt;
        handOver.paths.push_back(std::move(path));
    }
    char lengthBytes[4];
    if (!readExactly(fd, lengthBytes, 4, deadline))
        return std::nullopt;
    const std::uint32_t length = getU32(lengthBytes);
    if (length > kMaxPathBytes)
        return std::nullopt;
    handOver.workingFolder.assign(length, '\0');
    if (length && !readExactly(fd, handOver.workingFolder.data(), length, deadline))
        return std::nullopt;
    return handOver;
}

std::string ackFrame(const std::string &display)
{
    std::string frame(1, kAck);
    // The display is cut to kMaxDisplayBytes, the bound the sending side enforces when it reads
    // the answer.
    const std::string shown = display.substr(0, kMaxDisplayBytes);
    putU32(frame, static_cast<std::uint32_t>(shown.size()));
    return frame + shown;
}

// Holds the lock descriptor for its lifetime; as primary it also owns a listening socket, a wake
// pipe and the thread that accepts hand-overs, all torn down in the destructor.
class PosixSingleInstance final : public SingleInstance
{
public:
    PosixSingleInstance()
    {
        m_folder = privateFolder();
        // An unusable folder leaves both paths empty, and acquire then reports Unguarded.
        if (m_folder.empty())
            return;
        // One per user and namespace: the display is not part of the name.
        std::string name = "single";
        if (const std::string ns = linkNamespace(); !ns.empty())
            name += "-" + sanitized(ns);
        // The name plus "/" and ".lock" (5 bytes) must fit in sun_path with room for the
        // terminator; otherwise a hashed name of fixed length is used.
        if (m_folder.size() + 1 + name.size() + 5 >= sizeof(sockaddr_un::sun_path))
            name = "single-" + hexHash(name);
        m_socketPath = m_folder + "/" + name;
        m_lockPath = m_socketPath + ".lock";
    }

    ~PosixSingleInstance() override
    {
        if (m_listenFd >= 0) {
            // The stop flag and one byte on the wake pipe end the listener's poll; the thread is
            // joined before its descriptors are closed.
            m_stop = true;
            const char wake = 0;
            [[maybe_unused]] ssize_t n = ::write(m_wakeWrite, &wake, 1);
            if (m_thread.joinable())
                m_thread.join();
            ::close(m_listenFd);
            ::close(m_wakeRead);
            ::close(m_wakeWrite);
            ::unlink(m_socketPath.c_str()); // before the lock goes: it is still ours
        }
        if (m_lockFd >= 0)
            ::close(m_lockFd);
    }

    Role acquire(const HandOver &handOver) override
    {
        if (m_socketPath.empty())
            return Role::Unguarded;
        m_lockFd = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_lockFd < 0)
            return Role::Unguarded;

        const auto deadline = Clock::now() + kHandOverBudget;
        for (;;) {
            // Non-blocking: whoever gets the lock first becomes primary and holds it until this
            // object is destroyed or the process ends.
            if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0)
                return becomePrimary();
            // A failed connect gives nullopt and the loop retries every 20 ms until the 900 ms
            // budget runs out; any other outcome ends the loop.
            if (const std::optional<bool> sent = sendTo(handOver, deadline))
                return *sent ? Role::HandedOver : Role::NotHandedOver;
            // The primary holds the lock but does not listen yet: try again shortly.
            if (remainingMs(deadline) == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(m_lockFd);
        m_lockFd = -1;
        return Role::NotHandedOver;
    }

    void setReady(std::function<void(const HandOver &)> handler) override
    {
        std::lock_guard lock(m_deliveryMutex);
        m_handler = std::move(handler);
        m_ready = true;
        // The handler runs under m_deliveryMutex here and in deliver, so its calls never overlap.
        for (const HandOver &kept : m_kept)
            m_handler(kept);
        m_kept.clear();
    }

    std::string endpointPath() const override { return m_socketPath; }
    std::string primaryDisplay() const override { return m_primaryDisplay; }

private:
    Role becomePrimary()
    {
        ::unlink(m_socketPath.c_str()); // a crashed editor's socket file
        sockaddr_un address{};
        int pipeFds[2] = {-1, -1};
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // umask 077 while binding, so the socket file is created without group or other access.
        const mode_t oldMask = ::umask(077);
        const bool bound = fd >= 0 && posix::FillUnixAddress(m_socketPath, address) &&
                           ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::umask(oldMask);
        if (!bound || ::listen(fd, 16) != 0 || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
            if (fd >= 0)
                ::close(fd);
            ::close(m_lockFd); // let a later start try for itself
            m_lockFd = -1;
            return Role::Unguarded;
        }
        m_listenFd = fd;
        m_wakeRead = pipeFds[0];
        m_wakeWrite = pipeFds[1];
        // The listener starts only after every descriptor it reads has been set.
        m_thread = std::thread([this] { listen(); });
        return Role::Primary;
    }

    // nullopt: nobody listens (yet); true: taken; false: the primary did not answer.
    std::optional<bool> sendTo(const HandOver &handOver, Clock::time_point deadline)
    {
        sockaddr_un address{};
        // A path too long for a socket address counts as an unanswered primary, not as a reason to
        // retry.
        if (!posix::FillUnixAddress(m_socketPath, address))
            return false;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        // A refused or missing socket means the primary may still be setting up, so the caller
        // retries.
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (!peerIsSameUser(fd)) {
            ::close(fd);
            return false;
        }
        std::string frame(kMagic, 4);
        putU32(frame, static_cast<std::uint32_t>(handOver.paths.size()));
        for (const std::string &path : handOver.paths) {
            putU32(frame, static_cast<std::uint32_t>(path.size()));
            frame += path;
        }
        putU32(frame, static_cast<std::uint32_t>(handOver.workingFolder.size()));
        frame += handOver.workingFolder;
        char ack = 0;
        bool taken =
            writeAll(fd, frame, deadline) && readExactly(fd, &ack, 1, deadline) && ack == kAck;
        char lengthBytes[4];
        if (taken && readExactly(fd, lengthBytes, 4, deadline)) {
            const std::uint32_t length = getU32(lengthBytes);
            // The buffer is never larger than kMaxDisplayBytes; a longer announced length leaves
            // m_primaryDisplay unchanged.
            std::string display(std::min(length, kMaxDisplayBytes), '\0');
            if (length <= kMaxDisplayBytes &&
                (display.empty() || readExactly(fd, display.data(), display.size(), deadline)))
                m_primaryDisplay = std::move(display);
        }
        ::close(fd);
        return taken;
    }

    // Waits on the listening socket and the wake pipe together and serves one client at a time, so
    // a slow client delays the next by up to kReadTimeoutMs.
    void listen()
    {
        while (!m_stop) {
            pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (m_stop || (fds[1].revents & POLLIN))
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::optional<HandOver> handOver;
            // A peer of another user is closed without anything being read.
            if (peerIsSameUser(client))
                handOver = readFrame(client);
            if (handOver) {
                // Answered before delivery, so the sender is not kept waiting while the handler
                // runs.
                const std::string ack = ackFrame(m_display);
                [[maybe_unused]] ssize_t n = ::send(client, ack.data(), ack.size(), MSG_NOSIGNAL);
            }
            ::close(client);
            if (handOver)
                deliver(std::move(*handOver));
        }
    }

    // Before setReady, hand-overs are queued in m_kept; setReady replays them in arrival order
    // under the same mutex, so none is lost or delivered twice.
    void deliver(HandOver handOver)
    {
        std::lock_guard lock(m_deliveryMutex);
        if (m_ready)
            m_handler(handOver);
        else
            m_kept.push_back(std::move(handOver));
    }

    std::string m_folder;
    // The display this primary reports back to each sender.
    std::string m_display = currentDisplayName();
    // Filled on a later start from the primary's answer; stays empty if no valid display came
    // back.
    std::string m_primaryDisplay;
    std::string m_socketPath;
    std::string m_lockPath;
    int m_lockFd = -1;
    int m_listenFd = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;

    std::mutex m_deliveryMutex;
    bool m_ready = false;
    std::function<void(const HandOver &)> m_handler;
    std::vector<HandOver> m_kept;
};

} // namespace

std::unique_ptr<SingleInstance> createSingleInstance()
{
    return std::make_unique<PosixSingleInstance>();
}

std::string currentDisplayName()
{
    // DISPLAY is preferred, WAYLAND_DISPLAY is used only when DISPLAY is unset or empty, and
    // neither gives an empty name.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char *value = std::getenv(name); value && *value)
            return value;
    }
    return {};
}

HandOver handOverOf(const std::vector<std::string> &arguments)
{
    HandOver handOver{arguments, {}};
    // If the working folder cannot be read, for instance because it is too long or was removed, it
    // stays empty.
    if (char buffer[PATH_MAX]; ::getcwd(buffer, sizeof buffer))
        handOver.workingFolder = buffer;
    return handOver;
}

} // namespace tovix::platform
