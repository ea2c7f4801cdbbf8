/*
 * Runs this process's window messaging. A window is tied to the queue of the thread that created
 * it, and sends and posts to it go through that queue; sends to another process travel as frames
 * over a connection and wait for a reply frame. A handle carries a process slot, a generation and
 * a per-process number, and a handle matching our slot and generation is local. A send registers a
 * Pending under a fresh id in m_pending, then Wait blocks on the sender's own queue, running sent
 * items meanwhile, until Complete marks it done or the timeout passes. A timed-out send to another
 * process marks that slot busy until its late reply arrives.
 */
#include "platform/posix/LinkCore.h"

#include "platform/Environment.h"

#include <chrono>
#include <unistd.h>

namespace tovix::platform::posix {
namespace {

// Per thread and kind; beyond either bound a peer is flooding us.
constexpr std::size_t kMaxQueued = 65536;
// 16 << 20 bytes of QueueCost per deque, counted separately for sent and posted items.
constexpr std::size_t kMaxQueuedBytes = 16u << 20;

// Created on a thread's first CurrentQueue call; the core keeps only a weak reference to it in
// m_queues.
thread_local std::shared_ptr<ThreadQueue> t_queue;

} // namespace

std::size_t QueueCost(const QueueItem &item)
{
    // Example: an item whose text has 100 code units costs sizeof(QueueItem) + 200 bytes. An empty
    // text still costs the struct size, so both the count bound and the byte bound apply to it.
    return sizeof(QueueItem) + item.message.text.size() * sizeof(char16_t);
}

LinkCore &LinkCore::Instance()
{
    // Never destroyed: the I/O thread and late replies may outlive static destruction.
    static LinkCore *core = new LinkCore;
    return *core;
}

std::shared_ptr<ThreadQueue> LinkCore::CurrentQueue()
{
    // The first call on a thread creates and registers the queue, and later calls return the same
    // one. So windows created on a thread and the sends made from it share one queue.
    if (!t_queue) {
        t_queue = std::make_shared<ThreadQueue>();
        LinkCore &core = Instance();
        std::lock_guard<std::mutex> lock(core.m_mutex);
        core.m_queues.push_back(t_queue);
    }
    return t_queue;
}

WindowHandle LinkCore::Create(std::string_view className, std::string_view title, WindowProc proc)
{
    if (!m_ok || !proc)
        return 0;
    auto queue = CurrentQueue();
    WindowHandle handle = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Numbers run from 1 to 0xFFFF, wrap back to 1 and skip any number still in use. With
        // 0x10000 tries every number is looked at, so when all 65535 are taken handle stays 0 and
        // Create fails.
        for (int tries = 0; tries < 0x10000 && !handle; ++tries) {
            const std::uint32_t number = m_nextNumber;
            m_nextNumber = m_nextNumber >= 0xFFFF ? 1 : m_nextNumber + 1;
            const WindowHandle candidate = MakeHandle(m_slot, m_generation, number);
            if (!m_windows.count(candidate))
                handle = candidate;
        }
        if (!handle)
            return 0;
        // The window is entered in the table before the registry learns of it, so it can already
        // receive once it becomes findable. If the registry refuses it, the entry is taken back.
        m_windows[handle] = {queue, std::make_shared<const WindowProc>(std::move(proc))};
    }
    if (!m_registry.AddWindow(handle, m_self, className, title)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_windows.erase(handle);
        return 0;
    }
    return handle;
}

bool LinkCore::Destroy(WindowHandle window)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only windows of this process can be destroyed. Once the entry is gone, Dispatch finds no
        // proc for items already queued and answers them as unhandled.
        if (!IsLocal(window) || !m_windows.erase(window))
            return false;
    }
    m_registry.RemoveWindow(window);
    return true;
}

void LinkCore::Push(const std::shared_ptr<ThreadQueue> &queue, QueueItem item, bool sent)
{
    std::function<void()> wakeup;
    bool full = false;
    {
        // The cost is computed before locking. The item is moved into the deque only when both
        // bounds allow it; otherwise it stays here so its reply can still be called.
        const std::size_t cost = QueueCost(item);
        std::lock_guard<std::mutex> lock(queue->mutex);
        auto &items = sent ? queue->sent : queue->posted;
        std::size_t &bytes = sent ? queue->sentBytes : queue->postedBytes;
        // Example: with 50 bytes below 16 MiB already queued, an item costing 100 bytes is refused
        // even though the count is far below 65536.
        full = items.size() >= kMaxQueued || bytes + cost > kMaxQueuedBytes;
        if (!full) {
            items.push_back(std::move(item));
            bytes += cost;
            // The wakeup hook is copied under the lock and called after it is released, so a hook
            // that locks the queue or pushes again cannot deadlock.
            wakeup = queue->wakeup;
        }
    }
    if (full) { // answered outside the queue's lock (lock order: see LinkCore.h)
        // A refused send is answered as not handled, which the SendTo callback turns into
        // NoWindow. A refused post has no reply and is simply dropped.
        if (item.reply)
            item.reply(0, false);
        return;
    }
    queue->wake.notify_all();
    if (wakeup)
        wakeup();
}

