// The process-wide state behind platform/WindowMessaging.h on POSIX systems.
//
// Threads: every thread that owns windows or sends has a ThreadQueue. The I/O thread reads
// the sockets and puts incoming messages into the owner thread's queue; replies complete
// the waiting sender's Pending. m_mutex guards the window table, the pending requests, the
// connections and the busy marks; a queue's own mutex guards only its items. Lock order:
// m_mutex before a queue's mutex, never the other way round.
//
// Nothing a peer does can block a thread of ours or grow without bound: sockets are
// non-blocking and what a peer does not take at once waits in its connection's outgoing
// queue, which is bounded (a peer that lets it fill up is dropped); the queues of messages
// waiting for a thread are bounded in bytes and in count (beyond them a post is dropped and
// a send answered 0); incoming connections are capped per peer process and in all, and a
// new connection beyond a cap closes an idle one of the peer with the most connections
// (the one silent longest) instead of being refused, so one process holding connections
// open cannot lock another out; when the process runs out of file descriptors accepting
// pauses for a while instead of spinning. A reply completes a
// request only when it arrives on the connection that carried the request.
#pragma once

#include "platform/posix/LinkFrame.h"
#include "platform/posix/LinkRegistry.h"
#include "platform/WindowMessaging.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tovix::platform::posix {

struct QueueItem
{
    WindowMessage message;
    std::function<void(LResult, bool handled)> reply; // empty for posted messages
};

struct ThreadQueue
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QueueItem> sent;
    std::deque<QueueItem> posted;
    std::size_t sentBytes = 0; // what the items above hold, by QueueCost
    std::size_t postedBytes = 0;
    std::function<void()> wakeup;
};

// The bytes an item is counted with against the queue bounds.
std::size_t QueueCost(const QueueItem &item);

struct Connection;

struct Pending
{
    std::shared_ptr<ThreadQueue> waiter;
    std::atomic<bool> done{false};
    LResult value = 0;
    SendStatus status = SendStatus::Ok;
    std::uint32_t slot = 0; // the target's process slot, 0 for this process
    // The connection the request went out on (compared, never followed); null for a
    // thread of this process. Only a reply arriving on it completes the request.
    const Connection *via = nullptr;
    bool abandoned = false; // timed out; a late reply is discarded
};

constexpr std::size_t kMaxOutgoingBytes = 4u << 20; // per connection, waiting to be sent
constexpr std::size_t kMaxIncomingConnections = 128;
constexpr std::size_t kMaxConnectionsPerPeer = 16; // incoming, from one process

struct Connection
{
    enum class WriteResult { Sent, Queued, Overflow, Failed };

    int fd = -1;
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool outgoing = false; // we send requests on it and read replies
    int peerPid = 0;       // incoming: the process on the other side
    // Incoming: when a frame last arrived (steady clock ticks), and the sends on it that
    // are still waiting for their answer. A connection without such sends is idle.
    std::atomic<std::int64_t> lastActive{0};
    std::atomic<int> unanswered{0};
    // Incoming, I/O thread only: the text of the Part frames received so far, and whether
    // they went beyond kMaxJoinedText (the message they belong to is then dropped).
    std::u16string joined;
    bool joinedTooLong = false;
    ~Connection();
    // Sends the frame (with its Part frames) at once when the socket takes it, else queues
    // it behind the others.
    WriteResult Write(const Frame &frame);
    // Sends what is queued as far as the socket takes it; false when the socket failed.
    bool Flush();
    bool HasQueued();

private:
    bool FlushLocked();
    std::mutex m_writeMutex;
    std::deque<std::vector<std::uint8_t>> m_queued;
    std::size_t m_queuedBytes = 0;
};

struct LocalWindow
{
    std::shared_ptr<ThreadQueue> owner;
    std::shared_ptr<const WindowProc> proc;
};

class LinkCore
{
public:
    static LinkCore &Instance();

    bool ok() const { return m_ok; }
    const std::string &error() const { return m_error; }

    WindowHandle Create(std::string_view className, std::string_view title, WindowProc proc);
    bool Destroy(WindowHandle window);
    SendResult SendTo(WindowHandle window, WindowMessage message, int timeoutMs);
    bool PostTo(WindowHandle window, WindowMessage message);
    WindowHandle Find(std::string_view className, std::string_view title);
    bool Alive(WindowHandle window);
    bool Busy(WindowHandle window);
    int Pump(int timeoutMs);
    void WakeAll();

    static std::shared_ptr<ThreadQueue> CurrentQueue();

private:
    LinkCore();
    bool IsLocal(WindowHandle window) const
    {
        return m_slot != 0 && SlotOf(window) == m_slot && GenerationOf(window) == m_generation;
    }
    void Push(const std::shared_ptr<ThreadQueue> &queue, QueueItem item, bool sent);
    void Dispatch(QueueItem &item);
    SendResult Wait(const std::shared_ptr<Pending> &pending, std::uint64_t id, int timeoutMs);
    // from: the connection a reply arrived on, null for an answer within this process.
    void Complete(std::uint64_t id, LResult value, SendStatus status,
                  const Connection *from = nullptr);
    // Writes a frame; a connection whose peer does not drain its queue is dropped.
    bool WriteTo(const std::shared_ptr<Connection> &connection, const Frame &frame);
    std::shared_ptr<Connection> ConnectionTo(std::uint32_t slot, std::uint32_t generation);
    void CloseConnection(const std::shared_ptr<Connection> &connection);
    void IoLoop();
    void IoRound(std::vector<std::uint8_t> &buffer);
    void OnFrame(const std::shared_ptr<Connection> &connection, Frame frame);
    void Accept();
    // The incoming connection to give up for a new one from peerPid, or null while the
    // caps allow one more. Called with m_mutex held.
    std::shared_ptr<Connection> VictimFor(int peerPid) const;
    void WakeIo();

    bool m_ok = false;
    std::string m_error;
    std::string m_folder;
    LinkRegistry m_registry;
    ProcessIdentity m_self;
    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;
    int m_listenFd = -1;
    int m_wakeFd = -1;

    std::mutex m_mutex;
    std::unordered_map<WindowHandle, LocalWindow> m_windows;
    std::uint32_t m_nextNumber = 1;
    std::unordered_map<std::uint64_t, std::shared_ptr<Pending>> m_pending;
    std::uint64_t m_nextId = 1;
    std::unordered_map<std::uint32_t, std::shared_ptr<Connection>> m_outgoing; // by slot
    std::vector<std::shared_ptr<Connection>> m_incoming;
    std::unordered_map<std::uint32_t, std::uint64_t> m_busy; // slot -> late request
    // Accepting pauses until then after the process ran out of descriptors (I/O thread).
    std::chrono::steady_clock::time_point m_acceptPausedUntil{};
    std::chrono::milliseconds m_acceptBackoff{0};
    std::vector<std::weak_ptr<ThreadQueue>> m_queues;
    std::thread m_io;
};

} // namespace tovix::platform::posix
