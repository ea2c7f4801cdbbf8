// tovix-tools through the real program: output formats and exit codes of each subcommand.
#include "support/FailingDisk.h"
#include "ToolsFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace tovix::tools {
namespace {

using testing::ScriptFolder;

// Exit code and the standard output and error of one run of the tool, each decoded as UTF-8 so
// tests can compare whole texts.
struct ToolRunResult
{
    int code = -1;
    QString out;
    QString err;
};

// Runs the built binary with the given arguments and waits up to 30 s; a run that does not end in
// time fails the current test but still returns whatever code and output were captured.
ToolRunResult tools(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(TOVIX_BIN_DIR "/tovix-tools"), arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(ToolsCommand, SearchLinesSummaryAndExitCodes)
{
    ScriptFolder folder;
    // The file starts with a UTF-8 byte order mark, and the expected "ä" shows that it decides the
    // decoding over "--code-page 1252"; "needle" starts at column 3, after "ä" and a space.
    const QString a = folder.write(u"a.txt"_qs, "\xEF\xBB\xBF\xC3\xA4 needle\r\nno\r\n");
    folder.write(u"sub/b.txt"_qs, "needle needle\n");
    ToolRunResult r =
        tools({u"search"_qs, u"needle"_qs, folder.path(), u"--code-page"_qs, u"1252"_qs});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, a + u":1:3: ä needle\nOccured 1 times, in 1 files. 1 files searched.\n"_qs);

    // With -r the subfolder's b.txt is read too, so the count is 1 + 2 = 3.
    r = tools({u"search"_qs, u"needle"_qs, folder.path(), u"-r"_qs, u"--count"_qs});
    EXPECT_EQ(r.out, u"3\n"_qs);
    // With -s the upper-case pattern finds nothing, and no match ends with status 1.
    r = tools({u"search"_qs, u"NEEDLE"_qs, folder.path(), u"-r"_qs, u"-s"_qs, u"--count"_qs});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, u"0\n"_qs);

    // Each occurrence is its own row, so b.txt's two matches give two of the three rows.
    r = tools({u"search"_qs, u"needle"_qs, folder.path(), u"-r"_qs, u"--format"_qs, u"json"_qs});
    const QJsonObject json = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(json[u"occurrences"_qs].toInt(), 3);
    EXPECT_EQ(json[u"rows"_qs].toArray().size(), 3);

    // Bad usage: a pattern that is no expression, a missing folder, an unknown option.
    r = tools({u"search"_qs, u"x"_qs, folder.path(), u"--name-pattern"_qs, u"(["_qs});
    // Status 2 marks bad usage, kept apart from status 1 for nothing found.
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(u"not a valid regular expression"_qs));
    EXPECT_EQ(tools({u"search"_qs, u"x"_qs, folder.file(u"none"_qs)}).code, 2);
    EXPECT_EQ(tools({u"search"_qs, u"x"_qs, folder.path(), u"--bogus"_qs}).code, 2);
    // Month 13 makes the date invalid.
    EXPECT_EQ(tools({u"search"_qs, u"x"_qs, folder.path(), u"--from"_qs, u"2024-13-01"_qs}).code,
              2);
}

TEST(ToolsCommand, IncludesTreeAndMissingFile)
{
    ScriptFolder folder;
    // r.txt has no byte order mark and reads as ansi, a.txt has one and reads as utf-8; the
    // missing gone.txt shows "no" and makes the status 1.
    const QString root = folder.write(u"r.txt"_qs, "include \"a.txt\"\ninclude \"gone.txt\"\n");
    folder.write(u"a.txt"_qs, "\xEF\xBB\xBFx\n");
    ToolRunResult r = tools({u"includes"_qs, root});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, root + u"\troot\tyes\tansi\n  a.txt\texternal-script\tyes\tutf-8\n"
                            u"  gone.txt\texternal-script\tno\t\n"_qs);
    // Without the missing include, the merge can succeed and the listing numbers each line with
    // four digits.
    folder.write(u"r.txt"_qs, "include \"a.txt\"\n");
    const QString merged = folder.file(u"m.txt"_qs);
    r = tools({u"includes"_qs, root, u"--merge"_qs, merged, u"--listing"_qs});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains(u"0001\tinclude \"a.txt\""_qs));
    EXPECT_TRUE(QFileInfo::exists(merged));
    EXPECT_EQ(tools({u"includes"_qs, folder.file(u"none.txt"_qs)}).code, 2);
}

