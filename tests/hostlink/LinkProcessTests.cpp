// The link's message rules between real processes: nested sends both ways, runtimes that
// die or hang, stale handles and blocks, namespaces side by side, and malformed frames.
#include "LinkFixture.h"

#include "platform/posix/LinkFrame.h"
#include "platform/posix/LinkRegistry.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tovix::hostlink;
using namespace tovix::platform;
using nlohmann::json;
using tovix::testing::LinkTest;

namespace {

// Builds n records whose text and row come from their index.
json someElements(int n)
{
    json list = json::array();
    for (int i = 0; i < n; ++i)
        list.push_back({{"type", "F"}, {"text", "t" + std::to_string(i)}, {"row", i}});
    return list;
}

} // namespace

// The editor sends to the runtime; before answering, the runtime sends to the editor's main
// window (handled while the editor waits); that handler queries the runtime again (handled
// while the runtime waits). Both answers come back through the chain.
TEST_F(LinkTest, NestedSendsInBothDirections)
{
    // When the simulator gets MsgGuideEditorDebug with wParam 6, it first sends the same message
    // to the editor and answers with that reply plus 1000: 30 + 1000 = 1030.
    StartSim({{"callDescriptions", {{"Nested.Call", "S\nh\tp1\nh\tp2\nh\tp3\n"}}},
              {"reactions",
               {{{"onMessage", "MsgGuideEditorDebug"},
                 {"onWParam", 6},
                 {"sendMessage", "MsgGuideEditorDebug"},
                 {"answerOffset", 1000}}}}});
    const auto mainThread = std::this_thread::get_id();
    bool handledOnMainThread = false;
    // The handler runs while SendDebug waits; its query comes back with three fields, so it
    // returns 30.
    const WindowHandle editor =
        CreateMessageWindow("TovixEditorFrame", "editor", [&](const WindowMessage &m) {
            handledOnMainThread = std::this_thread::get_id() == mainThread;
            // Any other message returns -1, which would show up as a wrong final sum.
            if (m.message != m_link.Messages().editorDebug)
                return LResult(-1);
            return LResult(m_link.QueryText(u"Nested.Call").fields.size() * 10);
        });
    ASSERT_NE(editor, 0u);
    // The simulator finds the editor through the window published in the block.
    m_link.PublishEditorWindow(editor);
    EXPECT_EQ(m_link.SendDebug(6, 0), 1030);
    EXPECT_TRUE(handledOnMainThread);
    const std::string record = m_sim.Record();
    // The order in the record shows the nested query was answered before the reaction's reply of
    // 30.
    EXPECT_NE(record.find("query Nested.Call\nreaction MsgGuideEditorDebug 30"), std::string::npos)
        << record;
    DestroyMessageWindow(editor);
}

TEST_F(LinkTest, RuntimeDyingInTheMiddleOfATransferLeavesAStaleBlock)
{
    // 100 records in chunks of 7 make 15 chunks, and the simulator exits partway through them.
    StartSim({{"chunkSize", 7},
              {"screenElements", someElements(100)},
              {"faults", {{"exitAtChunk", 3}}}});
    const WindowHandle runtime = m_link.RuntimeWindow();
    ASSERT_TRUE(m_link.RuntimeRunning());
    EXPECT_FALSE(m_link.FetchList(ListKind::ScreenElements));
    // The fetch failed because the window disappeared, not because of a timeout.
    EXPECT_EQ(m_link.LastSendStatus(), SendStatus::NoWindow);
    m_sim.Kill(); // reap the child
    // The block still names the dead runtime's window; it does not count as running.
    EXPECT_EQ(m_link.RuntimeWindow(), runtime);
    EXPECT_FALSE(m_link.RuntimeRunning());
    EXPECT_FALSE(IsWindow(runtime));
    // A direct send to the dead handle reports NoWindow with value 0.
    const auto r = Send(runtime, m_link.Messages().request, 1, -1);
    EXPECT_EQ(r.status, SendStatus::NoWindow);
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(m_link.QueryText(u"anything").result, tovix::language::CallResult::NoAnswer);
    EXPECT_FALSE(m_link.FetchList(ListKind::ScreenElements));
}

TEST_F(LinkTest, KilledRuntimesHandlesStayDeadWhenANewRuntimeStarts)
{
    StartSim({{"screenElements", someElements(3)}});
    const WindowHandle first = m_link.RuntimeWindow();
    // The main window is looked up by its class and the title Tovix.
    const WindowHandle firstMain = FindWindow(kRuntimeMainClass, "Tovix");
    ASSERT_NE(firstMain, 0u);
    m_sim.Kill();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(FindWindow(kRuntimeMainClass, "Tovix"), 0u);
    EXPECT_FALSE(m_link.PostRuntimeCommand(kCommandRefresh));

    tovix::testing::SimProcess second;
    // The second simulator uses the same namespace, so the link sees the new window without being
    // reopened.
    ASSERT_TRUE(second.Start({{"screenElements", someElements(5)}}, m_ns)) << second.error();
    const WindowHandle now = m_link.RuntimeWindow();
    EXPECT_NE(now, first);
    EXPECT_TRUE(IsWindow(now));
    EXPECT_FALSE(IsWindow(first));
    // The old handle still refuses sends after the new runtime has registered.
    EXPECT_EQ(Send(first, m_link.Messages().request, 1, -1).status, SendStatus::NoWindow);
    ASSERT_TRUE(m_link.FetchList(ListKind::ScreenElements));
    EXPECT_EQ(m_link.ListCount(ListKind::ScreenElements), 5);
}

