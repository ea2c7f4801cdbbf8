// The console's events caught by the platform layer's Windows form: a Ctrl+C sent to this
// process's console reaches the handler on a thread of the system's, and a second listener
// is refused while the first exists. The session's end reaches a program without a console
// through the listener's hidden top-level window.
#include <windows.h>

#include "platform/ExitRequests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using tovix::platform::ExitRequests;

TEST(WinExitRequests, CtrlCReachesTheHandlerOnAnotherThread)
{
    std::atomic<int> request{-1};
    std::atomic<DWORD> thread{0};
    auto listener = ExitRequests::Listen([&](int r) {
        thread = GetCurrentThreadId();
        request = r;
    });
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(ExitRequests::Listen([](int) {}), nullptr) << "one per process";

    // Without the listener a Ctrl+C would end this test program. It goes to a console of
    // this process's own (the runner's output may be a pipe; Wine sends no Ctrl+Break there).
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << "error " << GetLastError();
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << "error " << GetLastError();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (request == -1 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(request.load(), int(CTRL_C_EVENT));
    EXPECT_NE(thread.load(), GetCurrentThreadId());

    FreeConsole();
    listener.reset();
    EXPECT_NE(ExitRequests::Listen([](int) {}), nullptr) << "free again once it is gone";
}

namespace {

HWND sessionWindowOfThisProcess()
{
    struct Search
    {
        HWND found = nullptr;
    } search;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (process == GetCurrentProcessId() && std::wstring(name) == L"TovixSessionEnd") {
                reinterpret_cast<Search *>(data)->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

// What the system sends every top-level window at a logoff or shutdown, sent here by the
// test: asking is allowed and is no request; the end itself calls the handler and is kept
// waiting until the listener is gone (the program has done its end); a cancelled end is no
// request either.
TEST(WinExitRequests, SessionEndReachesTheHandlerThroughAHiddenWindow)
{
    const struct
    {
        WPARAM ends;
        LPARAM how;
        int request;
    } cases[] = {
        {TRUE, ENDSESSION_LOGOFF, int(CTRL_LOGOFF_EVENT)},
        {TRUE, 0, int(CTRL_SHUTDOWN_EVENT)},
        {FALSE, ENDSESSION_LOGOFF, -1},
    };
    for (const auto &c : cases) {
        std::atomic<int> request{-1};
        auto listener = ExitRequests::Listen([&](int r) { request = r; });
        ASSERT_NE(listener, nullptr);
        const HWND window = sessionWindowOfThisProcess();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(IsWindowVisible(window));
        EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, c.how), TRUE);
        EXPECT_EQ(request.load(), -1) << "asking is not ending";

        std::atomic<bool> answered{false};
        std::thread session([&] {
            SendMessageW(window, WM_ENDSESSION, c.ends, c.how);
            answered = true;
        });
        if (c.request != -1) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (request == -1 && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_FALSE(answered.load()) << "the end waits for the program";
        } else {
            session.join();
        }
        EXPECT_EQ(request.load(), c.request);
        listener.reset();
        if (session.joinable())
            session.join();
        EXPECT_TRUE(answered.load());
        EXPECT_FALSE(IsWindow(window)) << "the window goes with its listener";
    }
}
