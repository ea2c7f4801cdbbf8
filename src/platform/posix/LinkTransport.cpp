// The socket side of LinkCore: the process's listening socket, connections to other
// processes of the namespace, and the I/O thread that reads them and sends what the
// sockets did not take at once.
#include "platform/posix/LinkCore.h"

#include "platform/Environment.h"
#include "platform/posix/UnixAddress.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tovix::platform::posix {
namespace {

// The peer's credentials; only the user's own processes may speak to us.
bool peerIsUser(int fd, int expectedPid = 0, int *pid = nullptr)
{
    // SO_PEERCRED reports the peer's credentials from connect time; expectedPid 0 accepts any pid
    // of the user, and pid is filled even when the check then fails.
    ucred cred{};
    socklen_t length = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    if (pid)
        *pid = cred.pid;
    return cred.uid == geteuid() && (expectedPid == 0 || cred.pid == expectedPid);
}

std::int64_t nowTicks()
{
    // This is a raw steady-clock count in the clock's own period; it is only compared with other
    // such counts.
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

} // namespace

Connection::~Connection()
{
    // The descriptor is closed only here, when the last shared_ptr goes; CloseConnection merely
    // shuts it down.
    if (fd >= 0)
        close(fd);
}

Connection::WriteResult Connection::Write(const Frame &frame)
{
    // A frame may become several datagrams; the mutex keeps another thread's frame from going out
    // between them.
    auto datagrams = EncodeFrames(frame);
    std::lock_guard<std::mutex> lock(m_writeMutex); // the pieces go out one after the other
    // Queued datagrams go first so order is kept; direct sending continues only while the queue is
    // empty.
    if (!FlushLocked())
        return WriteResult::Failed;
    std::size_t next = 0;
    while (m_queued.empty() && next < datagrams.size()) {
        const auto &bytes = datagrams[next];
        // On SOCK_SEQPACKET a datagram goes whole or not at all, so anything but the full size,
        // EINTR or EAGAIN fails the connection.
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(bytes.size())) {
            ++next;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        return WriteResult::Failed;
    }
    if (next == datagrams.size())
        return WriteResult::Sent;
    // e.g. three datagrams where the second meets EAGAIN: the second and third are queued and the
    // I/O thread sends them later.
    std::size_t rest = 0;
    for (std::size_t i = next; i < datagrams.size(); ++i)
        rest += datagrams[i].size();
    // On overflow nothing is queued, though earlier datagrams of this frame may already be out;
    // WriteTo then closes the connection.
    if (m_queuedBytes + rest > kMaxOutgoingBytes)
        return WriteResult::Overflow; // the peer does not take what we send
    m_queuedBytes += rest;
    for (std::size_t i = next; i < datagrams.size(); ++i)
        m_queued.push_back(std::move(datagrams[i]));
    return WriteResult::Queued;
}

bool Connection::Flush()
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    return FlushLocked();
}

bool Connection::FlushLocked()
{
    // A datagram leaves the queue, and its bytes leave the count, only once it has been sent
    // whole.
    while (!m_queued.empty()) {
        const auto &bytes = m_queued.front();
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true; // the rest waits for the socket to drain
        if (n != static_cast<ssize_t>(bytes.size()))
            return false;
        m_queuedBytes -= bytes.size();
        m_queued.pop_front();
    }
    return true;
}

bool Connection::HasQueued()
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    return !m_queued.empty();
}

bool LinkCore::WriteTo(const std::shared_ptr<Connection> &connection, const Frame &frame)
{
    // Sent and Queued count as delivered; an overflowing or failed connection is closed, which
    // also fails the requests pending on it.
    switch (connection->Write(frame)) {
    case Connection::WriteResult::Sent:
        return true;
    case Connection::WriteResult::Queued:
        WakeIo(); // the I/O thread sends the rest when the socket drains
        return true;
    case Connection::WriteResult::Overflow:
    case Connection::WriteResult::Failed:
        break;
    }
    CloseConnection(connection);
    return false;
}

