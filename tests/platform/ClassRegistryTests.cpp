// Class registrations read from a Wine prefix's registry files (hand-written fixtures in
// tests/data/activex), and the version reader on a DLL built with windres and on corrupt
// copies of it.
#include "platform/ClassRegistry.h"
#include "platform/PeVersion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace tovix::platform;
namespace fs = std::filesystem;

namespace {

// A copy of the fixture prefix with drive C: (dosdevices/c: -> c) holding the test DLL.
class PrefixTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_prefix =
            fs::temp_directory_path() /
            ("tovix-prefix-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_prefix);
        fs::create_directories(m_prefix / "dosdevices");
        fs::create_directories(m_prefix / "c" / "windows" / "system32");
        for (const char *f : {"system.reg", "user.reg"})
            fs::copy_file(fs::path(TOVIX_TEST_DATA_DIR) / "activex" / "prefix" / f, m_prefix / f);
        fs::create_directory_symlink("../c", m_prefix / "dosdevices" / "c:");
#ifdef TOVIX_VERSIONED_DLL
        fs::copy_file(TOVIX_VERSIONED_DLL,
                      m_prefix / "c" / "windows" / "system32" / "versioned.dll");
#endif
    }
    void TearDown() override
    {
        fs::remove_all(m_prefix);
    }

    std::map<std::string, ClassRegistration> byId(const ClassList &list)
    {
        std::map<std::string, ClassRegistration> m;
        for (const auto &c : list.classes)
            m[c.classId] = c;
        return m;
    }

    fs::path m_prefix;
};

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(PrefixTest, ClassesOfBothHivesAndViews)
{
    const ClassList list = openWinePrefixRegistry(m_prefix.string())->classes();
    EXPECT_EQ(list.error, "");
    auto c = byId(list);
    ASSERT_EQ(c.size(), 8u);

    const auto &both = c["{00000001-0000-0000-0000-000000000001}"];
    EXPECT_EQ(both.progId, "Demo.Both.1");
    EXPECT_EQ(both.versionIndependentProgId, "Demo.Both");
    EXPECT_TRUE(both.control);
    // str(2) expanded from the prefix's own values; the drive through dosdevices.
    EXPECT_EQ(both.serverFile, "C:\\windows\\system32\\versioned.dll");
    EXPECT_EQ(fs::weakly_canonical(both.serverPath),
              fs::weakly_canonical(m_prefix / "c/windows/system32/versioned.dll"));

    const auto &outOfProcess = c["{00000002-0000-0000-0000-000000000002}"];
    EXPECT_EQ(outOfProcess.progId, "Demo.OutOfProcess.1");
    EXPECT_EQ(outOfProcess.serverFile, "");
    EXPECT_FALSE(outOfProcess.control);

    // The user's registration over the machine's; "InprocServer" when there is no ...32.
    const auto &userOver = c["{00000003-0000-0000-0000-000000000003}"];
    EXPECT_EQ(userOver.progId, "User.Name.1");
    EXPECT_EQ(userOver.serverFile, "old16.dll");

    EXPECT_EQ(c["{00000005-0000-0000-0000-000000000005}"].serverFile,
              "C:\\Program Files (x86)\\Demo\\demo32.ocx");
    EXPECT_EQ(c["{00000006-0000-0000-0000-000000000006}"].progId, ""); // unbalanced quote
    EXPECT_EQ(c["{00000007-0000-0000-0000-000000000007}"].progId, "Caf\xc3\xa9.Control");

    // A class registered in both views shows its 32-bit registration (the front end's
    // controls are 32-bit), as on Windows itself.
    const auto &twoViews = c["{00000008-0000-0000-0000-000000000008}"];
    EXPECT_EQ(twoViews.progId, "Demo.TwoViews32.1");
    EXPECT_TRUE(twoViews.control);
}

