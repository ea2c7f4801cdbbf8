// How a file on disk stands against the stamp taken when it was read or written: the bytes
// decide, the file's identity only names the kind of difference, and a pipe is never read.
#include "core/ScriptFileStamp.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace tovix::core {
namespace {

void put(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | mode));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(ScriptFileStamp, TheBytesDecideAndTheIdentityNamesTheKindOfChange)
{
    const QByteArray original("Set V[a] 1\r\n");
    struct Case
    {
        const char *name;
        std::function<void(const QString &path, const QString &dir)> change;
        DiskChange expected;
    } cases[] = {
        {"untouched", [](const QString &, const QString &) {}, DiskChange::Unchanged},
        {"rewritten in place with the same bytes",
         [&](const QString &p, const QString &) { put(p, original); }, DiskChange::Unchanged},
        {"a new file with the same bytes renamed over it",
         [&](const QString &p, const QString &d) {
             put(d + "/new", original);
             ASSERT_EQ(std::rename(QFile::encodeName(d + "/new").constData(),
                                   QFile::encodeName(p).constData()),
                       0);
         },
         DiskChange::Unchanged},
        {"a line appended",
         [](const QString &p, const QString &) { put(p, "x", QIODevice::Append); },
         DiskChange::Changed},
        {"the same size, other bytes",
         [](const QString &p, const QString &) { put(p, "Set V[b] 1\r\n"); }, DiskChange::Changed},
        {"a new file with other bytes renamed over it",
         [](const QString &p, const QString &d) {
             put(d + "/new", "other\r\n");
             ASSERT_EQ(std::rename(QFile::encodeName(d + "/new").constData(),
                                   QFile::encodeName(p).constData()),
                       0);
         },
         DiskChange::Replaced},
        {"deleted", [](const QString &p, const QString &) { ASSERT_TRUE(QFile::remove(p)); },
         DiskChange::Missing},
        // Opening a pipe for reading would wait for a writer for ever.
        {"a pipe in its place",
         [](const QString &p, const QString &) {
             ASSERT_TRUE(QFile::remove(p));
             ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
         },
         DiskChange::Replaced},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("s.txt");
        put(path, original);
        const ScriptFileStamp stamp = StampOfBytes(path, original);
        ASSERT_TRUE(stamp.isSet());
        c.change(path, dir.path());
        EXPECT_EQ(CompareWithDisk(path, stamp).change, c.expected);
    }
}

// A link names the file it reaches: pointed at another file with other bytes, that is a
// replacement; at a file with the same bytes, nothing to ask about.
TEST(ScriptFileStamp, ASwappedLinkIsAnotherFile)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.txt"), b = dir.filePath("b.txt"), c = dir.filePath("c.txt");
    const QString link = dir.filePath("sym.txt");
    put(a, "A\r\n");
    put(b, "B\r\n");
    put(c, "A\r\n");
    ASSERT_TRUE(QFile::link(a, link));
    const ScriptFileStamp stamp = StampOfBytes(link, QByteArray("A\r\n"));
    EXPECT_TRUE(stamp.identity.sameFile(FileIdentityOf(a)));
    EXPECT_FALSE(stamp.identity.sameFile(FileIdentityOf(b)));

    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(b, link));
    EXPECT_EQ(CompareWithDisk(link, stamp).change, DiskChange::Replaced);
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(c, link));
    EXPECT_EQ(CompareWithDisk(link, stamp).change, DiskChange::Unchanged);
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), link));
    EXPECT_EQ(CompareWithDisk(link, stamp).change, DiskChange::Missing) << "a dangling link";
}

} // namespace
} // namespace tovix::core
