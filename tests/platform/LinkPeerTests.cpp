// The link against misbehaving peers of the same user: a peer that never reads, one that
// floods us, one that answers requests it never got, one that opens connection after
// connection, and one that connects while this process has no descriptor left. The peers are
// written here with plain socket calls; only the registry (to be findable) and the frame codec are
// the program's own.
#include "LinkTestNamespace.h"
#include "platform/posix/LinkCore.h"
#include "platform/posix/LinkFrame.h"
#include "platform/posix/LinkRegistry.h"
#include "platform/WindowMessaging.h"

#include "LoopThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tovix::platform;
using namespace tovix::platform::posix;

namespace {

using tovix::testing::LoopThread;

constexpr int kWaitMs = 30000; // a bound for what should happen at once, never a measure

sockaddr_un addressOf(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

int connectTo(const std::string &path)
{
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendFrame(int fd, const Frame &frame)
{
    const auto bytes = EncodeFrame(frame);
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// The next frame on fd; nothing on end of file, error or time-out.
std::optional<Frame> receiveFrame(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kWaitMs) <= 0)
        return std::nullopt;
    std::vector<std::uint8_t> buffer(kMaxFrameSize);
    const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0)
        return std::nullopt;
    return DecodeFrame(buffer.data(), std::size_t(n));
}

Frame request(FrameKind kind, std::uint64_t id, WindowHandle window, std::u16string text = {})
{
    Frame f;
    f.kind = kind;
    f.id = id;
    f.window = window;
    f.message = 0x400;
    f.text = std::move(text);
    return f;
}

// Another program of the user in the namespace: a slot and a window in the registry, and a
// listening socket that the test drives by hand.
class RawPeer
{
public:
    RawPeer()
    {
        const std::string folder = LinkFolder(linkNamespace());
        std::string error;
        EXPECT_TRUE(m_registry.Open(folder, &error)) << error;
        const ProcessIdentity self = IdentityOf(getpid());
        std::uint32_t generation = 0;
        const std::uint32_t slot = m_registry.ClaimSlot(self, &generation);
        m_window = MakeHandle(slot, generation, 1);
        EXPECT_TRUE(m_registry.AddWindow(m_window, self, "RawPeer", "peer"));
        m_path = SocketPath(folder, slot);
        unlink(m_path.c_str());
        m_listen = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(m_path);
        EXPECT_EQ(bind(m_listen, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        EXPECT_EQ(listen(m_listen, 8), 0);
    }
    ~RawPeer()
    {
        m_registry.RemoveWindow(m_window);
        close(m_listen);
        unlink(m_path.c_str());
    }
    WindowHandle window() const { return m_window; }
    int Accept() { return accept(m_listen, nullptr, nullptr); }

private:
    LinkRegistry m_registry;
    WindowHandle m_window = 0;
    std::string m_path;
    int m_listen = -1;
};

class LinkPeerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        tovix::testing::UseLinkTestNamespace();
        ASSERT_TRUE(LinkCore::Instance().ok()) << MessagingError();
    }
    // Our own process's socket, as a peer finds it.
    static std::string OwnSocket(WindowHandle ownWindow)
    {
        return SocketPath(LinkFolder(linkNamespace()), SlotOf(ownWindow));
    }
};

} // namespace

// Posting to a peer that never reads must neither block the poster nor queue without end:
// once the connection's queue is full the peer is dropped and posts fail.
TEST_F(LinkPeerTest, PeerThatNeverReadsIsDroppedInsteadOfBlockingThePoster)
{
    RawPeer peer; // listens, never accepts, never reads
    auto done = std::make_shared<std::promise<int>>();
    auto result = done->get_future();
    std::thread([done, window = peer.window()] {
        int posted = 0;
        while (posted < 1000000 && Post(window, 0x400, 0, posted))
            ++posted;
        done->set_value(posted);
    }).detach(); // left behind if it blocks, so that the test can fail instead of hanging
    ASSERT_EQ(result.wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready)
        << "a post blocked on a peer that does not read";
    const int posted = result.get();
    EXPECT_GT(posted, 0);
    EXPECT_LT(posted, 1000000); // the queue is bounded: the peer was dropped
    // This process still talks to others.
    LoopThread other([](const WindowMessage &) { return 9; });
    EXPECT_EQ(Send(other.window(), 0x400, 0, 0, {}, kWaitMs).value, 9);
}

