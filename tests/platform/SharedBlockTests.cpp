#include "platform/SharedBlock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovix::platform;

namespace {

class SharedBlockTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SharedBlock::Remove(m_ns, "Block");
        SharedBlock::Remove(m_other, "Block");
    }
    // Creates the object as a foreign or careless creator would.
    void precreate(mode_t mode, off_t size)
    {
        const auto name = SharedBlock::SystemName(m_ns, "Block");
        const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, mode);
        ASSERT_GE(fd, 0);
        fchmod(fd, mode); // the umask must not soften the case
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
    }
    std::string m_ns = "sbtest" + std::to_string(getpid()) + "-";
    std::string m_other = "sbtest" + std::to_string(getpid()) + "b-";
};

} // namespace

TEST_F(SharedBlockTest, BothSidesSeeTheSameBytesAndTheNameCarriesTheUser)
{
    EXPECT_NE(SharedBlock::SystemName(m_ns, "Block").find("-" + std::to_string(getuid())),
              std::string::npos);
    auto first = SharedBlock::OpenInNamespace(m_ns, "Block", 1 << 20);
    auto second = SharedBlock::OpenInNamespace(m_ns, "Block", 1 << 20);
    ASSERT_TRUE(first && second);
    first->data()[(1 << 20) - 1] = 0x5A;
    EXPECT_EQ(second->data()[(1 << 20) - 1], 0x5A);

    struct stat st
    {
    };
    const int fd = shm_open(SharedBlock::SystemName(m_ns, "Block").c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    fstat(fd, &st);
    close(fd);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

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
