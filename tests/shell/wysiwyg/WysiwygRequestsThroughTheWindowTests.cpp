// The runtime's WYSIWYG requests sent by the real simulator to the editor's message
// window (its own thread), carried out in the real views on the GUI thread: paths in the
// runtime's spellings, the edits with their results, the undo groups across two scripts,
// the end of the mode asked by the runtime, and the diagnostic window's log.
#include "RuntimeFixture.h"

#include "core/UiText.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/wysiwyg/WysiwygDiagnostics.h"
#include "shell/wysiwyg/WysiwygFeature.h"

#include "core/DocumentOpening.h"

#include <QDir>
#include <QRegularExpression>

namespace tovix::shell::test {
namespace {

class WysiwygRequestTest : public RuntimeTest
{
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        StartRuntime({});
        ASSERT_TRUE(window->wysiwyg().SetWysiwygMode(true)) << m_sim.Record();
    }
    ScriptSession *Open(const QString &name, const QByteArray &text)
    {
        return window->documents().OpenDocumentFile(WriteFile(name, text));
    }
    // The runtime's request for the script at path (as the runtime spells it), with text
    // in the data area; the message window's result, or -1 when the simulator failed.
    long long Request(int request, long long argument, const QString &path,
                      const QString &text = QString())
    {
        block().setWysiwygScriptPath(path.toStdU16String());
        block().setDataText(text.toStdU16String());
        const tovix::testing::SimAnswer a =
            m_sim.Command("send wysiwyg MsgGuideWysiwygRequest " + std::to_string(request) + " " +
                          std::to_string(argument));
        return a.ok ? std::stoll(a.rest) : -1;
    }
    static QString TextOf(ScriptSession *s) { return s->primaryView()->text(); }
};

// The path as the runtime may write it: backslashes, or yen signs, or doubled backslashes.
QString RuntimeSpelling(QString path, QStringView separator)
{
    path.replace(u'/', separator.toString());
    return path;
}

TEST_F(WysiwygRequestTest, EditsFindTheScriptInEveryPathSpellingAndRefuseBadLines)
{
    ScriptSession *a = Open("a.txt", "L1\r\nL2\r\nL3");
    ASSERT_NE(a, nullptr);
    const QString path = a->document().filePath();
    EXPECT_EQ(Request(1, 0, RuntimeSpelling(path, u"\u00a5")), 1) << "yen signs";
    EXPECT_EQ(Request(1, 0, RuntimeSpelling(path, u"\\\\")), 1) << "doubled backslashes";
    EXPECT_EQ(Request(1, 0, u'"' + RuntimeSpelling(path, u"\\") + u'"'), 1) << "quoted";
    EXPECT_EQ(Request(1, 0, path + QStringLiteral(".not")), 0);

    EXPECT_EQ(Request(5, 1, RuntimeSpelling(path, u"\u00a5"), "Pos (1,1)"), 1);
    EXPECT_EQ(TextOf(a), QStringLiteral("Pos (1,1)\rL1\rL2\rL3")) << "inserted as line 1";
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"statustext_33") + " 1");
    EXPECT_EQ(Request(7, 4, path), 1);
    EXPECT_EQ(TextOf(a), QStringLiteral("Pos (1,1)\rL1\rL2")) << "the last line, no empty line";
    EXPECT_EQ(Request(2, 2, path), 1);
    EXPECT_EQ(block().dataText(), u"L1");
    for (long long bad : {0LL, 4LL, 1LL << 31})
        EXPECT_EQ(Request(3, bad, path, "X"), 0) << bad;
    EXPECT_EQ(Request(3, 1, path + QStringLiteral(".not"), "X"), 0);
    EXPECT_EQ(TextOf(a), QStringLiteral("Pos (1,1)\rL1\rL2")) << "bad requests change nothing";
    EXPECT_TRUE(a->primaryView()->isReadOnly());
}

// Another program appended a line to the script: the runtime's edits are refused (answer
// 0, no question inside the request), the caption bar says why, and the line on disk stays.
TEST_F(WysiwygRequestTest, EditsOfAScriptChangedOnDiskAreRefused)
{
    PromptRecorder prompts; // the watcher may ask about reloading meanwhile: answered No
    prompts.answers.assign(4, PromptAnswer::No);
    ScriptSession *a = Open("a.txt", "L1\r\nL2");
    ASSERT_NE(a, nullptr);
    const QString path = a->document().filePath();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write("\r\nAppended"), 10);
    file.close();

    const QString why = core::formatWithString(
        core::UiText(u"runtime_edit_refused_changed_on_disk"), QDir::toNativeSeparators(path));
    for (const auto &[request, line] : {std::pair{3, 1}, {4, 0}, {5, 1}, {7, 2}}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(Request(request, line, path, "Pos (1,1)"), 0);
        EXPECT_EQ(window->frame().captionBar()->text(), why);
    }
    EXPECT_EQ(TextOf(a), QStringLiteral("L1\rL2"));
    EXPECT_EQ(ReadFile(path), QByteArray("L1\r\nL2\r\nAppended"));
    for (const PromptRequest &r : prompts.requests)
        EXPECT_NE(r.buttons, PromptButtons::YesNoCancel) << "the save's question was not asked";
}

