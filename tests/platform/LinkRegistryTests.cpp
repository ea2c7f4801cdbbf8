// The link registry against another process of the user that cuts the registry file short
// while it is in use: the registry must neither fault nor keep records that are gone.
#include "platform/posix/LinkRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace tovix::platform::posix;

namespace {

class LinkRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(EnsurePrivateFolder(m_folder, &error)) << error;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::string m_folder =
        std::filesystem::temp_directory_path() / ("regtest" + std::to_string(getpid()));
};

} // namespace

// Each step runs in a child process, so that a fault shows as a failed test rather than
// ending the test program. The exit code names the first step that went wrong.
TEST_F(LinkRegistryTest, FileCutShortReadsAsEmptyAndStaysUsable)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string file = m_folder + "/registry";
    for (const off_t cut : {off_t(0), off_t(3), off_t(70000)}) {
        EXPECT_EXIT(
            {
                LinkRegistry registry;
                std::string error;
                if (!registry.Open(m_folder, &error))
                    std::_Exit(10);
                const ProcessIdentity self = IdentityOf(getpid());
                std::uint32_t generation = 0;
                const std::uint32_t slot = registry.ClaimSlot(self, &generation);
                const std::uint32_t handle = MakeHandle(slot, generation, 1);
                if (slot == 0 || !registry.AddWindow(handle, self, "Cls", "Title"))
                    std::_Exit(11);
                if (truncate(file.c_str(), cut) != 0)
                    std::_Exit(12);
                // Slot records lie from 64 to 16448, window records after: a cut at 70000
                // keeps the slots and the first window records but loses the rest.
                if (cut < 64 && registry.SlotOwner(slot, generation).pid != 0)
                    std::_Exit(13);
                if (registry.Find("Cls", "Title") != (cut >= 70000 ? handle : 0u))
                    std::_Exit(14);
                const std::uint32_t second = MakeHandle(slot, generation, 2);
                if (!registry.AddWindow(second, self, "Other", "Title") ||
                    registry.Find("Other", "Title") != second || !registry.HasWindow(second))
                    std::_Exit(15);
                registry.RemoveWindow(second);
                if (registry.HasWindow(second))
                    std::_Exit(16);
                std::uint32_t again = 0;
                if (registry.ClaimSlot(self, &again) == 0)
                    std::_Exit(17);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << "cut at " << cut;
    }
}
