// Saving in ANSI never drops characters unasked: text pasted with real keys into the real
// editor that its code page cannot hold brings up the question, and each answer leaves the
// file, the script's encoding and the "*" as it says.
#include "ShellFixture.h"

#include "core/UiText.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/link/EditorLink.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTest>

namespace tovix::shell::test {
namespace {

class LossySaveTest : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        settings.WriteSetting(core::setting::kBackupfiles, 0u);
        settings.WriteSetting(core::setting::kAnsiCodePage, 1252u);
    }

    // Opens the file and pastes "中文 Ω" before the closing quote of its first line with
    // Ctrl+V.
    ScriptSession *openAndPaste(const QString &path)
    {
        ScriptSession *session = window->documents().OpenDocumentFile(path);
        if (!session)
            return nullptr;
        EditorView *view = session->primaryView();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_End);
        QTest::keyClick(view, Qt::Key_Left);
        QApplication::clipboard()->setText(QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87 \xCE\xA9"));
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        return session;
    }

    static bool starred(ScriptSession *session)
    {
        return session->document().title().contains(u'*');
    }
};

const QByteArray kAnsiFile("Title \"\xE4\"\r\nendif\r\n"); // code page 1252

TEST_F(LossySaveTest, PastedCharactersTheCodePageCannotHoldAskBeforeSaving)
{
    struct Case
    {
        const char *name;
        PromptAnswer answer;
        core::SaveOutcome outcome;
        QByteArray onDisk; // empty: the file as it was
        core::ScriptEncoding encoding;
        bool starredAfter;
    };
    const Case cases[] = {
        {"Save as UTF-8", PromptAnswer::Yes, core::SaveOutcome::Saved,
         QByteArray("\xEF\xBB\xBFTitle \"\xC3\xA4\xE4\xB8\xAD\xE6\x96\x87 \xCE\xA9\"\r\nendif\r\n"),
         core::ScriptEncoding::Utf8, false},
        {"Save as ANSI anyway", PromptAnswer::No, core::SaveOutcome::Saved,
         QByteArray("Title \"\xE4?? ?\"\r\nendif\r\n"), core::ScriptEncoding::Ansi, false},
        {"Cancel", PromptAnswer::Cancel, core::SaveOutcome::Cancelled, QByteArray(),
         core::ScriptEncoding::Ansi, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("ansi%1.txt").arg(++n));
        writeBytes(path, kAnsiFile);
        ScriptSession *session = openAndPaste(path);
        ASSERT_TRUE(session);
        ASSERT_TRUE(session->text().contains(QString::fromUtf8("\xCE\xA9")));
        ASSERT_TRUE(starred(session));

        PromptRecorder prompts;
        prompts.answers = {c.answer};
        EXPECT_EQ(window->documents().save(session), c.outcome);
        ASSERT_EQ(prompts.requests.size(), 1u);
        const PromptRequest &asked = prompts.requests[0];
        EXPECT_EQ(asked.buttons, PromptButtons::YesNoCancel);
        EXPECT_EQ(asked.yesText, u"Save as UTF-8"_qs);
        EXPECT_EQ(asked.noText, u"Save as ANSI anyway"_qs);
        EXPECT_EQ(asked.defaultAnswer, PromptAnswer::Yes);
        // It names the code page, how many characters go and which.
        for (const QString &part :
             {u"1252"_qs, u" 3 "_qs, QString::fromUtf8("\xE4\xB8\xAD, \xE6\x96\x87, \xCE\xA9")})
            EXPECT_TRUE(asked.text.contains(part)) << asked.text.toStdString();

        EXPECT_EQ(readBytes(path), c.onDisk.isEmpty() ? kAnsiFile : c.onDisk);
        EXPECT_EQ(session->document().encoding(), c.encoding);
        EXPECT_EQ(starred(session), c.starredAfter);
        EXPECT_EQ(session->primaryView()->isModified(), c.starredAfter);
        EXPECT_EQ(session->document().isModified(), c.starredAfter);
    }
}

