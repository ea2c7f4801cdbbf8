// Recovery copies with the real editor window: typed text reaches a copy, a window that goes
// away without being closed keeps it, the next window restores it faithfully, and closing
// or saving removes it.
#include "ShellFixture.h"

#include "core/LocalizationManager.h"
#include "core/RecoveryStore.h"
#include "core/Settings.h"
#include "core/UiText.h"
#include "platform/SettingsStore.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/documents/SessionHistory.h"
#include "shell/documents/SessionRecovery.h"
#include "shell/editor/EditorView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace tovix::shell::test {
namespace {

bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class SessionRecoveryTest : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        storeFolder = dir.filePath(QStringLiteral("recovery"));
        startRecovery();
    }
    void TearDown() override
    {
        recovery.reset();
        EditorWindowTest::TearDown();
    }
    void startRecovery()
    {
        recovery = std::make_unique<SessionRecovery>(
            window->documents(), core::RecoveryStore(storeFolder),
            [this](const QString &diskPath, const QString &text,
                   const QString &title) -> QWidget * {
                return showDifference ? showDifference(diskPath, text, title) : nullptr;
            });
        recovery->setDelays(0, 0);
    }
    // The window goes away as in a crash: nothing is closed, the copies stay.
    void crashAndRestart()
    {
        recovery.reset();
        MakeWindow();
        startRecovery();
    }
    int copyCount() const { return int(core::RecoveryStore(storeFolder).Scan().entries.size()); }

    QString storeFolder;
    SessionRecovery::ShowDifference showDifference; // none: nothing shown
    std::unique_ptr<SessionRecovery> recovery;
};

// An ANSI script with a zero byte and a soft break: the restored window holds the typed text
// exactly, keeps the encoding and code page, is modified, and undo brings back the file's text.
TEST_F(SessionRecoveryTest, TypedTextIsRestoredFaithfully)
{
    const QString path = dir.filePath(QStringLiteral("order.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("Set V[a] \"\xE4\"\r\nA\x0B"
                           "B",
                           18) +
                QByteArray(1, '\0') + "C\r\n");
    }
    ScriptSession *session = window->documents().OpenDocumentFile(path);
    ASSERT_TRUE(session);
    const QString diskText = session->text();
    EditorView *view = session->primaryView();
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("Title X "));
    const QString typed = session->text();
    ASSERT_NE(typed, diskText);
    recovery->flush();
    ASSERT_TRUE(waitUntil([&] {
        recovery->flush();
        const auto scan = core::RecoveryStore(storeFolder).Scan();
        return scan.entries.size() == 1 && scan.entries[0].text == typed;
    }));

    crashAndRestart();
    QString shownDisk;
    QWidget difference;
    showDifference = [&](const QString &diskPath, const QString &, const QString &) -> QWidget * {
        shownDisk = diskPath;
        difference.show();
        return &difference;
    };
    PromptRecorder prompts;
    prompts.answers = {PromptAnswer::Yes};
    EXPECT_EQ(recovery->offerRestore(), 1);
    ASSERT_EQ(prompts.requests.size(), 1u);
    EXPECT_TRUE(prompts.requests[0].text.contains(path)) << prompts.requests[0].text.toStdString();
    EXPECT_EQ(shownDisk, path);
    EXPECT_FALSE(difference.isVisible()) << "the difference closes with the answer";
    ScriptSession *restored = window->documents().activeSession();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->text(), typed);
    EXPECT_EQ(restored->document().filePath(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(restored->document().encoding(), core::ScriptEncoding::Ansi);
    EXPECT_TRUE(restored->document().hadZeroBytes());
    EXPECT_TRUE(restored->document().isModified());
    EXPECT_TRUE(restored->primaryView()->isModified());
    restored->primaryView()->undo();
    EXPECT_EQ(restored->text(), diskText);
    restored->primaryView()->redo();

    // Saving removes the copy.
    EXPECT_EQ(window->documents().save(restored), core::SaveOutcome::Saved);
    ASSERT_TRUE(waitUntil([&] {
        recovery->flush();
        return copyCount() == 0;
    }));
}

// Closing without saving discards the copy; Cancel at the offer keeps it for the next start,
// No discards it; an untitled script comes back untitled.
TEST_F(SessionRecoveryTest, CloseDiscardsAndTheOfferAnswersDecide)
{
    ScriptSession *untitled = window->documents().newDocument();
    untitled->primaryView()->setFocus();
    QTest::keyClicks(untitled->primaryView(), QStringLiteral("Enter"));
    ASSERT_TRUE(waitUntil([&] {
        recovery->flush();
        return copyCount() == 1;
    }));
    {
        PromptRecorder prompts;
        prompts.answers = {PromptAnswer::No}; // do not save
        ASSERT_TRUE(window->documents().closeView(untitled->primaryView()));
    }
    recovery->flush();
    EXPECT_EQ(copyCount(), 0);

    ScriptSession *second = window->documents().newDocument();
    second->primaryView()->setFocus();
    QTest::keyClicks(second->primaryView(), QStringLiteral("Leave"));
    ASSERT_TRUE(waitUntil([&] {
        recovery->flush();
        return copyCount() == 1;
    }));
    crashAndRestart();
    {
        PromptRecorder prompts;
        prompts.answers = {PromptAnswer::Cancel};
        EXPECT_EQ(recovery->offerRestore(), 0);
    }
    EXPECT_EQ(copyCount(), 1);
    {
        PromptRecorder prompts;
        prompts.answers = {PromptAnswer::Yes};
        EXPECT_EQ(recovery->offerRestore(), 1);
    }
    ScriptSession *restored = window->documents().activeSession();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->text(), QStringLiteral("Leave"));
    EXPECT_FALSE(restored->document().hasFile());
    EXPECT_EQ(restored->document().title(), core::UiText(u"titlenewscript") + u'*');
    crashAndRestart();
    {
        PromptRecorder prompts;
        prompts.answers = {PromptAnswer::No};
        EXPECT_EQ(recovery->offerRestore(), 0);
    }
    EXPECT_EQ(copyCount(), 0);
}

