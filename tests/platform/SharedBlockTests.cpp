#include "platform/posix/LinkRegistry.h"
#include "platform/SharedBlock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovix::platform;

namespace {

class SharedBlockTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (const auto &ns : {m_ns, m_other})
            std::filesystem::remove_all(posix::LinkFolder(ns));
    }
    // Creates the block's file as a careless creator (or a truncating peer) would.
    void precreate(mode_t mode, off_t size)
    {
        std::string error;
        ASSERT_TRUE(posix::EnsurePrivateFolder(posix::LinkFolder(m_ns), &error)) << error;
        const auto name = SharedBlock::SystemName(m_ns, "Block");
        const int fd = open(name.c_str(), O_RDWR | O_CREAT, mode);
        ASSERT_GE(fd, 0);
        fchmod(fd, mode); // the umask must not soften the case
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
    }
    std::string m_ns = "sbtest" + std::to_string(getpid()) + "-";
    std::string m_other = "sbtest" + std::to_string(getpid()) + "b-";
};

} // namespace

TEST_F(SharedBlockTest, BothSidesSeeTheSameBytesInTheUsersPrivateFolder)
{
    const std::string name = SharedBlock::SystemName(m_ns, "Block");
    EXPECT_EQ(name.rfind(posix::LinkFolder(m_ns) + "/", 0), 0u) << name;
    auto first = SharedBlock::OpenInNamespace(m_ns, "Block", 1 << 20);
    auto second = SharedBlock::OpenInNamespace(m_ns, "Block", 1 << 20);
    ASSERT_TRUE(first && second);
    first->data()[(1 << 20) - 1] = 0x5A;
    EXPECT_EQ(second->data()[(1 << 20) - 1], 0x5A);

    struct stat st
    {
    };
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(lstat(posix::LinkFolder(m_ns).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    auto elsewhere = SharedBlock::OpenInNamespace(m_other, "Block", 1 << 20);
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->data()[(1 << 20) - 1], 0);
}

TEST_F(SharedBlockTest, ShortBlockIsGrownBeforeMapping)
{
    precreate(0600, 4096);
    auto block = SharedBlock::OpenInNamespace(m_ns, "Block", 1 << 20);
    ASSERT_TRUE(block);
    block->data()[(1 << 20) - 1] = 1; // would fault on a short mapping
    EXPECT_EQ(block->size(), std::size_t(1) << 20);
}

TEST_F(SharedBlockTest, BlockOpenToOthersIsRefused)
{
    for (mode_t mode : {0644, 0660, 0606}) {
        precreate(mode, 1 << 20);
        std::string error;
        EXPECT_FALSE(SharedBlock::OpenInNamespace(m_ns, "Block", 1 << 20, &error)) << mode;
        EXPECT_FALSE(error.empty());
        SharedBlock::Remove(m_ns, "Block");
    }
}

// Somebody created the namespace's folder first: open to others, a symlink to a folder of
// theirs, or (when the test can arrange it) owned by another user. The block is refused
// with a reason, and nothing is created in the squatted place.
TEST_F(SharedBlockTest, SquattedFolderIsRefusedWithAReason)
{
    const std::string folder = posix::LinkFolder(m_ns);
    const std::string elsewhere = folder + "-target";
    struct Case
    {
        const char *name;
        std::function<bool()> squat;
    } cases[] = {
        {"open to others",
         [&] { return mkdir(folder.c_str(), 0777) == 0 && chmod(folder.c_str(), 0777) == 0; }},
        {"symlink",
         [&] {
             return mkdir(elsewhere.c_str(), 0700) == 0 &&
                    symlink(elsewhere.c_str(), folder.c_str()) == 0;
         }},
        {"other owner",
         [&] {
             return geteuid() == 0 && mkdir(folder.c_str(), 0700) == 0 &&
                    chown(folder.c_str(), 65534, 65534) == 0;
         }},
    };
    for (const auto &c : cases) {
        if (!c.squat())
            continue; // not possible for this user (another owner needs root)
        std::string error;
        EXPECT_FALSE(SharedBlock::OpenInNamespace(m_ns, "Block", 1 << 20, &error)) << c.name;
        EXPECT_NE(error.find(folder), std::string::npos) << c.name << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(elsewhere + "/block-Block")) << c.name;
        std::filesystem::remove(folder);
        std::filesystem::remove_all(elsewhere);
    }
}

// Another process of the user cuts the block's file short while it is mapped: touching the
// block must not end the program. It reads zeros, is marked lost, and a fresh open maps the
// (re-grown) file again.
TEST_F(SharedBlockTest, TruncatedBlockReadsZerosAndIsMarkedLost)
{
    auto block = SharedBlock::OpenInNamespace(m_ns, "Block", 1 << 20);
    ASSERT_TRUE(block);
    block->data()[100] = 7;
    EXPECT_FALSE(block->lost());
    ASSERT_EQ(truncate(SharedBlock::SystemName(m_ns, "Block").c_str(), 0), 0);

    volatile std::uint8_t *bytes = block->data();
    EXPECT_EQ(bytes[100], 0); // SIGBUS without the handler
    bytes[200] = 1;           // writable as well
    EXPECT_TRUE(block->lost());

    auto again = SharedBlock::OpenInNamespace(m_ns, "Block", 1 << 20);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->lost());
    again->data()[(1 << 20) - 1] = 3;
    EXPECT_EQ(again->data()[100], 0);
}
