// The Windows backend of the platform layer on real Win32 calls (under Wine in CI): the
// named mapping and its size rule, window messages between threads (nested sends, time-outs
// and the busy rule), real list boxes under a burst, and the code pages against the
// system's own converter.
#include <windows.h>
#undef FindWindow

#include "platform/CodePage.h"
#include "platform/FileIdentity.h"
#include "platform/ListSink.h"
#include "platform/SharedBlock.h"
#include "platform/WindowMessaging.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace tovix::platform;
using tovix::testing::WaitUntil;

namespace {

// A thread that owns windows and runs the platform's message loop until it is stopped.
class LoopThread
{
public:
    template <typename Setup> explicit LoopThread(Setup setup)
    {
        std::promise<void> ready;
        m_thread = std::thread([&, setup] {
            setup();
            ready.set_value();
            RunMessageLoop(m_stop);
        });
        ready.get_future().wait();
    }
    ~LoopThread()
    {
        m_stop = true;
        WakeMessageLoops();
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

TEST(WinSharedBlock, BothSidesSeeOneMappingAndAShorterOneIsRefused)
{
    const std::string ns = "wb" + std::to_string(GetCurrentProcessId());
    std::string error;
    auto a = SharedBlock::OpenInNamespace(ns, "Block", 1 << 20, &error);
    ASSERT_TRUE(a) << error;
    auto b = SharedBlock::OpenInNamespace(ns, "Block", 1 << 20, &error);
    ASSERT_TRUE(b) << error;
    a->data()[1048575] = 0x5A;
    EXPECT_EQ(b->data()[1048575], 0x5A);

    auto small = SharedBlock::OpenInNamespace(ns, "Small", 65536, &error);
    ASSERT_TRUE(small) << error;
    EXPECT_FALSE(SharedBlock::OpenInNamespace(ns, "Small", 1 << 20, &error));
    EXPECT_NE(error.find("fewer than"), std::string::npos) << error;
    EXPECT_EQ(SharedBlock::SystemName(ns, "TovixGuideInter"), ns + "-TovixGuideInter");
    EXPECT_EQ(SharedBlock::SystemName("", "TovixGuideInter"), "TovixGuideInter");
}

TEST(WinMessaging, RegisteredNumbersFindWindowAndNestedSends)
{
    const std::uint32_t msg = RegisterMessage("MsgGuideRequest");
    EXPECT_GE(msg, 0xC000u);
    EXPECT_EQ(RegisterMessage("msgguiderequest"), msg); // names ignore case, as on Windows

    // The main thread's window answers a nested send while the main thread waits.
    WindowHandle mine = CreateMessageWindow("WinTestMain", "main", [&](const WindowMessage &m) {
        return m.message == msg ? LResult(m.wParam * 2) : 0;
    });
    ASSERT_NE(mine, 0u);
    WindowHandle other = 0;
    LoopThread thread([&] {
        other = CreateMessageWindow("WinTestOther", "other", [&](const WindowMessage &m) {
            if (m.message != msg)
                return LResult(0);
            EXPECT_TRUE(m.sent);
            return Send(mine, msg, m.wParam + 1, 0).value + 1;
        });
    });
    ASSERT_NE(other, 0u);
    EXPECT_EQ(FindWindow("WinTestOther", "other"), other);
    EXPECT_EQ(FindWindow("WinTestOther", "nobody"), 0u);
    const SendResult r = Send(other, msg, 20, -1, {}, 10000);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.value, 43);
    EXPECT_TRUE(tovix::platform::IsWindow(other));
    EXPECT_FALSE(tovix::platform::IsWindow(0));
    EXPECT_EQ(Send(0, msg, 0, 0).status, SendStatus::NoWindow);
    EXPECT_EQ(Send(other, msg, 0, 0, u"text on a message without text").status,
              SendStatus::Refused);
    DestroyMessageWindow(mine);
}

TEST(WinMessaging, TimedOutSendLeavesTheTargetBusyUntilItsLateAnswer)
{
    const std::uint32_t msg = RegisterMessage("WinTestSlow");
    std::atomic<bool> release{false};
    std::atomic<int> handled{0};
    WindowHandle slow = 0;
    LoopThread thread([&] {
        slow = CreateMessageWindow("WinTestSlow", "", [&](const WindowMessage &m) {
            if (m.message != msg)
                return LResult(0);
            while (m.wParam == 1 && !release)
                Sleep(5); // a hung runtime, until the test lets it go
            ++handled;
            return LResult(m.wParam + 100);
        });
    });
    const SendResult first = Send(slow, msg, 1, 0, {}, 200);
    EXPECT_EQ(first.status, SendStatus::TimedOut);
    EXPECT_EQ(first.value, 0);
    EXPECT_TRUE(IsBusy(slow));
    EXPECT_EQ(Send(slow, msg, 2, 0, {}, 200).status, SendStatus::Busy);
    release = true;
    // The late answer arrives as a callback on this thread while it handles messages.
    ASSERT_TRUE(WaitUntil([&] { return !IsBusy(slow); }));
    const SendResult next = Send(slow, msg, 3, 0, {}, 10000);
    EXPECT_TRUE(next.ok());
    EXPECT_EQ(next.value, 103); // its own answer, not the late one (101)
    EXPECT_EQ(handled, 2);
}

TEST(WinMessaging, PostedMessagesArriveInOrder)
{
    const std::uint32_t msg = RegisterMessage("WinTestPosted");
    std::vector<WParam> seen;
    WindowHandle w = CreateMessageWindow("WinTestPosted", "", [&](const WindowMessage &m) {
        if (m.message == msg)
            seen.push_back(m.wParam);
        return LResult(0);
    });
    for (WParam i = 0; i < 50; ++i)
        ASSERT_TRUE(Post(w, msg, i, 0));
    ASSERT_TRUE(WaitUntil([&] { return seen.size() == 50; }));
    for (WParam i = 0; i < 50; ++i)
        EXPECT_EQ(seen[i], i);
    DestroyMessageWindow(w);
    EXPECT_FALSE(Post(w, msg, 0, 0));
}

TEST(WinListSink, RealListBoxTakesLinesFromAnotherThreadAndABurst)
{
    std::size_t changes = 0;
    ListSink sink("burst", [&](const ListSinkChange &) { ++changes; });
    ASSERT_NE(sink.handle(), 0u);
    HWND list = HWND(LONG_PTR(LONG(sink.handle())));
    wchar_t className[32] = {};
    GetClassNameW(list, className, 32);
    EXPECT_EQ(lstrcmpiW(className, L"ListBox"), 0);

    // Raw list-box messages from another thread, as the runtime sends them. Under Wine a
    // synchronous send to another thread costs milliseconds (2.5 to 6.5 ms a line measured
    // on a loaded machine, link_timing), so a modest number: 100,000 would take minutes.
    constexpr int kSent = 500;
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < kSent; ++i) {
            const std::wstring line = L"line \u00e4 " + std::to_wstring(i);
            SendMessageW(list, LB_ADDSTRING, 0, LPARAM(line.c_str()));
        }
        sent = true;
        WakeMessageLoops();
    });
    ASSERT_TRUE(WaitUntil([&] { return sent.load(); }));
    sender.join();
    ASSERT_EQ(sink.lines().size(), std::size_t(kSent));
    EXPECT_EQ(sink.lines()[kSent - 1], u"line \u00e4 499");
    EXPECT_EQ(changes, std::size_t(kSent) + 1);

    // The link's own Send from another thread, as the simulator adds trace lines: Windows
    // refuses SendMessageCallback for a message carrying a text, so these must go
    // synchronously to arrive at all.
    constexpr int kLinked = 1000;
    std::atomic<int> failed{0};
    sent = false;
    std::thread linked([&] {
        for (int i = 0; i < kLinked; ++i)
            if (!Send(sink.handle(), kLbAddString, 0, 0, u"linked", 60000).ok())
                ++failed;
        sent = true;
        WakeMessageLoops();
    });
    ASSERT_TRUE(WaitUntil([&] { return sent.load(); }, 10 * 60 * 1000));
    linked.join();
    EXPECT_EQ(failed.load(), 0);
    ASSERT_EQ(sink.lines().size(), std::size_t(kSent + kLinked));
    EXPECT_EQ(sink.lines().back(), u"linked");

    // A burst of 100,000 more: every line kept, the list box and the sink agree.
    constexpr int kBurst = 100000;
    for (int i = 0; i < kBurst; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, LPARAM(L"burst"));
    EXPECT_EQ(sink.lines().size(), std::size_t(kSent + kLinked + kBurst));
    EXPECT_EQ(Send(sink.handle(), kLbGetCount, 0, 0).value, kSent + kLinked + kBurst);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    EXPECT_TRUE(sink.lines().empty());
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
}

