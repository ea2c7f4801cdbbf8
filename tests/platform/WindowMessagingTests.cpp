// Window messaging between threads of this process; the same rules between processes are
// tested against the runtime simulator in tests/hostlink.
#include "LinkTestNamespace.h"
#include "platform/Environment.h"
#include "platform/ListSink.h"
#include "platform/posix/LinkFrame.h"
#include "platform/posix/LinkRegistry.h"
#include "platform/WindowMessaging.h"

#include "LoopThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <unistd.h>

using namespace tovix::platform;

namespace {

using tovix::testing::LoopThread;

class WindowMessagingTest : public ::testing::Test
{
protected:
    // Runs once per suite: it fixes the link namespace before any window exists. It then makes a
    // probe window, so a platform where messaging cannot start fails here with MessagingError's
    // reason.
    static void SetUpTestSuite()
    {
        tovix::testing::UseLinkTestNamespace();
        ASSERT_NE(CreateMessageWindow("Probe", "", [](const WindowMessage &) { return 0; }), 0u)
            << MessagingError();
    }
};

} // namespace

TEST(RegisterMessage, SameNumberForAnyCaseAndDistinctLinkNames)
{
    const char *names[] = {"MsgGuideRequest",
                           "MsgGuideWysiwygRequest",
                           "MsgGuideEditorSyntaxcheckInit",
                           "MsgGuideEditorSyntaxcheckDo",
                           "MsgGuideEditorRequestFinish",
                           "MsgGuideEditorCommand",
                           "MsgGuideEditorDebug"};
    std::set<std::uint32_t> numbers;
    for (const char *name : names) {
        // Every number must fall between 0xC000 and 0xFFFF, and the seven names must give seven
        // distinct numbers.
        const auto number = RegisterMessage(name);
        EXPECT_GE(number, 0xC000u) << name;
        EXPECT_LE(number, 0xFFFFu) << name;
        numbers.insert(number);
    }
    EXPECT_EQ(numbers.size(), std::size(names));
    EXPECT_EQ(RegisterMessage("msgguiderequest"), RegisterMessage("MSGGUIDEREQUEST"));
    // An empty name registers nothing and gives 0.
    EXPECT_EQ(RegisterMessage(""), 0u);
}

TEST_F(WindowMessagingTest, SendReachesHandlerAndDeadHandlesAnswerZero)
{
    // The handler answers lParam doubled plus the text length: 21 * 2 + 3 = 45 for "abc".
    const WindowHandle own = CreateMessageWindow("Echo", "own", [](const WindowMessage &m) {
        return m.lParam * 2 + LResult(m.text.size());
    });
    ASSERT_NE(own, 0u);
    EXPECT_TRUE(IsWindow(own));
    const auto answer = Send(own, 0x400, 0, 21, u"abc");
    EXPECT_TRUE(answer.ok());
    EXPECT_EQ(answer.value, 45);

    EXPECT_TRUE(DestroyMessageWindow(own));
    EXPECT_FALSE(IsWindow(own));
    // A destroyed handle, 0 and 0xFFFFFFFF all answer 0 with NoWindow, and posting to any of them
    // fails.
    for (WindowHandle dead : {own, WindowHandle(0), WindowHandle(0xFFFFFFFF)}) {
        const auto r = Send(dead, 0x400, 0, 1);
        EXPECT_EQ(r.value, 0);
        EXPECT_EQ(r.status, SendStatus::NoWindow) << dead;
        EXPECT_FALSE(Post(dead, 0x400, 0, 1));
    }
    EXPECT_EQ(Send(own + 1, 0x400, 0, 1).value, 0);
    // Text one unit longer than kMaxMessageText is Refused even though the target window exists.
    EXPECT_EQ(Send(CreateMessageWindow("T", "", [](const WindowMessage &) { return 1; }), 0x400, 0,
                   0, std::u16string(kMaxMessageText + 1, u'x'))
                  .status,
              SendStatus::Refused);
}

