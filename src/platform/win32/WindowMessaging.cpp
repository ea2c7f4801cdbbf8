// Window messaging over the real Win32 calls.
//
// Windows are real top-level windows (hidden, never shown) of a class registered by this
// process; their procedures run on the creating thread as always. Messages the link uses
// (WM_COMMAND, the mouse messages a runtime forwards, the list-box messages, WM_USER and
// registered messages) reach the window's WindowProc; the rest goes to DefWindowProc.
//
// Send to another thread uses SendMessageCallback and waits for the answer while handling
// the messages sent to this thread (the Win32 rule, which Wine keeps as well). With a
// time-out the wait ends early and the target's process counts as busy until the late
// answer's callback arrives (on this thread, whenever it next retrieves messages) or the
// target window is gone; the late answer is then dropped. A send to a window of the calling
// thread calls its procedure at once, as SendMessage does. Messages that carry a text (the
// list-box strings, WM_SETTEXT) go to another thread through SendMessageTimeout instead,
// since Windows sends those synchronously only.
#include "platform/WindowMessaging.h"

#include "platform/win32/Win32Text.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace tovix::platform {

using win32::fromHwnd;
using win32::toHwnd;
using win32::widen;

namespace {

struct WindowData
{
    WindowProc proc;
};

struct PendingCall
{
    std::wstring text; // kept until the answer: a thread of this process reads it in place
    LRESULT result = 0;
    bool done = false;
    HWND target = nullptr;
    bool abandoned = false; // the sender gave up waiting
};

struct Registry
{
    std::mutex mutex;
    std::map<ULONG_PTR, std::shared_ptr<PendingCall>> calls;
    std::map<DWORD, ULONG_PTR> busy; // process id -> the abandoned call it still owes
    ULONG_PTR nextCall = 1;
    std::set<DWORD> loopThreads; // threads that ran PumpMessages (for WakeMessageLoops)
};

Registry &registry()
{
    static Registry *r = new Registry; // outlives every thread's last message
    return *r;
}

thread_local int t_handled = 0;
thread_local int t_directSends = 0;

bool forwarded(UINT message)
{
    switch (message) {
    case WM_COMMAND:
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        return true;
    default:
        return (message >= LB_ADDSTRING && message <= LB_MSGMAX) ||
               (message >= WM_USER && message <= 0xFFFF);
    }
}

bool carriesText(UINT message)
{
    return message == LB_ADDSTRING || message == LB_INSERTSTRING || message == WM_SETTEXT;
}

LRESULT CALLBACK linkWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    auto *data = reinterpret_cast<WindowData *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete data;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (!data || !forwarded(message))
        return DefWindowProcW(hwnd, message, wParam, lParam);
    WindowMessage m;
    m.window = fromHwnd(hwnd);
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.sent = InSendMessage() || t_directSends > 0;
    if (carriesText(message) && lParam &&
        !win32::messageText(lParam, m.text, MaxMessageText(message)))
        return LB_ERR;
    ++t_handled;
    return LRESULT(data->proc(m));
}

void CALLBACK answerArrived(HWND, UINT, ULONG_PTR id, LRESULT result)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.calls.find(id);
    if (it == r.calls.end())
        return;
    it->second->result = result;
    it->second->done = true;
    if (it->second->abandoned) {
        for (auto b = r.busy.begin(); b != r.busy.end();)
            b = b->second == id ? r.busy.erase(b) : std::next(b);
        r.calls.erase(it);
    }
}

std::wstring classNameOf(std::string_view className)
{
    return widen(win32::namespaced(className));
}

void waitForSentMessages(DWORD ms)
{
    MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    MSG msg;
    // Handles the messages other threads send to this one, and delivers the callbacks.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

} // namespace

WindowHandle CreateMessageWindow(std::string_view className, std::string_view title,
                                 WindowProc proc)
{
    const std::wstring cls = classNameOf(className);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = linkWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = cls.c_str();
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return 0;
    auto *data = new WindowData{std::move(proc)};
    HWND hwnd =
        CreateWindowExW(WS_EX_TOOLWINDOW, cls.c_str(), widen(win32::namespaced(title)).c_str(),
                        WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, data);
    if (!hwnd) {
        delete data;
        return 0;
    }
    return fromHwnd(hwnd);
}

bool DestroyMessageWindow(WindowHandle window)
{
    HWND hwnd = toHwnd(window);
    if (!window || !::IsWindow(hwnd))
        return false;
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
        return DestroyWindow(hwnd) != 0;
    return PostMessageW(hwnd, WM_CLOSE, 0, 0) != 0; // the owner thread destroys it
}

std::uint32_t RegisterMessage(std::string_view name)
{
    if (name.empty())
        return 0;
    return RegisterWindowMessageW(widen(name).c_str());
}

