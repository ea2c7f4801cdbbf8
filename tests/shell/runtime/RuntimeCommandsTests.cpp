// Activation, refresh and the open commands against the real simulator; RequireRuntime and
// OpenScriptFromRuntime with their questions and messages.
#include "RuntimeFixture.h"

#include "core/UiText.h"
#include "shell/check/DialogSyntaxcheck.h"
#include "shell/check/SyntaxCheckCommand.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/DocumentTabs.h"
#include "shell/runtime/RuntimeCommands.h"
#include "shell/runtime/RuntimeFeatures.h"
#include "support/FailingDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace tovix::shell::test {
namespace {

// A shorthand for the runtime commands that the window owns.
RuntimeCommands &commandsOf(EditorWindow &w)
{
    return w.runtime().commands();
}

TEST_F(RuntimeTest, RequireRuntimeSaysWhyItRefuses)
{
    // The minimum is 2024.4.1.0. The versions are compared part by part, so 2024.3.9 is still too
    // old even though its 9 is larger than 1.
    const hostlink::RuntimeVersionNumber minimum{2024, 4, 1, 0};
    // The second argument picks whether the refusal is reported. With true, the reason goes to the
    // caption bar; with false, nothing is shown.
    EXPECT_FALSE(commandsOf(*window).RequireRuntime(minimum, true)) << "no link at all";
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"error_no_tovix"));
    // Now a link exists but no runtime is behind it. The message is cleared first so that
    // hasSyntaxMessage() can prove the silent call left none.
    MakeLink();
    window->frame().ClearSyntaxMessage();
    EXPECT_FALSE(commandsOf(*window).RequireRuntime(minimum, false));
    EXPECT_FALSE(window->frame().hasSyntaxMessage()) << "silent when asked to be";

    // 2024.3.9 gets past the link check but fails the version check, and the caption bar names
    // that reason.
    StartRuntime({{"version", runtimeVersion(2024, 3, 9)}});
    EXPECT_FALSE(commandsOf(*window).RequireRuntime(minimum, true));
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"trace_wrong_version"));
    // The simulator and its block are taken down so that the next StartRuntime begins from
    // scratch.
    m_sim.Kill();
    tovix::testing::RemoveBlock(m_ns);
    // Both an equal version and a later one pass, so the check accepts any version at or above the
    // minimum.
    for (const auto &v : {runtimeVersion(2024, 4, 1), runtimeVersion(2025, 1, 0)}) {
        StartRuntime({{"version", v}});
        EXPECT_TRUE(commandsOf(*window).RequireRuntime(minimum, true)) << v.dump();
        m_sim.Kill();
        tovix::testing::RemoveBlock(m_ns);
    }
    // After the last kill only a bare link is left, so the runtime counts as gone.
    MakeLink();
    EXPECT_FALSE(commandsOf(*window).RequireRuntime(minimum, false)) << "a killed runtime";
}