// "Always ANSI" asks at every save that would lose characters, of UTF-8 scripts too; text
// that fits is saved without a word. Where the runtime reports a non-Unicode SAP system,
// "Save as ANSI anyway" is the default button.
TEST_F(LossySaveTest, AlwaysAnsiAsksAtEachLossySaveAndTheRuntimeRuleChoosesTheDefault)
{
    settings.WriteSetting(core::setting::kFilesaveEncoding, 2u);
    const QString path = dir.filePath(u"utf8.txt"_qs);
    writeBytes(path, QByteArray("\xEF\xBB\xBFTitle \"\xC3\xA4\"\r\nendif\r\n"));
    ScriptSession *session = openAndPaste(path);
    ASSERT_TRUE(session);
    {
        PromptRecorder prompts;
        prompts.answers = {PromptAnswer::No};
        EXPECT_EQ(window->documents().save(session), core::SaveOutcome::Saved);
        ASSERT_EQ(prompts.requests.size(), 1u);
        EXPECT_EQ(prompts.requests[0].defaultAnswer, PromptAnswer::Yes); // no runtime
    }
    EXPECT_EQ(readBytes(path), QByteArray("Title \"\xE4?? ?\"\r\nendif\r\n"));
    // The text still holds the characters: the next save asks again.
    EXPECT_TRUE(session->text().contains(QString::fromUtf8("\xCE\xA9")));
    // A runtime on a non-Unicode system comes up beside the window's link.
    tovix::testing::SimProcess sim;
    ASSERT_TRUE(sim.Start({{"ansiTexts", true}}, m_ns)) << sim.error();
    ASSERT_EQ(window->link().systemIsNonUnicode(), std::optional<bool>(true));
    {
        PromptRecorder prompts;
        prompts.answers = {PromptAnswer::Yes};
        EXPECT_EQ(window->documents().save(session), core::SaveOutcome::Saved);
        ASSERT_EQ(prompts.requests.size(), 1u);
        EXPECT_EQ(prompts.requests[0].defaultAnswer, PromptAnswer::No);
    }
    EXPECT_EQ(
        readBytes(path),
        QByteArray("\xEF\xBB\xBFTitle \"\xC3\xA4\xE4\xB8\xAD\xE6\x96\x87 \xCE\xA9\"\r\nendif\r\n"));
    EXPECT_EQ(session->document().encoding(), core::ScriptEncoding::Utf8);
    sim.Kill();

    // Text the code page holds: no question.
    ScriptSession *plain = window->documents().newDocument();
    plain->primaryView()->setText(QString::fromUtf8("Title \"\xC3\xA4\"\r"));
    const QString plainPath = dir.filePath(u"plain.txt"_qs);
    window->documents().saveAsDialog = [&](const core::SaveAsRequest &) {
        return std::optional<core::SaveAsChoice>({plainPath, 1});
    };
    PromptRecorder none;
    EXPECT_EQ(window->documents().save(plain), core::SaveOutcome::Saved);
    EXPECT_TRUE(none.requests.empty());
    EXPECT_EQ(readBytes(plainPath), QByteArray("Title \"\xE4\"\r\n"));
}

// The first save of a new script goes through Save As and then Save: a loss accepted in
// Save As is not asked about twice, and Cancel there writes nothing and keeps the "*".
TEST_F(LossySaveTest, FirstSaveOfANewScriptAsksOnce)
{
    const QString path = dir.filePath(u"new.txt"_qs);
    window->documents().saveAsDialog = [&](const core::SaveAsRequest &) {
        return std::optional<core::SaveAsChoice>({path, 2}); // "ANSI" of the first list
    };
    ScriptSession *session = window->documents().newDocument();
    session->primaryView()->setFocus();
    QTest::keyClicks(session->primaryView(), u"Title "_qs);
    QApplication::clipboard()->setText(QString::fromUtf8("\xCE\xA9"));
    QTest::keyClick(session->primaryView(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(starred(session));
    {
        PromptRecorder prompts;
        prompts.answers = {PromptAnswer::Cancel};
        EXPECT_EQ(window->documents().save(session), core::SaveOutcome::Cancelled);
        EXPECT_EQ(prompts.requests.size(), 1u);
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(starred(session));
    EXPECT_FALSE(session->document().hasFile());
    {
        PromptRecorder prompts;
        prompts.answers = {PromptAnswer::No};
        EXPECT_EQ(window->documents().save(session), core::SaveOutcome::Saved);
        EXPECT_EQ(prompts.requests.size(), 1u) << "asked once for both writes";
    }
    EXPECT_EQ(readBytes(path), QByteArray("Title ?"));
    EXPECT_FALSE(starred(session));
}

} // namespace
} // namespace tovix::shell::test