TEST_F(PrefixTest, HostileFilesFailClearly)
{
    { // a line of 10 MB
        std::ofstream out(m_prefix / "user.reg", std::ios::app);
        out << "[Software\\\\Classes\\\\CLSID\\\\{x}\\\\ProgID]\n@=\"" << std::string(10 << 20, 'a')
            << "\"\n";
    }
    ClassList list = openWinePrefixRegistry(m_prefix.string())->classes();
    EXPECT_NE(list.error.find("longer than"), std::string::npos) << list.error;
    EXPECT_FALSE(list.classes.empty()); // the machine's classes are still listed

    { // 1,000,000 keys, a truncated last line
        std::ofstream out(m_prefix / "user.reg", std::ios::trunc);
        for (int i = 0; i < 1000000; ++i)
            out << "[Software\\\\Classes\\\\CLSID\\\\{" << i << "}\\\\ProgID]\n@=\"P" << i
                << "\"\n";
        out << "[Software\\\\Classes\\\\CLSID\\\\{trunc";
    }
    list = openWinePrefixRegistry(m_prefix.string())->classes();
    EXPECT_NE(list.error, "");
    EXPECT_LE(list.classes.size(), 100000u);

    fs::remove(m_prefix / "system.reg");
    fs::remove(m_prefix / "user.reg");
    list = openWinePrefixRegistry(m_prefix.string())->classes();
    EXPECT_TRUE(list.classes.empty());
    EXPECT_NE(list.error.find("cannot read"), std::string::npos);
}

TEST(PeVersion, CompanyOfTheFirstTranslationAndCorruptFiles)
{
#ifndef TOVIX_VERSIONED_DLL
    GTEST_SKIP() << "no MinGW-w64 windres to build the test DLL";
#else
    const VersionStrings v = ReadVersionStrings(TOVIX_VERSIONED_DLL);
    EXPECT_EQ(v.error, "");
    EXPECT_EQ(v.language, 0x0407);
    EXPECT_EQ(v.codePage, 0x04e4);
    EXPECT_EQ(v.companyName, "Pelorinex Demo GmbH");

    const std::string bytes = readAll(TOVIX_VERSIONED_DLL);
    ASSERT_GT(bytes.size(), 1024u);
    // Every truncation and a flipped byte at every position of the headers and the
    // resource: an error or a result, never a crash or a read past the data.
    for (std::size_t n = 0; n < bytes.size(); n += 7)
        ReadVersionStringsFromBytes(std::string_view(bytes).substr(0, n));
    std::string corrupt = bytes;
    for (std::size_t i = 0; i < corrupt.size(); ++i) {
        const char keep = corrupt[i];
        corrupt[i] = char(0xFF);
        ReadVersionStringsFromBytes(corrupt);
        corrupt[i] = keep;
    }
    EXPECT_NE(ReadVersionStringsFromBytes(bytes.substr(0, 200)).error, "");
    EXPECT_EQ(ReadVersionStrings("/nonexistent/x.dll").error, "cannot read the file");
    EXPECT_EQ(ReadVersionStringsFromBytes("MZ not a program").error, "not a Windows program file");
#endif
}

// Run by the ctest entry wine_class_registry (tests/wine), which registers this class with
// Wine's own reg tool in the test prefix and ends the wineserver so that the registry files
// are written; elsewhere it has nothing to read.
TEST(WinePrefixFiles, ClassRegisteredByWineIsRead)
{
    const char *prefix = std::getenv("TOVIX_WINE_TEST_PREFIX");
    if (!prefix || !*prefix)
        GTEST_SKIP() << "needs the prefix of the wine_class_registry ctest entry";
    const ClassList list = openWinePrefixRegistry(prefix)->classes();
    const ClassRegistration *found = nullptr;
    for (const auto &c : list.classes)
        if (c.classId == "{5a5a0001-0000-4000-8000-00000000face}")
            found = &c;
    ASSERT_NE(found, nullptr) << list.classes.size() << " classes, error: " << list.error;
    EXPECT_EQ(found->progId, "Tovix.WineTest.1");
    EXPECT_EQ(found->versionIndependentProgId, "Tovix.WineTest");
    EXPECT_TRUE(found->control);
    EXPECT_EQ(found->serverFile, "C:\\windows\\system32\\ole32.dll");
    EXPECT_TRUE(fs::exists(found->serverPath)) << found->serverPath;
    EXPECT_GT(list.classes.size(), 50u); // Wine's own registrations are there too
}
