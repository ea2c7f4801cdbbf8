// Which file a path names: hard links and links share the file's identity, a copy and a
// file renamed over the name do not, and pipes, folders and dangling links are told apart.
#include "platform/FileIdentity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tovix::platform {
namespace {

// Writes bytes as the whole file, creating or truncating it; the temporary ofstream closes the
// file at the end of the statement.
void put(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(FileIdentity, NamesTheFileAPathReachesNow)
{
    char tmpl[] = "/tmp/tovix-identity-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so tmpl then holds the new folder's name.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string a = dir + "/a", copy = dir + "/copy", hard = dir + "/hard",
                      sym = dir + "/sym", fifo = dir + "/fifo", dangling = dir + "/dangling";
    put(a, "12345");
    // Same content and size as a, so sameFile must tell files apart by identity, not by what they
    // hold.
    put(copy, "12345");
    ASSERT_EQ(::link(a.c_str(), hard.c_str()), 0);
    ASSERT_EQ(::symlink(a.c_str(), sym.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink((dir + "/nowhere").c_str(), dangling.c_str()), 0);

    const FileIdentity id = QueryFileIdentity(a);
    EXPECT_TRUE(id.exists);
    EXPECT_TRUE(id.regular);
    EXPECT_EQ(id.size, 5);
    EXPECT_GT(id.modifiedNs, 0);
    EXPECT_TRUE(id.sameFile(QueryFileIdentity(hard)));
    EXPECT_TRUE(id.sameFile(QueryFileIdentity(sym))) << "a link is followed";
    EXPECT_FALSE(id.sameFile(QueryFileIdentity(copy)));

    // Moves the copy's file onto the name a; id still describes the earlier file, which hard still
    // names.
    ASSERT_EQ(std::rename(copy.c_str(), a.c_str()), 0);
    EXPECT_FALSE(id.sameFile(QueryFileIdentity(a))) << "another file under the same name";

    const FileIdentity pipe = QueryFileIdentity(fifo);
    EXPECT_TRUE(pipe.exists);
    EXPECT_FALSE(pipe.regular);
    EXPECT_FALSE(QueryFileIdentity(dir).regular);
    // Followed to a missing target, so the link itself does not count as existing.
    EXPECT_FALSE(QueryFileIdentity(dangling).exists);
    EXPECT_FALSE(QueryFileIdentity("").exists);
    EXPECT_FALSE(FileIdentity{}.sameFile(FileIdentity{})) << "nothing is not the same file";

    // The copy needs no removal here: the rename moved it onto a.
    for (const std::string &p : {a, hard, sym, fifo, dangling})
        ::unlink(p.c_str());
    ::rmdir(dir.c_str());
}

} // namespace
} // namespace tovix::platform