// A merge that cannot be written (a full disk) says why and ends with status 2; the old
// merged file stays as it was.
TEST(ToolsCommand, MergeOnAFullDiskIsStatusTwo)
{
    ScriptFolder folder;
    const QString root = folder.write(u"r.txt"_qs, "include \"a.txt\"\n");
    folder.write(u"a.txt"_qs, QByteArray(3000, 'x') + "\n");
    const std::string disk = folder.file(u"disk"_qs).toStdString();
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(disk)));
    // A non-empty reason means no private 64 KB tmpfs could be mounted, so the test is skipped
    // instead of failing.
    const std::string why = tovix::testing::MountPrivateTmpfs(disk, 64 * 1024);
    if (!why.empty())
        GTEST_SKIP() << why;
    const QString merged = QString::fromStdString(disk + "/m.txt");
    folder.write(u"disk/m.txt"_qs, "old merge");
    const bool full = tovix::testing::FillFileSystem(disk);
    const ToolRunResult r = tools({u"includes"_qs, root, u"--merge"_qs, merged});
    QFile file(merged);
    const QByteArray after = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QStringList left =
        QDir(QString::fromStdString(disk)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The results are only read here and checked after the unmount, because an ASSERT that fails
    // returns early and would leave the mount in place.
    tovix::testing::UnmountTmpfs(disk);

    ASSERT_TRUE(full);
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(r.err.contains(u"written"_qs)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(u"No space left on device"_qs)) << r.err.toStdString();
    EXPECT_EQ(after, "old merge");
    // Besides the filler, only m.txt is left, so the failed write leaves no file of its own
    // behind.
    EXPECT_EQ(left, (QStringList{u".filler"_qs, u"m.txt"_qs}));
}

TEST(ToolsCommand, VariablesElementsAndBackups)
{
    ScriptFolder folder;
    const QString script = folder.write(u"s.txt"_qs, "Set V[a] \"1\"\npushbutton (1,1) \"OK\"\n");
    folder.write(u"t.txt"_qs, "if V[a]\n");
    // --in-folder also reads the other scripts of the folder, so t.txt's read of a is listed after
    // s.txt's write.
    ToolRunResult r = tools({u"variables"_qs, script, u"--in-folder"_qs});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, u"a\tv_write\t\"1\"\t1\ts.txt\na\tv_read\t\t1\tt.txt\n"_qs);
    r = tools({u"variables"_qs, script, u"--csv"_qs});
    // Without --in-folder only the script's own writes come, as semicolon-separated rows under a
    // header.
    EXPECT_EQ(r.out, u"name;value;line;filename\na;\"1\";1;s.txt\n"_qs);

    // The lower-case filter still finds "OK".
    r = tools({u"elements"_qs, script, u"--filter-value"_qs, u"ok"_qs});
    EXPECT_EQ(r.out, script + u":2\tpushbutton\t\t(1,1)\t\"OK\" \n"_qs);
    r = tools({u"elements"_qs, script, u"--xml"_qs});
    EXPECT_TRUE(r.out.contains(u"<keyword>pushbutton</keyword><value>OK</value>"_qs));

    folder.write(u"s.txt.20240305.140709.bak"_qs, QByteArray(2048, 'x'));
    r = tools({u"backups"_qs, script});
    // The date shown comes from the backup's name, not from the file's time, and 2048 bytes show
    // as 2 KB.
    EXPECT_EQ(r.out, u"2 KB\t05.03.2024 14:07\ts.txt.20240305.140709.bak\n"_qs);
    EXPECT_EQ(tools({u"backups"_qs, script, u"--backup-dir"_qs, u"elsewhere"_qs}).code, 2);
    EXPECT_EQ(tools({u"nosuchcommand"_qs}).code, 2);
    EXPECT_EQ(tools({u"variables"_qs, folder.file(u"none.txt"_qs)}).code, 2);
}

} // namespace
} // namespace tovix::tools
