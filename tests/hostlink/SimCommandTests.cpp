// The simulator driven by commands on its standard input while the editor's side lives in
// the test process; and the link's own state: a block cut short, a link that is off.
#include "LinkFixture.h"

#include "platform/ListSink.h"
#include "platform/posix/LinkRegistry.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovix::hostlink;
using namespace tovix::platform;
using tovix::testing::LinkTest;

TEST_F(LinkTest, SimulatorAnswersEveryCommandWithOneLine)
{
    StartSim(nlohmann::json::object());
    struct Case
    {
        const char *line;
        bool ok;
        std::string rest; // empty: not compared
    } cases[] = {
        {"frobnicate 1 2", false, "unknown-command"},
        {"send editor", false, "usage"},
        {"send nowhere MsgGuideEditorCommand 1 0", false, "bad-argument"},
        {"send editor MsgGuideEditorCommand x 0", false, "bad-argument"},
        {"send \"unterminated", false, "malformed-line"},
        {"list-add 0 \"a line\"", false, "bad-argument"},
        {"send editor MsgGuideEditorCommand 1 0", false, "no-window"}, // nothing published
        {"change-lists", true, "2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const auto answer = m_sim.Command(c.line);
        ASSERT_TRUE(answer.answered);
        EXPECT_EQ(answer.ok, c.ok);
        EXPECT_EQ(answer.rest, c.rest);
    }
    const auto status = m_sim.Command("status");
    EXPECT_TRUE(status.ok);
    EXPECT_EQ(status.rest, std::to_string(m_link.RuntimeWindow()) + " 0");
}

// The simulator sends to the editor's window in the middle of a command; the window lives
// in this process, which keeps answering while it waits for the command's line.
TEST_F(LinkTest, EditorWindowAnswersASendMadeDuringACommand)
{
    StartSim(nlohmann::json::object());
    LParam seenLParam = 0;
    const WindowHandle editor =
        CreateMessageWindow("TovixEditorFrame", "editor", [&](const WindowMessage &m) {
            seenLParam = m.lParam;
            return LResult(m.wParam * 100 + m.text.size());
        });
    m_link.PublishEditorWindow(editor);
    auto answer = m_sim.Command("send editor MsgGuideEditorCommand 1 77 \"two words\"");
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.rest, "109");
    EXPECT_EQ(seenLParam, 77);

    // The runtime fills a trace view's list box in this process.
    std::vector<std::u16string> added;
    ListSink sink("trace", [&](const ListSinkChange &c) { added.emplace_back(c.text); });
    m_link.Block()->setInputTraceList(sink.handle());
    EXPECT_EQ(m_sim.Command("list-add input-trace \"Zeile \xc3\xa4 eins\"").rest, "0");
    EXPECT_EQ(m_sim.Command("list-add input-trace zwei").rest, "1");
    EXPECT_EQ(m_sim.Command("list-count input-trace").rest, "2");
    EXPECT_EQ(added, (std::vector<std::u16string>{u"Zeile \u00e4 eins", u"zwei"}));

    // What the runtime records shows as events, texts as JSON strings.
    EXPECT_TRUE(m_link.PostRuntimeCommand(kCommandRefresh));
    EXPECT_EQ(m_sim.WaitEvent("command"), "command 40133");
    m_link.QueryText(u"Some \"quoted\" call");
    EXPECT_EQ(m_sim.WaitEvent("query"), "query \"Some \\\"quoted\\\" call\"");
    EXPECT_TRUE(m_sim.Command("quit").ok);
    DestroyMessageWindow(editor);
}

// Another process of the user cuts the block short under both sides: the editor does not
// die, says what happened, maps the block again, and the runtime publishes itself anew.
TEST_F(LinkTest, BlockCutShortIsReportedAndTheLinkReconnects)
{
    StartSim({{"screenElements", {{{"type", "F"}, {"text", "t"}}}}});
    ASSERT_TRUE(m_link.RuntimeRunning());
    EXPECT_EQ(m_link.Status().Text(), "");
    ASSERT_EQ(truncate(SharedBlock::SystemName(m_ns, layout::kBlockName).c_str(), 0), 0);
    EXPECT_FALSE(m_link.RuntimeRunning()); // read zeros instead of dying of SIGBUS

    const LinkStatus status = m_link.Status();
    EXPECT_EQ(status.state, LinkState::On);
    EXPECT_EQ(status.blockLosses, 1u);
    EXPECT_NE(status.Text().find("cut short"), std::string::npos) << status.Text();
    ASSERT_TRUE(Eventually([&] { return m_link.RuntimeRunning(); }));
    ASSERT_TRUE(m_link.FetchList(ListKind::ScreenElements));
    EXPECT_EQ(m_link.ListCount(ListKind::ScreenElements), 1);
}

// Somebody else made the link's folder first: the link is off and says why.
TEST_F(LinkTest, LinkIsOffWithAReasonWhenItsFolderIsNotPrivate)
{
    const std::string squatted = m_ns + "squat-";
    const std::string folder = posix::LinkFolder(squatted);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    chmod(folder.c_str(), 0755);
    setenv("TOVIX_LINK_NAMESPACE", squatted.c_str(), 1);
    HostLink link;
    const LinkStatus status = link.Status();
    setenv("TOVIX_LINK_NAMESPACE", m_ns.c_str(), 1);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(status.state, LinkState::Off);
    EXPECT_NE(status.reason.find(folder), std::string::npos) << status.reason;
    EXPECT_EQ(status.Text().rfind("Runtime link off: ", 0), 0u) << status.Text();
    EXPECT_FALSE(link.RuntimeRunning());
}

// The UI log goes to the editor on the X clipboard: without a display the command says so;
// a file that cannot be read or is not UTF-8 is refused first.
TEST_F(LinkTest, UiLogNeedsADisplayAndReadableText)
{
    tovix::testing::ScopedEnvironment noDisplay{{"DISPLAY", std::nullopt}};
    StartSim(nlohmann::json::object());
    const std::string folder = tovix::testing::testSandboxFolder();
    const std::string good = folder + "/uilog-good.txt";
    const std::string bad = folder + "/uilog-bad.txt";
    std::ofstream(good, std::ios::binary) << "// uilog open\n// filename x.txt\n";
    std::ofstream(bad, std::ios::binary) << "// uilog open\n\xFF\xFE\n";
    const std::pair<std::string, std::string> cases[] = {
        {"uilog " + nlohmann::json(good).dump(), "no-display"},
        {"uilog " + nlohmann::json(bad).dump(), "bad-text"},
        {"uilog " + nlohmann::json(folder + "/missing.txt").dump(), "cannot-read"},
        {"uilog", "usage"},
    };
    for (const auto &[line, reason] : cases) {
        SCOPED_TRACE(line);
        const auto answer = m_sim.Command(line);
        ASSERT_TRUE(answer.answered);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.rest, reason);
    }
}
