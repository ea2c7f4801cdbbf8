// The system's requests to end (SIGTERM, SIGHUP) caught by the platform layer: delivered on a
// thread of its own, one listener at a time, and the default action back once it is gone.
#include "platform/ExitRequests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

using tovix::platform::ExitRequests;

namespace {

struct Received
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> requests;
    std::vector<std::thread::id> threads;

    ExitRequests::Handler handler()
    {
        return [this](int request) {
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(request);
            threads.push_back(std::this_thread::get_id());
            changed.notify_all();
        };
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30),
                                [&] { return requests.size() >= count; });
    }
};

bool defaultAction(int number)
{
    struct sigaction current
    {
    };
    ::sigaction(number, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

} // namespace

TEST(ExitRequestsTest, SignalsReachTheHandlerOnAThreadOfItsOwn)
{
    Received received;
    {
        auto listener = ExitRequests::Listen(received.handler());
        ASSERT_NE(listener, nullptr);
        EXPECT_EQ(ExitRequests::Listen(received.handler()), nullptr) << "one per process";
        EXPECT_FALSE(defaultAction(SIGTERM));
        // Without the listener either signal would end this test program.
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EQ(std::raise(SIGHUP), 0);
        ASSERT_TRUE(received.waitFor(2));
    }
    EXPECT_EQ(received.requests, (std::vector<int>{SIGTERM, SIGHUP}));
    EXPECT_NE(received.threads[0], std::this_thread::get_id());
    EXPECT_TRUE(defaultAction(SIGTERM));
    EXPECT_TRUE(defaultAction(SIGHUP));

    // Gone, the next listener may come.
    auto again = ExitRequests::Listen(received.handler());
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(received.waitFor(3));
}