// The other thread's handler sends back to this thread while this thread is still waiting
// for it: the nested message is handled inside the wait, on this thread.
TEST_F(WindowMessagingTest, NestedSendIsHandledByTheWaitingThread)
{
    const auto mainThread = std::this_thread::get_id();
    std::thread::id handledOn;
    const WindowHandle mine = CreateMessageWindow("Main", "nested", [&](const WindowMessage &m) {
        handledOn = std::this_thread::get_id();
        return m.lParam + 100;
    });
    // The other thread's handler sends back to this thread's window and scales the inner answer:
    // (5 + 100) * 10 = 1050.
    LoopThread other([mine](const WindowMessage &m) {
        const auto inner = Send(mine, 0x401, 0, m.lParam);
        return inner.ok() ? inner.value * 10 : -1;
    });
    const auto r = Send(other.window(), 0x400, 0, 5);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.value, 1050);
    EXPECT_EQ(handledOn, mainThread);
    DestroyMessageWindow(mine);
}

TEST_F(WindowMessagingTest, PostsAreHandledInOrderOnTheOwnersLoopOnly)
{
    std::vector<LParam> seen;
    const WindowHandle mine = CreateMessageWindow("Main", "posts", [&](const WindowMessage &m) {
        seen.push_back(m.lParam);
        return 0;
    });
    // The other thread posts to us and then answers; the posts must wait for our loop.
    LoopThread other([mine](const WindowMessage &) {
        for (int i = 0; i < 500; ++i)
            Post(mine, 0x402, 0, i);
        return 7;
    });
    EXPECT_EQ(Send(other.window(), 0x400, 0, 0).value, 7);
    // The posts were queued while Send waited, yet none of them ran inside that wait, unlike the
    // nested send above.
    EXPECT_TRUE(seen.empty());
    // PumpMessages returns how many messages it handled; the loop ends once all 500 have arrived
    // or a pump handles none.
    while (seen.size() < 500 && PumpMessages(10000) > 0) {
    }
    ASSERT_EQ(seen.size(), 500u);
    // Posts arrive in the order they were sent.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(seen[i], i);
    DestroyMessageWindow(mine);
}

TEST_F(WindowMessagingTest, SendTimesOutWhenTheOwnerDoesNotAnswer)
{
    std::atomic<bool> release{false};
    // The handler blocks until release is set, so the Send with a 50 timeout below cannot be
    // answered in time.
    LoopThread slow([&](const WindowMessage &) {
        release.wait(false);
        return 3;
    });
    const auto r = Send(slow.window(), 0x400, 0, 0, {}, 50);
    EXPECT_EQ(r.status, SendStatus::TimedOut);
    EXPECT_EQ(r.value, 0);
    release = true;
    release.notify_all();
    // The late answer is discarded; the next exchange gets its own answer.
    EXPECT_EQ(Send(slow.window(), 0x400, 0, 0).value, 3);
}

TEST_F(WindowMessagingTest, FindWindowMatchesClassAndTitleExactly)
{
    const WindowHandle w =
        CreateMessageWindow("TovixMainTest", "Some Title", [](const WindowMessage &) { return 0; });
    EXPECT_EQ(FindWindow("TovixMainTest", "Some Title"), w);
    // The title must match exactly, case included, and a prefix of the class name does not count.
    EXPECT_EQ(FindWindow("TovixMainTest", "Some title"), 0u);
    EXPECT_EQ(FindWindow("TovixMain", "Some Title"), 0u);
    DestroyMessageWindow(w);
    // A destroyed window can no longer be found.
    EXPECT_EQ(FindWindow("TovixMainTest", "Some Title"), 0u);
}

