// Opening and saving through the window: Save As filters and policies, invalid bytes,
// reopening, dropped files, and a second start handing its file to the running editor.
#include "ShellFixture.h"

#include "core/Settings.h"
#include "core/UiText.h"
#include "platform/SingleInstance.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/RecentFiles.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/DocumentTabs.h"
#include "support/FailingDisk.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tovix::shell::test {
namespace {

TEST_F(EditorWindowTest, SaveAsOffersTheFilterListOfThePolicyAndWritesTheChosenEncoding)
{
    struct Case
    {
        // Value written to kFilesaveEncoding before the case runs.
        quint32 policy;
        // Text expected as the first entry of the filter list the Save As hook is given.
        const char *firstFilter;
        // Filter index the hook returns as the user's choice.
        int chosenFilter;
        // Exact bytes expected on disk; the "\r" typed into the editor comes out as "\r\n".
        QByteArray expected;
    } cases[] = {
        {1, "UTF-8 (*.txt)", 1, QByteArray("\xEF\xBB\xBFSet V[a] \"\xC3\xA4\"\r\nendif")},
        {1, "UTF-8 (*.txt)", 2, QByteArray("Set V[a] \"\xE4\"\r\nendif")},
        // Policy 2: Save As writes UTF-8 as chosen, then the first save writes ANSI.
        {2, "ANSI (*.txt)", 2, QByteArray("Set V[a] \"\xE4\"\r\nendif")},
    };
    // Numbers the target files so each case saves to a fresh saved1.txt, saved2.txt, saved3.txt.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.policy);
        settings.WriteSetting(core::setting::kFilesaveEncoding, c.policy);
        settings.WriteSetting(core::setting::kBackupfiles, 0u);
        // An untitled session: save() must go through the Save As hook, which the non-empty
        // offered list below confirms.
        ScriptSession *s = window->documents().newDocument();
        s->primaryView()->setText(QString::fromUtf8("Set V[a] \"\xC3\xA4\"\rendif"));
        const QString path = dir.filePath(QStringLiteral("saved%1.txt").arg(++n));
        QStringList offered;
        // Stands in for the dialog: it records the entries parsed from request.filterList and
        // answers with this case's path and filter index.
        window->documents().saveAsDialog = [&](const core::SaveAsRequest &request) {
            offered = core::saveAsFilterEntries(request.filterList);
            return std::optional<core::SaveAsChoice>({path, c.chosenFilter});
        };
        EXPECT_EQ(window->documents().save(s), core::SaveOutcome::Saved);
        ASSERT_FALSE(offered.isEmpty());
        EXPECT_EQ(offered.first(), QString::fromLatin1(c.firstFilter));
        EXPECT_EQ(readBytes(path), c.expected);
        EXPECT_FALSE(s->document().isModified());
        // After saving, the tab's tooltip and the head of the recent-file list both carry the
        // absolute path.
        EXPECT_EQ(
            window->frame().documents()->tabToolTip(window->frame().documents()->currentIndex()),
            QFileInfo(path).absoluteFilePath());
        EXPECT_EQ(window->documents().recentFiles().paths().first(),
                  QFileInfo(path).absoluteFilePath());
    }
}

// Saving onto a full disk: the message names the reason, the "*" stays and the file is as it
// was; the backup that cannot be written is told once, not at every save.
TEST_F(EditorWindowTest, FailedSaveOnAFullDiskSaysWhyAndKeepsTheStar)
{
    // Backups on, so the save first tries a backup, which fails on the full disk and yields the
    // first of the two prompts.
    settings.WriteSetting(core::setting::kBackupfiles, 1u);
    const std::string disk = (dir.path() + QStringLiteral("/disk")).toStdString();
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    // Mounts a 64 KiB tmpfs; a non-empty result is the reason it could not, and the test is
    // skipped.
    const std::string why = tovix::testing::MountPrivateTmpfs(disk, 64 * 1024);
    if (!why.empty())
        GTEST_SKIP() << why;
    const QString path = QString::fromStdString(disk + "/s.txt");
    const QByteArray original("\xEF\xBB\xBFSet V[a] 1\r\n");
    writeBytes(path, original);
    ScriptSession *s = window->documents().OpenDocumentFile(path);
    ASSERT_NE(s, nullptr);
    // Filled only after opening, so reading succeeds and only the writes meet ENOSPC.
    ASSERT_TRUE(tovix::testing::FillFileSystem(disk));

    PromptRecorder prompts;
    EditorView *v = s->primaryView();
    v->setFocus();
    // The "\r" in the typed text is an Enter key.
    QTest::keyClicks(v, "Title \"changed\"\r");
    QTest::keyClick(v, Qt::Key_S, Qt::ControlModifier);
    // The expected reason is the C library's text for ENOSPC in the local encoding.
    const QString reason = QString::fromLocal8Bit(strerror(ENOSPC));
    // First the backup warning, then the save failure.
    ASSERT_EQ(prompts.requests.size(), 2u);
    EXPECT_TRUE(prompts.requests[0].text.startsWith(core::formatWithString(
        core::UiText(u"warning_backup_failed"), QDir::toNativeSeparators(path))))
        << prompts.requests[0].text.toStdString();
    EXPECT_TRUE(prompts.requests[1].text.contains(reason))
        << prompts.requests[1].text.toStdString();
    EXPECT_TRUE(prompts.requests[1].text.contains(path));
    EXPECT_TRUE(s->document().isModified());
    EXPECT_TRUE(s->document().title().contains(u'*')) << s->document().title().toStdString();

    // A second Ctrl+S adds exactly one prompt, the save failure.
    QTest::keyClick(v, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompts.requests.size(), 3u) << "the failed backup is not told again";
    EXPECT_TRUE(prompts.requests[2].text.contains(reason));

    // Read and listed before unmounting, since afterwards the mount point no longer shows the
    // tmpfs contents.
    const QByteArray after = readBytes(path);
    const QStringList left =
        QDir(QString::fromStdString(disk))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    tovix::testing::UnmountTmpfs(disk);
    EXPECT_EQ(after, original);
    // Only .filler and s.txt remain, so no backup or temporary file is left behind.
    EXPECT_EQ(left, (QStringList{".filler", "s.txt"}));
}