// Each undo takes back one whole gesture, the last first, in every script it touched; the
// runtime need not click between them. Past the first gesture of the mode undo answers 0.
TEST_F(WysiwygRequestTest, UndoTakesBackOneGestureAtATimeInEveryScriptItTouched)
{
    ScriptSession *a = Open("a.txt", "A1");
    ScriptSession *b = Open("b.txt", "B1");
    ASSERT_TRUE(a && b);
    const QString pa = a->document().filePath(), pb = b->document().filePath();
    // Gesture 1 edits both scripts, gesture 2 edits a twice.
    EXPECT_EQ(Request(10, 0, pa), 1);
    EXPECT_EQ(Request(3, 1, pa, "A1 moved"), 1);
    EXPECT_EQ(Request(3, 1, pb, "B1 moved"), 1);
    EXPECT_EQ(Request(10, 0, pa), 1);
    EXPECT_EQ(Request(4, 0, pa, "A2"), 1);
    EXPECT_EQ(Request(4, 0, pa, "A3"), 1);
    ASSERT_EQ(TextOf(a), QStringLiteral("A1 moved\rA2\rA3"));

    EXPECT_EQ(Request(6, 1, pa), 1);
    EXPECT_EQ(TextOf(a), QStringLiteral("A1 moved"));
    EXPECT_EQ(TextOf(b), QStringLiteral("B1 moved"));
    EXPECT_TRUE(a->primaryView()->isReadOnly()) << "lifted for the undo only";
    EXPECT_EQ(Request(6, 1, pa), 1);
    EXPECT_EQ(TextOf(a), QStringLiteral("A1"));
    EXPECT_EQ(TextOf(b), QStringLiteral("B1"));
    EXPECT_EQ(Request(6, 1, pa), 0);
    EXPECT_EQ(TextOf(a), QStringLiteral("A1"));
    EXPECT_EQ(Request(6, 2, pa), 1);
    EXPECT_EQ(TextOf(a), QStringLiteral("A1 moved"));
    EXPECT_EQ(TextOf(b), QStringLiteral("B1 moved"));
    EXPECT_EQ(Request(6, 3, pa), 0);
}

TEST_F(WysiwygRequestTest, TheRuntimeEndsTheModeAndTheDiagnosticWindowLogsTheRequests)
{
    ScriptSession *a = Open("a.txt", "A1");
    ASSERT_NE(a, nullptr);
    const QString path = a->document().filePath();
    window->frame().commands().trigger(cmd::WysiwygDebugMode);
    WysiwygDiagnostics *log = window->wysiwyg().diagnostics().window();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(Request(7, 1, path + QStringLiteral(".not")), 0);
    EXPECT_EQ(Request(12, 0, path), 0);
    EXPECT_EQ(Request(99, 0, path), 2);
    ASSERT_TRUE(tovix::testing::WaitUntil([&] { return log->logText().count(u'\n') >= 4; }))
        << log->logText().toStdString();
    const QString text = log->logText();
    EXPECT_TRUE(
        text.contains(QStringLiteral("  Msg imsgGuideWysiwygRequest, wparam:7, script_path:")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("File not open in scripteditor")))
        << text.toStdString();
    // Each line starts with the time, "%H:%M" and two blanks.
    const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d  \\S"));
    for (const QString &line : text.split(u'\n'))
        EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();

    EXPECT_EQ(Request(8, 0, path), 1);
    EXPECT_FALSE(window->wysiwyg().isOn());
    EXPECT_FALSE(a->primaryView()->isReadOnly());
    EXPECT_EQ(window->frame().captionBar()->text(), QStringLiteral("Wysiwig mode deactivated"));
    EXPECT_EQ(window->wysiwyg().diagnostics().window(), nullptr) << "goes with the mode";
    EXPECT_NE(m_sim.Record().find("wysiwyg 0 1"), std::string::npos) << "the runtime is told";
}

} // namespace
} // namespace tovix::shell::test
