// The runtime's syntax-check messages played by the real simulator: the runtime error
// list, the rows of the list window, the views' marks and underlines, the queries, the
// setting that turns it all off, and what editing and closing drop.
#include "RuntimeFixture.h"

#include "core/UiText.h"
#include "hostlink/RuntimeErrorList.h"
#include "shell/base/ResultListView.h"
#include "shell/check/DialogSyntaxcheck.h"
#include "shell/check/SyntaxCheckCommand.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/DocumentTabs.h"
#include "shell/runtime/RuntimeFeatures.h"
#include "shell/runtime/RuntimeSyntaxList.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tovix::shell::test {
namespace {

using nlohmann::json;

// Adds a helper that plays a JSON error report through the simulator, plus shortcuts to the
// runtime error list and the list window.
class RuntimeSyntaxTest : public RuntimeTest
{
protected:
    // Plays the errors through the simulator and waits for the editor's finish.
    void Report(const json &errors, int expectedSent = -1)
    {
        // Each report goes to a new numbered file, so consecutive reports never overwrite each
        // other.
        const QString file = WriteFile(QStringLiteral("errors%1.json").arg(++m_files),
                                       QByteArray::fromStdString(errors.dump()));
        // The spy is created before the command is sent, so a finish that comes quickly is not
        // missed.
        QSignalSpy finished(&window->runtime().syntaxList(), &RuntimeSyntaxList::finished);
        // The path is JSON-encoded so that quotes and backslashes in it survive the command. The
        // answer's rest is the number of errors sent; an expectedSent of -1 skips that check.
        const auto a = m_sim.Command("syntax-errors " + json(file.toStdString()).dump());
        ASSERT_TRUE(a.ok) << a.rest;
        if (expectedSent >= 0) {
            EXPECT_EQ(a.rest, std::to_string(expectedSent));
        }
        ASSERT_TRUE(tovix::testing::WaitUntil([&] { return finished.count() > 0; }));
    }
    const hostlink::RuntimeErrorList &errors() { return window->runtime().runtimeErrors(); }
    DialogSyntaxcheck *list() { return window->syntaxCheck().listWindow(); }
    int m_files = 0;
};

TEST_F(RuntimeSyntaxTest, FinishListsOpensMarksAndReports)
{
    const QString a = WriteFile("a.txt", "\xEF\xBB\xBFSet V[a] 1\r\nbogus word\r\nendif   ");
    const QString b = WriteFile("b.txt", "\xEF\xBB\xBFline one\r\nwrong here");
    ScriptSession *sa = window->documents().OpenDocumentFile(a);
    ASSERT_NE(sa, nullptr);
    StartRuntime({});
    Report(json::array({
               {{"path", a.toStdString()}, {"line", 2}, {"message", "Unknown"}, {"short", "bogus"}},
               {{"path", b.toStdString()}, {"line", 2}, {"message", "Bad"}, {"short", "wrong"}},
           }),
           2);

    ASSERT_EQ(errors().size(), 2u);
    ASSERT_EQ(window->documents().sessions().size(), 2)
        << "b was opened (TovixSyntaxCheckOpenfile)";
    ASSERT_NE(list(), nullptr);
    // The list window is built when errors arrive, but it stays hidden until asked for.
    EXPECT_FALSE(list()->isVisible());
    ASSERT_EQ(list()->rowCount(), 2);
    ResultModel &rows = list()->list()->rows();
    // The columns are the line, the short text, the message and the path.
    EXPECT_EQ(rows.cell(0, 0), "2");
    EXPECT_EQ(rows.cell(0, 1), "bogus"); // the short text
    EXPECT_EQ(rows.cell(0, 2), "Unknown");
    EXPECT_EQ(rows.cell(0, 3), a);
    EXPECT_EQ(rows.cell(1, 3), b);
    EXPECT_EQ(list()->rows()[0].position, -2);

    EditorView *va = sa->primaryView();
    ScriptSession *sb = window->documents().sessions().at(1);
    EditorView *vb = sb->primaryView();
    ASSERT_EQ(va->errors().runtimeErrors().size(), 1u);
    EXPECT_EQ(vb->errors().runtimeErrors().size(), 1u);
    EXPECT_TRUE(va->markersAtLine(1) & (1 << kErrorMarker));
    // The underline goes on the script reported last (b), on its "wrong".
    const long wrong = vb->lineStart(1);
    EXPECT_NE(vb->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, kErrorIndicator, wrong),
              0);
    EXPECT_EQ(window->frame().documents()->tabColour(vb), DocumentTabs::errorColour());
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"syntaxerror_5"));

    // Button 218 shows the list; a double click on a row goes to its line.
    window->frame().captionBar()->button()->click();
    EXPECT_TRUE(list()->isVisible());
    emit list()->list()->rowActivated(0);
    EXPECT_EQ(window->documents().activeView(), va);
    EXPECT_EQ(va->caretLine(), 1);
    list()->close();

    // A second run with the same error: one row, two entries.
    Report(json::array(
        {{{"path", a.toStdString()}, {"line", 2}, {"message", "Unknown"}, {"short", "bogus"}}}));
    // The list holds three entries, but the repeated error is merged into an existing row, so
    // there are still two rows.
    EXPECT_EQ(errors().size(), 3u);
    EXPECT_EQ(list()->rowCount(), 2);
}

