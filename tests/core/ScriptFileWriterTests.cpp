/*
 * Tests writeScriptFileSafely, which writes new bytes to a path and returns ok or an error text;
 * its third argument asks for the old file to be deleted before the update. The fixture gives each
 * test its own temporary folder and helpers for bytes, permission bits, inode and folder listing.
 * The tests use them to show that a successful write keeps permissions and links, that a failed
 * one leaves the old bytes and no stray files, and that a folder without write access is still
 * written. The failure tests make writes really fail through a file-size limit or a full private
 * tmpfs.
 */
#include "core/ScriptFileWriter.h"
#include "support/FailingDisk.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace tovix::core;

namespace {

class ScriptFileWriterTest : public testing::Test
{
protected:
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    static void put(const QString &file, const QByteArray &bytes)
    {
        tovix::testing::PutFileBytes(file, bytes);
    }
    static QByteArray get(const QString &file) { return tovix::testing::FileBytes(file); }
    // lstat reads the bits of a link itself rather than its target, and only permission and
    // special bits are kept. A failed call leaves st zeroed, so the result is 0.
    static mode_t mode(const QString &file)
    {
        struct stat st
        {
        };
        lstat(QFile::encodeName(file).constData(), &st);
        return st.st_mode & 07777;
    }
    // Unlike mode, stat follows links. Comparing inodes shows whether the path names a new file
    // after the write.
    static ino_t inode(const QString &file)
    {
        struct stat st
        {
        };
        stat(QFile::encodeName(file).constData(), &st);
        return st.st_ino;
    }
    // Special files show through System, but names starting with a dot are left out because Hidden
    // is not given.
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }

    QTemporaryDir m_dir;
};

} // namespace

// Writing over an existing file must keep its 0640 mode and leave only that name in the folder. A
// path with no file yet is created, even for empty content.
TEST_F(ScriptFileWriterTest, ReplacesTheFileAndKeepsItsPermissions)
{
    const QString file = path("a.txt");
    put(file, "old");
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0640), 0);

    const ScriptWriteResult result = writeScriptFileSafely(file, "new content", false);
    EXPECT_TRUE(result.ok) << result.errorText.toStdString();
    EXPECT_EQ(get(file), "new content");
    EXPECT_EQ(mode(file), 0640u);
    EXPECT_EQ(entries(), QStringList{"a.txt"}); // no temporary file left behind

    EXPECT_TRUE(writeScriptFileSafely(path("fresh.txt"), "", false).ok);
    EXPECT_EQ(get(path("fresh.txt")), "");
}

TEST_F(ScriptFileWriterTest, SymlinkTargetIsReplacedAndTheLinkStays)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    const QString target = path("real/script.txt");
    const QString link = path("link.txt");
    put(target, "old");
    ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0604), 0);
    ASSERT_TRUE(QFile::link(target, link));

    // The first pass writes "first" without delete-before-update and the second writes "second"
    // with it; each pass must reach the target and keep the link a link.
    for (const bool deleteBeforeUpdate : {false, true}) {
        SCOPED_TRACE(deleteBeforeUpdate);
        const QByteArray content = deleteBeforeUpdate ? "second" : "first";
        EXPECT_TRUE(writeScriptFileSafely(link, content, deleteBeforeUpdate).ok);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(get(target), content);
    }
}

