// Reopen last closed, pinned entries of Open Recent and the last session's scripts at start,
// with the real window and a profile kept in a file.
#include "ShellFixture.h"

#include "platform/SettingsStore.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/RecentFiles.h"
#include "shell/documents/ScriptSession.h"
#include "shell/documents/SessionHistory.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"

#include <QFile>

namespace tovix::shell::test {
namespace {

class SessionHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.LoadSettings();
        for (const char *name : {"a.txt", "b.txt", "c.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("Set V[a] 1\r\n");
        }
        start();
    }
    void TearDown() override { window.reset(); }
    void start()
    {
        window.reset();
        profile =
            platform::openSettingsFile(dir.filePath(QStringLiteral("profile.json")).toStdString());
        window = std::make_unique<EditorWindow>(settings, profile.get(), hostLink);
        window->frame().show();
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString activePath() const
    {
        ScriptSession *s = window->documents().activeSession();
        return s ? s->document().filePath() : QString();
    }

    QTemporaryDir dir;
    core::Settings settings;
    std::unique_ptr<platform::SettingsStore> profile;
    hostlink::HostLink hostLink; // no runtime
    std::unique_ptr<EditorWindow> window;
};

TEST_F(SessionHistoryTest, ReopenLastClosedBringsBackTheScriptsInTurn)
{
    DocumentManager &docs = window->documents();
    docs.OpenDocumentFile(path("a.txt"));
    docs.OpenDocumentFile(path("b.txt"));
    docs.OpenDocumentFile(path("c.txt"));
    ASSERT_TRUE(docs.closeView(docs.sessions()[2]->primaryView())); // c
    ASSERT_TRUE(docs.closeView(docs.sessions()[0]->primaryView())); // a
    window->frame().commands().trigger(cmd::ReopenLastClosed);
    EXPECT_EQ(activePath(), path("a.txt"));
    QFile::remove(path("c.txt")); // gone since: skipped, and nothing is created
    EXPECT_FALSE(window->history().reopenLastClosed());
    EXPECT_FALSE(QFile::exists(path("c.txt")));
    EXPECT_EQ(docs.sessions().size(), 2);
}

// Pinned entries are stored apart from the recent list, come first in Open Recent and stay
// there however many other scripts are opened.
TEST_F(SessionHistoryTest, PinnedEntriesStayAtTheTopOfOpenRecent)
{
    DocumentManager &docs = window->documents();
    docs.OpenDocumentFile(path("a.txt"));
    window->frame().commands().trigger(cmd::PinRecentFile);
    for (int i = 0; i < RecentFiles::kMaxEntries + 2; ++i) {
        const QString other = dir.filePath(QStringLiteral("other%1.txt").arg(i));
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        docs.OpenDocumentFile(other);
    }
    start();
    RecentFiles &recent = window->documents().recentFiles();
    EXPECT_FALSE(recent.paths().contains(path("a.txt"))); // dropped out of the recent list
    EXPECT_EQ(recent.pinned(), QStringList{path("a.txt")});
    ASSERT_FALSE(recent.menuPaths().isEmpty());
    EXPECT_EQ(recent.menuPaths().first(), path("a.txt"));
    EXPECT_EQ(recent.menuPaths().count(path("a.txt")), 1);
    window->documents().OpenDocumentFile(path("a.txt"));
    window->frame().commands().trigger(cmd::PinRecentFile); // unpins
    EXPECT_TRUE(recent.pinned().isEmpty());
}

// The scripts open when the editor ended come back at the next start (not those closed
// before), unless the setting is off.
TEST_F(SessionHistoryTest, LastSessionIsRestoredAtStart)
{
    DocumentManager &docs = window->documents();
    docs.OpenDocumentFile(path("a.txt"));
    docs.OpenDocumentFile(path("b.txt"));
    docs.OpenDocumentFile(path("c.txt"));
    ASSERT_TRUE(docs.closeView(docs.sessions()[1]->primaryView())); // b closed by the user
    ASSERT_TRUE(window->frame().mayClose());                        // the editor ends
    start();
    EXPECT_EQ(window->history().restoreLastSession(), 2);
    ASSERT_EQ(window->documents().sessions().size(), 2);
    EXPECT_EQ(window->documents().sessions()[0]->document().filePath(), path("a.txt"));
    EXPECT_EQ(window->documents().sessions()[1]->document().filePath(), path("c.txt"));

    settings.WriteSetting(core::setting::kRestoreSession, 0u);
    start();
    EXPECT_EQ(window->history().restoreLastSession(), 0);
    EXPECT_TRUE(window->documents().sessions().isEmpty());
}

} // namespace
} // namespace tovix::shell::test
