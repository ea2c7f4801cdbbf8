/*
 * Checks the JSON settings store that openSettingsFile, openSettingsStore and openProfileStore
 * return. It covers typed values that survive reopening under names of any case, owner-only
 * permissions, damaged files moved aside rather than overwritten, unreadable entries kept on
 * rewrite, two stores sharing one file, and a symbolic link left in place. Each fixture test gets
 * a fresh folder from mkdtemp and points the store at a file in a "sub" folder that does not exist
 * yet, so the first write must make it. slurp and spit read and write raw bytes, which lets a test
 * damage the file behind the store's back, and filesInSub lists what the store left beside it.
 */
#include "platform/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tovix::platform;
namespace fs = std::filesystem;

namespace {

class SettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tovix-store-XXXXXX").string();
        // mkdtemp rewrites the six X's in place, which is why the pattern is a mutable string. A
        // null result means no unique folder could be made, and the fatal assertion then keeps the
        // test body from running without a dir.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Only the path is formed here; nothing creates "sub", so a read before any write must
        // leave both the folder and the file absent.
        path = (dir / "sub" / "settings.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string slurp(const fs::path &p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void spit(const fs::path &p, const std::string &bytes)
    {
        // The parent folder is made first, so a test can plant a file before the store has ever
        // written one.
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::vector<fs::path> filesInSub() const
    {
        std::vector<fs::path> out;
        // Only the names are kept, so a count check sees everything the store left in "sub", not
        // just settings.json.
        for (const auto &e : fs::directory_iterator(dir / "sub"))
            out.push_back(e.path().filename());
        return out;
    }

    fs::path dir;
    std::string path;
};

} // namespace

TEST_F(SettingsStoreTest, TypedValuesSurviveReopeningAndNamesIgnoreCase)
{
    {
        // The store lives only in this block, so it is gone before the permissions are checked and
        // a second store reopens the file.
        auto store = openSettingsFile(path);
        EXPECT_FALSE(store->readNumber(kSettingsSection, "Tovix Editor.Backupfiles"));
        EXPECT_FALSE(fs::exists(path)); // reading creates nothing
        // 0xFFFFFFFF is the top of the unsigned 32-bit range; the same value is then overwritten
        // with 7 under another spelling.
        EXPECT_TRUE(
            store->writeNumber(kSettingsSection, "Tovix Editor.ColorRoundBracket", 0xFFFFFFFFu));
        // Escaped quotes and non-ASCII bytes check that text survives the JSON escaping unchanged.
        EXPECT_TRUE(store->writeText(kSettingsSection, "Tovix Editor.FontFacename",
                                     "Liberation \"Mono\" \xe6\x97\xa5"));
        // The binary value goes to a section other than kSettingsSection, with 0 and 0xFF at the
        // two ends of the byte range.
        EXPECT_TRUE(store->writeBinary("Tovix Editor", "WindowState.Help", {0, 1, 0xAB, 0xFF}));
        // Another spelling addresses the same value, which keeps its first spelling.
        EXPECT_TRUE(store->writeNumber(kSettingsSection, "TOVIX EDITOR.colorroundbracket", 7));
    }
    // Only the owner may read or write: every group and other bit must be clear, whatever the
    // umask.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    auto store = openSettingsFile(path);
    EXPECT_EQ(store->readNumber(kSettingsSection, "Tovix Editor.ColorRoundbracket"), 7u);
    EXPECT_EQ(store->readText(kSettingsSection, "tovix editor.fontfacename"),
              "Liberation \"Mono\" \xe6\x97\xa5");
    EXPECT_EQ(store->readBinary("tovix editor", "WINDOWSTATE.HELP"),
              (std::vector<std::uint8_t>{0, 1, 0xAB, 0xFF}));
    // A value read as another type counts as unreadable.
    EXPECT_FALSE(store->readText(kSettingsSection, "Tovix Editor.ColorRoundBracket"));
    EXPECT_FALSE(store->readNumber("Tovix Editor", "WindowState.Help"));
    // Names come back in their first spelling, so the uppercase write did not rename
    // ColorRoundBracket. The binary value is absent because it lives in the "Tovix Editor"
    // section.
    EXPECT_EQ(
        store->valueNames(kSettingsSection),
        (std::vector<std::string>{"Tovix Editor.ColorRoundBracket", "Tovix Editor.FontFacename"}));
    // An unknown section gives an empty list, not a failure.
    EXPECT_TRUE(store->valueNames("Other").empty());
    // An intact file is never moved aside, so the path stays empty.
    EXPECT_TRUE(store->movedAsidePath().empty());

    // Removal also ignores case and is written through: a freshly opened store no longer finds the
    // value.
    EXPECT_TRUE(store->removeValue(kSettingsSection, "tovix editor.FONTFACENAME"));
    EXPECT_FALSE(openSettingsFile(path)->readText(kSettingsSection, "Tovix Editor.FontFacename"));
}

TEST_F(SettingsStoreTest, FileCutInHalfIsMovedAsideAndNeverOverwritten)
{
    {
        auto store = openSettingsFile(path);
        // Twenty entries make the file long enough that keeping only its first half leaves
        // unbalanced JSON.
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(store->writeNumber(kSettingsSection, "Value" + std::to_string(i), i));
    }
    const std::string whole = slurp(path);
    const std::string half = whole.substr(0, whole.size() / 2);
    // The cut file replaces the good one while no store has it open.
    spit(path, half);

    auto store = openSettingsFile(path);
    EXPECT_FALSE(store->readNumber(kSettingsSection, "Value0")); // defaults apply
    const std::string aside = store->movedAsidePath();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(slurp(aside), half); // the damaged file is kept as it was
    // The damaged file is renamed, not copied: nothing is left at the settings path until the next
    // write.
    EXPECT_FALSE(fs::exists(path));

    EXPECT_TRUE(store->writeNumber(kSettingsSection, "Value1", 99));
    EXPECT_EQ(openSettingsFile(path)->readNumber(kSettingsSection, "Value1"), 99u);
    // The write made a fresh settings.json and left the kept copy exactly as it was.
    EXPECT_EQ(slurp(aside), half);
    EXPECT_EQ(filesInSub().size(), 3u); // settings.json, its lock file, the kept copy
}

TEST_F(SettingsStoreTest, FileDamagedWhileOpenIsKeptBeforeTheNextWrite)
{
    auto store = openSettingsFile(path);
    ASSERT_TRUE(store->writeNumber(kSettingsSection, "A", 1));
    // The damage happens after this store read the file. The next write must reread the file,
    // notice the damage and move the bytes aside before it writes.
    spit(path, "{ \"values\": ");
    EXPECT_TRUE(store->writeNumber(kSettingsSection, "B", 2));
    ASSERT_FALSE(store->movedAsidePath().empty());
    EXPECT_EQ(slurp(store->movedAsidePath()), "{ \"values\": ");
    auto reopened = openSettingsFile(path);
    // A was known to the open store and is written again together with B, so the damaged file
    // costs no value the store held.
    EXPECT_EQ(reopened->readNumber(kSettingsSection, "A"), 1u);
    EXPECT_EQ(reopened->readNumber(kSettingsSection, "B"), 2u);
}

TEST_F(SettingsStoreTest, UnreadableEntriesGiveNothingAndAreKeptOnRewrite)
{
    // Each entry is unreadable as its type in its own way: a sign, a value past 32 bits, a
    // fraction, a quoted number, text holding a number, non-hex digits, an odd count of hex
    // digits, and a bare value without a type object. "comment" sits outside "values" entirely.
    const std::string hand = R"({
  "values": {
    "Negative": { "number": -1 },
    "TooBig": { "number": 4294967296 },
    "Fraction": { "number": 1.5 },
    "Quoted": { "number": "12" },
    "TextNumber": { "text": 5 },
    "BadHex": { "binary": "zz" },
    "OddHex": { "binary": "abc" },
    "Plain": 3,
    "Good": { "number": 4294967295 }
  },
  "comment": "kept"
})";
    spit(path, hand);
    auto store = openSettingsFile(path);
    // Entries that fail to read are not damage; the file as a whole parsed, so nothing is moved
    // aside.
    EXPECT_TRUE(store->movedAsidePath().empty());
    for (const char *name : {"Negative", "TooBig", "Fraction", "Quoted", "Plain"})
        EXPECT_FALSE(store->readNumber(kSettingsSection, name)) << name;
    EXPECT_FALSE(store->readText(kSettingsSection, "TextNumber"));
    EXPECT_FALSE(store->readBinary(kSettingsSection, "BadHex"));
    EXPECT_FALSE(store->readBinary(kSettingsSection, "OddHex"));
    // 4294967295 is the only in-range number, and "Good" is the only entry that reads.
    EXPECT_EQ(store->readNumber(kSettingsSection, "Good"), 0xFFFFFFFFu);

    ASSERT_TRUE(store->writeNumber(kSettingsSection, "New", 5));
    const std::string rewritten = slurp(path);
    // The exact text "comment": "kept" is searched for, so this depends on the writer putting one
    // space after the colon.
    EXPECT_NE(rewritten.find("\"comment\": \"kept\""), std::string::npos);
    EXPECT_NE(rewritten.find("\"Quoted\""), std::string::npos);
}

