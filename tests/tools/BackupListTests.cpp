// The backup list (names, time and size texts, order) and the compare command line.
#include "tools/BackupList.h"

#include "ToolsFixture.h"

#include <gtest/gtest.h>

namespace tovix::tools {
namespace {

using testing::ScriptFolder;

// Time texts read the name's date and time parts: 20240305 and 140709 give "05.03.2024 14:07". A
// short time part keeps only what is there ("14h" gives "14:h"), and no time part gives " :".
// Sizes below 1024 are shown in bytes, larger ones in whole KB or MB rounded down: 5000/1024 is
// 4.88, shown as "4 KB", and 1,572,864 is 1.5 MB, shown as "1 MB". The sort key orders by date, so
// "31.12.2023" comes before "01.01.2024" even though its text is greater.
TEST(BackupList, TimeAndSizeTexts)
{
    EXPECT_EQ(BackupTimeText(u"a.txt.20240305.140709.bak"_qs), u"05.03.2024 14:07"_qs);
    EXPECT_EQ(BackupTimeText(u"a.txt.20240305.14h.bak"_qs), u"05.03.2024 14:h"_qs);
    EXPECT_EQ(BackupTimeText(u"a.txt.20240305.bak"_qs), u"05.03.2024 :"_qs);
    const std::pair<qint64, const char *> sizes[] = {
        {1023, "1023 bytes"}, {1024, "1 KB"}, {1'572'864, "1 MB"}, {5000, "4 KB"}};
    for (const auto &[bytes, text] : sizes)
        EXPECT_EQ(BackupSizeText(bytes), QString::fromUtf8(text)) << bytes;
    EXPECT_EQ(LeadingInteger(u"4 KB"_qs), 4);
    EXPECT_LT(BackupTimeSortKey(u"31.12.2023 23:59"_qs), BackupTimeSortKey(u"01.01.2024 00:00"_qs));
}

// Only backups of A.txt count: the B backup and the one in backup/ are excluded in Beside mode.
// Names match ignoring case and are listed in lower case, oldest first. Subfolder mode lists only
// backup/, and an empty script path gives no rows.
TEST(BackupList, ListsTheScriptsBackupsOldestFirst)
{
    ScriptFolder folder;
    const QString script = folder.write(u"A.txt"_qs, "x");
    folder.write(u"A.txt.20240305.140709.bak"_qs, QByteArray(5000, 'x'));
    folder.write(u"A.txt.20230101.080000.bak"_qs, "x");
    folder.write(u"B.txt.20240101.080000.bak"_qs, "x");
    folder.write(u"backup/A.txt.20240101.090000.bak"_qs, "x");
    const std::vector<BackupRow> rows = ListBackups(script, BackupFolder::Beside);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].timeText, u"01.01.2023 08:00"_qs);
    EXPECT_EQ(rows[1].name, u"a.txt.20240305.140709.bak"_qs);
    EXPECT_EQ(rows[1].sizeText, u"4 KB"_qs);
    EXPECT_EQ(rows[1].path, folder.file(u"A.txt.20240305.140709.bak"_qs));

    const std::vector<BackupRow> sub = ListBackups(script, BackupFolder::Subfolder);
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].path, folder.file(u"backup/A.txt.20240101.090000.bak"_qs));
    EXPECT_TRUE(ListBackups(QString(), BackupFolder::Beside).empty());
}

// The template's leading spaces and the quotes around the program are dropped. %1 and %2 each
// become one whole path, and a "%2" inside the second path is not replaced again. A template whose
// program is not quoted, or an empty template, gives no command.
TEST(BackupList, CompareCommandLine)
{
    const auto command = BuildCompareCommand(u"  \"C:\\Tools\\diff.exe\" -a %1 %2"_qs,
                                             u"/b/base file.txt"_qs, u"/r/%2 rev.txt"_qs);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->program, u"C:\\Tools\\diff.exe"_qs);
    // Each path stays one argument, whatever it holds; nothing goes through a shell.
    EXPECT_EQ(command->arguments,
              (QStringList{u"-a"_qs, u"/b/base file.txt"_qs, u"/r/%2 rev.txt"_qs}));
    EXPECT_FALSE(BuildCompareCommand(u"diff.exe %1 %2"_qs, u"a"_qs, u"b"_qs).has_value());
    EXPECT_FALSE(BuildCompareCommand(QString(), u"a"_qs, u"b"_qs).has_value());
}

} // namespace
} // namespace tovix::tools