TEST_F(ScriptFileWriterTest, FailedWriteKeepsTheOldFile)
{
    const QString readOnly = path("ro.txt");
    put(readOnly, "keep me");
    ASSERT_EQ(chmod(QFile::encodeName(readOnly).constData(), 0444), 0);

    struct Case
    {
        const char *name;
        QString path;
        bool deleteBeforeUpdate;
    };
    // A file with mode 0444 is tried in both modes, as well as a path in a folder that does not
    // exist and the temporary folder itself as the path. After all of them the read-only file must
    // keep its bytes and mode and be the only entry.
    const Case cases[] = {
        {"read-only file", readOnly, false},
        {"read-only file, delete before update", readOnly, true},
        {"missing folder", path("nowhere/x.txt"), false},
        {"a folder", m_dir.path(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptWriteResult result = writeScriptFileSafely(c.path, "new", c.deleteBeforeUpdate);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.errorText.isEmpty());
    }
    EXPECT_EQ(get(readOnly), "keep me");
    EXPECT_EQ(mode(readOnly), 0444u);
    EXPECT_EQ(entries(), QStringList{"ro.txt"});
}

TEST_F(ScriptFileWriterTest, DeleteBeforeUpdateGivesANewFileWithFreshAttributes)
{
    const QString file = path("a.txt");
    put(file, "old");
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0600), 0);
    const ino_t oldInode = inode(file);
    // umask can only be read by setting it, so it is set to 0 and put straight back. The new file
    // is expected to get 0666 with those bits cleared, not the old 0600.
    const mode_t mask = umask(0);
    umask(mask);

    EXPECT_TRUE(writeScriptFileSafely(file, "new", true).ok);
    EXPECT_EQ(get(file), "new");
    EXPECT_EQ(mode(file), 0666u & ~mask);
    // A different inode shows that the old file was removed and a new one made.
    EXPECT_NE(inode(file), oldInode);
    EXPECT_EQ(entries(), QStringList{"a.txt"});
}

TEST_F(ScriptFileWriterTest, FolderWithoutWriteAccessIsWrittenInPlace)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("locked"));
    const QString file = path("locked/a.txt");
    put(file, "old");
    const QByteArray folder = QFile::encodeName(path("locked"));
    // At 0555 nothing new can be made beside the script, yet both modes must still succeed on the
    // existing file. The mode is restored right after the writes so the temporary folder can be
    // removed.
    ASSERT_EQ(chmod(folder.constData(), 0555), 0);
    const bool ok = writeScriptFileSafely(file, "new", false).ok;
    const bool okDelete = writeScriptFileSafely(file, "newer", true).ok;
    chmod(folder.constData(), 0755);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(okDelete);
    EXPECT_EQ(get(file), "newer");
}

// Writes that really fail: the old file stays byte for byte, no temporary file is left, and
// the caller learns why.
namespace {

using tovix::testing::FileSizeLimit;
using tovix::testing::OpenTempFolder;

QStringList entriesOf(const std::string &folder)
{
    return QDir(QString::fromStdString(folder))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                   QDir::Name);
}

// A script well under the 16 KB that a buffered writer keeps in memory until it closes.
const QByteArray kNewContent(5000, 'n');

} // namespace

TEST(ScriptFileWriterFailures, FileSizeLimitKeepsTheOldFile)
{
    OpenTempFolder folder;
    const QString file = QString::fromStdString(folder.file("a.txt"));
    tovix::testing::PutFileBytes(file, "old content");

    for (const bool deleteBeforeUpdate : {false, true}) {
        SCOPED_TRACE(deleteBeforeUpdate);
        ScriptWriteResult result;
        {
            // The limit object lives only for the write's scope. 5000 bytes against 1024 must fail
            // in both modes, with the system text for EFBIG in the error.
            FileSizeLimit limit(1024);
            result = writeScriptFileSafely(file, kNewContent, deleteBeforeUpdate);
        }
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.errorText.contains(QString::fromLocal8Bit(strerror(EFBIG))))
            << result.errorText.toStdString();
        EXPECT_EQ(tovix::testing::FileBytes(file), "old content");
        EXPECT_EQ(entriesOf(folder.path()), QStringList{"a.txt"});
    }
}