// Writing goes down a structure once per level, so a file nested absurdly deep would be read
// and then bring the program down on the next write: it counts as damaged when it is read. A
// modest nesting in an entry we do not know is still kept.
TEST_F(SettingsStoreTest, AbsurdNestingIsADamagedFile)
{
    // Gives depth opening brackets followed by as many closing ones: nested(2) is "[[]]".
    const auto nested = [](int depth) {
        return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
    };
    // Twenty levels is the modest case; it must be read, kept and written back whole.
    spit(path, R"({ "values": { "A": { "number": 1 }, "Deep": )" + nested(20) + " } }");
    {
        auto store = openSettingsFile(path);
        EXPECT_TRUE(store->movedAsidePath().empty());
        EXPECT_EQ(store->readNumber(kSettingsSection, "A"), 1u);
        ASSERT_TRUE(store->writeNumber(kSettingsSection, "B", 2));
        const std::string rewritten = slurp(path);
        // Exactly 20 opening brackets after the rewrite means no level was dropped or added.
        EXPECT_EQ(std::count(rewritten.begin(), rewritten.end(), '['), 20); // kept whole
    }

    // 300000 levels must be judged damaged when the file is read, before any write has to walk it.
    const std::string deep =
        R"({ "values": { "A": { "number": 1 }, "Deep": )" + nested(300000) + " } }";
    spit(path, deep);
    auto store = openSettingsFile(path);
    EXPECT_FALSE(store->readNumber(kSettingsSection, "A")); // defaults apply
    const std::string aside = store->movedAsidePath();
    ASSERT_FALSE(aside.empty());
    // Copies moved aside carry ".corrupt-" in their name.
    EXPECT_NE(aside.find(".corrupt-"), std::string::npos);
    EXPECT_EQ(slurp(aside), deep);
    // After the move the store writes a fresh file, and a new store reads the value from it.
    EXPECT_TRUE(store->writeNumber(kSettingsSection, "A", 3));
    EXPECT_EQ(openSettingsFile(path)->readNumber(kSettingsSection, "A"), 3u);

    // Damaged the same way while open: kept aside before the next write, which succeeds.
    spit(path, deep);
    EXPECT_TRUE(store->writeNumber(kSettingsSection, "B", 4));
    EXPECT_EQ(slurp(store->movedAsidePath()), deep);
    EXPECT_EQ(openSettingsFile(path)->readNumber(kSettingsSection, "B"), 4u);
}

