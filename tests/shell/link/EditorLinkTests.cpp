// The editor window wired to the runtime simulator, a real child process: the frame's
// window published and answering the runtime, the debugging flag, save policy 4, call
// descriptions asked again after a runtime appears, path resolution and the screen lists of
// the context menus.
#include "RuntimeFixture.h"

#include "core/UiText.h"
#include "hostlink/HostLink.h"
#include "language/CallDescriber.h"
#include "language/ContextMenuModel.h"
#include "language/ReferencedFile.h"
#include "platform/posix/LinkRegistry.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/MainFrame.h"
#include "shell/link/EditorLink.h"

#include <QFile>
#include <QSignalSpy>
#include <QTimer>

#include <sys/stat.h>

namespace tovix::shell::test {
namespace {

using nlohmann::json;

// The runtime started on its own, the link made by each test when it wants it.
class EditorLinkTest : public RuntimeTest
{
protected:
    // No window, and so no link, until the test makes one.
    void SetUp() override
    {
        RuntimeTest::SetUp();
        window.reset();
        tovix::testing::RemoveBlock(m_ns);
    }
    void StartSim(const json &scenario)
    {
        ASSERT_TRUE(m_sim.Start(scenario, m_ns)) << m_sim.error();
    }
};

TEST_F(EditorLinkTest, FramePublishesItsWindowAndSetsDebuggingByRuntimeVersion)
{
    struct Case
    {
        json version;
        bool published;
        bool debugging;
    } cases[] = {
        {runtimeVersion(2020, 1, 1), false, false},
        {runtimeVersion(2020, 1, 2), true, false},
        {runtimeVersion(2024, 3, 9), true, false},
        {runtimeVersion(2024, 4, 1), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version.dump());
        // While it answers a debugger request, the runtime sends to the editor's main
        // window (offset 24332): the frame's window answers on the GUI thread during the send.
        StartSim({{"version", c.version},
                  {"reactions",
                   {{{"onMessage", "MsgGuideEditorDebug"},
                     {"onWParam", 6},
                     {"sendMessage", "MsgGuideEditorCommand"},
                     {"sendWParam", 1}}}}});
        MakeLink();
        ASSERT_NE(editorLink().frameWindow(), 0u);
        int commands = 0;
        editorLink().setHandler(hostLink->Messages().editorCommand,
                                [&](const platform::WindowMessage &m) {
                                    ++commands;
                                    return platform::LResult(m.wParam == 1 ? 77 : 0);
                                });
        EXPECT_EQ(block().editorMainWindow(), c.published ? editorLink().frameWindow() : 0u);

        // The runtime's answer is the editor's result; -1 when it found no editor window.
        EXPECT_EQ(editorLink().link().SendDebug(6, 0), c.published ? 77 : -1);
        EXPECT_EQ(commands, c.published ? 1 : 0);
        const std::string reaction =
            std::string("reaction MsgGuideEditorCommand ") + (c.published ? "77" : "0");
        EXPECT_NE(m_sim.Record().find(reaction), std::string::npos) << m_sim.Record();

        editorLink().StartUpFinished();
        EXPECT_EQ(block().debuggingEnabled(), c.debugging);
        editorLink().ShutDown();
        EXPECT_FALSE(block().debuggingEnabled());
        EXPECT_NE(m_sim.Record().find("wysiwyg 0 1"), std::string::npos) << m_sim.Record();

        window.reset();
        m_sim.Kill();
        tovix::testing::RemoveBlock(m_ns);
    }
}

TEST_F(EditorLinkTest, ActivationPublishesTheFrameToARuntimeStartedLater)
{
    MakeLink(); // no runtime yet: nothing to publish to
    EXPECT_EQ(block().editorMainWindow(), 0u);
    StartSim({{"version", runtimeVersion(2024, 4, 1)}});
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window->frame(), &activate);
    EXPECT_EQ(block().editorMainWindow(), editorLink().frameWindow());
}

TEST_F(EditorLinkTest, SavePolicy4WritesAnsiOnlyForARunningNonUnicodeSystem)
{
    enum class Runtime { None, Unicode, NonUnicode, KilledNonUnicode };
    struct Case
    {
        Runtime runtime;
        QByteArray expected;
    } cases[] = {
        {Runtime::None, QByteArray("\xEF\xBB\xBFSet V[a] \"\xC3\xA4\"\r\nendif")},
        {Runtime::Unicode, QByteArray("\xEF\xBB\xBFSet V[a] \"\xC3\xA4\"\r\nendif")},
        {Runtime::NonUnicode, QByteArray("Set V[a] \"\xE4\"\r\nendif")},
        // A crashed runtime leaves its marker in the block; it does not count.
        {Runtime::KilledNonUnicode, QByteArray("\xEF\xBB\xBFSet V[a] \"\xC3\xA4\"\r\nendif")},
    };
    settings.WriteSetting(core::setting::kFilesaveEncoding, 4u);
    settings.WriteSetting(core::setting::kBackupfiles, 0u);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.runtime));
        if (c.runtime != Runtime::None)
            StartSim({{"ansiTexts", c.runtime != Runtime::Unicode}});
        if (c.runtime == Runtime::KilledNonUnicode)
            m_sim.Kill();
        MakeLink();
        const QString path = dir.filePath(QStringLiteral("policy4_%1.txt").arg(++n));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBF");
        file.close();
        ScriptSession *s = window->documents().OpenDocumentFile(path);
        ASSERT_NE(s, nullptr);
        s->primaryView()->setText(QString::fromUtf8("Set V[a] \"\xC3\xA4\"\rendif"));
        EXPECT_EQ(window->documents().save(s), core::SaveOutcome::Saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.expected);
        file.close();

        window.reset();
        m_sim.Kill();
        tovix::testing::RemoveBlock(m_ns);
    }
}

