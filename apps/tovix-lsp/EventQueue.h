// What the server's main thread waits for: frames from the input thread, finished checks
// from the check thread, and the end of input. One mutex, one condition; the main thread
// waits until an event comes or the next debounce deadline passes.
#pragma once

#include "lsp/LspServer.h"
#include "lsp/MessageFramer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <variant>

namespace tovix::lspapp {

struct EndOfInput
{
};
using Event = std::variant<lsp::Frame, lsp::CheckResult, EndOfInput>;

class EventQueue
{
public:
    void push(Event event)
    {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(std::move(event));
        }
        m_ready.notify_one();
    }

    // The next event, or nullopt when `deadline` passed first.
    std::optional<Event> wait(std::optional<lsp::LspServer::Clock::time_point> deadline)
    {
        std::unique_lock lock(m_mutex);
        const auto ready = [this] { return !m_events.empty(); };
        if (deadline) {
            if (!m_ready.wait_until(lock, *deadline, ready))
                return std::nullopt;
        } else {
            m_ready.wait(lock, ready);
        }
        Event event = std::move(m_events.front());
        m_events.pop_front();
        return event;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Event> m_events;
};

} // namespace tovix::lspapp
