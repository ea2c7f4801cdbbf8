// The syntax check of every script of a folder: the checker's line checks per statement and
// its nesting check per file, all errors in one list.
//
// A statement continued with " _" is joined and reported with the number of its last
// physical line; the nesting check sees the statement at its first line and one empty line
// for each continuation. Files are those whose name ends in ".txt" (ignoring case), in the
// order the file system lists them, subfolders depth first where they are met (symlinked
// folders are not entered). An entry the walk could not take and a file that cannot be read
// (not a regular file, over the size cap, no permission) each give one error row (line 0,
// the reason as its message) and are counted as skipped, never dropped in silence. The
// files are checked on several threads (both cores); rows and progress reach the caller in
// file order, from the calling thread. The stop test is read before every file and line.
#pragma once

#include "language/SyntaxErrorRecord.h"
#include "language/SyntaxPatterns.h"
#include "platform/BoundedRead.h"
#include "tools/FolderWalk.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tovix::tools {

struct FolderCheckRow
{
    int line = 0; // from 1; 0 for an error row (a file that was not checked)
    QString message;
    QString detail;
    QString fileName; // after the last separator
    QString fullPath;
    language::SyntaxErrorRecord record;
};

struct FolderCheckCounts
{
    qint64 errors = 0;
    qint64 filesChecked = 0; // opened
    qint64 filesWithErrors = 0;
    qint64 filesListed = 0;
    qint64 filesSkipped = 0; // error rows: entries not taken, files not read
    bool stopped = false;
};

FolderWalkResult CollectCheckFiles(const QString &folder, bool recursive,
                                   const std::function<bool()> &stop);

struct FileCheckResult
{
    bool opened = false;
    QString error; // why it was not opened
    bool stopped = false;
    std::vector<FolderCheckRow> rows;
};
FileCheckResult CheckScriptFile(const language::SyntaxPatterns &patterns, const QString &path,
                                int codePage, const std::function<bool()> &stop,
                                std::uint64_t maxBytes = platform::kDefaultMaxFileBytes);

struct FolderCheckOptions
{
    // codePage: the ANSI code page of files without a signature (no default: the caller
    // names the one in use).
    explicit FolderCheckOptions(int codePage) : codePage(codePage) {}

    QString folder;
    bool recursive = false;
    int codePage;
    int threads = 2;
    std::uint64_t maxFileBytes = platform::kDefaultMaxFileBytes;
};

// progress: file number from 1, file count, path; called when a file has been checked.
FolderCheckCounts
RunFolderCheck(const FolderCheckOptions &options,
               const std::function<void(FolderCheckRow &&)> &sink,
               const std::function<bool()> &stop,
               const std::function<void(qint64, qint64, const QString &)> &progress = {});

// "Syntaxerrors: 3 , in 2 files. 40 files checked."
QString FolderCheckSummary(const FolderCheckCounts &counts);

} // namespace tovix::tools
