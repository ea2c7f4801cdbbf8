// The bounded reader: a regular file is read whole; anything else (a folder, a named pipe, a
// device, a reserved device name on Windows) is refused at once, and a file over the cap is
// refused before its bytes are read or when it grows past it. Runs natively and, in the
// Windows cross build, under Wine.
#include "platform/BoundedRead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace tovix::platform;
namespace fs = std::filesystem;

namespace {

class BoundedReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::random_device random;
        do
            dir = fs::temp_directory_path() / ("tovix-bounded-" + std::to_string(random()));
        while (!fs::create_directory(dir));
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string at(const char *name) const { return (dir / name).string(); }
    std::string spit(const char *name, const std::string &bytes) const
    {
        std::ofstream(at(name), std::ios::binary) << bytes;
        return at(name);
    }

    fs::path dir;
};

TEST_F(BoundedReadTest, ReadsRegularFilesUpToTheCapAndRefusesTheRest)
{
    const std::string ten = spit("ten.txt", "0123456789");
    const std::string empty = spit("empty.txt", "");
    // Three gigabytes without a byte on disk: refused by its size, nothing allocated.
    const std::string sparse = spit("sparse.txt", "");
    fs::resize_file(sparse, std::uintmax_t(3) << 30);

    struct Case
    {
        const char *name;
        std::string path;
        std::uint64_t maxBytes;
        FileReadStatus status;
        FileKind kind;
        std::uint64_t size;
    };
    const Case cases[] = {
        {"at the cap", ten, 10, FileReadStatus::Read, FileKind::Regular, 10},
        {"one over", ten, 9, FileReadStatus::TooLarge, FileKind::Regular, 10},
        {"empty", empty, 0, FileReadStatus::Read, FileKind::Regular, 0},
        {"sparse", sparse, 1 << 20, FileReadStatus::TooLarge, FileKind::Regular, 3ull << 30},
        {"missing", at("none.txt"), 100, FileReadStatus::Missing, FileKind::Unknown, 0},
        {"folder", dir.string(), 100, FileReadStatus::NotRegular, FileKind::Folder, 0},
#ifdef _WIN32
        {"NUL", "NUL", 100, FileReadStatus::NotRegular, FileKind::Device, 0},
        {"con with extension", at("con.txt"), 100, FileReadStatus::NotRegular, FileKind::Device, 0},
        {"COM1 with blanks", at("COM1 .txt"), 100, FileReadStatus::NotRegular, FileKind::Device, 0},
        {"device namespace", "\\\\.\\PhysicalDrive0", 100, FileReadStatus::NotRegular,
         FileKind::Device, 0},
#else
        {"device", "/dev/zero", 1 << 20, FileReadStatus::NotRegular, FileKind::Device, 0},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "left over";
        const FileRead read = ReadRegularFile(c.path, c.maxBytes, bytes);
        EXPECT_EQ(read.status, c.status) << DescribeFileRead(read);
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(read.size, c.size);
        EXPECT_EQ(bytes, c.status == FileReadStatus::Read ? std::string(c.size ? "0123456789" : "")
                                                          : std::string());
    }
}

TEST_F(BoundedReadTest, ReasonsNameWhatWasFound)
{
    FileRead read;
    read.status = FileReadStatus::TooLarge;
    read.maxBytes = 1000;
    EXPECT_EQ(DescribeFileRead(read), "larger than the limit of 1000 bytes");
    read.status = FileReadStatus::NotRegular;
    read.kind = FileKind::Pipe;
    EXPECT_EQ(DescribeFileRead(read), "not a regular file (a named pipe)");
    read.status = FileReadStatus::Read;
    EXPECT_EQ(DescribeFileRead(read), "");
}

#ifndef _WIN32
// A named pipe with no writer must not hold the reader (a plain open waits for a writer for
// ever), and one with a writer is not read either.
TEST_F(BoundedReadTest, NamedPipeIsRefusedWithoutWaiting)
{
    const std::string fifo = at("x.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string bytes;
    const FileRead read = ReadRegularFile(fifo, 1 << 20, bytes);
    EXPECT_EQ(read.status, FileReadStatus::NotRegular);
    EXPECT_EQ(read.kind, FileKind::Pipe);
    EXPECT_EQ(DescribeFileRead(read), "not a regular file (a named pipe)");
}

// A file whose size says nothing (the kernel's files report 0) is read to its end, and
// refused once it passes the cap while being read.
TEST_F(BoundedReadTest, SizeIsCheckedWhileReading)
{
    std::string bytes;
    FileRead read = ReadRegularFile("/proc/self/status", 1 << 20, bytes);
    ASSERT_EQ(read.status, FileReadStatus::Read);
    EXPECT_NE(bytes.find("Name:"), std::string::npos);
    read = ReadRegularFile("/proc/self/status", 16, bytes);
    EXPECT_EQ(read.status, FileReadStatus::TooLarge);
    EXPECT_TRUE(bytes.empty());
}

// Standard input is read under the same cap, whatever it is (here a pipe).
TEST_F(BoundedReadTest, StandardInputIsCapped)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const int saved = dup(0);
    ASSERT_EQ(dup2(ends[0], 0), 0);
    close(ends[0]);
    ASSERT_EQ(write(ends[1], "0123456789", 10), 10);
    close(ends[1]);
    std::string bytes;
    const FileRead over = ReadStandardInput(9, bytes);
    dup2(saved, 0);
    close(saved);
    EXPECT_EQ(over.status, FileReadStatus::TooLarge);
    EXPECT_EQ(over.kind, FileKind::Pipe);
    EXPECT_TRUE(bytes.empty());

    ASSERT_EQ(pipe(ends), 0);
    const int again = dup(0);
    ASSERT_EQ(dup2(ends[0], 0), 0);
    close(ends[0]);
    ASSERT_EQ(write(ends[1], "0123456789", 10), 10);
    close(ends[1]);
    const FileRead whole = ReadStandardInput(10, bytes);
    dup2(again, 0);
    close(again);
    EXPECT_EQ(whole.status, FileReadStatus::Read);
    EXPECT_EQ(bytes, "0123456789");
}
#endif

} // namespace