TEST_F(RuntimeTest, OpenScriptFromRuntimeOpensCreatesOrDeclines)
{
    // The recorder collects every prompt in requests and replies with the queued answers, in
    // order.
    PromptRecorder prompts;
    RuntimeCommands &c = commandsOf(*window);
    const QString existing = WriteFile("a.txt", "Set V[a] 1");
    // An empty path is accepted and opens nothing; the session count below is still 1.
    EXPECT_TRUE(c.OpenScriptFromRuntime(QString()));
    ASSERT_TRUE(c.OpenScriptFromRuntime(existing));
    ASSERT_EQ(window->documents().sessions().size(), 1);
    // Quoted, it names the open script: no second view.
    EXPECT_TRUE(c.OpenScriptFromRuntime(u'"' + existing + u'"'));
    EXPECT_EQ(window->documents().sessions().size(), 1);
    EXPECT_EQ(window->documents().sessions().first()->views().size(), 1);

    // A new file in an existing folder: created with the byte-order mark, no question.
    const QString fresh = dir.filePath("b.txt");
    // The new file's whole content is the three UTF-8 byte-order-mark bytes.
    EXPECT_TRUE(c.OpenScriptFromRuntime(fresh));
    EXPECT_EQ(ReadFile(fresh), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(window->documents().sessions().size(), 2);
    EXPECT_TRUE(prompts.requests.empty());

    // A missing folder: No creates nothing.
    const QString missing = dir.filePath("new");
    // A missing folder gives two prompts: a question naming the folder, then an information
    // message. Answering No returns false and creates nothing.
    prompts.answers = {PromptAnswer::No};
    EXPECT_FALSE(c.OpenScriptFromRuntime(missing + "/c.txt"));
    EXPECT_FALSE(QFileInfo::exists(missing));
    ASSERT_EQ(prompts.requests.size(), 2u);
    EXPECT_EQ(prompts.requests[0].icon, PromptIcon::Question);
    EXPECT_TRUE(prompts.requests[0].text.contains(missing));
    EXPECT_EQ(prompts.requests[1].icon, PromptIcon::Information);

    // Yes: the folder (one level) and the file, the path written with backslashes.
    prompts.requests.clear();
    prompts.answers = {PromptAnswer::Yes};
    // The same path with backslashes must resolve to the same folder and file.
    QString windowsStyle = missing + "/c.txt";
    windowsStyle.replace(u'/', u'\\');
    EXPECT_TRUE(c.OpenScriptFromRuntime(windowsStyle));
    EXPECT_EQ(ReadFile(missing + "/c.txt"), QByteArray("\xEF\xBB\xBF"));
    ASSERT_EQ(prompts.requests.size(), 2u);
    EXPECT_TRUE(prompts.requests[1].text.contains(missing)); // "created"
    EXPECT_EQ(window->documents().sessions().size(), 3);

    // Two levels missing: only one is made, so creation fails with an error.
    prompts.requests.clear();
    prompts.answers = {PromptAnswer::Yes};
    // Two missing levels: Yes is answered, the second prompt is an error, and no part of x is left
    // behind.
    EXPECT_FALSE(c.OpenScriptFromRuntime(dir.filePath("x/y/d.txt")));
    ASSERT_EQ(prompts.requests.size(), 2u);
    EXPECT_EQ(prompts.requests[1].icon, PromptIcon::Error);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
}

TEST_F(RuntimeTest, TheStampIsReplacedNotAddedAndALeadingLabelIsNoStamp)
{
    // The tm is zero-initialised, so tm_mon 0 is January. tm_year counts from 1900, so the stamp
    // reads 02.01.2026 09:00.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mday = 2;
    t.tm_hour = 9;
    const QString label = core::UiText(u"last_activation");
    QString unstamped;
    // The stamp is two spaces, then "(", the label, the date as dd.mm.yyyy and the time as hh:mm,
    // then ")". The second argument is an output that receives the title without its stamp.
    const QString once = RuntimeCommands::StampedTitle("a.txt", unstamped, 2, t);
    EXPECT_EQ(once, "a.txt  (" + label + " 02.01.2026 09:00)");
    t.tm_min = 5;
    // Stamping an already stamped title swaps the old stamp for one with the new minute, 09:05,
    // instead of adding a second stamp.
    EXPECT_EQ(RuntimeCommands::StampedTitle(once, unstamped, 2, t),
              "a.txt  (" + label + " 02.01.2026 09:05)");
    QString fresh;
    // A title that only begins with the label is not taken for a stamp. It keeps all its text, and
    // fresh receives the whole title.
    const QString leading = label + ".txt";
    EXPECT_EQ(RuntimeCommands::StampedTitle(leading, fresh, 2, t),
              leading + "  (" + label + " 02.01.2026 09:05)");
    EXPECT_EQ(fresh, leading);
}

TEST_F(RuntimeTest, ActivationWithoutRuntimePrettyPrintsSavesAndChecks)
{
    // The backup setting is 0 and the stamp in the title is switched on with 1.
    settings.WriteSetting(core::setting::kBackupfiles, 0u);
    settings.WriteSetting(core::setting::kShowLastActivatedTitle, 1u);
    const QString path = WriteFile("act.txt", "\xEF\xBB\xBF");
    ScriptSession *s = window->documents().OpenDocumentFile(path);
    ASSERT_NE(s, nullptr);
    EditorView *v = s->primaryView();
    v->setFocus();
    // The keys are typed with CR. The saved file is expected to have CR LF line ends and a
    // two-space indent inside the if block.
    QTest::keyClicks(v, "if V[a]\rSet V[b] 1\rendif");
    QTest::keyClick(v, Qt::Key_F9); // the real key of the command
    const QByteArray saved = ReadFile(path);
    EXPECT_TRUE(saved.contains("if V[a]\r\n  Set V[b] 1\r\nendif")) << saved.toStdString();
    EXPECT_FALSE(s->document().isModified());
    // With no runtime, F9 still pretty-prints, saves and checks. A clean script ends with the
    // syntaxerror_6 caption.
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"syntaxerror_6"));
    const QString firstTitle = s->document().title();
    EXPECT_TRUE(firstTitle.startsWith("act.txt  (" + core::UiText(u"last_activation") + " "))
        << firstTitle.toStdString();

    // After "bogus " is typed, the check fails: the caption becomes syntaxerror_5, its button is
    // enabled, the tab turns the error colour and the list window has rows.
    QTest::keyClicks(v, "bogus ");
    QTest::keyClick(v, Qt::Key_F9);
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"syntaxerror_5"));
    EXPECT_TRUE(window->frame().captionBar()->buttonEnabled());
    EXPECT_EQ(window->frame().documents()->tabColour(v), DocumentTabs::errorColour());
    // The second activation replaced the stamp, so the label appears once.
    EXPECT_EQ(s->document().title().count(core::UiText(u"last_activation")), 1);
    ASSERT_NE(window->syntaxCheck().listWindow(), nullptr);
    EXPECT_GE(window->syntaxCheck().listWindow()->rowCount(), 1);
}

