// The folder tools among files that are not scripts: a named pipe called like a script (which
// must never hold a worker), a device, files over the size cap. Each gives one error row and
// is counted as skipped; the scripts beside it are still searched and checked.
#include "ToolsFixture.h"

#include "tools/ElementRecords.h"
#include "tools/FolderCheck.h"
#include "tools/ScriptReading.h"
#include "tools/ScriptSearch.h"
#include "tools/VariableUsage.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tovix::tools {
namespace {

using testing::ScriptFolder;

class SpecialFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        script = folder.write(u"a.txt"_qs, "Set V[needle] 1\r\nelse\r\n");
        ASSERT_EQ(mkfifo(QFile::encodeName(folder.file(u"x.txt"_qs)), 0600), 0);
        pipe = folder.file(u"x.txt"_qs);
    }

    ScriptFolder folder;
    QString script;
    QString pipe;
};

TEST_F(SpecialFiles, SearchGivesAnErrorRowForAPipeAndForAFileOverTheCap)
{
    folder.write(u"sub/big.txt"_qs, QByteArray(5000, 'n'));
    SearchOptions options(1252);
    options.text = u"needle"_qs;
    options.folder = folder.path();
    options.subfolders = true;
    options.maxFileBytes = 4096;
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        options.threads = threads;
        std::vector<SearchRow> rows;
        const SearchCounts counts = RunSearch(
            options, [&](SearchRow &&row) { rows.push_back(std::move(row)); }, [] { return false; },
            {});
        EXPECT_EQ(counts.occurrences, 1);
        EXPECT_EQ(counts.filesSearched, 1);
        EXPECT_EQ(counts.filesSkipped, 2);
        QStringList errors;
        for (const SearchRow &row : rows) {
            if (row.line == 0)
                errors.append(row.fileName + u": "_qs + row.text);
        }
        errors.sort();
        ASSERT_EQ(errors.size(), 2);
        EXPECT_TRUE(errors[0].startsWith(u"big.txt: larger than the limit of 4096 bytes"_qs))
            << errors[0].toStdString();
        EXPECT_TRUE(errors[1].startsWith(u"x.txt: not a regular file"_qs))
            << errors[1].toStdString();
    }
}

TEST_F(SpecialFiles, FolderCheckGivesAnErrorRowAndChecksTheRest)
{
    FolderCheckOptions options(1252);
    options.folder = folder.path();
    std::vector<FolderCheckRow> rows;
    const FolderCheckCounts counts = RunFolderCheck(
        options, [&](FolderCheckRow &&row) { rows.push_back(std::move(row)); },
        [] { return false; });
    EXPECT_EQ(counts.filesChecked, 1);
    EXPECT_EQ(counts.filesSkipped, 1);
    ASSERT_EQ(rows.size(), 2u);
    const auto pipeRow =
        std::find_if(rows.begin(), rows.end(), [](const FolderCheckRow &r) { return r.line == 0; });
    ASSERT_NE(pipeRow, rows.end());
    EXPECT_EQ(pipeRow->fullPath, pipe);
    EXPECT_EQ(pipeRow->message, NotRegularFileText());
}

TEST_F(SpecialFiles, ReadersRefusePipesDevicesAndFilesOverTheCap)
{
    struct Case
    {
        QString path;
        std::uint64_t maxBytes;
        const char *error; // start of the reason; empty: read
    };
    const Case cases[] = {
        {pipe, 1 << 20, "not a regular file"},
        {u"/dev/zero"_qs, 1 << 20, "not a regular file"},
        {folder.path(), 1 << 20, "not a regular file"},
        {script, 10, "larger than the limit of 10 bytes"},
        {script, 23, ""}, // exactly the file's size
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ScriptText text = ReadScriptText(c.path, 1252, c.maxBytes);
        EXPECT_EQ(text.ok, *c.error == 0);
        EXPECT_TRUE(*c.error == 0 ? text.error.isEmpty()
                                  : text.error.startsWith(QString::fromUtf8(c.error)))
            << text.error.toStdString();
    }
    // The variables and elements of the folder's other scripts: the pipe fails with a reason.
    const ScriptUsages usages = ScanScriptUsages(pipe, 1252);
    EXPECT_FALSE(usages.read);
    EXPECT_FALSE(usages.error.isEmpty());
    QList<SkippedEntry> skipped;
    ElementSearchOptions elements(1252);
    elements.file = script;
    elements.sameFolder = true;
    EXPECT_EQ(ElementSearchFiles(elements, {}, &skipped), QStringList{script});
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped[0].path, pipe);
}

struct ToolRun
{
    int code = -1;
    QString out;
    QString err;
};

ToolRun tovixTools(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(TOVIX_BIN_DIR "/tovix-tools"), arguments);
    // A program stuck on the pipe fails here instead of holding the test.
    EXPECT_TRUE(process.waitForFinished(20000)) << arguments.join(u' ').toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Every subcommand that reads the folder names the pipe on stderr and ends with 2, even when
// it found something.
TEST_F(SpecialFiles, ToolsCommandReportsThePipeWithExitStatusTwo)
{
    struct Case
    {
        QStringList arguments;
        int code;
        QString err;
    };
    const Case cases[] = {
        {{u"search"_qs, u"needle"_qs, folder.path(), u"-r"_qs}, 2, pipe + u": error: "_qs},
        {{u"search"_qs, u"nothing"_qs, folder.path()}, 2, pipe + u": error: "_qs},
        {{u"variables"_qs, script, u"--in-folder"_qs}, 2, pipe + u": error: "_qs},
        {{u"elements"_qs, script, u"--same-folder"_qs}, 2, pipe + u": error: "_qs},
        {{u"includes"_qs, pipe}, 2, pipe + u": not a regular file"_qs},
        {{u"variables"_qs, u"/dev/zero"_qs}, 2, u"/dev/zero: not a regular file"_qs},
        {{u"search"_qs, u"needle"_qs, folder.path(), u"--max-size"_qs, u"10"_qs},
         2,
         script + u": error: larger than the limit of 10 bytes"_qs},
        {{u"search"_qs, u"needle"_qs, folder.path(), u"--max-size"_qs, u"-5"_qs},
         2,
         u"--max-size needs a number of bytes"_qs},
        {{u"variables"_qs, script}, 0, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const ToolRun run = tovixTools(c.arguments);
        EXPECT_EQ(run.code, c.code) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
    }
    // The search still reports what it found beside the pipe, and JSON lists the pipe.
    const ToolRun json =
        tovixTools({u"search"_qs, u"needle"_qs, folder.path(), u"--format"_qs, u"json"_qs});
    EXPECT_TRUE(json.out.contains(u"\"occurrences\":1"_qs)) << json.out.toStdString();
    EXPECT_TRUE(json.out.contains(u"\"errors\":[{\"error\":\"not a regular file\",\"path\":\""_qs +
                                  pipe + u"\"}]"_qs))
        << json.out.toStdString();
}

} // namespace
} // namespace tovix::tools
