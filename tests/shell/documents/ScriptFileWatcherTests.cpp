// The file saved is the file opened: a save asks when the file on disk is no longer the one
// read or last saved (a swapped link, another program's change), the open scripts notice
// changes and deletions made behind the editor, and Save As never puts two documents on
// one file. Real files, the real editor window, real key events for typing and saving.
#include "ShellFixture.h"

#include "core/DocumentOpening.h"
#include "core/UiText.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptFileWatcher.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/DocumentTabs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cstdio>

namespace tovix::shell::test {
namespace {

// Writes bytes to a new file and renames it over path, as editors that save atomically do:
// the path then names a new file (a new inode).
void replaceAtomically(const QString &path, const QByteArray &bytes)
{
    const QString temp = path + QStringLiteral(".new");
    writeBytes(temp, bytes);
    ASSERT_EQ(std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()),
              0);
}

QString disk(const char *key, const QString &path)
{
    return core::formatWithString(core::UiText(QString::fromLatin1(key)),
                                  QDir::toNativeSeparators(path));
}

class DiskChangeTest : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        settings.WriteSetting(core::setting::kBackupfiles, 0u);
    }
    ScriptSession *open(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        writeBytes(path, bytes);
        ScriptSession *s = window->documents().OpenDocumentFile(path);
        EXPECT_NE(s, nullptr);
        return s;
    }
    // Types at the end of the script and saves with Ctrl+S, the user's keys.
    static void typeAndSave(EditorView *v, const char *typed)
    {
        v->setFocus();
        v->moveCaretTo(v->textLength());
        QTest::keyClicks(v, typed);
        QTest::keyClick(v, Qt::Key_S, Qt::ControlModifier);
    }
    // Lets the watcher see what happened on disk: its events and its settling time.
    static void settle() { QTest::qWait(ScriptFileWatcher::kSettleMs * 3); }
};

// The link the script was opened through is pointed at another file: the save asks, and
// Cancel (the default) writes nothing anywhere.
TEST_F(DiskChangeTest, SwappedLinkThenSaveAsksAndCancelWritesNothing)
{
    const QString a = dir.filePath("a.txt"), b = dir.filePath("b.txt");
    const QString link = dir.filePath("sym.txt");
    writeBytes(a, "Set V[a] 1\r\n");
    writeBytes(b, "Set V[other] 2\r\n");
    ASSERT_TRUE(QFile::link(a, link));
    settings.WriteSetting(core::setting::kBackupfiles, 1u); // a save would take a backup
    PromptRecorder prompts;
    ScriptSession *s = window->documents().OpenDocumentFile(link);
    ASSERT_NE(s, nullptr);

    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(b, link));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    prompts.answers = {PromptAnswer::Cancel};
    typeAndSave(s->primaryView(), "x");

    ASSERT_EQ(prompts.requests.size(), 1u);
    EXPECT_EQ(prompts.requests[0].text,
              disk("file_replaced_on_disk_save", s->document().filePath()));
    EXPECT_EQ(prompts.requests[0].yesText, "Overwrite");
    EXPECT_EQ(prompts.requests[0].noText, "Reload");
    EXPECT_EQ(prompts.requests[0].defaultAnswer, PromptAnswer::Cancel);
    EXPECT_EQ(readBytes(b), "Set V[other] 2\r\n") << "the swapped-in file is untouched";
    EXPECT_EQ(readBytes(a), "Set V[a] 1\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << "no backup, no new file";
    EXPECT_TRUE(s->document().isModified());
    EXPECT_TRUE(s->document().title().endsWith(u'*'));

    // Asked again, Overwrite writes the editor's text to the file the name reaches now.
    prompts.answers = {PromptAnswer::Yes};
    EXPECT_EQ(window->documents().save(s), core::SaveOutcome::Saved);
    EXPECT_EQ(prompts.requests.size(), 2u);
    EXPECT_EQ(readBytes(b), "Set V[a] 1\r\nx");
    EXPECT_EQ(window->documents().save(s), core::SaveOutcome::Saved) << "no question once saved";
    EXPECT_EQ(prompts.requests.size(), 2u);
}