// A peer that answers a request it never got (here: guessing the id of a request this
// process made to one of its own threads) must not complete it.
TEST_F(LinkPeerTest, ReplyCountsOnlyOnTheConnectionItsRequestWentOut)
{
    std::atomic<bool> entered{false}, release{false};
    LoopThread slow([&](const WindowMessage &) {
        entered = true;
        entered.notify_all();
        release.wait(false);
        return 7;
    });
    auto local = std::async(std::launch::async,
                            [&] { return Send(slow.window(), 0x400, 0, 0, {}, kWaitMs).value; });
    entered.wait(false); // the local request is pending now

    RawPeer peer;
    std::thread forger([&] {
        const int fd = peer.Accept();
        const auto asked = receiveFrame(fd);
        ASSERT_TRUE(asked);
        for (std::uint64_t id = asked->id > 8 ? asked->id - 8 : 1; id < asked->id; ++id) {
            Frame forged = request(FrameKind::Reply, id, 0);
            forged.lParam = 666;
            sendFrame(fd, forged);
        }
        Frame answer = request(FrameKind::Reply, asked->id, 0);
        answer.lParam = 5;
        sendFrame(fd, answer);
        close(fd);
    });
    EXPECT_EQ(Send(peer.window(), 0x400, 0, 0, {}, kWaitMs).value, 5);
    // The forged replies went nowhere: the local request is still waiting for its answer.
    EXPECT_EQ(local.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    release = true;
    release.notify_all();
    EXPECT_EQ(local.get(), 7);
    forger.join();
}

// A peer floods a window whose thread is not pumping: what waits for the thread is
// bounded in bytes, not only in count.
TEST_F(LinkPeerTest, MessagesWaitingForAThreadAreBoundedInBytes)
{
    int handled = 0;
    const WindowHandle mine = CreateMessageWindow("Flooded", "", [&](const WindowMessage &) {
        ++handled;
        return 0;
    });
    std::atomic<bool> markerSeen{false};
    LoopThread marker([&](const WindowMessage &) {
        markerSeen = true;
        markerSeen.notify_all();
        return 1;
    });
    constexpr int kPosts = 400; // 64 KiB each: 25 MiB in all
    std::thread flooder([&] {
        const int fd = connectTo(OwnSocket(mine));
        ASSERT_GE(fd, 0);
        const std::u16string text(kMaxFrameText, u'x');
        for (int i = 0; i < kPosts; ++i)
            ASSERT_TRUE(sendFrame(fd, request(FrameKind::Post, 0, mine, text))) << i;
        // Frames of one connection are taken in order: once the marker is handled, every
        // post before it was queued or refused.
        sendFrame(fd, request(FrameKind::Send, 1, marker.window()));
        receiveFrame(fd);
        close(fd);
    });
    markerSeen.wait(false);
    flooder.join();
    while (PumpMessages(0) > 0) {
    }
    EXPECT_GT(handled, 0);
    EXPECT_LE(handled, int((16u << 20) / (kMaxFrameText * 2))) << "queued without a byte bound";
    DestroyMessageWindow(mine);
}

// Connection after connection from one peer: each new one is served, and what stays open
// of that peer's connections is capped, the oldest idle one closed first.
TEST_F(LinkPeerTest, OnePeersConnectionsAreCappedOldestIdleFirst)
{
    LoopThread echo([](const WindowMessage &) { return 1; });
    const int total = int(kMaxIncomingConnections) + 20;
    std::vector<int> fds;
    int answered = 0;
    for (int i = 0; i < total; ++i) {
        const int fd = connectTo(OwnSocket(echo.window()));
        ASSERT_GE(fd, 0) << i;
        fds.push_back(fd);
        if (sendFrame(fd, request(FrameKind::Send, std::uint64_t(i + 1), echo.window())) &&
            receiveFrame(fd))
            ++answered;
    }
    EXPECT_EQ(answered, total);
    // A closed connection reads as end of file at once; an open one has nothing to read.
    int open = 0, olderOpen = 0;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        char byte;
        if (recv(fds[i], &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN) {
            ++open;
            olderOpen += i < fds.size() - kMaxConnectionsPerPeer;
        }
    }
    EXPECT_EQ(open, int(kMaxConnectionsPerPeer));
    EXPECT_EQ(olderOpen, 0) << "an older connection was kept instead of a newer one";
    for (int fd : fds)
        close(fd);
}

// Another process holds as many idle connections as the link takes in all: a new peer
// (here this process) is still served, and the holder keeps no more than its quota.
TEST_F(LinkPeerTest, IdleConnectionsOfOnePeerDoNotLockOthersOut)
{
    LoopThread echo([](const WindowMessage &) { return 4; });
    const sockaddr_un address = addressOf(OwnSocket(echo.window()));
    int ready[2], counted[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(counted), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Only plain system calls in the child of a threaded process.
        int fds[kMaxIncomingConnections];
        for (std::size_t i = 0; i < kMaxIncomingConnections; ++i) {
            fds[i] = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
            if (connect(fds[i], reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
                _exit(2);
        }
        char go = 0;
        if (write(ready[1], &go, 1) != 1 || read(counted[0], &go, 1) != 1)
            _exit(3);
        // Which of them the link still keeps open.
        int open = 0;
        for (int fd : fds) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 0) == 0)
                ++open;
        }
        _exit(open);
    }
    struct Reaper // the holder ends with the test, whatever fails first
    {
        pid_t pid;
        ~Reaper()
        {
            if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } reaper{holder};
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);

    const int fd = connectTo(OwnSocket(echo.window()));
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendFrame(fd, request(FrameKind::Send, 1, echo.window())));
    const std::optional<Frame> reply = receiveFrame(fd);
    ASSERT_TRUE(reply.has_value()) << "a new peer was locked out";
    EXPECT_EQ(reply->lParam, 4);
    close(fd);

    // Once this process's connection is answered, every one of the holder's was accepted.
    ASSERT_EQ(write(counted[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    reaper.pid = 0;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_LE(WEXITSTATUS(status), int(kMaxConnectionsPerPeer));
    for (int p : {ready[0], ready[1], counted[0], counted[1]})
        close(p);
}

// Long texts travel as Part frames joined by the receiver: a list line arrives whole up to
// its limit; a joined text beyond what its message may carry is dropped and the send
// answered as not handled, and the next message on the connection is unharmed.
TEST_F(LinkPeerTest, PartFramesJoinWithinTheMessagesLimit)
{
    std::vector<std::size_t> lengths;
    LoopThread sink([&](const WindowMessage &m) {
        lengths.push_back(m.text.size());
        return 1;
    });
    const int fd = connectTo(OwnSocket(sink.window()));
    ASSERT_GE(fd, 0);
    const auto sendLong = [&](std::uint32_t message, std::size_t units, std::uint64_t id) {
        Frame f = request(FrameKind::Send, id, sink.window(), std::u16string(units, u'y'));
        f.message = message;
        for (const auto &datagram : EncodeFrames(f))
            if (send(fd, datagram.data(), datagram.size(), MSG_NOSIGNAL) !=
                ssize_t(datagram.size()))
                return std::optional<Frame>();
        return receiveFrame(fd);
    };
    struct Case
    {
        std::uint32_t message;
        std::size_t units;
        std::uint32_t status; // 0 handled, 1 refused
    } cases[] = {
        {kLbAddString, 100000, 0},   {kLbAddString, kMaxListLineText, 0},
        {0x400, kMaxMessageText, 0}, {0x400, kMaxMessageText + 1, 1},
        {kLbAddString, 5, 0}, // the connection goes on after a refusal
    };
    std::uint64_t id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.units);
        const auto reply = sendLong(c.message, c.units, id++);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, c.status);
        if (c.status == 0) {
            ASSERT_FALSE(lengths.empty());
            EXPECT_EQ(lengths.back(), c.units);
        }
    }
    EXPECT_EQ(lengths.size(), 4u);

    // More Part frames than any message may carry: dropped, not gathered without end.
    Frame part = request(FrameKind::Part, id, sink.window(), std::u16string(kMaxFrameText, u'z'));
    for (std::size_t sent = 0; sent <= kMaxJoinedText; sent += kMaxFrameText)
        ASSERT_TRUE(sendFrame(fd, part));
    Frame last = request(FrameKind::Send, id, sink.window(), u"end");
    last.message = kLbAddString;
    ASSERT_TRUE(sendFrame(fd, last));
    const auto reply = receiveFrame(fd);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 1u);
    EXPECT_EQ(lengths.size(), 4u);
    close(fd);
}