TEST_F(RuntimeSyntaxTest, ARowOfAScriptNotOpenOpensItAtItsLine)
{
    settings.WriteSetting(core::setting::kTovixSyntaxCheckOpenfile, 0u);
    const QString c = WriteFile("c.txt", "\xEF\xBB\xBFone\r\ntwo\r\nthree");
    StartRuntime({});
    Report(json::array(
        {{{"path", c.toStdString()}, {"line", 3}, {"message", "M"}, {"short", "three"}}}));
    EXPECT_TRUE(window->documents().sessions().isEmpty()) << "opening is off";
    ASSERT_NE(list(), nullptr);
    emit list()->list()->rowActivated(0);
    ASSERT_EQ(window->documents().sessions().size(), 1);
    EXPECT_EQ(window->documents().activeView()->caretLine(), 2);
}

TEST_F(RuntimeSyntaxTest, QueriesAnswerFromTheOpenScripts)
{
    // The literal is split because "\xBF" followed directly by "first" would read the 'f' as part
    // of the hex escape.
    const QString a = WriteFile("q.txt", "\xEF\xBB\xBF"
                                         "first\r\nlast line \t ");
    ASSERT_NE(window->documents().OpenDocumentFile(a), nullptr);
    StartRuntime({});
    // quotedQuotes wraps the path in literal double quotes before encoding it, to check that the
    // queries strip them.
    const std::string quoted = json(a.toStdString()).dump();
    const std::string quotedQuotes = json('"' + a.toStdString() + '"').dump();
    struct Case
    {
        std::string command;
        std::string answer;
    } cases[] = {
        {"query-open " + quoted, "1"},
        {"query-open " + quotedQuotes, "1"},
        {"query-open /nowhere/x.txt", "0"},
        {"query-line " + quoted + " 0", "0 \"\""},
        {"query-line " + quoted + " 2", "1 \"last line\""},
        {"query-line " + quoted + " 3", "0 \"\""},
        {"query-line " + quoted + " 1000000000", "0 \"\""},
        {"query-line " + quoted + " -5", "0 \"\""},
        {"query-line /nowhere/x.txt 1", "0 \"\""},
        {"open-script " + quoted, "1"},
    };
    for (const Case &c : cases) {
        const auto answer = m_sim.Command(c.command);
        ASSERT_TRUE(answer.ok) << c.command << ": " << answer.rest;
        EXPECT_EQ(answer.rest, c.answer) << c.command;
    }
    // open-script on the already open file added no session.
    EXPECT_EQ(window->documents().sessions().size(), 1);

    // Switched off: every query answers 0, Init still makes the hidden list, the finish
    // changes nothing.
    settings.WriteSetting(core::setting::kTovixSyntaxCheck, 0u);
    for (const std::string &command : {"query-open " + quoted, "query-line " + quoted + " 1",
                                       std::string("open-script /nowhere/y.txt")}) {
        const auto answer = m_sim.Command(command);
        // rfind("0", 0) == 0 checks that the answer starts with "0".
        EXPECT_TRUE(answer.ok && answer.rest.rfind("0", 0) == 0) << command << answer.rest;
    }
    Report(
        json::array({{{"path", a.toStdString()}, {"line", 1}, {"message", "M"}, {"short", "S"}}}));
    EXPECT_TRUE(errors().empty());
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_FALSE(window->frame().hasSyntaxMessage());
}

