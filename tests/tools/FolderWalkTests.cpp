// The folder walk on a real tree: order, filters, links that are not followed, bounds,
// stop, and what cannot be read.
#include "tools/FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovix::tools {
namespace {

class FolderWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        for (const char *name :
             {"a.txt", "b.TXT", "c.vbs", "sub/d.txt", "sub/deeper/e.txt", "sub/deeper/f.vbs"})
            touch(name);
        // A link to a folder (and one back up the tree) must not be walked; a link that
        // leads nowhere is reported.
        ASSERT_TRUE(QFile::link(root + "/sub", root + "/linked"));
        ASSERT_TRUE(QFile::link(root, root + "/sub/up"));
        ASSERT_TRUE(QFile::link(root + "/missing.txt", root + "/dangling.txt"));
    }
    void touch(const QString &relative)
    {
        const QString path = root + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList relative(const QList<SkippedEntry> &entries) const
    {
        QStringList paths;
        for (const SkippedEntry &e : entries)
            paths.append(e.path);
        return relative(paths);
    }
    QStringList relative(const QStringList &paths) const
    {
        QStringList out;
        for (const QString &p : paths)
            out.append(QDir(root).relativeFilePath(p));
        return out;
    }
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }

    QTemporaryDir dir;
    QString root;
};

TEST_F(FolderWalkTest, TakesFilesByExtensionWithoutEnteringLinkedFolders)
{
    FolderWalkOptions flat;
    flat.accept = AcceptExtensions({"txt"});
    const FolderWalkResult top = WalkFolder(root, flat);
    EXPECT_EQ(sorted(relative(top.files)), QStringList({"a.txt", "b.TXT"}));
    EXPECT_EQ(relative(top.skipped), QStringList({"dangling.txt"}));
    EXPECT_FALSE(top.truncated);
    EXPECT_FALSE(top.stopped);

    FolderWalkOptions deep = flat;
    deep.recursive = true;
    const FolderWalkResult all = WalkFolder(root, deep);
    // Each file once: "linked" and "sub/up" lead into walked folders and are skipped.
    EXPECT_EQ(sorted(relative(all.files)),
              QStringList({"a.txt", "b.TXT", "sub/d.txt", "sub/deeper/e.txt"}));
    // Depth first: a folder's files follow each other, the deeper one right after its
    // parent's.
    const QStringList order = relative(all.files);
    EXPECT_EQ(std::abs(order.indexOf("sub/deeper/e.txt") - order.indexOf("sub/d.txt")), 1);
    EXPECT_FALSE(all.truncated);

    FolderWalkOptions any = deep;
    any.accept = nullptr;
    EXPECT_EQ(WalkFolder(root, any).files.size(), 6);
}

TEST_F(FolderWalkTest, BoundsAndStopEndTheWalk)
{
    FolderWalkOptions shallow;
    shallow.recursive = true;
    shallow.maxDepth = 1;
    const FolderWalkResult depth = WalkFolder(root, shallow);
    EXPECT_FALSE(relative(depth.files).contains("sub/deeper/e.txt"));
    EXPECT_TRUE(relative(depth.files).contains("sub/d.txt"));
    EXPECT_TRUE(depth.truncated);

    FolderWalkOptions few;
    few.recursive = true;
    few.maxFiles = 2;
    const FolderWalkResult capped = WalkFolder(root, few);
    EXPECT_EQ(capped.files.size(), 2);
    EXPECT_TRUE(capped.truncated);

    int asked = 0;
    FolderWalkOptions stopping;
    stopping.recursive = true;
    stopping.stopRequested = [&asked] { return ++asked > 3; };
    const FolderWalkResult stopped = WalkFolder(root, stopping);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_LE(stopped.files.size(), 3);
}