TEST_F(EditorLinkTest, CallDescriptionsAreAskedAgainWhenARuntimeAppears)
{
    MakeLink();
    CallDescriptions &calls = window->callDescriptions();
    calls.cache().clear();
    const QString call = QStringLiteral("Lib.Call");
    ASSERT_EQ(calls.cache().find(call), nullptr); // wanted now
    calls.scheduleRequests();
    QCoreApplication::processEvents();
    const language::CallDescription *unknown = calls.cache().find(call);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->result, language::CallResult::NoAnswer); // no runtime: nothing was sent

    StartSim({{"callDescriptions", {{"Lib.Call", "S\nh\tfirst\nh\tsecond\n"}}}});
    QSignalSpy appeared(&editorLink(), &EditorLink::runtimeAppeared);
    editorLink().CheckRuntime();
    EXPECT_EQ(appeared.count(), 1);
    ASSERT_EQ(calls.cache().find(call), nullptr); // forgotten, wanted again
    calls.scheduleRequests();
    QCoreApplication::processEvents();
    const language::CallDescription *known = calls.cache().find(call);
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(known->parameters, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    editorLink().CheckRuntime(); // the same runtime: nothing to forget
    EXPECT_EQ(appeared.count(), 1);
    EXPECT_NE(calls.cache().find(call), nullptr);
}

TEST_F(EditorLinkTest, SendsWaitAsLongAsTheSettingSays)
{
    settings.WriteSetting(core::setting::kLinkSendTimeout, 300u);
    StartSim(
        {{"callDescriptions", {{"Slow.Call", "S\nh\tp1\n"}}}, {"faults", {{"textDelayMs", 5000}}}});
    MakeLink();
    const language::CallDescription d =
        editorLink().callDescriber().DescribeCall(QStringLiteral("Slow.Call"));
    EXPECT_EQ(d.result, language::CallResult::NoAnswer); // not responding: nothing read back
    EXPECT_EQ(hostLink->LastSendStatus(), platform::SendStatus::TimedOut);
    EXPECT_EQ(hostLink->SendTimeout(), 300);

    settings.WriteSetting(core::setting::kLinkSendTimeout, 0u); // unusable: the default
    EXPECT_EQ(editorLink().link().SendTimeout(), 10000);
}

TEST_F(EditorLinkTest, ReferencedFilesResolveThroughTheRuntime)
{
    StartSim({{"version", runtimeVersion(2021, 1, 4)},
              {"pathResolutions", {{"sapwr:ZORDER", "/tmp/cache/ZORDER.txt"}}},
              {"scriptDirectories", {"/scripts/one ", "/scripts/two"}},
              {"scriptDirectoriesInUse", {true, false}}});
    MakeLink();
    language::ReferencedFileRuntime &files = editorLink().referencedFiles();
    EXPECT_TRUE(files.ResolvesNames());
    EXPECT_EQ(files.ResolveName(QStringLiteral("\"sapwr:ZORDER\" x"), 10),
              QStringLiteral("/tmp/cache/ZORDER.txt"));
    const auto dirs = files.ScriptDirectories();
    ASSERT_TRUE(dirs);
    EXPECT_EQ(dirs->firstSet[0], QStringLiteral("/scripts/one"));
    EXPECT_EQ(dirs->inUse, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_NE(m_sim.Record().find("resolve 10 sapwr:ZORDER"), std::string::npos) << m_sim.Record();

    m_sim.Kill(); // a dead runtime answers nothing and is asked nothing
    EXPECT_FALSE(files.ResolvesNames());
    EXPECT_FALSE(files.ResolveName(QStringLiteral("sapwr:ZORDER"), 10).has_value());
    EXPECT_FALSE(files.ScriptDirectories().has_value());
}

// A link folder that is not private to the user turns the link off: the caption bar says
// so and why, and stops saying it once the folder is right again.
TEST_F(EditorLinkTest, CaptionBarSaysWhyTheLinkIsOff)
{
    const std::string folder = platform::posix::LinkFolder(m_ns);
    std::string error;
    ASSERT_TRUE(platform::posix::EnsurePrivateFolder(folder, &error)) << error;
    // The window messaging of this process is up already (it checks the folder once, when
    // the process first uses it); the block is looked for afresh at every use.
    ASSERT_EQ(platform::MessagingError(), "");
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    MakeLink();
    const QString off = core::UiText(u"runtimelink_off");
    const QString shown = window->frame().captionBar()->text();
    EXPECT_TRUE(shown.startsWith(off)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromStdString(folder))) << shown.toStdString();

    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    editorLink().CheckRuntime();
    EXPECT_FALSE(window->frame().captionBar()->text().startsWith(off));
}

// A runtime that hands over a long list one record per chunk does not stop the window:
// its event loop turns between the chunks.
TEST_F(EditorLinkTest, EventLoopTurnsWhileAListComesIn)
{
    json elements = json::array();
    for (int i = 0; i < 300; ++i)
        elements.push_back({{"type", "F"}, {"text", "t" + std::to_string(i)}, {"row", i}});
    StartSim({{"chunkSize", 1}, {"screenElements", elements}});
    MakeLink();
    int turns = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++turns; });
    tick.start(0);
    ASSERT_TRUE(editorLink().link().FetchList(hostlink::ListKind::ScreenElements));
    EXPECT_EQ(editorLink().link().ListCount(hostlink::ListKind::ScreenElements), 300);
    EXPECT_GT(turns, 0) << "the list was fetched without the event loop turning";
}

} // namespace
} // namespace tovix::shell::test