LinkCore::LinkCore()
{
    // Each step needs the previous one; on the first failure m_error holds the reason and the
    // constructor returns before m_ok is set or the I/O thread starts.
    m_self = IdentityOf(getpid());
    m_folder = LinkFolder(linkNamespace());
    if (!EnsurePrivateFolder(m_folder, &m_error) || !m_registry.Open(m_folder, &m_error))
        return;
    // The slot names this process's socket file and, with m_generation, goes into its window
    // handles.
    m_slot = m_registry.ClaimSlot(m_self, &m_generation);
    if (m_slot == 0) {
        m_error = "no free slot in the link registry";
        return;
    }
    const std::string path = SocketPath(m_folder, m_slot);
    sockaddr_un address{};
    if (!FillUnixAddress(path, address)) {
        m_error = "socket path too long: " + path;
        return;
    }
    m_listenFd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // bind fails on an existing path, so a socket file left by an ended owner of this slot is
    // removed first.
    unlink(path.c_str()); // left behind by the slot's previous, ended owner
    if (m_listenFd < 0 ||
        bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(m_listenFd, 64) != 0) {
        m_error = "cannot listen on " + path + ": " + std::strerror(errno);
        return;
    }
    // The eventfd lets other threads wake the I/O thread out of poll.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        m_error = "eventfd failed";
        return;
    }
    m_ok = true;
    // The thread starts last, once every descriptor it polls exists; IoLoop never returns.
    m_io = std::thread([this] { IoLoop(); });
    m_io.detach();
}

void LinkCore::WakeIo()
{
    // Adding one makes the eventfd readable; the I/O thread then rebuilds its poll set, picking up
    // new connections and queued data.
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = write(m_wakeFd, &one, sizeof one);
}

std::shared_ptr<Connection> LinkCore::ConnectionTo(std::uint32_t slot, std::uint32_t generation)
{
    if (slot == 0 || slot >= kRegistrySlots)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A cached connection is reused only for the same generation; one to an earlier owner of
        // the slot is replaced below.
        if (auto it = m_outgoing.find(slot);
            it != m_outgoing.end() && it->second->generation == generation)
            return it->second;
    }
    // The registry names who must be listening: the generation must match and the owner must still
    // run.
    const ProcessIdentity owner = m_registry.SlotOwner(slot, generation);
    if (owner.pid == 0)
        return nullptr;
    sockaddr_un address{};
    if (!FillUnixAddress(SocketPath(m_folder, slot), address))
        return nullptr;
    auto connection = std::make_shared<Connection>();
    // Non-blocking from the start: a peer that does not accept must not hang the caller.
    connection->fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    connection->slot = slot;
    connection->generation = generation;
    connection->outgoing = true;
    // Any failure returns nullptr, and the new Connection's destructor closes its socket; the pid
    // check ensures the listener is the registered owner.
    if (connection->fd < 0 ||
        connect(connection->fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        !peerIsUser(connection->fd, owner.pid))
        return nullptr;
    std::shared_ptr<Connection> replaced;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The map is looked up again because the lock was dropped while connecting; if another
        // thread stored this generation, its connection wins and ours is destroyed on return.
        auto &entry = m_outgoing[slot];
        if (entry && entry->generation == generation)
            return entry; // another thread connected meanwhile
        replaced = entry;
        entry = connection;
    }
    // The replaced connection belongs to an earlier generation; it is closed outside the mutex
    // because CloseConnection takes it.
    if (replaced)
        CloseConnection(replaced);
    WakeIo();
    return connection;
}