// F9 whose save fails activates nothing: no "saved and activated", no refresh posted.
TEST_F(RuntimeTest, ActivationAfterAFailedSaveSaysSoAndPostsNoRefresh)
{
    settings.WriteSetting(core::setting::kBackupfiles, 0u);
    StartRuntime({});
    const std::string disk = (dir.path() + QStringLiteral("/disk")).toStdString();
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(disk)));
    // A 64 KiB private tmpfs is mounted so the save can be made to fail. The test is skipped with
    // the returned reason when the mount is not possible.
    const std::string why = tovix::testing::MountPrivateTmpfs(disk, 64 * 1024);
    if (!why.empty())
        GTEST_SKIP() << why;
    const QString path = QString::fromStdString(disk + "/act.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBFSet V[a] 1");
    }
    ScriptSession *s = window->documents().OpenDocumentFile(path);
    ASSERT_NE(s, nullptr);
    // The disk is filled only after the file was opened, so just the save after typing "x" fails.
    const bool full = tovix::testing::FillFileSystem(disk);
    PromptRecorder prompts;
    s->primaryView()->setFocus();
    QTest::keyClicks(s->primaryView(), "x");
    QTest::keyClick(s->primaryView(), Qt::Key_F9);
    const QString caption = window->frame().captionBar()->text();
    // The test waits up to 1500 ms for the refresh event. An empty result means no refresh was
    // posted.
    const bool refreshed = !m_sim.WaitEvent("command 40133", 1500).empty();
    // The tmpfs is unmounted before any ASSERT, so a failing check cannot leave it mounted.
    tovix::testing::UnmountTmpfs(disk);

    ASSERT_TRUE(full);
    EXPECT_EQ(caption, core::UiText(u"error_activate_not_saved"));
    EXPECT_FALSE(refreshed);
    EXPECT_TRUE(s->document().isModified());
    EXPECT_EQ(prompts.requests.size(), 1u); // the failed save's own message
}

TEST_F(RuntimeTest, ActivationAndTheOpenCommandsReachTheRuntime)
{
    settings.WriteSetting(core::setting::kBackupfiles, 0u);
    // The runtime reports an existing current script and an input script file that does not exist
    // yet.
    const QString current = WriteFile("screen.txt", "\xEF\xBB\xBFSet V[x] 1");
    const QString input = dir.filePath("input.txt");
    StartRuntime(
        {{"currentScript", current.toStdString()}, {"currentInputScript", input.toStdString()}});
    const QString path = WriteFile("act.txt", "\xEF\xBB\xBFSet V[a] 1");
    ScriptSession *s = window->documents().OpenDocumentFile(path);
    ASSERT_NE(s, nullptr);
    s->primaryView()->setFocus();
    QTest::keyClick(s->primaryView(), Qt::Key_F9);
    EXPECT_FALSE(m_sim.WaitEvent("command 40133").empty());
    // After activation, the block names the editor's frame window as its main window.
    EXPECT_EQ(block().editorMainWindow(), editorLink().frameWindow());

    // F8 is expected to post the same refresh event as F9.
    QTest::keyClick(s->primaryView(), Qt::Key_F8);
    EXPECT_FALSE(m_sim.WaitEvent("command 40133").empty());

    // The command only asks the runtime. The script opens when the runtime answers, so the test
    // waits for the second session.
    window->frame().commands().trigger(cmd::EditCurrentScript);
    EXPECT_FALSE(m_sim.WaitEvent("named-script 1").empty());
    EXPECT_TRUE(
        tovix::testing::WaitUntil([&] { return window->documents().sessions().size() == 2; }));

    window->frame().commands().trigger(cmd::EditInputScript); // created: it did not exist
    EXPECT_FALSE(m_sim.WaitEvent("named-inputscript 1").empty());
    EXPECT_TRUE(
        tovix::testing::WaitUntil([&] { return window->documents().sessions().size() == 3; }));
    // The missing input script was created holding only the byte-order mark.
    EXPECT_EQ(ReadFile(input), QByteArray("\xEF\xBB\xBF"));
}

} // namespace
} // namespace tovix::shell::test

