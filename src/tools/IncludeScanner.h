// The include scanner: the tree of every file a script refers to, recursively, with the
// listing of their lines, and the copy and merge of the referenced files.
//
// Recognised references: `include` and `process` statements (external scripts), process="..."
// options (InputScripts), `applyguiscript` and `start` (VB scripts and other files), `control`
// with progid="..." (ActiveX controls). Lines are lower-cased and continued lines joined
// before they are examined. A relative name resolves against the folder of its parent entry,
// then of the grandparent, and so on up to the root (the root entry holds the script's full
// path). Each scanned script adds a name once (ignoring case); a file may appear below several
// parents. The depth limit counts ancestors (with the default 4, entries reach four levels
// below the root) and the tree is capped at maxEntries entries, so scripts that include each
// other end. Paths read out of scripts accept "\" and "/"; a local name that does not exist as
// written is also looked up ignoring letter case, since the names are lower-cased.
//
// Referenced files are read by their signature (UTF-8, UTF-16), else in the ANSI code page;
// addresses (http, https, ftp) are fetched with a time-out and a size cap (see UrlFetch.h).
#pragma once

#include "platform/BoundedRead.h"
#include "tools/UrlFetch.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tovix::tools {

// The order is the order of the window's images (0 to 5).
enum class IncludeEntryKind {
    ExternalScript = 0,
    InputScript = 1,
    Root = 2,
    VisualBasicScript = 3,
    ActiveXControl = 4,
    OtherFile = 5,
};

struct IncludeEntry
{
    QString text; // as shown: the root's path, an include's name as written, else resolved
    IncludeEntryKind kind = IncludeEntryKind::Root;
    int parent = -1; // index of the parent entry; -1 for the root
    int depth = 0;   // ancestors (0 for the root)
    std::vector<int> children;
    bool checked = false;
};

struct IncludeTree
{
    std::vector<IncludeEntry> entries; // entries[0] is the root
    QString scanListing;
    bool truncated = false; // the entry cap was reached
    bool stopped = false;
};

using IncludeFetcher = std::function<UrlFetchResult(const QString &url)>;

struct IncludeScanOptions
{
    // codePage: the ANSI code page of files without a signature (no default: the caller
    // names the one in use).
    explicit IncludeScanOptions(int codePage) : codePage(codePage) {}

    int depthLimit = 4;
    int codePage;
    std::size_t maxEntries = 20000;
    IncludeFetcher fetch; // empty: FetchUrl with its default limits
    std::function<bool()> stop;
};

// "Includes depth:" as the window reads it: a decimal number, anything else counts as 0.
int ParseDepthLimit(const QString &text);

// One found reference of a prepared (lower-cased, joined) line.
struct FoundReference
{
    QString name;
    IncludeEntryKind kind = IncludeEntryKind::ExternalScript;
    bool descendAlways = true; // false for include and process: not into the script itself
};

// The references of one prepared line; root selects the root script's keyword list.
std::vector<FoundReference> ReferencesOfLine(const QString &line, bool root);

// The name of a `process` statement line (without leading blanks): "process_" + name + ".txt".
QString ProcessStatementName(const QString &line);

// Scans the script at rootPath whose editor lines are rootLines.
IncludeTree ScanIncludes(const QString &rootPath, const QStringList &rootLines,
                         const IncludeScanOptions &options);

// The same for the script file at rootPath, read line by line as the tools read scripts (a
// big script is never held whole); false with the reason in error when it cannot be read.
bool ScanIncludesOfFile(const QString &rootPath, const IncludeScanOptions &options,
                        IncludeTree &tree, QString *error = nullptr,
                        std::uint64_t maxBytes = platform::kDefaultMaxFileBytes);

// The full path of an entry: its text, prefixed by the folders of its ancestors until it is
// absolute. Local paths use "/" and are looked up ignoring case when needed.
QString ResolveEntryPath(const IncludeTree &tree, int index);

// True for http://, https:// and ftp:// names (leading blanks allowed).
bool IsUrlName(const QString &name);

// "File exists?" and "File encoding:" of an entry's resolved path.
struct EntryDetails
{
    bool exists = false;
    QString encoding; // "utf-8", "UTF-16B", "UTF-16L", "ansi"; empty for a missing file
};
EntryDetails DetailsOfPath(const QString &path);

// Sets the check state of an entry and of every descendant.
void SetCheckedWithDescendants(IncludeTree &tree, int index, bool checked);

struct CopyOutcome
{
    bool targetOk = false; // false: the target is not an existing folder
    int copied = 0;
    int failed = 0;
};
// Copies the entries' files (all, or only checked ones) into targetFolder, overwriting.
CopyOutcome CopyIncludedFiles(const IncludeTree &tree, const QString &targetFolder,
                              bool onlyChecked);
// The message shown after a copy.
QString CopyMessage(const CopyOutcome &outcome, const QString &targetFolder);

// The merge listing of the checked entries (MergeListing).
QString MergeListingOfChecked(const IncludeTree &tree, const IncludeScanOptions &options);
// Writes the scan listing (or the checked entries' listing) as UTF-8 with signature and CR LF.
bool MergeIncludedFiles(const IncludeTree &tree, const QString &targetFile, bool onlyChecked,
                        const IncludeScanOptions &options, QString *error);

// Reads a referenced file's text as the scanner does; nullopt when it yields none.
std::optional<QString> ReadReferencedText(const QString &resolved,
                                          const IncludeScanOptions &options);

} // namespace tovix::tools