// With no file descriptor left, a peer's connection cannot be accepted: the link pauses
// accepting (the listening socket stays readable) instead of spinning on it, and serves the
// connection once descriptors are free again.
TEST_F(LinkPeerTest, AcceptWaitsWhileNoDescriptorIsLeft)
{
    LoopThread echo([](const WindowMessage &) { return 7; });
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit lower = before;
    lower.rlim_cur = std::min<rlim_t>(before.rlim_cur, 512);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lower), 0);
    std::vector<int> filler;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        filler.push_back(fd);
    ASSERT_EQ(errno, EMFILE);
    close(filler.back()); // one left: the peer's own socket
    filler.pop_back();
    const int peer = connectTo(OwnSocket(echo.window()));
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(sendFrame(peer, request(FrameKind::Send, 1, echo.window())));

    // Half a second of the link failing to accept: a spinning loop would burn about as
    // much processor time, a pausing one nearly none.
    const auto cpuMs = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
               (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
    };
    const double cpuBefore = cpuMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double cpuSpent = cpuMs() - cpuBefore;

    for (int fd : filler)
        close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_LT(cpuSpent, 250.0) << "the link kept trying to accept";
    const std::optional<Frame> reply = receiveFrame(peer);
    ASSERT_TRUE(reply.has_value()) << "the connection was not served once descriptors were free";
    EXPECT_EQ(reply->kind, FrameKind::Reply);
    EXPECT_EQ(reply->lParam, 7);
    close(peer);
}
