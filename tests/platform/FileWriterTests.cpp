// The one file writer's own rules, apart from failing disks (those are tried where the
// callers' results are seen: tests/core/ScriptFileWriterTests.cpp and the programs' tests).
#include "platform/FileWriter.h"
#include "platform/SettingsStore.h"

#include "support/FailingDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovix::platform;

namespace {

// Returns the file's whole content, or "<missing>" when it could not be opened, so an absent file
// and an empty one compare differently.
std::string bytesOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return in ? s.str() : "<missing>";
}

void put(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sorted because directory_iterator gives no set order, so tests can compare whole lists.
std::vector<std::string> namesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// lstat reports on a link itself rather than its target; the mask keeps the permission, set-id and
// sticky bits and drops the file type.
mode_t modeOf(const std::string &path)
{
    struct stat st
    {
    };
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(FileWriter, CreateOnlyNeverTouchesWhatHasTheName)
{
    tovix::testing::OpenTempFolder folder;
    const std::string existing = folder.file("a.bak");
    const std::string dangling = folder.file("link.bak");
    put(existing, "kept");
    // The link points at a name that does not exist, so a writer that followed it would create a
    // file elsewhere.
    ASSERT_EQ(::symlink(folder.file("elsewhere").c_str(), dangling.c_str()), 0);

    FileWriteOptions createOnly;
    createOnly.createOnly = true;
    // Both a regular file and a dangling link count as taken, and each must fail with EEXIST.
    for (const std::string &taken : {existing, dangling}) {
        SCOPED_TRACE(taken);
        const FileWriteResult r = WriteFileSafely(taken, "new", createOnly);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, EEXIST);
    }
    EXPECT_EQ(bytesOf(existing), "kept");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"a.bak", "link.bak"}))
        << "nothing created through the link, no temporary file left";

    EXPECT_TRUE(WriteFileSafely(folder.file("b.bak"), "fresh", createOnly).ok);
    EXPECT_EQ(bytesOf(folder.file("b.bak")), "fresh");
}

// A chain of relative links, the last one dangling: the file at its end is created, every
// link stays a link.
TEST(FileWriter, LinksAreFollowedToTheFileTheyName)
{
    tovix::testing::OpenTempFolder folder;
    ASSERT_EQ(::mkdir(folder.file("real").c_str(), 0755), 0);
    // Relative targets resolve against the link's own folder, so first leads to second and then to
    // real/script.txt.
    ASSERT_EQ(::symlink("real/script.txt", folder.file("second").c_str()), 0);
    ASSERT_EQ(::symlink("second", folder.file("first").c_str()), 0);
    // The end of the chain is returned even though that file does not exist yet.
    EXPECT_EQ(ResolveWriteTarget(folder.file("first")), folder.path() + "/real/script.txt");

    FileWriteOptions privateFile;
    privateFile.privateFile = true;
    const FileWriteResult r = WriteFileSafely(folder.file("first"), "through links", privateFile);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.target, folder.path() + "/real/script.txt");
    EXPECT_EQ(bytesOf(folder.file("real/script.txt")), "through links");
    // privateFile leaves the created file readable and writable by its owner only.
    EXPECT_EQ(modeOf(folder.file("real/script.txt")), 0600u);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("first")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("second")));
}

TEST(FileWriter, ReadingWithoutFollowingALink)
{
    tovix::testing::OpenTempFolder folder;
    put(folder.file("a.txt"), "content");
    ASSERT_EQ(::symlink("a.txt", folder.file("link.txt").c_str()), 0);
    ASSERT_EQ(::mkfifo(folder.file("pipe.txt").c_str(), 0600), 0);

    const FileReadResult plain = ReadFileNoFollow(folder.file("a.txt"), 100);
    EXPECT_TRUE(plain.ok);
    EXPECT_EQ(plain.bytes, "content");
    EXPECT_FALSE(ReadFileNoFollow(folder.file("a.txt"), 3).ok) << "larger than allowed";
    // Refused even though the link's target is a readable regular file.
    EXPECT_FALSE(ReadFileNoFollow(folder.file("link.txt"), 100).ok);
    // Opening a FIFO for reading with no writer would normally block; here it must be refused as
    // not a regular file.
    const FileReadResult pipe = ReadFileNoFollow(folder.file("pipe.txt"), 100); // no hang
    EXPECT_FALSE(pipe.ok);
    EXPECT_EQ(pipe.reason, "not a regular file");
    const FileReadResult missing = ReadFileNoFollow(folder.file("none.txt"), 100);
    EXPECT_FALSE(missing.ok);
    // missing has its own flag, so an absent file is told apart from other read failures.
    EXPECT_TRUE(missing.missing);
}

// The settings store writes through the one writer: beyond the file-size limit the write is
// refused and the old settings file stays whole.
TEST(FileWriter, SettingsBeyondTheFileSizeLimitKeepTheOldFile)
{
    tovix::testing::OpenTempFolder folder;
    const std::string file = folder.file("settings.json");
    auto store = openSettingsFile(file);
    // A small first write makes the file exist and gives the size the limit below is set from.
    ASSERT_TRUE(store->writeText("", "Tovix Editor.Small", "x"));
    const std::string before = bytesOf(file);
    bool written = true;
    {
        // Sixteen bytes of room above the current file, too little for a thousand-byte value.
        tovix::testing::FileSizeLimit limit(before.size() + 16);
        written = store->writeText("", "Tovix Editor.Big", std::string(1000, 'x'));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(bytesOf(file), before);
    std::vector<std::string> names = namesIn(folder.path());
    // The lock file beside the settings may remain; any other leftover, such as a temporary file,
    // fails the test.
    names.erase(std::remove(names.begin(), names.end(), "settings.json.lock"), names.end());
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
}