// The question names the copy's date in the format of the interface language.
TEST_F(SessionRecoveryTest, TheOfferDatesTheCopyInTheInterfaceLanguage)
{
    core::RecoveryEntry entry;
    entry.text = QStringLiteral("Title kept\r");
    entry.document.hasFile = false;
    entry.document.encoding = core::ScriptEncoding::Utf8;
    entry.written = QDateTime(QDate(2026, 12, 14), QTime(9, 5));
    const struct
    {
        int language;
        const char *date;
    } cases[] = {{1, "12/14/2026 09:05 AM"},
                 {2, "14.12.2026 09:05"},
                 {3, "14/12/2026 09:05"},
                 {5, "2026-12-14 09:05"}};
    for (const auto &c : cases) {
        entry.id = core::RecoveryStore::NewId();
        ASSERT_TRUE(core::RecoveryStore(storeFolder).Write(entry));
        core::LocalizationManager::Instance().SetLanguage(c.language);
        PromptRecorder prompts;
        prompts.answers = {PromptAnswer::No};
        recovery->offerRestore();
        core::LocalizationManager::Instance().SetLanguage(1);
        ASSERT_EQ(prompts.requests.size(), 1u) << c.language;
        EXPECT_TRUE(prompts.requests[0].text.contains(QLatin1String(c.date)))
            << c.language << ": " << prompts.requests[0].text.toStdString();
    }
}

// Unreadable copies are named in one message and left where they are; foreign files are
// not touched; a good copy is still offered, and one whose file has gone says so.
TEST_F(SessionRecoveryTest, DamagedAndForeignFilesInTheFolder)
{
    core::RecoveryEntry entry;
    entry.id = core::RecoveryStore::NewId();
    entry.text = QStringLiteral("Set V[b] 2\r");
    entry.document.filePath = dir.filePath(QStringLiteral("gone.txt"));
    entry.document.hasFile = true;
    entry.document.encoding = core::ScriptEncoding::Utf8;
    entry.document.encodingName = QStringLiteral("UTF-8");
    entry.document.codePage = 1252;
    entry.written = QDateTime::currentDateTime();
    const core::RecoveryStore store(storeFolder);
    ASSERT_TRUE(store.Write(entry));
    for (const char *name : {"broken.tovixrec", "readme.txt"}) {
        QFile f(storeFolder + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("TOVIXREC 1\n{");
    }
    PromptRecorder prompts;
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Yes};
    EXPECT_EQ(recovery->offerRestore(), 1);
    ASSERT_EQ(prompts.requests.size(), 2u);
    EXPECT_TRUE(prompts.requests[0].text.contains(QStringLiteral("broken.tovixrec")));
    EXPECT_FALSE(prompts.requests[0].text.contains(QStringLiteral("readme.txt")));
    EXPECT_TRUE(prompts.requests[1].text.contains(core::UiText(u"recovery_file_missing")));
    EXPECT_TRUE(QFile::exists(storeFolder + QStringLiteral("/broken.tovixrec")));
    EXPECT_TRUE(QFile::exists(storeFolder + QStringLiteral("/readme.txt")));
    ScriptSession *restored = window->documents().activeSession();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->text(), entry.text);
    // Saving writes the file again where it was.
    EXPECT_EQ(window->documents().save(restored), core::SaveOutcome::Saved);
    EXPECT_TRUE(QFile::exists(entry.document.filePath));
}