TEST_F(FolderWalkTest, ReportsWhatCannotBeListed)
{
    const FolderWalkResult missing = WalkFolder(root + "/nothing", {});
    EXPECT_TRUE(missing.files.isEmpty());
    EXPECT_EQ(relative(missing.skipped), QStringList({"nothing"}));

    // Root reads every folder: the walk then runs as nobody, with root kept as the saved
    // id to come back to.
    const bool asRoot = geteuid() == 0;
    ASSERT_TRUE(QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(root + "/sub", QFileDevice::WriteOwner));
    FolderWalkOptions deep;
    deep.recursive = true;
    if (asRoot) {
        ASSERT_EQ(setresgid(65534, 65534, 0), 0);
        ASSERT_EQ(setresuid(65534, 65534, 0), 0);
    }
    const FolderWalkResult result = WalkFolder(root, deep);
    if (asRoot) {
        ASSERT_EQ(setresuid(0, 0, 0), 0);
        ASSERT_EQ(setresgid(0, 0, 0), 0);
    }
    QFile::setPermissions(root + "/sub",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The folder nobody may list is named with its reason (beside the dangling link).
    const auto sub = std::find_if(result.skipped.begin(), result.skipped.end(),
                                  [&](const SkippedEntry &e) { return e.path == root + "/sub"; });
    ASSERT_NE(sub, result.skipped.end()) << relative(result.skipped).join(", ").toStdString();
    EXPECT_EQ(sub->reason, FolderNotListedText());
    EXPECT_EQ(sorted(relative(result.files)), QStringList({"a.txt", "b.TXT", "c.vbs"}));
}

TEST(AcceptExtensions, ComparesTheLastExtensionIgnoringCase)
{
    const auto accept = AcceptExtensions({"txt", "vbs"});
    const struct
    {
        const char *name;
        bool taken;
    } cases[] = {{"x.txt", true}, {"x.TXT", true},      {".txt", true}, {"x.vbs", true},
                 {"txt", false},  {"x.txt.bak", false}, {"x.", false},  {"x.tx", false}};
    for (const auto &c : cases)
        EXPECT_EQ(accept(QFileInfo(QString::fromUtf8(c.name))), c.taken) << c.name;
}

} // namespace
} // namespace tovix::tools

namespace tovix::tools {
namespace {

// Entries the walk must name rather than drop: a named pipe and a name that is not UTF-8
// among the wanted files; the same kinds among files not wanted stay out of the report.
TEST_F(FolderWalkTest, NamesPipesAndUndecodableNamesItWouldTake)
{
    const QByteArray native = QFile::encodeName(root);
    ASSERT_EQ(mkfifo(native + "/x.txt", 0600), 0);
    ASSERT_EQ(mkfifo(native + "/y.vbs", 0600), 0);
    for (const char *name : {"/bad\xFF.txt", "/bad\xFE.vbs"}) {
        const int fd = ::open(native + name, O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ASSERT_EQ(::mkdir(native + "/dir\xFF", 0700), 0);

    FolderWalkOptions flat;
    flat.accept = AcceptExtensions({"txt"});
    const FolderWalkResult top = WalkFolder(root, flat);
    QStringList seen;
    for (const SkippedEntry &e : top.skipped)
        seen.append(QDir(root).relativeFilePath(e.path) + u'|' + e.reason);
    EXPECT_EQ(sorted(seen), QStringList({"bad\uFFFD.txt|" + NameNotDecodableText(),
                                         "dangling.txt|" + LinkLeadsNowhereText(),
                                         "x.txt|" + NotRegularFileText()}));
    EXPECT_EQ(sorted(relative(top.files)), QStringList({"a.txt", "b.TXT"}));

    // Walking subfolders, the folder whose name is not UTF-8 is named as well.
    FolderWalkOptions deep = flat;
    deep.recursive = true;
    EXPECT_TRUE(relative(WalkFolder(root, deep).skipped).contains("dir\uFFFD"));

    for (const char *name : {"/bad\xFF.txt", "/bad\xFE.vbs"})
        ::unlink(native + name);
    ::rmdir(native + "/dir\xFF");
}

} // namespace
} // namespace tovix::tools