TEST_F(SettingsStoreTest, TwoStoresOnOneFileKeepEachOthersValues)
{
    auto first = openSettingsFile(path);
    auto second = openSettingsFile(path);
    ASSERT_TRUE(first->writeNumber(kSettingsSection, "FromFirst", 1));
    // The second store opened before the first one wrote. Its write must merge with the file as it
    // now is, or FromFirst would be lost.
    ASSERT_TRUE(second->writeNumber(kSettingsSection, "FromSecond", 2));
    auto reopened = openSettingsFile(path);
    EXPECT_EQ(reopened->readNumber(kSettingsSection, "FromFirst"), 1u);
    EXPECT_EQ(reopened->readNumber(kSettingsSection, "FromSecond"), 2u);
}

TEST_F(SettingsStoreTest, WriteThatCannotHappenReportsFalse)
{
    spit(dir / "blocker", "a file where a folder should be");
    // A plain file named blocker stands where the store needs a folder, so the path can never be
    // created.
    auto store = openSettingsFile((dir / "blocker" / "settings.json").string());
    EXPECT_FALSE(store->writeNumber(kSettingsSection, "A", 1));
    // The failed write leaves the blocking file's bytes untouched.
    EXPECT_EQ(slurp(dir / "blocker"), "a file where a folder should be");
}

TEST_F(SettingsStoreTest, SymbolicLinkStaysALink)
{
    const fs::path target = dir / "real.json";
    spit(target, R"({"values": {"A": {"number": 1}}})");
    fs::create_directories(dir / "sub");
    // The settings path is a symbolic link to real.json one folder up.
    fs::create_symlink(target, path);
    auto store = openSettingsFile(path);
    EXPECT_EQ(store->readNumber(kSettingsSection, "A"), 1u);
    ASSERT_TRUE(store->writeNumber(kSettingsSection, "B", 2));
    // Writing changes the target's contents, not the link: the path is still a link, and the new
    // value is read through the target.
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(openSettingsFile(target.string())->readNumber(kSettingsSection, "B"), 2u);
}

TEST(SettingsStore, DefaultFilesLiveInTheConfigFolder)
{
    std::string pattern = (fs::temp_directory_path() / "tovix-xdg-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    {
        // XDG_CONFIG_HOME is set only inside this block, and both default stores are opened and
        // written within it.
        tovix::testing::ScopedEnvironment env({{"XDG_CONFIG_HOME", pattern}});
        ASSERT_TRUE(openSettingsStore()->writeNumber(kSettingsSection, "A", 1));
        ASSERT_TRUE(openProfileStore()->writeBinary("Tovix Editor", "WindowState.Help", {1}));
    }
    // Each default store has its own file in a tovix-editor folder under XDG_CONFIG_HOME.
    EXPECT_TRUE(fs::exists(fs::path(pattern) / "tovix-editor" / "settings.json"));
    EXPECT_TRUE(fs::exists(fs::path(pattern) / "tovix-editor" / "profile.json"));
    fs::remove_all(pattern);
}