void LinkCore::Dispatch(QueueItem &item)
{
    // The proc is copied as a shared_ptr under m_mutex and called without the lock. A handler may
    // therefore create, destroy or send, and a window destroyed meanwhile still finishes this
    // call.
    std::shared_ptr<const WindowProc> proc;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (auto it = m_windows.find(item.message.window); it != m_windows.end())
            proc = it->second.proc;
    }
    LResult result = 0;
    if (proc) {
        try {
            result = (*proc)(item.message);
        } catch (...) {
            result = 0; // a failing handler answers 0 rather than taking the link down
        }
    }
    // handled is false when the window was already gone, and the sender then sees NoWindow.
    if (item.reply)
        item.reply(result, proc != nullptr);
}

SendResult LinkCore::SendTo(WindowHandle window, WindowMessage message, int timeoutMs)
{
    if (window == 0)
        return {0, SendStatus::NoWindow};
    // A text over MaxMessageText for this message is refused, not cut.
    if (message.text.size() > MaxMessageText(message.message) || !m_ok)
        return {0, SendStatus::Refused};
    message.window = window;
    message.sent = true;

    if (IsLocal(window)) {
        std::shared_ptr<ThreadQueue> owner;
        std::shared_ptr<const WindowProc> proc;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_windows.find(window);
            if (it == m_windows.end())
                return {0, SendStatus::NoWindow};
            owner = it->second.owner;
            proc = it->second.proc;
        }
        // A send to a window of the calling thread runs its proc directly, because queuing it
        // would wait on the very thread that is waiting. A throwing proc still reports Ok with 0.
        if (owner == CurrentQueue()) { // the own thread's window: a plain call
            try {
                return {(*proc)(message), SendStatus::Ok};
            } catch (...) {
                return {0, SendStatus::Ok};
            }
        }
        // Another thread of this process: the request is queued as a sent item. Its reply callback
        // completes the Pending by id with from null, which matches via being null here.
        auto pending = std::make_shared<Pending>();
        pending->waiter = CurrentQueue();
        std::uint64_t id;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            id = m_nextId++;
            m_pending[id] = pending;
        }
        Push(owner,
             {std::move(message),
              [this, id](LResult value, bool handled) {
                  Complete(id, value, handled ? SendStatus::Ok : SendStatus::NoWindow);
              }},
             true);
        return Wait(pending, id, timeoutMs);
    }

    // A slot marked busy still owes the reply to an abandoned send, so new sends to any window of
    // that process are refused until the reply arrives.
    const std::uint32_t slot = SlotOf(window);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_busy.count(slot))
            return {0, SendStatus::Busy};
    }
    auto connection = ConnectionTo(slot, GenerationOf(window));
    if (!connection)
        return {0, SendStatus::NoWindow};
    auto pending = std::make_shared<Pending>();
    pending->waiter = CurrentQueue();
    pending->slot = slot;
    // Only the address is kept; Complete compares it with the connection a reply arrives on.
    pending->via = connection.get();
    Frame frame;
    {
        // The Pending is registered before the frame is written, so a reply that comes back at
        // once still finds it.
        std::lock_guard<std::mutex> lock(m_mutex);
        frame.id = m_nextId++;
        m_pending[frame.id] = pending;
    }
    frame.kind = FrameKind::Send;
    frame.window = window;
    frame.message = message.message;
    frame.wParam = message.wParam;
    frame.lParam = message.lParam;
    frame.text = std::move(message.text);
    // If the write fails, the request is withdrawn before reporting the window as missing.
    if (!WriteTo(connection, frame)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.erase(frame.id);
        return {0, SendStatus::NoWindow};
    }
    return Wait(pending, frame.id, timeoutMs);
}

SendResult LinkCore::Wait(const std::shared_ptr<Pending> &pending, std::uint64_t id, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // For a negative timeout the deadline is computed from 0, but it is never used because that
    // case waits without a deadline.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    ThreadQueue &queue = *pending->waiter;
    // Both Push and Complete notify this queue's condition variable, so either a new sent item or
    // the reply wakes this wait.
    std::unique_lock<std::mutex> lock(queue.mutex);
    while (!pending->done) {
        // The rule that keeps two sending threads from deadlocking: while waiting, handle
        // what others send to this thread's windows (posted messages wait for the loop).
        if (!queue.sent.empty()) {
            QueueItem item = std::move(queue.sent.front());
            queue.sent.pop_front();
            // Lowered by the same QueueCost that Push added, which keeps sentBytes equal to the
            // total of the items still queued.
            queue.sentBytes -= QueueCost(item);
            lock.unlock();
            Dispatch(item);
            lock.lock();
            continue;
        }
        if (timeoutMs < 0) {
            queue.wake.wait(lock);
        } else if (queue.wake.wait_until(lock, deadline) == std::cv_status::timeout &&
                   !pending->done && queue.sent.empty()) {
            break;
        }
    }
    lock.unlock();
    // Deciding under m_mutex makes this exclusive with Complete. Either the reply landed first and
    // is returned, or the request is marked abandoned and Complete will discard its reply.
    std::lock_guard<std::mutex> guard(m_mutex);
    if (pending->done)
        return {pending->value, pending->status};
    pending->abandoned = true;
    // For another process the id stays in m_pending and the slot is marked busy, so its late reply
    // can still find it and clear the mark.
    if (pending->slot)
        m_busy[pending->slot] = id;
    else
        m_pending.erase(id); // a thread of this process: its late answer finds nothing
    return {0, SendStatus::TimedOut};
}