TEST_F(EditorWindowTest, InvalidUtf8WarnsOnOpeningAndAsksBeforeTheFirstSave)
{
    const QString path = dir.filePath("broken.txt");
    // The lone 0xFF after the BOM is not valid UTF-8.
    const QByteArray original("\xEF\xBB\xBFSet V[a] \"\xFF\"\r\n");
    writeBytes(path, original);
    PromptRecorder prompts;
    ScriptSession *s = window->documents().OpenDocumentFile(path);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(prompts.requests.size(), 1u);
    EXPECT_EQ(prompts.requests[0].text, core::UiText(u"warning_invalid_utf8_open"));

    // Answering No to the save question cancels the whole save.
    prompts.answers = {PromptAnswer::No};
    EXPECT_EQ(window->documents().save(s), core::SaveOutcome::Cancelled);
    ASSERT_EQ(prompts.requests.size(), 2u);
    EXPECT_EQ(prompts.requests[1].text, core::UiText(u"warning_invalid_utf8_save"));
    EXPECT_EQ(readBytes(path), original) << "declining leaves the file as it was";
}

// A zero byte is text like any other: the whole script is shown and saved, nothing is cut
// off behind it.
TEST_F(EditorWindowTest, ZeroBytesSurviveOpeningEditingAndSaving)
{
    settings.WriteSetting(core::setting::kBackupfiles, 0u);
    const QString path = dir.filePath("nul.txt");
    // The length is given because the literal holds a zero byte at offset 11; counted, the literal
    // is 31 bytes.
    const QByteArray original("Set V[a] \"x\0y\"\r\nTitle \"after\"\r\n", 31);
    writeBytes(path, original);
    ScriptSession *s = window->documents().OpenDocumentFile(path);
    ASSERT_NE(s, nullptr);
    EditorView *v = s->primaryView();
    // Two terminated lines plus the empty line after the last break.
    EXPECT_EQ(v->lineCount(), 3);
    // 31 bytes minus one "\n" from each of the two "\r\n" pairs gives 29 characters, so the text
    // behind the zero byte is all there.
    EXPECT_EQ(v->text().size(), 29) << "the text behind the zero byte is shown";
    v->setCursorPosition(1, 0);
    QTest::keyClicks(v, "X");
    EXPECT_EQ(window->documents().save(s), core::SaveOutcome::Saved);
    QByteArray expected = original;
    expected.insert(original.indexOf("Title"), 'X');
    EXPECT_EQ(readBytes(path), expected);
}

TEST_F(EditorWindowTest, OpeningAnOpenFileActivatesItAndDroppedFilesOpen)
{
    const QString a = dir.filePath("a.txt");
    const QString b = dir.filePath("b.txt");
    writeBytes(a, "Set V[a] 1\r\n");
    writeBytes(b, "Set V[b] 2\r\n");
    ScriptSession *first = window->documents().OpenDocumentFile(a);
    ASSERT_NE(first, nullptr);
    window->documents().newDocument();
    // The same file named in quotes returns the existing session and activates it instead of
    // adding a tab.
    EXPECT_EQ(window->documents().OpenDocumentFile("\"" + a + "\""), first);
    EXPECT_EQ(window->frame().documents()->count(), 2);
    EXPECT_EQ(window->documents().activeSession(), first);
    // The file has no BOM and the right pane reports it as ANSI.
    EXPECT_EQ(window->frame().rightPaneText(), "ANSI");

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(b)});
    // The frame must accept the drag of a local file URL before the drop is sent.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window->frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window->frame(), &drop);
    // The dropped file opens in a third tab and becomes the active session.
    ASSERT_EQ(window->frame().documents()->count(), 3);
    EXPECT_EQ(window->documents().activeSession()->document().filePath(),
              QFileInfo(b).absoluteFilePath());
}