void LinkCore::CloseConnection(const std::shared_ptr<Connection> &connection)
{
    // Requests to fail are collected under the mutex and completed after it is released.
    std::vector<std::pair<std::uint64_t, const Connection *>> failed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The entry is erased only when it is this very object, so closing a stale connection does
        // not drop a newer one of the same slot.
        if (connection->outgoing) {
            if (auto it = m_outgoing.find(connection->slot);
                it != m_outgoing.end() && it->second == connection)
                m_outgoing.erase(it);
            // The process on the other side ended: what it owed will never come.
            for (auto &[id, pending] : m_pending)
                if (pending->slot == connection->slot)
                    failed.emplace_back(id, pending->via);
            m_busy.erase(connection->slot);
        } else {
            std::erase(m_incoming, connection);
        }
    }
    // shutdown rather than close: other threads may still hold this connection, and its fd stays
    // valid until the last owner's destructor.
    shutdown(connection->fd, SHUT_RDWR);
    for (auto [id, via] : failed)
        Complete(id, 0, SendStatus::NoWindow, via);
    WakeIo();
}

void LinkCore::Accept()
{
    const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // The waiting connection stays in the backlog and the listening socket stays
            // readable: pause accepting instead of spinning on it.
            m_acceptBackoff = std::clamp(m_acceptBackoff * 2, std::chrono::milliseconds(50),
                                         std::chrono::milliseconds(1000));
            // The pause grows 50, 100, 200, 400, 800 ms, then stays at 1000 ms (the clamp lifts
            // the starting 0 to 50); IoRound leaves the listener out of poll until then.
            m_acceptPausedUntil = std::chrono::steady_clock::now() + m_acceptBackoff;
        }
        // Other errors, such as EAGAIN, end the attempt without a pause.
        return;
    }
    // A successful accept resets the backoff, so the next pause starts at 50 ms again.
    m_acceptBackoff = std::chrono::milliseconds(0);
    int pid = 0;
    // A peer of another user is closed at once.
    if (!peerIsUser(fd, 0, &pid)) {
        close(fd);
        return;
    }
    auto connection = std::make_shared<Connection>();
    connection->fd = fd;
    connection->peerPid = pid;
    connection->lastActive = nowTicks();
    std::shared_ptr<Connection> victim;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // VictimFor reads m_incoming, so it runs under the mutex and before the new connection
        // joins the list.
        victim = VictimFor(pid);
        if (victim && victim->unanswered.load() > 0)
            return; // every candidate is busy: the new connection closes (with connection)
        m_incoming.push_back(connection);
    }
    // The victim is closed outside the mutex, which CloseConnection takes.
    if (victim)
        CloseConnection(victim);
}

std::shared_ptr<Connection> LinkCore::VictimFor(int peerPid) const
{
    // The zero entry that perPeer[peerPid] may add is never chosen below, since only a count above
    // most is.
    std::unordered_map<int, std::size_t> perPeer;
    for (const auto &c : m_incoming)
        ++perPeer[c->peerPid];
    int from = 0;
    // The per-peer cap is checked first, so such a peer loses one of its own even when the total
    // is low; otherwise the total cap takes from the peer with most connections, the first met on
    // a tie.
    if (perPeer[peerPid] >= kMaxConnectionsPerPeer) {
        from = peerPid; // the peer gives up one of its own
    } else if (m_incoming.size() >= kMaxIncomingConnections) {
        std::size_t most = 0;
        for (const auto &[pid, count] : perPeer)
            if (count > most)
                most = count, from = pid;
    } else {
        return nullptr;
    }
    // Idle before busy, then the one silent longest.
    std::shared_ptr<Connection> victim;
    for (const auto &c : m_incoming) {
        if (c->peerPid != from)
            continue;
        // The pairs compare the busy flag first (idle before busy), then lastActive, so the
        // smallest timestamp wins among equals.
        if (!victim || std::make_pair(c->unanswered.load() > 0, c->lastActive.load()) <
                           std::make_pair(victim->unanswered.load() > 0, victim->lastActive.load()))
            victim = c;
    }
    return victim;
}