// Another editor that runs now (another link namespace, the same home) keeps its copies: they
// are neither offered nor removed; once it has ended they are offered.
TEST_F(SessionRecoveryTest, CopiesOfARunningEditorAreLeftToIt)
{
    auto other = std::make_unique<core::RecoveryStore>(storeFolder);
    ASSERT_TRUE(other->Open());
    core::RecoveryEntry entry;
    entry.id = core::RecoveryStore::NewId();
    entry.text = QStringLiteral("Set V[live] 1\r");
    entry.written = QDateTime::currentDateTime();
    ASSERT_TRUE(other->Write(entry));
    {
        PromptRecorder prompts;
        EXPECT_EQ(recovery->offerRestore(), 0);
        EXPECT_TRUE(prompts.requests.empty());
    }
    EXPECT_EQ(copyCount(), 1);

    other.reset(); // that editor ends without removing its copy
    PromptRecorder prompts;
    prompts.answers = {PromptAnswer::No};
    EXPECT_EQ(recovery->offerRestore(), 0);
    EXPECT_EQ(prompts.requests.size(), 1u);
    EXPECT_EQ(copyCount(), 0);
}

// A recovery folder that is a link turns recovery off: the start says so once, no copy is
// written there.
TEST_F(SessionRecoveryTest, AFolderThatIsALinkIsToldOnceAndNotUsed)
{
    recovery.reset();
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    storeFolder = dir.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(elsewhere, storeFolder));
    startRecovery();
    EXPECT_FALSE(recovery->enabled());
    {
        PromptRecorder prompts;
        EXPECT_EQ(recovery->offerRestore(), 0);
        EXPECT_EQ(recovery->offerRestore(), 0);
        ASSERT_EQ(prompts.requests.size(), 1u);
        EXPECT_TRUE(prompts.requests[0].text.contains(storeFolder));
        EXPECT_TRUE(prompts.requests[0].text.contains(QStringLiteral("link")));
    }
    ScriptSession *session = window->documents().newDocument();
    session->primaryView()->setFocus();
    QTest::keyClicks(session->primaryView(), QStringLiteral("Title"));
    recovery->writeAllNow();
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Restoring a copy and then the last session opens both: the restored script does not take
// the place of the list of scripts that were open. Two windows on one profile file stand for
// the editor that ended and the next start.
TEST_F(SessionRecoveryTest, RestoredCopiesAndTheLastSessionBothOpen)
{
    settings.WriteSetting(core::setting::kRestoreSession, 1u);
    const std::string profilePath = dir.filePath(QStringLiteral("profile.json")).toStdString();
    auto profile = platform::openSettingsFile(profilePath);
    hostlink::HostLink previousLink, nextLink;
    auto previous = std::make_unique<EditorWindow>(settings, profile.get(), previousLink);
    QStringList paths;
    for (const char *name : {"a.txt", "b.txt"}) {
        paths << QFileInfo(dir.filePath(QString::fromLatin1(name))).absoluteFilePath();
        QFile f(paths.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Title 1\r\n");
        f.close();
        ASSERT_TRUE(previous->documents().OpenDocumentFile(paths.last()));
    }
    core::RecoveryEntry entry; // an untitled script of the editor that ended
    entry.id = core::RecoveryStore::NewId();
    entry.text = QStringLiteral("Unsaved");
    entry.document.encoding = core::ScriptEncoding::Utf8;
    entry.written = QDateTime::currentDateTime();
    ASSERT_TRUE(core::RecoveryStore(storeFolder).Write(entry));
    previous.reset();
    profile.reset();

    profile = platform::openSettingsFile(profilePath);
    // The next start as the editor makes it: the window keeps its own recovery copies.
    auto next = std::make_unique<EditorWindow>(settings, profile.get(), nextLink,
                                               core::RecoveryStore(storeFolder));
    ASSERT_NE(next->recovery(), nullptr);
    {
        PromptRecorder prompts;
        prompts.answers = {PromptAnswer::Yes};
        EXPECT_EQ(next->recovery()->offerRestore(), 1);
        EXPECT_EQ(next->history().restoreLastSession(), 2);
    }
    QStringList open;
    for (ScriptSession *s : next->documents().sessions())
        open << (s->document().hasFile() ? s->document().filePath() : s->text());
    EXPECT_EQ(open, (QStringList{QStringLiteral("Unsaved"), paths[0], paths[1]}));
    PromptRecorder discard; // closing asks about the restored script: No
    discard.answers.assign(4, PromptAnswer::No);
    next.reset();
}

} // namespace
} // namespace tovix::shell::test
