// Search in scripts: every occurrence of a plain text in the script files below a folder,
// with its line, column, file and the file's date.
//
// Files are collected as the search window lists them (file-system order, subfolders depth
// first where they are met, symlinked folders never entered), filtered by type, by a pattern
// that the name without extension must contain and by the date of the last change. Each line
// is searched from its start; the next search starts one character after the previous
// occurrence, so overlapping occurrences count. Without "match case" both sides are lowered
// character by character. Whole word: the characters around an occurrence are no letter or
// digit. Without comments: no "//" stands before the occurrence in its line. Entries the
// walk could not take and files that cannot be read (not a regular file, too large, no
// permission) each give one error row; no file is left out in silence.
//
// Files in UTF-8 or a single-byte code page are searched in their bytes; only the lines with
// hits are decoded. Line and column count from 1, the column in UTF-16 characters. A row keeps
// at most kMaxRowText characters of its line, around the hit. A search ends after kMaxRows rows.
#pragma once

#include "core/SettingsDefaults.h"
#include "platform/BoundedRead.h"
#include "tools/FolderWalk.h"
#include "tools/ToolWorker.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tovix::tools {

inline constexpr int kMaxRowText = 1000;
inline constexpr qint64 kMaxRows = 1'000'000;

struct SearchOptions
{
    // codePage: the ANSI code page of files without a signature (no default: the caller
    // names the one in use).
    explicit SearchOptions(int codePage) : codePage(codePage) {}

    QString text;   // the search text (plain, not a pattern)
    QString folder; // where to search
    bool subfolders = false;
    bool matchCase = false;
    bool wholeWord = false;
    bool skipComments = false;
    // Extensions without the dot (one of core::setting_default::kSearchFileTypes); allFiles
    // takes any file.
    QStringList types{QStringView(core::setting_default::kSearchFileType).toString()};
    bool allFiles = false;
    QString namePattern;        // ECMAScript-like regular expression; empty takes every name
    std::optional<QDate> from;  // inclusive, local time 00:00:00
    std::optional<QDate> until; // inclusive, local time 23:59:59
    int codePage;               // files without a signature
    std::uint64_t maxFileBytes = platform::kDefaultMaxFileBytes; // larger files are errors
    // Files read at once. The window searches on its one worker thread; the command reads
    // on both cores (rows still come file by file, in collection order).
    int threads = 1;
    qint64 maxRows = kMaxRows; // the search ends once this many rows are listed
};

struct SearchRow
{
    int line = 0; // from 1; 0 for an error row (shown as "Error")
    QString fileName;
    QString text;   // the line (at most kMaxRowText characters), or the error text
    int column = 0; // from 1, in characters; 0 for an error row
    QString fullPath;
    QString lastModified; // "%d.%m.%Y"
    int length = 0;       // the length of the search text, for selecting it
};

struct SearchCounts
{
    qint64 occurrences = 0;
    qint64 filesWithHits = 0;
    qint64 filesSearched = 0;
    qint64 filesCollected = 0;
    qint64 filesSkipped = 0; // entries not taken and files not read: one error row each
    bool rowLimitReached = false;
    bool stopped = false;
};

// The check of the options before a search; empty when it may start. An empty text gives
// the text of "entersearchstring"; a pattern that is no valid expression a message naming it.
QString ValidateSearch(const SearchOptions &options);

// The files to search, in search order.
FolderWalkResult CollectSearchFiles(const SearchOptions &options,
                                    const std::function<bool()> &stop);

// Searches one file; rows go to sink. False when stop() asked to end.
class FileSearcher
{
public:
    explicit FileSearcher(const SearchOptions &options);
    ~FileSearcher();
    FileSearcher(const FileSearcher &) = delete;
    FileSearcher &operator=(const FileSearcher &) = delete;

    enum class Outcome { Searched, Skipped, Error, Stopped };
    // onlyCount: occurrences are counted, no rows made (the command's --count).
    Outcome search(const QString &path, const std::function<void(SearchRow &&)> &sink,
                   const std::function<bool()> &stop, qint64 *occurrences, bool onlyCount);

private:
    struct Impl;
    Impl *m_impl;
};

// The whole search: collect, search each file, count. Rows go to sink in order; progress
// reports (file number from 1, file count, path). Stops at options.maxRows rows; the counts
// then hold only the occurrences listed.
SearchCounts RunSearch(const SearchOptions &options, const std::function<void(SearchRow &&)> &sink,
                       const std::function<bool()> &stop,
                       const std::function<void(qint64, qint64, const QString &)> &progress = {},
                       bool onlyCount = false);

// The texts of the summary line.
struct SummaryTexts
{
    QString occured = QStringLiteral("Occured");
    QString timesIn = QStringLiteral("times, in");
    QString filesDot = QStringLiteral("files.");
    QString filesSearched = QStringLiteral("files searched.");
};
// "Occured 3 times, in 2 files. 40 files searched."
QString SearchSummary(const SearchCounts &counts, const SummaryTexts &texts = {});
// The same texts from the text table.
SummaryTexts LocalizedSummaryTexts();

} // namespace tovix::tools
