#include "core/RecoveryStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace tovix::core;

namespace {

RecoveryEntry sampleEntry()
{
    RecoveryEntry e;
    e.id = RecoveryStore::NewId();
    // Every character the control can hold survives: zero, VT, CR, a pair and a lone half.
    e.text = QStringLiteral("Set V[a] \"\u00e4\"\r") + QChar(0) + QStringLiteral("\v\U0001F600") +
             QChar(0xD800) + QStringLiteral("end");
    e.document.filePath = QStringLiteral("/scripts/order.txt");
    e.document.hasFile = true;
    e.document.encoding = ScriptEncoding::Ansi;
    e.document.encodingName = QStringLiteral("ANSI");
    e.document.codePage = 1250;
    e.document.hadZeroBytes = true;
    e.fileTime = QDateTime::fromMSecsSinceEpoch(1700000000123);
    e.fileHash = QByteArray(64, 'a');
    e.written = QDateTime::fromMSecsSinceEpoch(1700000100000);
    return e;
}

} // namespace

TEST(RecoveryStore, CopyRoundTripsExactly)
{
    const RecoveryEntry e = sampleEntry();
    const auto back = RecoveryStore::Decode(RecoveryStore::Encode(e));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, e.text);
    EXPECT_EQ(back->id, e.id);
    EXPECT_EQ(back->document.filePath, e.document.filePath);
    EXPECT_EQ(back->document.encoding, ScriptEncoding::Ansi);
    EXPECT_EQ(back->document.codePage, 1250);
    EXPECT_TRUE(back->document.hadZeroBytes);
    EXPECT_EQ(back->fileTime, e.fileTime);
    EXPECT_EQ(back->fileHash, e.fileHash);
    EXPECT_EQ(back->written, e.written);
}

// Anything short of a whole copy is refused, never restored wrong.
TEST(RecoveryStore, DamagedCopiesAreRefused)
{
    const QByteArray good = RecoveryStore::Encode(sampleEntry());
    QByteArray flipped = good;
    flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 1);
    QByteArray badJson = good;
    badJson[12] = '#';
    const std::pair<const char *, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"foreign", QByteArray("Set V[a] 1\r\n")},
        {"truncated text", good.left(good.size() - 2)},
        {"one byte more", good + 'x'},
        {"changed text", flipped},
        {"damaged description", badJson},
        {"no text line", good.left(good.indexOf('\n', 12))},
    };
    for (const auto &[name, bytes] : cases)
        EXPECT_FALSE(RecoveryStore::Decode(bytes)) << name;
}

// Written whole with mode 0600 in a 0700 folder; the scan reports unreadable copies and
// leaves other files alone.
TEST(RecoveryStore, WriteScanAndRemove)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/data/recovery");
    const RecoveryStore store(folder);
    const RecoveryEntry e = sampleEntry();
    ASSERT_TRUE(store.Write(e));
    const QString path = folder + u'/' + e.id + QStringLiteral(".tovixrec");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    for (const auto &[name, bytes] : {std::pair{"junk.tovixrec", QByteArray("junk")},
                                      std::pair{"notes.txt", QByteArray("x")}}) {
        QFile f(folder + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A good copy under another name is not taken for that name's script.
    QFile::copy(path, folder + QStringLiteral("/renamed.tovixrec"));

    const RecoveryStore::ScanResult scan = store.Scan();
    ASSERT_EQ(scan.entries.size(), 1);
    EXPECT_EQ(scan.entries[0].text, e.text);
    EXPECT_EQ(scan.damaged, (QStringList{"junk.tovixrec", "renamed.tovixrec"}));
    EXPECT_TRUE(store.Remove(e.id));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/notes.txt")));
    EXPECT_TRUE(store.Remove(QStringLiteral("../notes"))); // not an id: nothing touched
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/notes.txt")));
}

TEST(RecoveryStore, DiskStateAgainstTheCopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Set V[a] 1\r\n");
    f.close();
    RecoveryEntry e = sampleEntry();
    e.document.filePath = path;
    std::tie(e.fileTime, e.fileHash) = FileStamp(path);
    EXPECT_EQ(CompareWithDisk(e), DiskState::Unchanged);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x");
    f.close();
    EXPECT_EQ(CompareWithDisk(e), DiskState::Changed);
    QFile::remove(path);
    EXPECT_EQ(CompareWithDisk(e), DiskState::Missing);
    e.document.hasFile = false;
    EXPECT_EQ(CompareWithDisk(e), DiskState::Untitled);
}