TEST_F(RuntimeSyntaxTest, BadReportsMakeRowsNotCrashes)
{
    const QString a = WriteFile("bad.txt", "\xEF\xBB\xBFone\r\ntwo");
    ScriptSession *s = window->documents().OpenDocumentFile(a);
    ASSERT_NE(s, nullptr);
    settings.WriteSetting(core::setting::kTovixSyntaxCheckOpenfile, 0u);
    StartRuntime({});
    // The path is 405 characters long. It is expected back cut to 255.
    const std::string longPath = "/" + std::string(400, 'p') + ".txt";
    Report(
        json::array({
            {{"path", a.toStdString()},
             {"line", 0},
             {"message", std::string(2000, 'm')},
             {"short", "x"}},
            {{"path", a.toStdString()}, {"line", 1000000000}, {"message", "far"}, {"short", "x"}},
            {{"path", longPath},
             {"line", 1},
             {"message", "long path"},
             {"short", std::string(300, 's')}},
            {{"line", 1}},
            "not an object",
        }),
        4);
    ASSERT_EQ(errors().size(), 4u);
    EXPECT_EQ(errors().entries()[0].message.size(), 499u) << "cut at its field";
    EXPECT_EQ(errors().entries()[2].path.size(), 255u);
    EXPECT_EQ(list()->rowCount(), 4);

    // The 1001st error of a full list is refused.
    json many = json::array();
    // The list already holds 4 entries. All 1000 new errors are sent, but the size stops at 1000,
    // so the last 4 are refused.
    for (int i = 0; i < 1000; ++i)
        many.push_back(
            {{"path", "/x/many.txt"}, {"line", i + 1}, {"message", "m"}, {"short", "s"}});
    Report(many, 1000);
    EXPECT_EQ(errors().size(), 1000u);
}

TEST_F(RuntimeSyntaxTest, EditingClosingAndActivatingDropEntries)
{
    settings.WriteSetting(core::setting::kBackupfiles, 0u);
    const QString a = WriteFile("e.txt", "\xEF\xBB\xBFone\r\ntwo\r\nthree\r\nfour");
    ScriptSession *s = window->documents().OpenDocumentFile(a);
    ASSERT_NE(s, nullptr);
    EditorView *v = s->primaryView();
    StartRuntime({});
    json report = json::array();
    for (int line : {2, 3, 4})
        report.push_back(
            {{"path", a.toStdString()}, {"line", line}, {"message", "m"}, {"short", "x"}});
    Report(report);
    ASSERT_EQ(v->errors().runtimeErrors().size(), 3u);

    // Typing on line 4 drops its entry, in the view and in the frame's list.
    v->setFocus();
    v->GotoLine(4);
    QTest::keyClick(v, Qt::Key_A);
    // The typed key drops exactly one entry, both in the view and in the frame's list.
    EXPECT_EQ(v->errors().runtimeErrors().size(), 2u);
    EXPECT_EQ(errors().size(), 2u);
    // Enter on line 2 changes the line count: line 3 and later go too.
    v->GotoLine(3);
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(v->errors().runtimeErrors().size(), 1u);
    EXPECT_EQ(errors().size(), 1u);

    // Activation clears the rest.
    QTest::keyClick(v, Qt::Key_F9);
    EXPECT_TRUE(errors().empty());

    // Closing the script drops its entries.
    Report(report);
    ASSERT_EQ(errors().size(), 3u);
    PromptRecorder prompts;
    // Closing the modified view asks whether to save it; No discards the edits.
    prompts.answers = {PromptAnswer::No};
    window->documents().closeView(v);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the view goes
    // The entries are checked only after the deferred deletion of the view has run.
    EXPECT_TRUE(errors().empty());
}

} // namespace
} // namespace tovix::shell::test