// A real second start of the editor hands its file to the running one, which opens it
// (seen in the recent-file list it stores) while the second process ends with 0.
TEST(SingleInstanceHandOver, SecondStartOpensTheFileInTheRunningEditor)
{
    // TOVIX_BIN_DIR comes from the build; without the binary the test is skipped.
    const QString editor = QStringLiteral(TOVIX_BIN_DIR "/tovix-editor");
    if (!QFileInfo::exists(editor))
        GTEST_SKIP() << "tovix-editor is not built";
    QTemporaryDir home;
    const QString script = home.filePath("handed.txt");
    writeBytes(script, "Set V[a] 1\r\n");
    // Config, data and runtime directories all point into the temporary home so the editor touches
    // nothing outside it; offscreen needs no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", home.path());
    // The process id keeps concurrent test runs from sharing one endpoint.
    env.insert("TOVIX_LINK_NAMESPACE",
               "handover-test-" + QString::number(QCoreApplication::applicationPid()));

    QProcess primary;
    primary.setProcessEnvironment(env);
    primary.start(editor, {});
    ASSERT_TRUE(primary.waitForStarted(5000));
    // The primary listens for later starts once its endpoint exists.
    tovix::testing::ScopedEnvironment sameEnvironment(
        {{"XDG_RUNTIME_DIR", home.path().toStdString()},
         {"TOVIX_LINK_NAMESPACE", env.value("TOVIX_LINK_NAMESPACE").toStdString()}});
    // The test sets the same runtime directory and namespace in its own environment so
    // createSingleInstance() computes the path the primary listens on; the second start waits
    // until that path exists.
    const QString endpoint =
        QString::fromStdString(platform::createSingleInstance()->endpointPath());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(endpoint); }, 10000));

    QProcess second;
    second.setProcessEnvironment(env);
    // Started with the script as its argument, it is expected to hand the file over and exit with
    // 0.
    second.start(editor, {script});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);

    const QString profile = home.filePath("config/tovix-editor/profile.json");
    QElapsedTimer timer;
    timer.start();
    bool opened = false;
    // Polls profile.json every 100 ms for up to 10 s, since the primary records the handed file
    // some time after the second process ends.
    while (!opened && timer.elapsed() < 10000) {
        opened = readBytes(profile).contains("handed.txt");
        if (!opened)
            QThread::msleep(100);
    }
    EXPECT_TRUE(opened) << "the running editor put the handed file in its recent-file list";
    // The primary must still be running after the hand-over.
    EXPECT_EQ(primary.state(), QProcess::Running);
    primary.kill();
    primary.waitForFinished(5000);
}

// Opening a named pipe called like a script (File > Open, a second start and the runtime's
// open request all come here) is refused at once with a message, as is a script over
// "Tovix Editor.MaxFileSizeMB"; no tab is opened.
TEST_F(EditorWindowTest, OpeningAPipeOrAFileOverTheSizeCapIsRefusedWithAMessage)
{
    const QString pipe = dir.filePath(QStringLiteral("x.txt"));
    // A FIFO with a script-like name; opening one for reading can block until a writer appears.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe), 0600), 0);
    const QString big = dir.filePath(QStringLiteral("big.txt"));
    // 1 MiB plus one byte, just over a cap of 1 MB.
    writeBytes(big, QByteArray((1 << 20) + 1, 'a'));
    settings.WriteSetting(core::setting::kMaxFileSizeMB, 1u);
    struct Case
    {
        QString path;
        QString message;
    };
    const Case cases[] = {
        {pipe, core::UiText(u"filenotregular")},
        {big, core::UiText(u"filetoolarge").arg(1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        PromptRecorder prompts;
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(window->documents().OpenDocumentFile(c.path), nullptr);
        // Under 5 s shows the pipe was refused without waiting on it.
        EXPECT_LT(timer.elapsed(), 5000);
        ASSERT_EQ(prompts.requests.size(), 1u);
        // Both refusals share one message form: the path, then the reason.
        EXPECT_EQ(prompts.requests[0].text,
                  QStringLiteral("Cannot read the file %1: %2").arg(c.path, c.message));
        // No tab is opened for either refusal.
        EXPECT_EQ(window->frame().documents()->count(), 0);
    }
    // Within the cap the same file opens.
    settings.WriteSetting(core::setting::kMaxFileSizeMB, 2u);
    EXPECT_NE(window->documents().OpenDocumentFile(big), nullptr);
}

} // namespace
} // namespace tovix::shell::test
