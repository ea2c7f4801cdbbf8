/*
 * Checks namesSameFile and isInsideFolder against a real temporary tree. SetUp rebuilds the tree
 * before each test: a folder real/sub, an empty real/a.txt, two file links to that file, and a
 * link to the folder. The cases expect several things. Links and dot segments are resolved. A
 * missing file under a linked folder is compared through its resolved folder. Letter case counts.
 * Folder membership goes by whole path components.
 */
#include "core/FilePaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovix::core;

namespace {

class FilePathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the temporary folder could not be made, the test stops before any link is created.
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("real/sub"));
        QFile file(at("real/a.txt"));
        // Opening for writing creates the empty target file, which the links below need to exist;
        // the QFile closes when SetUp ends.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QFile::link(at("real/a.txt"), at("link1.txt")));
        ASSERT_TRUE(QFile::link(at("real/a.txt"), at("link2.txt")));
        ASSERT_TRUE(QFile::link(at("real"), at("folderlink")));
    }
    // Joins a relative name onto the temporary root, so every case stays inside it.
    QString at(const char *name) const { return root.filePath(QString::fromUtf8(name)); }

    QTemporaryDir root;
};

TEST_F(FilePathsTest, SameFileThroughLinksDotsAndMissingFiles)
{
    struct Case
    {
        const char *a;
        const char *b;
        bool same;
    };
    const Case cases[] = {
        {"link1.txt", "link2.txt", true},             // two links to one file
        {"link1.txt", "real/a.txt", true},            // a link and its target
        {"folderlink/a.txt", "real/a.txt", true},     // through a linked folder
        {"real/sub/../a.txt", "real/./a.txt", true},  // dots
        {"folderlink/new.txt", "real/new.txt", true}, // missing file in a linked folder
        {"real/A.txt", "real/a.txt", false},          // letter case counts on Linux
        {"real/b.txt", "real/a.txt", false},
        {"gone/x.txt", "gone/y.txt", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(namesSameFile(at(c.a), at(c.b)), c.same);
    }
    // An empty path never matches, even against a file that exists.
    EXPECT_FALSE(namesSameFile(QString(), at("real/a.txt")));
    // Two paths to missing files still match once their dot segments are resolved.
    EXPECT_TRUE(namesSameFile(at("gone/x.txt"), at("gone/../gone/x.txt")));
}

TEST_F(FilePathsTest, InsideFolderIsByWholeFolderNames)
{
    EXPECT_TRUE(isInsideFolder(at("real/a.txt"), at("real")));
    EXPECT_TRUE(isInsideFolder(at("real/sub/x.txt"), at("real/")));
    EXPECT_TRUE(isInsideFolder(at("link1.txt"), at("folderlink"))); // the link's target is
    // "realistic" starts with the letters of "real" but is another folder, so a plain text prefix
    // does not count as inside.
    EXPECT_FALSE(isInsideFolder(at("realistic/a.txt"), at("real")));
    EXPECT_FALSE(isInsideFolder(at("REAL/a.txt"), at("real")));
    EXPECT_FALSE(isInsideFolder(at("real/a.txt"), QString()));
}

} // namespace
