/*
 * Checks backup copies taken before a script is saved: how backupSuffix names a copy for each
 * policy, where BackupBeforeSave places it, which problems it reports through its message callback
 * without stopping the save, and how the backup hook behaves inside ScriptDocument saves. The
 * fixture's writer() builds a fresh writer on every call, appending to messages and reading the
 * clock from now, so a test sets now before a call to choose the suffix. All files live in one
 * temporary folder.
 */
#include "core/BackupWriter.h"
#include "core/ScriptDocument.h"
#include "support/FailingDisk.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

using namespace tovix::core;

namespace {

// The date defaults to day 5 of the fixed month, so only the time changes from call to call.
QDateTime at(int hour, int minute, int second, int day = 5)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second));
}

class BackupWriterTest : public ::testing::Test
{
protected:
    // Both callbacks capture this. Messages land in the fixture, and now is read at the moment of
    // the copy, not when the writer is built.
    BackupWriter writer()
    {
        return BackupWriter([this](const BackupMessage &m) { messages.push_back(m); },
                            [this] { return now; });
    }
    QString path(const QString &relative) const { return dir.filePath(relative); }
    static void put(const QString &file, const QByteArray &bytes)
    {
        tovix::testing::PutFileBytes(file, bytes);
    }
    static QByteArray get(const QString &file) { return tovix::testing::FileBytes(file); }
    // Lists the entries of a folder sorted by name, without "." and "..". An empty relative path
    // lists the temporary folder itself.
    QStringList entries(const QString &folder) const
    {
        return QDir(path(folder)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name);
    }

    QTemporaryDir dir;
    // Under policy 1 this time gives the suffix .20240305.140709.bak.
    QDateTime now = at(14, 7, 9);
    std::vector<BackupMessage> messages;
};

} // namespace

TEST(BackupSuffix, FormatsOfThePolicies)
{
    const QDateTime time(QDate(2024, 3, 5), QTime(14, 7, 9));
    // Policy 1 names date and second, policy 2 date and hour with an "h", policy 3 the date alone.
    EXPECT_EQ(backupSuffix(1, time), u".20240305.140709.bak");
    EXPECT_EQ(backupSuffix(2, time), u".20240305.14h.bak");
    EXPECT_EQ(backupSuffix(3, time), u".20240305.bak");
    // The year is padded to four digits: 987 becomes 0987.
    EXPECT_EQ(backupSuffix(1, QDateTime(QDate(987, 1, 2), QTime(0, 0, 0))),
              u".09870102.000000.bak");
    // Policies outside 1 to 3 give an empty suffix.
    EXPECT_EQ(backupSuffix(0, time), u"");
    EXPECT_EQ(backupSuffix(4, time), u"");
}

TEST_F(BackupWriterTest, EveryTimeBesideTheScript)
{
    put(path("A.txt"), "old");
    // The second settings field picks the place, as the returned paths show: 1 beside the script,
    // 2 inside a "backup" folder next to it.
    const QString taken = writer().BackupBeforeSave(path("A.txt"), {1, 1, false});
    EXPECT_EQ(taken, path("A.txt.20240305.140709.bak"));
    EXPECT_EQ(get(taken), "old");
    EXPECT_TRUE(messages.empty());

    // A second save within the same second keeps the first copy.
    put(path("A.txt"), "newer");
    // Same second, same name: the existing copy is not overwritten and the call returns an empty
    // path.
    EXPECT_EQ(writer().BackupBeforeSave(path("A.txt"), {1, 1, false}), u"");
    EXPECT_EQ(get(path("A.txt.20240305.140709.bak")), "old");
}

TEST_F(BackupWriterTest, HourlyInTheBackupFolderKeepsTheFirstStateOfTheHour)
{
    put(path("A.txt"), "before 14:05");
    now = at(14, 5, 0);
    EXPECT_EQ(writer().BackupBeforeSave(path("A.txt"), {2, 2, false}),
              path("backup/A.txt.20240305.14h.bak"));
    put(path("A.txt"), "saved at 14:05");
    now = at(14, 50, 0);
    // 14:50 falls in the same hour as 14:05, so the 14h copy keeps the state from before the first
    // save.
    EXPECT_EQ(writer().BackupBeforeSave(path("A.txt"), {2, 2, false}), u"");
    EXPECT_EQ(entries("backup"), QStringList{"A.txt.20240305.14h.bak"});
    EXPECT_EQ(get(path("backup/A.txt.20240305.14h.bak")), "before 14:05");

    now = at(15, 0, 0); // the next hour gets its own copy
    EXPECT_EQ(writer().BackupBeforeSave(path("A.txt"), {2, 2, false}),
              path("backup/A.txt.20240305.15h.bak"));
    EXPECT_EQ(get(path("backup/A.txt.20240305.15h.bak")), "saved at 14:05");
}

TEST_F(BackupWriterTest, DailyAndPoliciesThatTakeNoCopy)
{
    put(path("A.txt"), "x");
    EXPECT_EQ(writer().BackupBeforeSave(path("A.txt"), {3, 1, false}), path("A.txt.20240305.bak"));

    // The settings ask for the backup folder, with the third field set.
    const std::pair<quint32, const char *> noCopy[] = {{0, "none"}, {4, "unknown policy"}};
    for (const auto &[policy, what] : noCopy) {
        EXPECT_EQ(writer().BackupBeforeSave(path("A.txt"), {policy, 2, true}), u"") << what;
    }
    // Policy 0 does not even make the backup folder; an unknown policy does, and copies nothing.
    EXPECT_EQ(entries(""), (QStringList{"A.txt", "A.txt.20240305.bak", "backup"}));
    EXPECT_TRUE(entries("backup").isEmpty());
    EXPECT_EQ(get(path("A.txt")), "x"); // DeleteBeforeUpdate is the writer's job, not ours
    EXPECT_TRUE(messages.empty());
}

