// The console's events through SetConsoleCtrlHandler. The system calls the routine on a
// thread it creates for the event; the routine calls the handler there. For a close, logoff
// or shutdown the system ends the process when the routine returns, so the routine then
// waits until the listener is destroyed (the program has done its end), at most kCloseWaitMs.
//
// A program without a console (the editor) learns of a logoff or shutdown through the
// session messages that every top-level window gets: the listener keeps a hidden top-level
// window on a thread of its own. WM_QUERYENDSESSION is allowed; WM_ENDSESSION (the session
// does end) calls the handler with CTRL_LOGOFF_EVENT or CTRL_SHUTDOWN_EVENT and then waits
// as the console routine does, since the process ends when the window procedure returns.
#include "platform/ExitRequests.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <windows.h>

namespace tovix::platform {
namespace {

constexpr DWORD kCloseWaitMs = 4500; // the system allows a close about five seconds

std::mutex g_mutex;
std::condition_variable g_idle;
ExitRequests::Handler g_handler; // set while a listener exists
int g_running = 0;               // handler calls in progress
HANDLE g_ended = nullptr;        // set when the listener goes; never closed

constexpr wchar_t kSessionClass[] = L"TovixSessionEnd";

// Calls the handler unless the listener is gone; false then.
bool callHandler(int request)
{
    ExitRequests::Handler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_handler)
            return false;
        handler = g_handler;
        ++g_running;
    }
    handler(request);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        --g_running;
    }
    g_idle.notify_all();
    return true;
}

LRESULT CALLBACK sessionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam &&
            callHandler((lParam & ENDSESSION_LOGOFF) ? CTRL_LOGOFF_EVENT : CTRL_SHUTDOWN_EVENT))
            WaitForSingleObject(g_ended, kCloseWaitMs);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The hidden window's thread: creates the window, reports it, runs its loop.
void runSessionWindow(HWND *created, HANDLE ready)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = sessionWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kSessionClass;
    RegisterClassW(&windowClass); // fails harmlessly when a listener before registered it
    // A top-level window (not a message-only one): only those hear of the session's end.
    *created = CreateWindowExW(WS_EX_TOOLWINDOW, kSessionClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    const bool haveWindow = *created != nullptr;
    SetEvent(ready);
    if (!haveWindow)
        return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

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
    if (!callHandler(int(event)))
        return FALSE; // the default action
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(g_ended, kCloseWaitMs);
    return TRUE;
}

class Win32ExitRequests final : public ExitRequests
{
public:
    Win32ExitRequests()
    {
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!ready)
            return;
        m_sessionThread = std::thread(runSessionWindow, &m_sessionWindow, ready);
        WaitForSingleObject(ready, INFINITE);
        CloseHandle(ready);
    }
    ~Win32ExitRequests() override
    {
        SetConsoleCtrlHandler(onConsoleEvent, FALSE);
        {
            std::unique_lock<std::mutex> lock(g_mutex);
            g_handler = nullptr;
            g_idle.wait(lock, [] { return g_running == 0; });
            SetEvent(g_ended);
        }
        // A session end being answered returns now (the event is set), then the window goes.
        if (m_sessionWindow)
            PostMessageW(m_sessionWindow, WM_CLOSE, 0, 0);
        if (m_sessionThread.joinable())
            m_sessionThread.join();
    }

private:
    HWND m_sessionWindow = nullptr;
    std::thread m_sessionThread;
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
