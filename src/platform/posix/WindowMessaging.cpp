/*
 * Carries out the platform's window-messaging calls by forwarding them to the process-wide
 * LinkCore singleton, which owns the windows, their queues and delivery. Code here only builds
 * WindowMessage values, derives message numbers and polls the pump. Send and Post differ in that
 * only Send carries text and a timeout and returns a SendResult. SetThreadWakeup is the one call
 * that reaches past LinkCore's methods, locking the calling thread's queue to store its wakeup.
 */
#include "platform/WindowMessaging.h"

#include "platform/posix/LinkCore.h"

#include <map>
#include <mutex>

namespace tovix::platform {

using posix::LinkCore;

WindowHandle CreateMessageWindow(std::string_view className, std::string_view title,
                                 WindowProc proc)
{
    return LinkCore::Instance().Create(className, title, std::move(proc));
}

bool DestroyMessageWindow(WindowHandle window)
{
    return LinkCore::Instance().Destroy(window);
}

std::uint32_t RegisterMessage(std::string_view name)
{
    if (name.empty())
        return 0;
    // A fixed hash of the upper-cased name, so every process gets the same number.
    std::string upper;
    std::uint32_t hash = 2166136261u; // FNV-1a
    for (unsigned char c : name) {
        // Only ASCII letters are folded, so "Foo" and "FOO" give the same number while other bytes
        // hash as they are.
        const unsigned char u = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
        upper += static_cast<char>(u);
        hash = (hash ^ u) * 16777619u;
    }
    // The remainder is 0..0x3FFF, so every number falls in 0xC000..0xFFFF.
    const std::uint32_t number = 0xC000 + hash % 0x4000;
    static std::mutex mutex;
    static std::map<std::uint32_t, std::string> taken;
    std::lock_guard<std::mutex> lock(mutex);
    // Registering a name again returns its number once more; a different name whose hash lands on
    // a taken number gets 0 instead of sharing it.
    auto [it, inserted] = taken.emplace(number, upper);
    return (inserted || it->second == upper) ? number : 0; // two names on one number: refused
}

SendResult Send(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam,
                std::u16string_view text, int timeoutMs)
{
    WindowMessage m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    // Keeps at most MaxMessageText(message) + 1 code units; a shorter text is taken whole.
    m.text = std::u16string(text.substr(0, MaxMessageText(message) + 1));
    return LinkCore::Instance().SendTo(window, std::move(m), timeoutMs);
}

bool Post(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    WindowMessage m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return LinkCore::Instance().PostTo(window, std::move(m));
}

WindowHandle FindWindow(std::string_view className, std::string_view title)
{
    return LinkCore::Instance().Find(className, title);
}

bool IsWindow(WindowHandle window)
{
    return LinkCore::Instance().Alive(window);
}

bool IsBusy(WindowHandle window)
{
    return LinkCore::Instance().Busy(window);
}

int PumpMessages(int timeoutMs)
{
    return LinkCore::Instance().Pump(timeoutMs);
}

void RunMessageLoop(const std::atomic<bool> &stop)
{
    // Each pump waits at most 100 ms, so a set stop flag is noticed within about that time.
    while (!stop.load())
        PumpMessages(100);
}

void WakeMessageLoops()
{
    LinkCore::Instance().WakeAll();
}

void SetThreadWakeup(std::function<void()> wakeup)
{
    auto queue = LinkCore::CurrentQueue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->wakeup = std::move(wakeup);
}

std::string MessagingError()
{
    return LinkCore::Instance().error();
}

} // namespace tovix::platform
