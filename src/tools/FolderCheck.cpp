/*
 * Checks the syntax of the .txt scripts of a folder. CollectCheckFiles walks the folder.
 * CheckScriptFile reads one script whole, joins continued lines, runs the line, quote and bracket
 * checks and the nesting tracker, and turns each finding into a row. RunFolderCheck prepares the
 * patterns once, checks files on several threads, hands rows to sink in file order and keeps the
 * counts that FolderCheckSummary formats.
 */
#include "tools/FolderCheck.h"

#include "language/CheckText.h"
#include "language/ContinuedLine.h"
#include "language/DocumentCheck.h"
#include "language/LineChecks.h"
#include "language/NestingCheck.h"
#include "tools/FolderWalk.h"
#include "tools/OrderedWork.h"
#include "tools/ScriptReading.h"

#include <QFileInfo>

namespace tovix::tools {

FolderWalkResult CollectCheckFiles(const QString &folder, bool recursive,
                                   const std::function<bool()> &stop)
{
    FolderWalkOptions walk;
    walk.recursive = recursive;
    walk.accept = AcceptExtensions({u"txt"_qs});
    walk.stopRequested = stop;
    return WalkFolder(folder, walk);
}

FileCheckResult CheckScriptFile(const language::SyntaxPatterns &patterns, const QString &path,
                                int codePage, const std::function<bool()> &stop,
                                std::uint64_t maxBytes)
{
    FileCheckResult result;
    // The whole script is read at once; on failure only the error is returned and opened stays
    // false.
    const ScriptText text = ReadScriptText(path, codePage, maxBytes);
    if (!text.ok) {
        result.error = text.error;
        return result;
    }
    result.opened = true;
    const QString fileName = QFileInfo(path).fileName();
    // The nesting check sees each statement at the position of its first physical line and
    // an empty line for each continuation line (which holds no nesting word).
    language::NestingTracker nesting;
    language::CheckTextBuilder builder(codePage);
    language::CheckText checked;
    // The record is moved into the row and then reset, so the same record starts blank for the
    // next check of the statement.
    const auto addRow = [&](language::SyntaxErrorRecord &record, int line) {
        record.filePath = path;
        record.line = line;
        FolderCheckRow row;
        row.line = line;
        row.message = record.message;
        row.detail = record.detail;
        row.fileName = fileName;
        row.fullPath = path;
        row.record = std::move(record);
        result.rows.push_back(std::move(row));
        record = language::SyntaxErrorRecord();
    };
    ScriptLineViews lines(text.text);
    QStringView line, nextLine;
    bool haveLine = lines.next(line);
    // One line of lookahead tells whether a continued line has a successor to join.
    bool haveNext = haveLine && lines.next(nextLine);
    int index = 0; // 0-based number of `line`
    QString joined;
    while (haveLine) {
        // Stop is asked before each statement; rows found so far stay in the result, which is
        // marked stopped.
        if (stop && stop()) {
            result.stopped = true;
            return result;
        }
        // A continued line takes the next one (cut before its last "_"); the last line of
        // the file is taken whole even when it continues. The statement is reported on its
        // last physical line.
        const int first = index;
        QStringView statement = line;
        // For the lines "a _", "b", "c", the first statement is "a b" with first 0 and lineNumber
        // 2, and the next pass starts at "c" with index 2.
        if (language::IsContinuedLine(line) && haveNext) {
            joined.clear();
            while (language::IsContinuedLine(line) && haveNext) {
                joined += line.first(line.lastIndexOf(u'_'));
                line = nextLine;
                ++index;
                haveNext = lines.next(nextLine);
            }
            joined += line;
            statement = joined;
        }
        const int lineNumber = index + 1;
        haveLine = haveNext;
        line = nextLine;
        haveNext = haveLine && lines.next(nextLine);
        ++index;

        // Nesting gets the 0-based first physical line, while the line checks report the 1-based
        // last one.
        nesting.Add(language::SyntaxPatterns::ClassifyNesting(statement), first);
        builder.Build(statement, checked);
        const QStringView form(checked.text);
        language::SyntaxErrorRecord record;
        if (language::CheckLine(patterns, form, record, checked.firstLetter))
            addRow(record, lineNumber);
        if (language::CheckQuotes(form, record))
            addRow(record, lineNumber);
        if (language::CheckSquareBrackets(form, record))
            addRow(record, lineNumber);
        if (language::CheckRoundBrackets(form, record))
            addRow(record, lineNumber);
    }
    // After the last statement the tracker reports what is still open, on the line it recorded.
    language::SyntaxErrorRecord record;
    if (nesting.Finish(record) != language::SyntaxErrorCode::None)
        addRow(record, record.line);
    return result;
}

FolderCheckCounts
RunFolderCheck(const FolderCheckOptions &options,
               const std::function<void(FolderCheckRow &&)> &sink,
               const std::function<bool()> &stop,
               const std::function<void(qint64, qint64, const QString &)> &progress)
{
    FolderCheckCounts counts;
    // Prepared once and passed to every worker by const reference.
    const language::SyntaxPatterns patterns =
        language::PrepareSyntaxPatterns(language::CheckerCatalogue());
    const FolderWalkResult walked = CollectCheckFiles(options.folder, options.recursive, stop);
    const QStringList &files = walked.files;
    counts.filesListed = files.size();
    const auto errorRow = [&](const QString &path, const QString &reason) {
        FolderCheckRow row;
        row.message = reason;
        row.fileName = QFileInfo(path).fileName();
        row.fullPath = path;
        ++counts.filesSkipped;
        sink(std::move(row));
    };
    // Entries the walk could not take are reported first, each as an error row counted as skipped.
    for (const SkippedEntry &entry : walked.skipped)
        errorRow(entry.path, entry.reason);

    // Workers take the next file; this thread hands the results on in file order.
    bool fileStopped = false;
    const qsizetype handed = RunInOrder<FileCheckResult>(
        files.size(), options.threads,
        [&](qsizetype i, int) {
            return CheckScriptFile(patterns, files[i], options.codePage, stop,
                                   options.maxFileBytes);
        },
        [&](qsizetype i, FileCheckResult &&result) {
            // Results arrive in file order. A checked file is counted and reports progress as i +
            // 1 of the files listed; a file not opened becomes an error row unless its result is
            // marked stopped.
            if (result.opened) {
                ++counts.filesChecked;
                if (progress)
                    progress(i + 1, files.size(), files[i]);
            } else if (!result.stopped) {
                errorRow(files[i], result.error);
            }
            if (!result.rows.empty())
                ++counts.filesWithErrors;
            for (FolderCheckRow &row : result.rows) {
                ++counts.errors;
                sink(std::move(row));
            }
            fileStopped = result.stopped;
            // Returning false after a stopped file ends the handing on of later results.
            return !fileStopped;
        },
        stop);
    // The run counts as stopped when a file stopped or when the returned count is below the number
    // of files listed.
    counts.stopped = fileStopped || handed < files.size();
    return counts;
}

QString FolderCheckSummary(const FolderCheckCounts &counts)
{
    // With 3 errors in 2 files and 10 files checked, this gives "Syntaxerrors: 3 , in 2 files. 10
    // files checked."
    return QStringLiteral("Syntaxerrors: %1 , in %2 files. %3 files checked.")
        .arg(counts.errors)
        .arg(counts.filesWithErrors)
        .arg(counts.filesChecked);
}

} // namespace tovix::tools