// Another program rewrote the file with the very same bytes (a new file under the name, a
// new time): nothing was lost on disk, so nothing is asked.
TEST_F(DiskChangeTest, SameBytesInANewFileDoNotAsk)
{
    PromptRecorder prompts;
    ScriptSession *s = open("same.txt", "Set V[a] 1\r\n");
    ASSERT_NE(s, nullptr);
    const QString path = s->document().filePath();
    const auto before = s->document().diskStamp().identity.fileId;
    replaceAtomically(path, "Set V[a] 1\r\n");
    ASSERT_NE(core::FileIdentityOf(path).fileId, before) << "the test needs a new inode";
    settle();
    typeAndSave(s->primaryView(), "y");
    EXPECT_TRUE(prompts.requests.empty());
    EXPECT_EQ(readBytes(path), "Set V[a] 1\r\ny");
    EXPECT_FALSE(s->document().isModified());
}

// The save's question answered with Reload takes the file's text as one step of the undo
// history, writes nothing, and the undo brings the editor's text back.
TEST_F(DiskChangeTest, ReloadIsOneUndoStepAndWritesNothing)
{
    PromptRecorder prompts;
    ScriptSession *s = open("r.txt", "L1\r\n");
    ASSERT_NE(s, nullptr);
    EditorView *v = s->primaryView();
    v->moveCaretTo(v->textLength());
    QTest::keyClicks(v, "mine");
    const QString path = s->document().filePath();
    writeBytes(path, "L2\r\n", QIODevice::Append); // the same file, more bytes
    settle();
    EXPECT_TRUE(prompts.requests.empty()) << "edits in the editor: the watcher only marks";
    EXPECT_TRUE(window->documents().fileWatcher().isMarked(s));
    EXPECT_EQ(window->frame().captionBar()->text(), disk("file_changed_on_disk_marked", path));

    prompts.answers = {PromptAnswer::No}; // Reload
    QTest::keyClick(v, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompts.requests.size(), 1u);
    EXPECT_EQ(prompts.requests[0].text, disk("file_changed_on_disk_save", path));
    EXPECT_EQ(v->text(), "L1\rL2\r");
    EXPECT_EQ(readBytes(path), "L1\r\nL2\r\n");
    EXPECT_FALSE(s->document().isModified());
    EXPECT_FALSE(s->document().title().endsWith(u'*'));
    settle();
    EXPECT_FALSE(window->documents().fileWatcher().isMarked(s)) << "reloaded: the mark goes";

    QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v->text(), "L1\rmine") << "one undo step back to the editor's text";
    EXPECT_TRUE(s->document().isModified()) << "the editor's text is not on disk";
    EXPECT_TRUE(s->document().title().endsWith(u'*'));
    QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v->text(), "L1\r");
}

// Undo back past a save leaves the file's text: the script is modified again, so that
// closing asks and the watcher does not take it for a script without edits.
TEST_F(DiskChangeTest, UndoPastASaveMakesTheScriptModifiedAgain)
{
    PromptRecorder prompts;
    ScriptSession *s = open("u.txt", "L1\r\n");
    ASSERT_NE(s, nullptr);
    typeAndSave(s->primaryView(), "x");
    ASSERT_FALSE(s->document().isModified());
    QTest::keyClick(s->primaryView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s->primaryView()->text(), "L1\r");
    EXPECT_TRUE(s->document().isModified());
    EXPECT_TRUE(s->document().title().endsWith(u'*'));
}

