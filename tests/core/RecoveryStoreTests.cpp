#include "core/RecoveryStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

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

namespace {

struct stat statOf(const QString &path, bool followLinks = true)
{
    struct stat info
    {
    };
    const QByteArray name = QFile::encodeName(path);
    EXPECT_EQ(followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info), 0)
        << path.toStdString();
    return info;
}

void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A link put in place of a copy is replaced by the next copy, never written through: the
// file it points to keeps its bytes and its mode. A link among the copies is not read.
TEST(RecoveryStore, ALinkInPlaceOfACopyIsNeverFollowed)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("recovery"));
    RecoveryStore store(folder);
    ASSERT_TRUE(store.Open());
    RecoveryEntry e = sampleEntry();
    ASSERT_TRUE(store.Write(e));
    const QString copy = folder + u'/' + e.id + QStringLiteral(".tovixrec");
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    putFile(victim, "the user's own file");
    ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0644), 0);
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(QFile::link(victim, copy));

    EXPECT_EQ(store.Scan().entries.size(), 0) << "the link is not read as a copy";
    EXPECT_TRUE(store.Scan().damaged.contains(e.id + QStringLiteral(".tovixrec")));

    e.text = QStringLiteral("typed on");
    ASSERT_TRUE(store.Write(e));
    EXPECT_EQ(fileBytes(victim), QByteArray("the user's own file"));
    EXPECT_EQ(statOf(victim).st_mode & 0777, 0644u);
    EXPECT_TRUE(S_ISREG(statOf(copy, false).st_mode)) << "the copy took the link's place";
    ASSERT_EQ(store.Scan().entries.size(), 1);
    EXPECT_EQ(store.Scan().entries[0].text, e.text);
}

// A recovery folder that is a link is neither used nor re-moded: recovery is off, with the
// reason, and nothing is written where it points.
TEST(RecoveryStore, AFolderThatIsALinkTurnsRecoveryOff)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);
    const QString folder = dir.filePath(QStringLiteral("recovery"));
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    putFile(elsewhere + QStringLiteral("/planted.tovixrec"), RecoveryStore::Encode(sampleEntry()));
    ::chmod(QFile::encodeName(elsewhere + QStringLiteral("/planted.tovixrec")).constData(), 0600);

    RecoveryStore store(folder);
    QString why;
    EXPECT_FALSE(store.Open(&why));
    EXPECT_EQ(why, QStringLiteral("it is a link"));
    QString error;
    EXPECT_FALSE(store.Write(sampleEntry(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("link"))) << error.toStdString();
    const RecoveryStore::ScanResult scan = store.Scan();
    EXPECT_TRUE(scan.entries.isEmpty());
    EXPECT_FALSE(scan.folderProblem.isEmpty());
    EXPECT_EQ(statOf(elsewhere).st_mode & 0777, 0755u);
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files).size(), 1);
}

// A folder of the user's that others could write into is closed (0700); a copy in it that
// belongs to another user is never taken for the user's own, even when it names their file.
TEST(RecoveryStore, AnotherUsersCopyIsNotOffered)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("recovery"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const RecoveryEntry planted = sampleEntry();
    const QString path = folder + u'/' + planted.id + QStringLiteral(".tovixrec");
    putFile(path, RecoveryStore::Encode(planted));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);

    RecoveryStore store(folder);
    ASSERT_TRUE(store.Open());
    EXPECT_EQ(statOf(folder).st_mode & 0777, 0700u);
    const RecoveryStore::ScanResult scan = store.Scan();
    EXPECT_TRUE(scan.entries.isEmpty());
    EXPECT_EQ(scan.damaged, QStringList{planted.id + QStringLiteral(".tovixrec")});
    EXPECT_TRUE(QFile::exists(path));
}

// Two editors on one folder: each copy names the editor that wrote it; while that editor
// runs its copies are live for the other; once it ends they are not, and its lock file goes.
TEST(RecoveryStore, CopiesOfARunningEditorAreLive)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("recovery"));
    auto first = std::make_unique<RecoveryStore>(folder);
    RecoveryStore second(folder);
    ASSERT_TRUE(first->Open());
    ASSERT_TRUE(second.Open());
    EXPECT_NE(first->owner(), second.owner());
    ASSERT_TRUE(first->Write(sampleEntry()));
    RecoveryEntry own = sampleEntry();
    ASSERT_TRUE(second.Write(own));

    const auto ownerOf = [&](const RecoveryEntry &e) {
        for (const RecoveryEntry &found : second.Scan().entries)
            if (found.id == e.id)
                return found.owner;
        return QString();
    };
    RecoveryStore::ScanResult scan = second.Scan();
    ASSERT_EQ(scan.entries.size(), 2);
    EXPECT_EQ(ownerOf(own), second.owner());
    int live = 0;
    for (const RecoveryEntry &e : scan.entries)
        live += second.IsLiveCopyOfAnother(e) ? 1 : 0;
    EXPECT_EQ(live, 1);
    second.RemoveStaleLocks();
    const QString firstLock = folder + u'/' + first->owner() + QStringLiteral(".lock");
    EXPECT_TRUE(QFile::exists(firstLock)) << "a running editor's lock stays";

    first.reset(); // the first editor ends
    for (const RecoveryEntry &e : second.Scan().entries)
        EXPECT_FALSE(second.IsLiveCopyOfAnother(e));
    second.RemoveStaleLocks();
    EXPECT_FALSE(QFile::exists(firstLock));
    EXPECT_TRUE(QFile::exists(folder + u'/' + second.owner() + QStringLiteral(".lock")));

    // An owner that is not a plain name is refused: it would name a path.
    RecoveryEntry odd = sampleEntry();
    odd.owner = QStringLiteral("../x");
    EXPECT_FALSE(RecoveryStore::Decode(RecoveryStore::Encode(odd)));
}