void LinkCore::OnFrame(const std::shared_ptr<Connection> &connection, Frame frame)
{
    // Part frames: the text of a long message, joined before the message is looked at.
    if (frame.kind == FrameKind::Part) {
        // Once the joined text would pass kMaxJoinedText, the message is marked too long; later
        // parts are dropped until the final frame.
        if (connection->joined.size() + frame.text.size() > kMaxJoinedText) {
            connection->joinedTooLong = true;
            // Swapping with an empty string releases the memory, which clear would keep.
            std::u16string().swap(connection->joined);
        } else if (!connection->joinedTooLong) {
            connection->joined += frame.text;
        }
        return;
    }
    // A non-part frame ends a message; any collected parts become its leading text.
    if (connection->joinedTooLong || !connection->joined.empty()) {
        bool tooLong = connection->joinedTooLong ||
                       connection->joined.size() + frame.text.size() > kMaxJoinedText;
        if (!tooLong) {
            frame.text = std::move(connection->joined) + frame.text;
            // The joined text must also fit the limit for this message kind.
            tooLong = frame.text.size() > MaxMessageText(frame.message);
        }
        // The part state is reset in every case, so the next message starts clean.
        std::u16string().swap(connection->joined);
        connection->joinedTooLong = false;
        if (tooLong) {
            // A Send on an incoming connection still gets a not-handled reply (status 1), so its
            // sender is not left waiting; anything else is dropped silently.
            if (frame.kind == FrameKind::Send && !connection->outgoing) {
                Frame answer;
                answer.kind = FrameKind::Reply;
                answer.id = frame.id;
                answer.status = 1;
                WriteTo(connection, answer);
            }
            return; // a message whose text is beyond any allowed length
        }
    }
    if (connection->outgoing) {
        // On our own connections only replies matter: status 0 completes the request as Ok, any
        // other status as NoWindow.
        if (frame.kind == FrameKind::Reply)
            Complete(frame.id, frame.lParam,
                     frame.status == 0 ? SendStatus::Ok : SendStatus::NoWindow, connection.get());
        return; // requests never come on our own connections
    }
    // A peer does not reply on a connection it opened to us.
    if (frame.kind == FrameKind::Reply)
        return;
    std::shared_ptr<ThreadQueue> owner;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only this process's windows are served; any other handle finds no owner.
        if (IsLocal(frame.window))
            if (auto it = m_windows.find(frame.window); it != m_windows.end())
                owner = it->second.owner;
    }
    const bool sent = frame.kind == FrameKind::Send;
    std::weak_ptr<Connection> weak = connection;
    const std::uint64_t id = frame.id;
    // unanswered counts sends awaiting a reply; VictimFor treats such a connection as busy.
    if (sent)
        ++connection->unanswered;
    // The reply holds a weak pointer, so a queued message does not keep a closed connection alive;
    // if it is gone, the answer is dropped.
    auto reply = [this, weak, id](LResult value, bool handled) {
        if (auto c = weak.lock()) {
            --c->unanswered;
            c->lastActive = nowTicks();
            Frame answer;
            answer.kind = FrameKind::Reply;
            answer.id = id;
            answer.lParam = value;
            answer.status = handled ? 0 : 1;
            WriteTo(c, answer);
        }
    };
    // Without an owner, a Send is answered at once as not handled, and a posted message is
    // dropped.
    if (!owner) {
        if (sent)
            reply(0, false);
        return;
    }
    WindowMessage message;
    message.window = frame.window;
    message.message = frame.message;
    message.wParam = frame.wParam;
    message.lParam = frame.lParam;
    message.text = std::move(frame.text);
    message.sent = sent;
    QueueItem item{std::move(message), {}};
    if (sent)
        item.reply = reply;
    Push(owner, std::move(item), sent);
}