// A script without edits changed several times in a row by another program: one question,
// and Yes reloads the last state. Another change after that asks again, once.
TEST_F(DiskChangeTest, ChangesWithoutEditsReloadAfterOneQuestion)
{
    PromptRecorder prompts;
    ScriptSession *s = open("w.txt", "A\r\n");
    ASSERT_NE(s, nullptr);
    const QString path = s->document().filePath();
    prompts.answers = {PromptAnswer::Yes};
    writeBytes(path, "B\r\n", QIODevice::Append);
    writeBytes(path, "C\r\n", QIODevice::Append);
    replaceAtomically(path, "A\r\nB\r\nC\r\nD\r\n");
    writeBytes(path, "E\r\n", QIODevice::Append);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.requests.empty(); }, 5000));
    settle();
    ASSERT_EQ(prompts.requests.size(), 1u);
    EXPECT_EQ(prompts.requests[0].text, disk("file_changed_on_disk_reload", path));
    EXPECT_EQ(prompts.requests[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(s->primaryView()->text(), "A\rB\rC\rD\rE\r");
    EXPECT_FALSE(s->document().isModified());

    // No keeps the editor's text, marks the tab and asks no more about this file.
    prompts.answers = {PromptAnswer::No};
    writeBytes(path, "F\r\n", QIODevice::Append);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.requests.size() == 2; }, 5000));
    writeBytes(path, "G\r\n", QIODevice::Append);
    settle();
    EXPECT_EQ(prompts.requests.size(), 2u);
    EXPECT_EQ(s->primaryView()->text(), "A\rB\rC\rD\rE\r");
    EXPECT_TRUE(window->documents().fileWatcher().isMarked(s));
    DocumentTabs *tabs = window->frame().documents();
    EXPECT_FALSE(tabs->tabIcon(tabs->indexOf(s->primaryView())).isNull());
}

// A script deleted on disk keeps its text, counts as modified so that closing asks, and
// the caption bar says what happened; nothing asks while it happens.
TEST_F(DiskChangeTest, DeletedFileKeepsItsTextAndSaysSo)
{
    PromptRecorder prompts;
    ScriptSession *s = open("gone.txt", "Set V[a] 1\r\n");
    ASSERT_NE(s, nullptr);
    const QString path = s->document().filePath();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->frame().captionBar()->text() == disk("file_deleted_on_disk", path); },
        5000));
    EXPECT_TRUE(prompts.requests.empty());
    EXPECT_EQ(s->primaryView()->text(), "Set V[a] 1\r");
    EXPECT_TRUE(s->document().isModified());
    EXPECT_TRUE(s->document().title().endsWith(u'*'));

    prompts.answers = {PromptAnswer::Cancel};
    EXPECT_FALSE(window->documents().closeView(s->primaryView())) << "closing asks to save";
    ASSERT_EQ(prompts.requests.size(), 1u);
    EXPECT_EQ(window->documents().save(s), core::SaveOutcome::Saved) << "saving writes it anew";
    EXPECT_EQ(readBytes(path), "Set V[a] 1\r\n");
}

// Save As onto a file another tab holds, by its name or through a link to it, is refused
// with a message, and both files stay as they are.
TEST_F(DiskChangeTest, SaveAsOntoAFileOpenInAnotherTabIsRefused)
{
    PromptRecorder prompts;
    ScriptSession *a = open("a.txt", "Set V[a] 1\r\n");
    ASSERT_NE(a, nullptr);
    const QString link = dir.filePath("link.txt");
    ASSERT_TRUE(QFile::link(a->document().filePath(), link));
    ScriptSession *b = window->documents().newDocument();
    b->primaryView()->setText("Set V[b] 2");
    for (const QString &target : {a->document().filePath(), link}) {
        SCOPED_TRACE(target.toStdString());
        prompts.requests.clear();
        window->documents().saveAsDialog = [&](const core::SaveAsRequest &) {
            return std::optional<core::SaveAsChoice>({target, 1});
        };
        EXPECT_EQ(window->documents().saveAs(b), core::SaveOutcome::Cancelled);
        ASSERT_EQ(prompts.requests.size(), 1u);
        EXPECT_EQ(prompts.requests[0].text, disk("saveas_file_open_elsewhere", target));
        EXPECT_EQ(readBytes(a->document().filePath()), "Set V[a] 1\r\n");
        EXPECT_FALSE(b->document().hasFile());
    }
    // Save As of a script onto its own file is an ordinary save.
    window->documents().saveAsDialog = [&](const core::SaveAsRequest &) {
        return std::optional<core::SaveAsChoice>({a->document().filePath(), 1});
    };
    prompts.requests.clear();
    EXPECT_EQ(window->documents().saveAs(a), core::SaveOutcome::Saved);
    EXPECT_TRUE(prompts.requests.empty());
}

} // namespace
} // namespace tovix::shell::test