TEST_F(WindowMessagingTest, ThreadWakeupIsCalledForQueuedMessages)
{
    std::atomic<int> wakeups{0};
    // Registers the callback that is run when a message is queued for this thread.
    SetThreadWakeup([&] { ++wakeups; });
    int handled = 0;
    const WindowHandle mine = CreateMessageWindow("Main", "wake", [&](const WindowMessage &) {
        ++handled;
        return 0;
    });
    // The post comes from another thread that is joined before the check, so the wakeup has run by
    // then.
    std::thread([mine] { Post(mine, 0x400, 0, 0); }).join();
    EXPECT_GE(wakeups.load(), 1);
    // PumpMessages(0) handles what is already queued without waiting and returns the count, here
    // the single post.
    EXPECT_EQ(PumpMessages(0), 1);
    EXPECT_EQ(handled, 1);
    // Clearing the callback keeps it from outliving wakeups, a local of this test.
    SetThreadWakeup({});
    DestroyMessageWindow(mine);
}

TEST_F(WindowMessagingTest, ListSinkTakesListBoxMessagesFromAnotherThread)
{
    struct Change
    {
        ListSinkChange::Kind kind;
        std::u16string text; // the change's text lives only during the call
    };
    std::vector<Change> changes;
    ListSink sink("trace", [&](const ListSinkChange &c) {
        changes.push_back({c.kind, std::u16string(c.text)});
    });
    ASSERT_NE(sink.handle(), 0u);
    std::atomic<bool> done{false};
    LResult count = -1, second = -1;
    // Each Send blocks until this thread pumps, so the loop below pumps until the sending thread
    // is done.
    std::thread runtime([&] {
        Send(sink.handle(), kLbAddString, 0, 0, u"first line");
        second = Send(sink.handle(), kLbAddString, 0, 0, u"Zeile \u00e4\u00f6\u00fc").value;
        count = Send(sink.handle(), kLbGetCount, 0, 0).value;
        Send(sink.handle(), kLbResetContent, 0, 0);
        Send(sink.handle(), kLbAddString, 0, 0, u"after reset");
        done = true;
    });
    while (!done)
        PumpMessages(50);
    runtime.join();
    // kLbAddString answers the new line's index, so 1 for the second line; the count is 2 before
    // the reset.
    EXPECT_EQ(second, 1);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(sink.lines().size(), 1u);
    EXPECT_EQ(sink.lines()[0], u"after reset");
    // The four changes are two adds, the reset, and the add after it.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[1].text, u"Zeile \u00e4\u00f6\u00fc");
    EXPECT_EQ(changes[2].kind, ListSinkChange::Kind::Reset);
}

TEST(LinkFrame, GoodFrameRoundTripsAndMalformedOnesAreRefused)
{
    using namespace tovix::platform::posix;
    Frame frame;
    frame.kind = FrameKind::Send;
    frame.id = 77;
    frame.window = 0x00410001;
    frame.message = 0xC123;
    frame.wParam = 5;
    frame.lParam = -1;
    frame.text = u"text";
    const auto bytes = EncodeFrame(frame);
    const auto back = DecodeFrame(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, 77u);
    EXPECT_EQ(back->lParam, -1);
    EXPECT_EQ(back->text, u"text");

    // Overwrites four bytes at one offset in a copy of the good frame, so each malformed case
    // differs in a single field.
    auto with = [&](std::size_t offset, std::uint32_t value) {
        auto b = bytes;
        std::memcpy(b.data() + offset, &value, sizeof value);
        return b;
    };
    // Going by the case names, the magic is at offset 0, the kind at 4, the window at 16 and the
    // text length at 44.
    struct Case
    {
        const char *name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut short", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20)},
        {"text cut short", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)},
        {"wrong magic", with(0, 0x12345678)},
        {"unknown kind", with(4, 9)},
        {"text longer than the frame", with(44, 5)},
        {"absurd text length", with(44, 0xFFFFFFFF)},
        {"request to window 0", with(16, 0)},
    };
    // Every case must be refused outright rather than decoded in part.
    for (const auto &c : cases)
        EXPECT_FALSE(DecodeFrame(c.bytes.data(), c.bytes.size())) << c.name;
}