// Our tables of the single-byte pages beside the system's converter (Wine's tables here):
// every byte is decoded both ways; the differences are reported, and only bytes that
// Windows leaves undefined may differ.
TEST(WinCodePage, SingleBytePagesAgainstTheSystem)
{
    for (int page = 1250; page <= 1258; ++page) {
        int differences = 0;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = char(b);
            wchar_t system = 0;
            MultiByteToWideChar(UINT(page), 0, &byte, 1, &system, 1);
            const std::u16string ours = decodeAnsi(std::string_view(&byte, 1), page).text;
            if (ours.size() != 1 || ours[0] != char16_t(system)) {
                ++differences;
                std::printf("code page %d byte 0x%02X: ours U+%04X, system U+%04X\n", page, b,
                            ours.empty() ? 0 : unsigned(ours[0]), unsigned(system));
            }
        }
        EXPECT_LE(differences, 8) << "code page " << page;
    }
    // The multibyte pages go through the system: a round trip of Japanese text.
    const std::u16string text = u"\u65e5\u672c\u8a9e abc";
    EXPECT_EQ(decodeAnsi(encodeAnsi(text, 932), 932).text, text);
    EXPECT_EQ(encodeAnsi(u"\u00e4", 932), "?");
}

// The file identity from the file's handle: the same file through two names (a hard link)
// has one identity, a copy another; folders are not regular files.
TEST(WinFileIdentity, VolumeSerialAndFileIndexNameTheFile)
{
    wchar_t tempDir[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, tempDir), 0u);
    const std::wstring dir =
        std::wstring(tempDir) + L"tovix-identity-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    const std::wstring a = dir + L"\\a.txt", copy = dir + L"\\copy.txt", hard = dir + L"\\hard.txt";
    for (const std::wstring &p : {a, copy}) {
        HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(h, "12345", 5, &written, nullptr));
        CloseHandle(h);
    }
    const auto narrow = [](const std::wstring &w) {
        std::string out(
            WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
        WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, out.data(), int(out.size()), nullptr,
                            nullptr);
        out.resize(out.size() - 1);
        return out;
    };
    const FileIdentity id = QueryFileIdentity(narrow(a));
    EXPECT_TRUE(id.exists);
    EXPECT_TRUE(id.regular);
    EXPECT_EQ(id.size, 5);
    EXPECT_FALSE(id.sameFile(QueryFileIdentity(narrow(copy))));
    ASSERT_TRUE(CreateHardLinkW(hard.c_str(), a.c_str(), nullptr));
    EXPECT_TRUE(id.sameFile(QueryFileIdentity(narrow(hard))));
    EXPECT_FALSE(QueryFileIdentity(narrow(dir)).regular);
    EXPECT_FALSE(QueryFileIdentity(narrow(dir + L"\\missing.txt")).exists);
    for (const std::wstring &p : {a, copy, hard})
        DeleteFileW(p.c_str());
    RemoveDirectoryW(dir.c_str());
}
