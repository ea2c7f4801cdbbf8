// The console's events through SetConsoleCtrlHandler. The system calls the routine on a
// thread it creates for the event; the routine calls the handler there. For a close, logoff
// or shutdown the system ends the process when the routine returns, so the routine then
// waits until the listener is destroyed (the program has done its end), at most kCloseWaitMs.
#include "platform/ExitRequests.h"

#include <condition_variable>
#include <mutex>

#include <windows.h>

namespace tovix::platform {
namespace {

constexpr DWORD kCloseWaitMs = 4500; // the system allows a close about five seconds

std::mutex g_mutex;
std::condition_variable g_idle;
ExitRequests::Handler g_handler; // set while a listener exists
int g_running = 0;               // handler calls in progress
HANDLE g_ended = nullptr;        // set when the listener goes; never closed

BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    ExitRequests::Handler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_handler)
            return FALSE; // the default action
        handler = g_handler;
        ++g_running;
    }
    handler(int(event));
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        --g_running;
    }
    g_idle.notify_all();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(g_ended, kCloseWaitMs);
    return TRUE;
}

class Win32ExitRequests final : public ExitRequests
{
public:
    ~Win32ExitRequests() override
    {
        SetConsoleCtrlHandler(onConsoleEvent, FALSE);
        std::unique_lock<std::mutex> lock(g_mutex);
        g_handler = nullptr;
        g_idle.wait(lock, [] { return g_running == 0; });
        SetEvent(g_ended);
    }
};

} // namespace

std::unique_ptr<ExitRequests> ExitRequests::Listen(Handler handler)
{
    if (!handler)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_handler)
        return nullptr;
    if (!g_ended)
        g_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_ended)
        return nullptr;
    ResetEvent(g_ended);
    g_handler = std::move(handler);
    if (!SetConsoleCtrlHandler(onConsoleEvent, TRUE)) {
        g_handler = nullptr;
        return nullptr;
    }
    return std::unique_ptr<ExitRequests>(new Win32ExitRequests);
}

} // namespace tovix::platform