TEST_F(BackupWriterTest, NoFileYetIsSilent)
{
    EXPECT_EQ(writer().BackupBeforeSave(path("New.txt"), {1, 2, false}), u"");
    EXPECT_TRUE(messages.empty());
    // The backup folder is created even though there was nothing to copy.
    EXPECT_EQ(entries(""), QStringList{"backup"});
}

TEST_F(BackupWriterTest, FolderFailuresAreToldAndNeverStopTheSave)
{
    // A file named "backup" where the backup folder belongs.
    put(path("A.txt"), "x");
    put(path("backup"), "in the way");
    // The copy fails, yet the call returns normally with an empty path and only a warning message.
    EXPECT_EQ(writer().BackupBeforeSave(path("A.txt"), {1, 2, false}), u"");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Could not create backup directory:\n") + path("backup"));
    EXPECT_EQ(messages[0].title, u"Warning");
    EXPECT_EQ(messages[0].icon, BackupMessage::Icon::Warning);

    // The script's own folder cannot be made: its parent is a file.
    messages.clear();
    EXPECT_EQ(writer().BackupBeforeSave(path("backup/sub/A.txt"), {1, 1, false}), u"");
    ASSERT_EQ(messages.size(), 1u);
    // When the script's own folder cannot be made, the message starts with that text, the folder
    // and an error line.
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("failed_to_create_dir") +
                                            path("backup/sub") + QStringLiteral("\nerrormessage ")))
        << messages[0].text.toStdString();

    // A missing script folder one level down is created.
    messages.clear();
    // A missing script folder is made. No copy is taken, because the script does not exist yet.
    EXPECT_EQ(writer().BackupBeforeSave(path("fresh/A.txt"), {1, 1, false}), u"");
    EXPECT_TRUE(QFileInfo(path("fresh")).isDir());
    EXPECT_TRUE(messages.empty());
}

namespace {

// Holds the script text in a string, so a ScriptDocument can be saved without an editor.
struct TextInMemory : ScriptTextSource
{
    QString content;
    QString text() const override { return content; }
    void setText(const QString &text) override { content = text; }
};

} // namespace

// Save As of a new script runs the backup before the file exists; the Save that follows
// copies what Save As wrote.
TEST_F(BackupWriterTest, FirstSaveOfANewScriptThroughTheDocumentHook)
{
    TextInMemory text;
    LastEncodingState lastEncoding;
    DocumentServices services;
    services.saveAsDialog = [this](const SaveAsRequest &) {
        return std::optional<SaveAsChoice>(SaveAsChoice{path("S.txt"), 2});
    };
    BackupSettings settings{1, 1, false};
    // The lambda captures settings by reference, so the hook reads the current values at every
    // save.
    services.backupBeforeSave = makeBackupHook(writer(), [&] { return settings; });
    ScriptDocument document(text, lastEncoding, services);
    ASSERT_TRUE(document.OnNewDocument(1252));
    text.content = QStringLiteral("first");

    ASSERT_EQ(document.SaveAs({SavePolicy::OwnEncoding, false}), SaveOutcome::Saved);
    // Save As ran the hook before S.txt existed, so no copy appears.
    EXPECT_EQ(entries(""), QStringList{"S.txt"});

    text.content = QStringLiteral("second");
    // One second later the suffix becomes 140710, which separates this copy from any other name.
    now = at(14, 7, 10);
    ASSERT_EQ(document.Save({SavePolicy::OwnEncoding, false}), SaveOutcome::Saved);
    const QString copy = path("S.txt.20240305.140710.bak");
    EXPECT_EQ(entries(""), (QStringList{"S.txt", "S.txt.20240305.140710.bak"}));
    // The copy holds what Save As wrote, taken before the second save replaced it.
    EXPECT_TRUE(get(copy).contains("first"));
    EXPECT_TRUE(get(path("S.txt")).contains("second"));
}

// The copy a save took is of no use when the save fails: the file is as it was.
TEST_F(BackupWriterTest, AFailedWriteRemovesTheBackupItTook)
{
    TextInMemory text;
    LastEncodingState lastEncoding;
    DocumentServices services;
    std::vector<DocumentMessage> shown;
    services.showMessage = [&](const DocumentMessage &m) { shown.push_back(m); };
    services.backupBeforeSave = makeBackupHook(writer(), [] {
        return BackupSettings{1, 1, false};
    });
    put(path("S.txt"), "old");
    ScriptDocument document(text, lastEncoding, services);
    ASSERT_TRUE(document.OnOpenDocument(path("S.txt"), 1252));
    // 5000 characters exceed the 1024-byte limit, while the three-byte backup of "old" stays under
    // it.
    text.content = QString(5000, u'n');
    {
        // The limit lasts until the end of this block.
        tovix::testing::FileSizeLimit limit(1024); // the small backup fits, the script does not
        EXPECT_EQ(document.Save({SavePolicy::OwnEncoding, false}), SaveOutcome::Failed);
    }
    EXPECT_EQ(shown.size(), 1u);
    // The failed save removed its own backup, and the script keeps its old bytes.
    EXPECT_EQ(entries(""), QStringList{"S.txt"});
    EXPECT_EQ(get(path("S.txt")), "old");

    text.content = QStringLiteral("new");
    EXPECT_EQ(document.Save({SavePolicy::OwnEncoding, false}), SaveOutcome::Saved);
    // With the limit gone, the save succeeds and keeps its copy. now is unchanged, so the copy is
    // named 140709.
    EXPECT_EQ(entries(""), (QStringList{"S.txt", "S.txt.20240305.140709.bak"}));
    EXPECT_TRUE(messages.empty());
}