namespace tovix::shell::test {
namespace {

TEST_F(RuntimeTest, ActivationRedrawsTheSimulatedScreenAndListsWhatItSkipped)
{
    settings.WriteSetting(core::setting::kBackupfiles, 0u);
    settings.WriteSetting(core::setting::kTovixSyntaxCheckOpenfile, 0u);
    StartRuntime(
        {{"scriptDirectories", {dir.path().toStdString()}},
         {"program", "SAPMV45A"},
         {"language", "E"},
         {"screen", "0101"},
         {"screenElements",
          {{{"type", "T"}, {"text", "Order type"}, {"row", 2}, {"column", 2}},
           {{"type", "F"}, {"text", "OR"}, {"name", "VBAK-AUART"}, {"row", 2}, {"column", 20}},
           {{"type", "T"}, {"text", "Sales org"}, {"row", 3}, {"column", 2}}}}});
    // The file name combines the program, the language and the screen set just above.
    const QString path = WriteFile("SAPMV45A.E0101.txt", "\xEF\xBB\xBF");
    ScriptSession *s = window->documents().OpenDocumentFile(path);
    ASSERT_NE(s, nullptr);
    EditorView *v = s->primaryView();
    v->setText("Title \"Quick order\"\rdel F[Sales org]\rpos F[VBAK-AUART] (4,20)\r"
               "Text (6,2) \"Hello\"\rPushbutton (8,2) \"Go\" process=\"go.txt\"\r"
               "InputField (10,2) \"Customer\" (10,20) size=10 name=\"z_kunnr\"\r"
               "Box (12,1) (16,40) \"Frame\"\rSet V[x] 1");
    // The sequence number is taken before F9 so that the test can show the block was updated
    // afterwards.
    const std::uint32_t before = block().sequenceNumber();
    v->setFocus();
    QTest::keyClick(v, Qt::Key_F9);
    const std::string refreshed = m_sim.WaitEvent("refreshed");
    // 3 - 1 deleted + text + button + label and field + box = 7; "Set" is not understood.
    EXPECT_NE(refreshed.find(" 7 1"), std::string::npos) << refreshed;
    const auto screen = m_sim.Command("screen");
    EXPECT_EQ(screen.rest, "\"Quick order\" 7");
    EXPECT_GT(block().sequenceNumber(), before);

    // The kept elements come first, with the field at index 1 now on row 4. The new "Hello" text
    // follows at index 2.
    ASSERT_TRUE(editorLink().link().FetchList(hostlink::ListKind::ScreenElements));
    const std::vector<hostlink::ScreenElement> elements = editorLink().link().ScreenElements();
    ASSERT_EQ(elements.size(), 7u);
    EXPECT_EQ(elements[1].name, u"VBAK-AUART");
    EXPECT_EQ(elements[1].row, 4);
    EXPECT_EQ(elements[2].text, u"Hello");

    // The skipped line comes back as a runtime syntax error on line 8.
    EXPECT_TRUE(
        tovix::testing::WaitUntil([&] { return window->runtime().runtimeErrors().size() == 1; }));
    EXPECT_EQ(window->runtime().runtimeErrors().entries()[0].line, 8);
    EXPECT_TRUE(tovix::testing::WaitUntil([&] { return v->errors().runtimeErrors().size() == 1; }));
}

} // namespace
} // namespace tovix::shell::test
