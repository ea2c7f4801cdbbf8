// The console's events caught by the platform layer's Windows form: a Ctrl+C sent to this
// process's console reaches the handler on a thread of the system's, and a second listener
// is refused while the first exists.
#include <windows.h>

#include "platform/ExitRequests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