void LinkCore::IoLoop()
{
    std::vector<std::uint8_t> buffer;
    for (;;) {
        // Nothing a peer sends may end this thread: a round that fails (out of memory, a
        // handler's wake-up that throws) is dropped and the next one starts afresh.
        try {
            // The buffer is one byte longer than the largest frame, and it is rebuilt after a
            // failed round freed it.
            if (buffer.size() != kMaxFrameSize + 1)
                buffer.assign(kMaxFrameSize + 1, 0);
            IoRound(buffer);
        } catch (...) {
            // Freeing the buffer returns its memory when the failure was an allocation.
            std::vector<std::uint8_t>().swap(buffer);
        }
    }
}

void LinkCore::IoRound(std::vector<std::uint8_t> &buffer)
{
    // The snapshot is taken under the mutex so poll and the handlers run without it; these
    // shared_ptrs keep connections closed meanwhile alive.
    std::vector<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &[slot, c] : m_outgoing)
            connections.push_back(c);
        connections.insert(connections.end(), m_incoming.begin(), m_incoming.end());
    }
    const auto now = std::chrono::steady_clock::now();
    const bool accepting = now >= m_acceptPausedUntil;
    // Index 0 is the eventfd and 1 the listener (-1, which poll ignores, while accepting is
    // paused); connection i sits at i + 2.
    std::vector<pollfd> fds{{m_wakeFd, POLLIN, 0}, {accepting ? m_listenFd : -1, POLLIN, 0}};
    for (auto &c : connections)
        fds.push_back({c->fd, short(POLLIN | (c->HasQueued() ? POLLOUT : 0)), 0});
    // poll blocks indefinitely while accepting; during a pause the timeout is rounded up so it
    // cannot end a millisecond early and spin.
    const int timeout =
        accepting
            ? -1
            : int(std::chrono::ceil<std::chrono::milliseconds>(m_acceptPausedUntil - now).count());
    if (poll(fds.data(), fds.size(), timeout) < 0)
        return; // EINTR: the next round polls again
    if (fds[0].revents) {
        std::uint64_t count;
        // Reading resets the eventfd counter to zero, so it stops being readable.
        [[maybe_unused]] auto n = read(m_wakeFd, &count, sizeof count);
    }
    if (fds[1].revents & POLLIN)
        Accept();
    for (std::size_t i = 0; i < connections.size(); ++i) {
        const short events = fds[i + 2].revents;
        if (!events)
            continue;
        const auto &c = connections[i];
        // An error or invalid descriptor closes the connection at once, as does a failed flush.
        bool closed = (events & (POLLERR | POLLNVAL)) != 0;
        if (!closed && (events & POLLOUT))
            closed = !c->Flush();
        // Read every frame that is waiting before looking at a hang-up, so that the
        // last answers of a peer that then ended are not lost.
        while (!closed && (events & (POLLIN | POLLHUP))) {
            iovec io{buffer.data(), buffer.size()};
            msghdr header{};
            header.msg_iov = &io;
            header.msg_iovlen = 1;
            // Datagrams are read one per call until EAGAIN; a read of 0 bytes means the peer shut
            // down.
            const ssize_t n = recvmsg(c->fd, &header, MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                closed = errno != EAGAIN && errno != EWOULDBLOCK;
                break;
            }
            if (n == 0) {
                closed = true;
                break;
            }
            // MSG_TRUNC marks a datagram larger than the buffer, whose excess bytes are already
            // discarded.
            if (header.msg_flags & MSG_TRUNC)
                continue; // longer than any valid frame: dropped
            c->lastActive = nowTicks();
            // A datagram that fails to decode is ignored, yet it still counts as activity.
            if (auto frame = DecodeFrame(buffer.data(), static_cast<std::size_t>(n)))
                OnFrame(c, std::move(*frame));
        }
        // A hang-up closes the connection only after the loop above found nothing left to read.
        if (closed || (events & POLLHUP))
            CloseConnection(c);
    }
}

} // namespace tovix::platform::posix