void LinkCore::Complete(std::uint64_t id, LResult value, SendStatus status, const Connection *from)
{
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_pending.find(id);
        // A reply counts only on the connection its request went out on: another process
        // must not answer (or guess the id of) a request it never got.
        if (it == m_pending.end() || it->second->via != from)
            return;
        pending = it->second;
        m_pending.erase(it);
        // A late reply only clears the slot's busy mark, and only while that mark still names this
        // id.
        if (pending->abandoned) {
            if (auto busy = m_busy.find(pending->slot); busy != m_busy.end() && busy->second == id)
                m_busy.erase(busy);
            return;
        }
        pending->value = value;
        pending->status = status;
        pending->done = true;
    }
    {
        // Locking and releasing the waiter's mutex before notifying means the waiter is either
        // still before its done check or already waiting, so the wake cannot be lost.
        std::lock_guard<std::mutex> lock(pending->waiter->mutex);
    }
    pending->waiter->wake.notify_all();
}

bool LinkCore::PostTo(WindowHandle window, WindowMessage message)
{
    if (window == 0 || !m_ok || message.text.size() > MaxMessageText(message.message))
        return false;
    message.window = window;
    message.sent = false;
    if (IsLocal(window)) {
        std::shared_ptr<ThreadQueue> owner;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_windows.find(window);
            if (it == m_windows.end())
                return false;
            owner = it->second.owner;
        }
        // Posted items carry no reply, so if Push drops one because the queue is full, this still
        // returns true.
        Push(owner, {std::move(message), {}}, false);
        return true;
    }
    auto connection = ConnectionTo(SlotOf(window), GenerationOf(window));
    if (!connection)
        return false;
    Frame frame;
    frame.kind = FrameKind::Post;
    frame.window = window;
    frame.message = message.message;
    frame.wParam = message.wParam;
    frame.lParam = message.lParam;
    frame.text = std::move(message.text);
    return WriteTo(connection, frame);
}

WindowHandle LinkCore::Find(std::string_view className, std::string_view title)
{
    return m_ok ? m_registry.Find(className, title) : 0;
}

bool LinkCore::Alive(WindowHandle window)
{
    if (window == 0 || !m_ok)
        return false;
    if (IsLocal(window)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_windows.count(window) != 0;
    }
    // A remote window counts as alive only while its slot has an owner pid for that generation and
    // the registry still lists the window.
    return m_registry.SlotOwner(SlotOf(window), GenerationOf(window)).pid != 0 &&
           m_registry.HasWindow(window);
}

bool LinkCore::Busy(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Looked up by the window's slot, so every window of a process that owes a late reply reports
    // busy.
    return m_busy.count(SlotOf(window)) != 0;
}

int LinkCore::Pump(int timeoutMs)
{
    auto queue = CurrentQueue();
    // A negative timeout is clamped to 0 here, but it then waits below without any deadline.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    int handled = 0;
    std::unique_lock<std::mutex> lock(queue->mutex);
    for (;;) {
        // Sent items go before posted ones, so a sender blocked in another thread is answered
        // before queued posts run.
        auto *items = !queue->sent.empty()     ? &queue->sent
                      : !queue->posted.empty() ? &queue->posted
                                               : nullptr;
        if (items) {
            QueueItem item = std::move(items->front());
            items->pop_front();
            (items == &queue->sent ? queue->sentBytes : queue->postedBytes) -= QueueCost(item);
            lock.unlock();
            Dispatch(item);
            ++handled;
            lock.lock();
            continue;
        }
        // Returns once anything has been handled, so a call drains what is queued and blocks only
        // when the queue was empty. A timeout of 0 just polls.
        if (handled > 0 || timeoutMs == 0)
            return handled;
        if (timeoutMs < 0)
            queue->wake.wait(lock);
        else if (queue->wake.wait_until(lock, deadline) == std::cv_status::timeout)
            return handled;
        if (queue->sent.empty() && queue->posted.empty())
            return handled; // woken without work: let the caller look at its stop flag
    }
}

void LinkCore::WakeAll()
{
    // The queues are copied out under m_mutex and woken after it is released, which keeps m_mutex
    // out of the queue locks. Queues whose threads are gone fail lock() and are skipped.
    std::vector<std::shared_ptr<ThreadQueue>> queues;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &weak : m_queues)
            if (auto queue = weak.lock())
                queues.push_back(queue);
    }
    for (auto &queue : queues) {
        {
            // The same empty lock as in Complete, so a thread between its check and its wait still
            // gets the wake.
            std::lock_guard<std::mutex> lock(queue->mutex);
        }
        queue->wake.notify_all();
    }
}

} // namespace tovix::platform::posix
