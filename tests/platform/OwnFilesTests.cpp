// The user's own files: read only when regular, the user's, small enough and (when asked)
// private; created for the user alone, never over something that is there. Runs natively
// and, in the Windows cross build, under Wine.
#include "platform/OwnFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace tovix::platform;
namespace fs = std::filesystem;

namespace {

class OwnFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::random_device random;
        do
            dir = fs::temp_directory_path() / ("tovix-own-" + std::to_string(random()));
        while (!fs::create_directory(dir));
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string at(const char *name) const { return (dir / name).string(); }
    static void spit(const std::string &path, const std::string &bytes)
    {
        std::ofstream(fs::path(path), std::ios::binary) << bytes;
    }

    fs::path dir;
};

TEST_F(OwnFilesTest, CreatedPrivatelyAndReadBack)
{
    const std::string key(32, '\x7f');
    ASSERT_TRUE(CreatePrivateFile(at("key"), key));
    const OwnFile read = ReadOwnFile(at("key"), kOwnFileNoLinks | kOwnFilePrivate, 32);
    EXPECT_EQ(read.status, OwnFileStatus::Read);
    EXPECT_EQ(read.bytes, key);
    // Never over a file that is there: the first one stays as it was.
    EXPECT_FALSE(CreatePrivateFile(at("key"), "other"));
    EXPECT_EQ(ReadOwnFile(at("key"), 0, 100).bytes, key);
    // Nothing is left behind where the file cannot be made.
    EXPECT_FALSE(CreatePrivateFile(at("no-such-folder/key"), key));
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
    ASSERT_TRUE(CreatePrivateFile(at("empty"), ""));
    EXPECT_EQ(ReadOwnFile(at("empty"), kOwnFilePrivate, 0).status, OwnFileStatus::Read);
}

TEST_F(OwnFilesTest, WhatIsRefused)
{
    spit(at("shared"), "0123456789");
    fs::create_directory(dir / "folder");
    struct Case
    {
        const char *name;
        unsigned flags;
        std::size_t maxBytes;
        OwnFileStatus status;
    } cases[] = {
        {"missing", 0, 100, OwnFileStatus::Missing},
        {"missing-folder/file", 0, 100, OwnFileStatus::Missing},
        {"shared", 0, 100, OwnFileStatus::Read},
        {"shared", 0, 10, OwnFileStatus::Read},
        {"shared", 0, 9, OwnFileStatus::Refused},
        // Written with the default permissions: others may read it.
        {"shared", kOwnFilePrivate, 100, OwnFileStatus::Refused},
    };
    for (const Case &c : cases) {
        const OwnFile read = ReadOwnFile(at(c.name), c.flags, c.maxBytes);
        EXPECT_EQ(read.status, c.status) << c.name << " flags " << c.flags << " max " << c.maxBytes;
        if (read.status != OwnFileStatus::Read) {
            EXPECT_TRUE(read.bytes.empty()) << c.name;
        }
    }
    EXPECT_NE(ReadOwnFile(at("folder"), 0, 100).status, OwnFileStatus::Read);
}

#ifndef _WIN32
TEST_F(OwnFilesTest, LinksAreRefusedWhenAskedAndNeverWrittenThrough)
{
    ASSERT_TRUE(CreatePrivateFile(at("target"), "secret"));
    fs::create_symlink(dir / "target", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_EQ(ReadOwnFile(at("link"), kOwnFileNoLinks, 100).status, OwnFileStatus::Refused);
    EXPECT_EQ(ReadOwnFile(at("link"), 0, 100).bytes, "secret");
    EXPECT_EQ(ReadOwnFile(at("dangling"), kOwnFileNoLinks, 100).status, OwnFileStatus::Refused);
    EXPECT_FALSE(CreatePrivateFile(at("link"), "replaced"));
    EXPECT_FALSE(CreatePrivateFile(at("dangling"), "replaced"));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_EQ(ReadOwnFile(at("target"), 0, 100).bytes, "secret");
}
#endif

} // namespace