SendResult Send(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam,
                std::u16string_view text, int timeoutMs)
{
    HWND hwnd = toHwnd(window);
    if (!window || !::IsWindow(hwnd))
        return {0, SendStatus::NoWindow};
    if (text.size() > MaxMessageText(message) || (!text.empty() && !carriesText(message)))
        return {0, SendStatus::Refused};
    auto call = std::make_shared<PendingCall>();
    call->target = hwnd;
    LPARAM l = LPARAM(lParam);
    if (carriesText(message)) {
        call->text.assign(text.begin(), text.end());
        l = LPARAM(call->text.c_str());
    }
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(hwnd, &process);
    if (thread == GetCurrentThreadId()) {
        ++t_directSends;
        const LRESULT result = SendMessageW(hwnd, message, WPARAM(wParam), l);
        --t_directSends;
        return {LResult(result), SendStatus::Ok};
    }
    if (IsBusy(window))
        return {0, SendStatus::Busy};
    if (carriesText(message)) {
        // Windows refuses SendMessageCallback for a system message that carries a pointer
        // to another thread (ERROR_MESSAGE_SYNC_ONLY): these go synchronously, still handling
        // the messages sent to this thread meanwhile. A late answer is dropped by the
        // system, so a time-out leaves nothing owed and the target is not marked busy.
        DWORD_PTR result = 0;
        const UINT limit = timeoutMs < 0 ? INFINITE : UINT(timeoutMs);
        if (SendMessageTimeoutW(hwnd, message, WPARAM(wParam), l, SMTO_NORMAL, limit, &result))
            return {LResult(LRESULT(result)), SendStatus::Ok};
        if (!::IsWindow(hwnd))
            return {0, SendStatus::NoWindow};
        return {0, GetLastError() == ERROR_TIMEOUT ? SendStatus::TimedOut : SendStatus::Refused};
    }
    Registry &r = registry();
    ULONG_PTR id;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        id = r.nextCall++;
        r.calls[id] = call;
    }
    if (!SendMessageCallbackW(hwnd, message, WPARAM(wParam), l, answerArrived, id)) {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.calls.erase(id);
        return {0, ::IsWindow(hwnd) ? SendStatus::Refused : SendStatus::NoWindow};
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            if (call->done) {
                r.calls.erase(id);
                return {LResult(call->result), SendStatus::Ok};
            }
        }
        if (!::IsWindow(hwnd)) {
            std::lock_guard<std::mutex> lock(r.mutex);
            r.calls.erase(id);
            return {0, SendStatus::NoWindow};
        }
        DWORD step = 50; // also the period of the liveness check above
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) {
                std::lock_guard<std::mutex> lock(r.mutex);
                if (call->done) { // arrived just now
                    r.calls.erase(id);
                    return {LResult(call->result), SendStatus::Ok};
                }
                call->abandoned = true;
                r.busy[process] = id;
                return {0, SendStatus::TimedOut};
            }
            step = DWORD(std::min<long long>(left, step));
        }
        waitForSentMessages(step);
    }
}

bool Post(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    HWND hwnd = toHwnd(window);
    return window && ::IsWindow(hwnd) &&
           PostMessageW(hwnd, message, WPARAM(wParam), LPARAM(lParam));
}

WindowHandle FindWindow(std::string_view className, std::string_view title)
{
    return fromHwnd(
        FindWindowW(classNameOf(className).c_str(), widen(win32::namespaced(title)).c_str()));
}

bool IsWindow(WindowHandle window)
{
    return window != 0 && ::IsWindow(toHwnd(window));
}

bool IsBusy(WindowHandle window)
{
    HWND hwnd = toHwnd(window);
    DWORD process = 0;
    if (!window || !GetWindowThreadProcessId(hwnd, &process))
        return false;
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.busy.find(process);
    if (it == r.busy.end())
        return false;
    auto call = r.calls.find(it->second);
    if (call == r.calls.end() || call->second->done || !::IsWindow(call->second->target)) {
        if (call != r.calls.end())
            r.calls.erase(call); // the owing window is gone: its answer never comes
        r.busy.erase(it);
        return false;
    }
    return true;
}

int PumpMessages(int timeoutMs)
{
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.loopThreads.insert(GetCurrentThreadId());
    }
    const int before = t_handled;
    MSG msg;
    if (timeoutMs > 0 && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
        MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(timeoutMs), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return t_handled - before;
}

void RunMessageLoop(const std::atomic<bool> &stop)
{
    while (!stop)
        PumpMessages(100);
}

void WakeMessageLoops()
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (DWORD thread : r.loopThreads)
        PostThreadMessageW(thread, WM_NULL, 0, 0);
}

void SetThreadWakeup(std::function<void()>)
{
    // Nothing to connect: every event loop on Windows (Qt's included) retrieves and
    // dispatches the thread's window messages itself.
}

std::string MessagingError()
{
    return {};
}

} // namespace tovix::platform
