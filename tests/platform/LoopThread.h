// A window on a thread of its own, running the platform's message loop until the object
// goes: the other side of a send in the messaging tests.
#pragma once

#include "platform/WindowMessaging.h"

#include <atomic>
#include <thread>

namespace tovix::testing {

class LoopThread
{
public:
    explicit LoopThread(platform::WindowProc proc, const char *className = "TestWindow")
    {
        std::atomic<bool> ready{false};
        m_thread = std::thread([&, proc, className] {
            m_window = platform::CreateMessageWindow(className, "loop", proc);
            ready = true;
            ready.notify_all();
            platform::RunMessageLoop(m_stop);
            platform::DestroyMessageWindow(m_window);
        });
        ready.wait(false);
    }
    ~LoopThread()
    {
        m_stop = true;
        platform::WakeMessageLoops();
        m_thread.join();
    }
    LoopThread(const LoopThread &) = delete;
    LoopThread &operator=(const LoopThread &) = delete;

    platform::WindowHandle window() const { return m_window; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<platform::WindowHandle> m_window{0};
    std::thread m_thread;
};

} // namespace tovix::testing
