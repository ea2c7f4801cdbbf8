// Windows and window messages between the processes of one user.
//
// The runtime link speaks in window messages: a window is a 32-bit handle (0 is never one)
// owned by the thread that created it, and its procedure runs on that thread only.
//
// - Send is synchronous and returns the target's result. While the sending thread waits it
//   still handles messages sent to its own windows, so a handler may send back to the
//   thread that is waiting for it. A dead or unknown handle answers 0 at once. With a
//   time-out, a send that is not answered in time returns 0; the target's process then
//   counts as busy (further sends to it return 0 at once) until the late answer arrives or
//   the process is gone, and the late answer is matched to its request and discarded.
// - Post queues a message and returns; posted messages are handled in order by the owner
//   thread's loop: PumpMessages / RunMessageLoop for threads without an event loop of their
//   own, or the event loop that SetThreadWakeup connects (see hostlink/QtMessagePump.h).
// - RegisterMessage gives the same number (0xC000..0xFFFF) for a name in every process.
// - FindWindow and IsWindow see the windows of every process of the user in the same link
//   namespace; a handle of a process that ended is never alive again, even if its process
//   id is reused.
//
// A message may carry one text (the list-box messages carry their line); texts longer than
// MaxMessageText(message) code units are refused: kMaxMessageText for every message but
// "add string", whose line (a trace line) may be up to kMaxListLineText long.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// windows.h makes FindWindow a macro (FindWindowW); this header's FindWindow is our own.
#ifdef FindWindow
#undef FindWindow
#endif

namespace tovix::platform {

using WindowHandle = std::uint32_t;
using WParam = std::uint64_t;
using LParam = std::int64_t;
using LResult = std::int64_t;

// Fixed message numbers used across the link.
constexpr std::uint32_t kWmCommand = 0x0111;
constexpr std::uint32_t kWmLButtonDown = 0x0201;
constexpr std::uint32_t kWmMouseMove = 0x0200;
constexpr std::uint32_t kWmLButtonUp = 0x0202;
constexpr std::uint32_t kLbAddString = 0x0180;
constexpr std::uint32_t kLbResetContent = 0x0184;
constexpr std::uint32_t kLbGetCount = 0x018B;

constexpr std::size_t kMaxMessageText = 32768;    // code units
constexpr std::size_t kMaxListLineText = 1048576; // code units, "add string" only
inline std::size_t MaxMessageText(std::uint32_t message)
{
    return message == kLbAddString ? kMaxListLineText : kMaxMessageText;
}
constexpr int kWaitForever = -1;

struct WindowMessage
{
    WindowHandle window = 0;
    std::uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::u16string text; // the text carried by the message, if any
    bool sent = false;   // true when the sender waits for the result
};

using WindowProc = std::function<LResult(const WindowMessage &)>;

enum class SendStatus {
    Ok,       // the target answered
    NoWindow, // no such window, its process ended, or it ended before answering
    TimedOut, // no answer in time; the target's process is busy until it answers
    Busy,     // an earlier send to the target's process is still unanswered
    Refused,  // the message could not be sent (text too long, link unavailable)
};

struct SendResult
{
    LResult value = 0;
    SendStatus status = SendStatus::NoWindow;
    bool ok() const { return status == SendStatus::Ok; }
};

// Creates a window owned by the calling thread. className and title are what FindWindow
// compares (exactly). Returns 0 when the link is unavailable.
WindowHandle CreateMessageWindow(std::string_view className, std::string_view title,
                                 WindowProc proc);
// Destroys a window of this process; messages still queued for it are answered with 0.
bool DestroyMessageWindow(WindowHandle window);

std::uint32_t RegisterMessage(std::string_view name);

SendResult Send(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam,
                std::u16string_view text = {}, int timeoutMs = kWaitForever);
bool Post(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);

WindowHandle FindWindow(std::string_view className, std::string_view title);
bool IsWindow(WindowHandle window);
// True while an unanswered, timed-out send to the window's process is outstanding.
bool IsBusy(WindowHandle window);

// Handles the calling thread's messages: sent ones first, then posted ones in order.
// Waits up to timeoutMs for the first one (0: do not wait). Returns how many were handled.
int PumpMessages(int timeoutMs);
// Runs PumpMessages until stop becomes true (checked at least every 100 ms).
void RunMessageLoop(const std::atomic<bool> &stop);
// Wakes a thread blocked in PumpMessages or RunMessageLoop (any thread may call this).
void WakeMessageLoops();
// Called, from any thread, whenever a message is queued for the calling thread's windows;
// an event loop uses it to schedule PumpMessages(0) on this thread. Empty to disconnect.
void SetThreadWakeup(std::function<void()> wakeup);

// Why the link is unavailable (empty when it works).
std::string MessagingError();

} // namespace tovix::platform