TEST_F(LinkTest, UnansweredSendLeavesTheRuntimeBusyUntilItsLateAnswer)
{
    StartSim({{"faults", {{"textDelayMs", 1500}}}, {"callDescriptions", {{"Slow", "S\nx\ty\n"}}}});
    // A timeout of 100 against a delay of 1500 makes the first query time out.
    m_link.SetSendTimeout(100);
    EXPECT_EQ(m_link.QueryText(u"Slow").result, tovix::language::CallResult::NoAnswer);
    EXPECT_EQ(m_link.LastSendStatus(), SendStatus::TimedOut);
    const WindowHandle runtime = m_link.RuntimeWindow();
    // The late answer must not land in the next exchange: until it comes, sends refuse.
    EXPECT_EQ(Send(runtime, m_link.Messages().request, 1, -1).status, SendStatus::Busy);
    // Once the late answer clears the busy state, a query with no time limit returns the single
    // field y.
    ASSERT_TRUE(Eventually([&] { return !IsBusy(runtime); }));
    m_link.SetSendTimeout(kWaitForever);
    const auto answer = m_link.QueryText(u"Slow");
    EXPECT_EQ(answer.result, tovix::language::CallResult::Known);
    EXPECT_EQ(answer.fields, std::vector<std::u16string>{u"y"});
}

TEST_F(LinkTest, TwoNamespacesSideBySide)
{
    StartSim({{"version", {{"year", 2023}, {"quarter", 1}, {"patch", 1}}}, {"mainTitle", "Tovix"}});
    // The suffix gives the second simulator its own namespace, and the link sees only the version
    // and window titles of its own.
    const std::string otherNs = m_ns + "other-";
    tovix::testing::SimProcess other;
    ASSERT_TRUE(other.Start(
        {{"version", {{"year", 2025}, {"quarter", 2}, {"patch", 9}}}, {"mainTitle", "Tovix 64Bit"}},
        otherNs))
        << other.error();
    EXPECT_EQ(m_link.RuntimeVersion().year, 2023u);
    EXPECT_NE(FindWindow(kRuntimeMainClass, "Tovix"), 0u);
    EXPECT_EQ(FindWindow(kRuntimeMainClass, "Tovix 64Bit"), 0u);
    // The other runtime's block is reachable only by opening it in that namespace.
    auto otherBlock = SharedBlock::OpenInNamespace(otherNs, layout::kBlockName, layout::kBlockSize);
    ASSERT_TRUE(otherBlock);
    EXPECT_EQ(LinkBlock(otherBlock->data()).runtimeVersion().year, 2025u);
    other.Terminate();
    // The fixture's TearDown removes only m_ns, so the other namespace is removed here.
    tovix::testing::RemoveNamespace(otherNs);
}

// Garbage sent straight to the runtime's socket is dropped; the runtime keeps answering.
TEST_F(LinkTest, MalformedFramesAreDroppedWithoutACrash)
{
    StartSim({{"screenElements", someElements(10)}});
    const WindowHandle runtime = m_link.RuntimeWindow();
    // The socket path comes from the namespace's folder and the runtime window's slot, bypassing
    // HostLink.
    const std::string path = tovix::platform::posix::SocketPath(
        tovix::platform::posix::LinkFolder(m_ns), tovix::platform::posix::SlotOf(runtime));
    // SOCK_SEQPACKET keeps message boundaries, so each send below arrives as one whole frame.
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0) << path;

    using namespace tovix::platform::posix;
    Frame good;
    good.kind = FrameKind::Send;
    good.id = 1;
    good.window = runtime;
    good.message = m_link.Messages().request;
    good.wParam = 1;
    good.lParam = -1;
    // A valid Send frame; most of the garbage below is built from its bytes.
    auto bytes = EncodeFrame(good);
    std::vector<std::vector<std::uint8_t>> garbage = {
        {1, 2, 3},
        std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 30),
        std::vector<std::uint8_t>(200000, 0xFF), // longer than any frame
    };
    auto patched = bytes;
    patched[44] = 0xFF; // text length beyond the frame
    garbage.push_back(patched);
    patched = bytes;
    patched[0] = 0; // wrong magic
    garbage.push_back(patched);
    Frame reply; // a reply nobody asked for
    reply.kind = FrameKind::Reply;
    reply.id = 987654;
    garbage.push_back(EncodeFrame(reply));
    // The send results are not checked; only the later reply matters.
    for (const auto &g : garbage)
        send(fd, g.data(), g.size(), MSG_NOSIGNAL);
    // The good frame after the garbage is still answered on this connection.
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // The first packet read must be the reply to the good frame, with id 1 and status 0.
    std::vector<std::uint8_t> buffer(kMaxFrameSize);
    const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
    close(fd);
    ASSERT_GT(n, 0);
    const auto answer = DecodeFrame(buffer.data(), std::size_t(n));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, FrameKind::Reply);
    EXPECT_EQ(answer->id, 1u);
    EXPECT_EQ(answer->status, 0u);

    // The link still fetches normally after the garbage.
    ASSERT_TRUE(m_link.FetchList(ListKind::ScreenElements));
    EXPECT_EQ(m_link.ListCount(ListKind::ScreenElements), 10);
}