TEST(ScriptFileWriterFailures, FullDiskKeepsTheOldFile)
{
    OpenTempFolder folder;
    const std::string disk = folder.file("disk");
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    // An empty string means the tmpfs is mounted; any other text is the reason it could not be,
    // and skips the test.
    const std::string why = tovix::testing::MountPrivateTmpfs(disk, 64 * 1024);
    if (!why.empty())
        GTEST_SKIP() << why;
    const QString file = QString::fromStdString(disk + "/a.txt");
    tovix::testing::PutFileBytes(file, "old content");
    // The disk is filled after the old file is written, so the old content exists but 5000 new
    // bytes find no room.
    ASSERT_TRUE(tovix::testing::FillFileSystem(disk));

    const ScriptWriteResult result = writeScriptFileSafely(file, kNewContent, false);
    // The bytes and listing are taken before unmounting, since afterwards the path names the
    // folder underneath.
    const QByteArray after = tovix::testing::FileBytes(file);
    const QStringList left = entriesOf(disk);
    tovix::testing::UnmountTmpfs(disk);

    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.errorText.contains(QString::fromLocal8Bit(strerror(ENOSPC))))
        << result.errorText.toStdString();
    EXPECT_EQ(after, "old content");
    // The filler file from FillFileSystem is the only extra entry allowed.
    EXPECT_EQ(left, (QStringList{".filler", "a.txt"}));
}

// Root writes into any folder: the in-place path is tried by an unprivileged child, on a
// folder it may not write holding a file it may.
TEST(ScriptFileWriterFailures, InPlaceWriteInALockedFolderMakesSureItFits)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    OpenTempFolder folder;
    const std::string disk = folder.file("disk");
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    const std::string why = tovix::testing::MountPrivateTmpfs(disk, 64 * 1024);
    if (!why.empty())
        GTEST_SKIP() << why;
    const std::string locked = disk + "/locked";
    const QString file = QString::fromStdString(locked + "/a.txt");
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    tovix::testing::PutFileBytes(file, "old content");
    // The file is 0666 and the folder 0555, so the unprivileged child may rewrite the file but not
    // create anything beside it.
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0666), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);

    // Each check is one bit of the child's exit status.
    const auto attempt = [&](const QByteArray &content, bool expectOk, std::size_t sizeLimit) {
        // The child returns 64 if it cannot drop privileges; that value lies outside the four
        // check bits, and any nonzero status fails the expectation.
        return tovix::testing::RunInChild([&] {
            if (!tovix::testing::BecomeNobody())
                return 64;
            ScriptWriteResult result;
            // A nonzero sizeLimit sets a file-size limit around the write; zero means none.
            if (sizeLimit) {
                FileSizeLimit limit(sizeLimit);
                result = writeScriptFileSafely(file, content, false);
            } else {
                result = writeScriptFileSafely(file, content, false);
            }
            int failures = 0;
            if (result.ok != expectOk)
                failures |= 1;
            if (!expectOk && result.errorText.isEmpty())
                failures |= 2;
            // On failure the file must still hold the old content; on success it must hold exactly
            // the new.
            if (tovix::testing::FileBytes(file) != (expectOk ? content : "old content"))
                failures |= 4;
            if (entriesOf(locked) != QStringList{"a.txt"})
                failures |= 8;
            return failures;
        });
    };

    // Order matters. The limit case runs with room, then the disk is filled: 5000 bytes must fail
    // there, but 3 bytes, shorter than the 11 old ones, must succeed. Last, the filler is removed
    // and the old content restored, so the full write has room.
    EXPECT_EQ(attempt(kNewContent, false, 1024), 0) << "beyond the file-size limit";
    ASSERT_TRUE(tovix::testing::FillFileSystem(disk));
    EXPECT_EQ(attempt(kNewContent, false, 0), 0) << "on a full disk";
    EXPECT_EQ(attempt("new", true, 0), 0) << "shorter content fits where the old was";
    std::filesystem::remove(disk + "/.filler");
    tovix::testing::PutFileBytes(file, "old content");
    EXPECT_EQ(attempt(kNewContent, true, 0), 0) << "with room";

    chmod(locked.c_str(), 0755);
    tovix::testing::UnmountTmpfs(disk);
}
