// The UI-log merge in a real editor window, asked for by the simulator's message (a real
// process) with the log on the clipboard: inserting into open scripts and files, new files,
// text already there, replacing, folders that cannot be made, a script that does not
// decode, a log without blocks.
#include "RuntimeFixture.h"

#include "core/UiText.h"
#include "shell/base/ResultListView.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/runtime/DialogUIlog.h"
#include "shell/runtime/RuntimeFeatures.h"
#include "shell/runtime/UiLogMerge.h"

#include "core/DocumentOpening.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

namespace tovix::shell::test {
namespace {

class UiLogTest : public RuntimeTest
{
protected:
    UiLogMerge &merge() { return window->runtime().uiLog(); }
    static std::string dump(const QList<QStringList> &rows)
    {
        std::string out;
        for (const QStringList &r : rows)
            out += r.join(" : ").toStdString() + "\n";
        return out;
    }
    QList<QStringList> rows()
    {
        return merge().report() ? merge().report()->list()->displayedRows() : QList<QStringList>{};
    }
    // Merges log and waits for the end.
    void Merge(const std::string &log)
    {
        QSignalSpy merged(&merge(), &UiLogMerge::merged);
        merge().MergeUiLog(QString::fromStdString(log));
        ASSERT_TRUE(tovix::testing::WaitUntil([&] { return merged.count() == 1; }));
    }
    std::string folder() const { return dir.path().toStdString(); }
};

TEST_F(UiLogTest, TheRuntimesMessageMergesTheClipboard)
{
    settings.WriteSetting(core::setting::kBackupfiles, 0u);
    const QString open = WriteFile("zopen.e0100.txt", "\xEF\xBB\xBFSet V[old] 1\r\n");
    ScriptSession *s = window->documents().OpenDocumentFile(open);
    ASSERT_NE(s, nullptr);
    const QString have = WriteFile("zhave.e0100.txt", "\xEF\xBB\xBF"
                                                      "first\r\nSet V[x] 1\r\n");
    const QString fresh = dir.filePath("zfresh.e0100.txt");
    const QString replaced = dir.filePath("r.txt");
    const QString blocked = WriteFile("afile", "x") + "/sub/b.txt"; // its folder is a file
    const std::string d = dir.path().toStdString();
    const std::string log = "junk\n"
                            "// uilog insert\n// path " +
                            d +
                            "\n// program ZOPEN\n// language E\n"
                            "// screen 0100\nSet V[new] 2\n"
                            "// uilog insert\n// path " +
                            d +
                            "\n// program ZHAVE\n// language E\n"
                            "// screen 0100\nSet V[x] 1\n"
                            "// uilog insert\n// path " +
                            d +
                            "\n// program ZFRESH\n// language E\n"
                            "// screen 0100\r\nSet V[f] 3\r\n"
                            "// uilog replace\n// filename " +
                            replaced.toStdString() +
                            "\nfirst\n"
                            "// uilog replace\n// filename " +
                            replaced.toStdString() +
                            "\nsecond\n"
                            "// uilog replace\n// filename " +
                            blocked.toStdString() + "\nz\n";
    QApplication::clipboard()->setText(QString::fromStdString(log));
    PromptRecorder prompts; // the two replace targets are not open: each is asked for
    prompts.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    StartRuntime({});
    QSignalSpy merged(&merge(), &UiLogMerge::merged);
    const auto sent = m_sim.Command("send editor MsgGuideEditorCommand 1 0");
    ASSERT_TRUE(sent.ok) << sent.rest;
    EXPECT_EQ(sent.rest, "0");
    ASSERT_TRUE(tovix::testing::WaitUntil([&] { return merged.count() == 1; }));

    const QString slashes(96, u'/');
    const QString header = core::UiText(u"uilog_added");
    // The open script got the block at its top, saved.
    EXPECT_TRUE(s->primaryView()->text().startsWith(slashes + "\r" + header));
    EXPECT_TRUE(s->primaryView()->text().contains("Set V[new] 2\r" + slashes + "\r\rSet V[old] 1"));
    EXPECT_FALSE(s->document().isModified());
    EXPECT_TRUE(ReadFile(open).contains("Set V[new] 2\r\n"));
    EXPECT_EQ(ReadFile(have), QByteArray("\xEF\xBB\xBF"
                                         "first\r\nSet V[x] 1\r\n"));
    const QByteArray freshBytes = ReadFile(fresh);
    EXPECT_TRUE(freshBytes.startsWith("\xEF\xBB\xBF" + slashes.toUtf8() + "\r\n"));
    EXPECT_TRUE(freshBytes.contains("Set V[f] 3\r\n"));
    EXPECT_EQ(ReadFile(replaced), QByteArray("\xEF\xBB\xBFsecond\r\n"));

    const QList<QStringList> expected{
        {blocked, "Failed to create directory"},
        {replaced, core::UiText(u"uilog_newfilecreated")},
        {replaced, core::UiText(u"uilog_textreplaced")},
    };
    const QList<QStringList> got = rows();
    ASSERT_EQ(got.size(), 7) << dump(got);
    EXPECT_EQ(got[0], (QStringList{fresh, core::UiText(u"uilog_newfilecreated")}));
    EXPECT_EQ(got[1], (QStringList{fresh, core::UiText(u"uilog_textadded")}));
    EXPECT_EQ(got[2], (QStringList{have, core::UiText(u"uilog_alreadyadded")}));
    EXPECT_EQ(got[3], (QStringList{open, core::UiText(u"uilog_textadded")}));
    EXPECT_EQ(got.mid(4), expected);
    // Inserted targets are open now (the one already there too); replaced ones are not.
    EXPECT_EQ(window->documents().sessions().size(), 3);
    ASSERT_EQ(prompts.requests.size(), 2u);
    EXPECT_TRUE(prompts.requests[0].text.contains(blocked));
    EXPECT_TRUE(prompts.requests[1].text.contains(replaced));
}

// An open script that another program changed on disk is not merged into (no question
// inside the runtime's request): the file keeps the other program's bytes.
TEST_F(UiLogTest, AnOpenScriptChangedOnDiskIsNotMergedInto)
{
    PromptRecorder prompts; // the watcher's reload question, if it comes first: No
    prompts.answers.assign(4, PromptAnswer::No);
    const QString path = WriteFile("zchg.e1.txt", "\xEF\xBB\xBFSet V[old] 1\r\n");
    ScriptSession *s = window->documents().OpenDocumentFile(path);
    ASSERT_NE(s, nullptr);
    const QByteArray theirs("\xEF\xBB\xBFSet V[old] 1\r\nSet V[theirs] 2\r\n");
    WriteFile("zchg.e1.txt", theirs);
    Merge("// uilog insert\n// path " + dir.path().toStdString() +
          "\n// program zchg\n// language e\n// screen 1\nSet V[new] 3\n");
    EXPECT_EQ(ReadFile(path), theirs);
    EXPECT_FALSE(s->primaryView()->text().contains("V[new]"));
    ASSERT_EQ(rows().size(), 1) << dump(rows());
    EXPECT_EQ(rows()[0][1],
              core::formatWithString(core::UiText(u"runtime_edit_refused_changed_on_disk"),
                                     QDir::toNativeSeparators(s->document().filePath())));
}

TEST_F(UiLogTest, AScriptThatDoesNotDecodeIsLeftAlone)
{
    const QByteArray broken("\xEF\xBB\xBFok\r\n\xFF\xFE bad\r\n");
    const QString path = WriteFile("zbad.e1.txt", broken);
    Merge("// uilog insert\n// path " + dir.path().toStdString() +
          "\n// program zbad\n// language e\n// screen 1\nx\n");
    EXPECT_EQ(ReadFile(path), broken);
    ASSERT_EQ(rows().size(), 1) << dump(rows());
    EXPECT_TRUE(rows()[0][1].contains("decoded"));

    // No blocks: nothing happens, no new report.
    DialogUIlog *before = merge().report();
    Merge("just text\nno log\n");
    EXPECT_EQ(merge().report(), before);
}

// A log names files inside its folder only: an insert whose program climbs out is refused
// with a row that says why, and a replace target that is not open (here one whose name
// climbs back into the folder) is asked for with its real path, No being the default.
TEST_F(UiLogTest, NamesThatLeaveTheFolderAreRefusedAndReplacesAsked)
{
    settings.WriteSetting(core::setting::kBackupfiles, 1u); // a backup at every save
    ASSERT_TRUE(QDir(dir.path()).mkpath("a/b"));
    const QString victim = WriteFile("victim.txt", "precious\r\n");
    const std::string log = "// uilog insert\n// path " + folder() +
                            "/a/b\n// program ../../escaped\n// language E\n// screen 1\nx\n"
                            "// uilog replace\n// filename " +
                            folder() + "/dir/../victim.txt\nowned\n";
    {
        PromptRecorder prompts; // no answer queued: the question is declined
        prompts.answers = {PromptAnswer::No};
        Merge(log);
        ASSERT_EQ(prompts.requests.size(), 1u);
        EXPECT_TRUE(prompts.requests[0].text.contains(victim))
            << prompts.requests[0].text.toStdString();
        EXPECT_EQ(prompts.requests[0].defaultAnswer, PromptAnswer::No);
    }
    EXPECT_EQ(ReadFile(victim), QByteArray("precious\r\n"));
    EXPECT_TRUE(QDir(dir.path()).entryList({"escaped*"}, QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(dir.path() + "/a").entryList({"escaped*"}, QDir::Files).isEmpty());
    const QList<QStringList> got = rows();
    ASSERT_EQ(got.size(), 2) << dump(got);
    EXPECT_EQ(got[0][1], core::UiText(u"uilog_name_separator"));
    EXPECT_EQ(got[1], (QStringList{victim, core::UiText(u"uilog_notreplaced")}));

    // Agreed to: replaced, and the old content kept in a backup as a save keeps it.
    PromptRecorder prompts;
    prompts.answers = {PromptAnswer::Yes};
    Merge(log);
    EXPECT_EQ(ReadFile(victim), QByteArray("\xEF\xBB\xBFowned\r\n"));
    const QStringList backups = QDir(dir.path()).entryList({"victim.txt.*.bak"}, QDir::Files);
    ASSERT_EQ(backups.size(), 1) << backups.join(' ').toStdString();
    EXPECT_EQ(ReadFile(dir.filePath(backups[0])), QByteArray("precious\r\n"));
}

// Letter case: the log's lower-cased name finds the one file (or open script) that differs
// only in case; with several the user picks one.
TEST_F(UiLogTest, TargetFoundIgnoringLetterCase)
{
    settings.WriteSetting(core::setting::kBackupfiles, 0u);
    const QString upper = WriteFile("SAPMV45A.E0101.txt", "\xEF\xBB\xBFold\r\n");
    const QString openOne = WriteFile("ZOPEN.E1.txt", "\xEF\xBB\xBFopen\r\n");
    ScriptSession *s = window->documents().OpenDocumentFile(openOne);
    ASSERT_NE(s, nullptr);
    WriteFile("Z2.E1.txt", "\xEF\xBB\xBF"
                           "2\r\n");
    const QString second = WriteFile("z2.e1.TXT", "\xEF\xBB\xBF"
                                                  "2\r\n");
    const std::string head = "// uilog insert\n// path " + folder() + "\n// language E\n// screen ";
    PromptRecorder prompts;
    prompts.answers = {PromptAnswer::No, PromptAnswer::Yes}; // not the first, the second
    Merge(head + "0101\n// program SAPMV45A\nSet V[a] 1\n" + head +
          "1\n// program ZOPEN\nSet V[o] 1\n" + head + "1\n// program Z2\nSet V[z] 1\n");
    EXPECT_TRUE(ReadFile(upper).contains("Set V[a] 1\r\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("sapmv45a.e0101.txt")));
    EXPECT_TRUE(s->primaryView()->text().contains("Set V[o] 1"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("zopen.e1.txt")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("z2.e1.txt")));
    ASSERT_EQ(prompts.requests.size(), 2u);
    EXPECT_TRUE(ReadFile(second).contains("Set V[z] 1\r\n"));
    EXPECT_FALSE(ReadFile(dir.filePath("Z2.E1.txt")).contains("Set V[z] 1"));
}

// A long log is merged an entry per turn of the event loop: the window stays responsive
// and the runtime's messages are answered while it runs.
TEST_F(UiLogTest, EventLoopTurnsBetweenEntries)
{
    settings.WriteSetting(core::setting::kBackupfiles, 0u);
    std::string log;
    for (int i = 0; i < 20; ++i)
        log += "// uilog insert\n// path " + folder() + "\n// program p" + std::to_string(i) +
               "\n// screen 1\nx\n";
    QSignalSpy merged(&merge(), &UiLogMerge::merged);
    int turnsDuringMerge = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (merge().running() && merge().report() && !rows().isEmpty())
            ++turnsDuringMerge;
    });
    tick.start(0);
    merge().MergeUiLog(QString::fromStdString(log));
    ASSERT_TRUE(tovix::testing::WaitUntil([&] { return merged.count() == 1; }));
    EXPECT_GT(turnsDuringMerge, 0) << "the merge ran without letting the event loop turn";
    EXPECT_EQ(rows().size(), 40); // a new file and its text, twenty times
}

} // namespace
} // namespace tovix::shell::test
