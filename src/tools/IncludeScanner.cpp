/*
 * Builds an IncludeTree of the files a script refers to. The root's lines are listed and joined
 * into statements, and each statement is searched for keyword references. Scanner then resolves
 * each reference against its ancestors' folders, adds it as a child entry and recurses into that
 * file's own references. Each file is read once per scan, keyed by an identity, and its non-empty
 * lines are appended to the tree's scan listing. Stop tests, a depth limit, an entry bound and a
 * byte cap end the scan; further functions resolve entry paths, detect encodings, mark entries,
 * copy files and merge listings.
 */
#include "tools/IncludeScanner.h"

#include "core/FileReading.h"
#include "core/ScriptFileWriter.h"
#include "core/UiText.h"
#include "language/ContinuedLine.h"
#include "tools/ScriptReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>
#include <map>

namespace tovix::tools {
namespace {

// A chain deeper than this is cut whatever the depth field says (the scan recurses).
constexpr int kHardDepthLimit = 2000;
// Size cap passed to ReadScriptText for each referenced local file: 256 MiB.
constexpr qint64 kMaxReferencedBytes = qint64(256) * 1024 * 1024;

// Keywords searched in the root script; reachedKeywords adds the callvb and calljs ones for files
// reached from it.
const QStringList &rootKeywords()
{
    static const QStringList words{
        u"include"_qs,        u"process"_qs, u"pushbutton"_qs, u"enter"_qs, u"column"_qs,
        u"dropdownlist"_qs,   u"image"_qs,   u"on"_qs,         u"view"_qs,  u"listimage"_qs,
        u"applyguiscript"_qs, u"control"_qs, u"start"_qs};
    return words;
}

const QStringList &reachedKeywords()
{
    static const QStringList words{
        u"include"_qs, u"pushbutton"_qs,   u"enter"_qs,  u"column"_qs,      u"dropdownlist"_qs,
        u"image"_qs,   u"on"_qs,           u"view"_qs,   u"listimage"_qs,   u"applyguiscript"_qs,
        u"control"_qs, u"start"_qs,        u"column"_qs, u"callvb"_qs,      u"callvbasync"_qs,
        u"callvbs"_qs, u"callvbsasync"_qs, u"calljs"_qs, u"calljsasync"_qs, u"process"_qs};
    return words;
}

// The expressions of one keyword, compiled once per thread.
struct KeywordPatterns
{
    QRegularExpression startsWith;
    QRegularExpression withProcess;
};

const KeywordPatterns &patternsOf(const QString &keyword)
{
    // One cache per thread, because QRegularExpression objects are compiled lazily. The returned
    // reference stays valid, since std::map nodes do not move when later keywords are inserted.
    thread_local std::map<QString, KeywordPatterns> cache;
    auto it = cache.find(keyword);
    if (it == cache.end()) {
        // The keyword goes into the pattern unescaped; each listed keyword is plain letters.
        // withProcess needs blanks after the keyword and a process="..." option with at least one
        // character.
        KeywordPatterns p{QRegularExpression(u"^\\s*"_qs + keyword + u"\\s+"_qs),
                          QRegularExpression(u"^\\s*"_qs + keyword + u"\\s+.*process=\".+\".*"_qs)};
        it = cache.emplace(keyword, std::move(p)).first;
    }
    return it->second;
}

const QRegularExpression &progidPattern()
{
    thread_local const QRegularExpression pattern(u"^\\s*control\\s+.*progid=\".+\".*"_qs);
    return pattern;
}

// The text between the first double quote at or after from and the next one.
std::optional<QString> quotedAfter(const QString &line, qsizetype from)
{
    // A negative from, as given by a failed indexOf of "process=", yields no name. For `include
    // "a.txt" x` it returns "a.txt"; a line with a lone, unclosed quote yields nothing.
    if (from < 0)
        return std::nullopt;
    const qsizetype open = line.indexOf(u'"', from);
    if (open < 0)
        return std::nullopt;
    const qsizetype close = line.indexOf(u'"', open + 1);
    if (close < 0)
        return std::nullopt;
    return line.mid(open + 1, close - open - 1);
}

QString withoutLeadingBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.mid(i).toString();
}

bool hasDriveColon(const QString &name)
{
    // A colon at index 1 or later counts, so "c:\x.txt" is absolute; ":x" is not.
    return name.indexOf(u':') >= 1;
}

bool isAbsoluteName(const QString &name)
{
    return hasDriveColon(name) || name.startsWith(u'/');
}

QString folderPart(const QString &text)
{
    // The folder keeps its trailing separator: "sub\a.txt" gives "sub\", which can be prefixed
    // directly to a relative name. A name without a separator gives an empty folder.
    const qsizetype slash = std::max(text.lastIndexOf(u'\\'), text.lastIndexOf(u'/'));
    return slash < 0 ? QString() : text.left(slash + 1);
}

QString fileNamePart(const QString &text)
{
    const qsizetype slash = std::max(text.lastIndexOf(u'\\'), text.lastIndexOf(u'/'));
    return text.mid(slash + 1);
}

// A local path with "/" separators; a path that does not exist as written is looked up
// component by component ignoring case.
QString localPath(const QString &resolved)
{
    // Backslashes become slashes. An empty path, one that exists as written, or a relative one is
    // returned as it is, so only absolute names get the case-blind lookup below.
    QString path = resolved.trimmed();
    path.replace(u'\\', u'/');
    if (path.isEmpty() || QFileInfo::exists(path) || !path.startsWith(u'/'))
        return path;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString current = u"/"_qs;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString exact = QDir(current).filePath(parts[i]);
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        // The first name equal ignoring case wins, in the order entryList returns. A component
        // with no match gives up and returns the whole converted path, not the part found so far.
        const QStringList names =
            QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QString match;
        for (const QString &name : names) {
            if (name.compare(parts[i], Qt::CaseInsensitive) == 0) {
                match = name;
                break;
            }
        }
        if (match.isEmpty())
            return path;
        current = QDir(current).filePath(match);
    }
    return current;
}

// Lower-cased lines with continued lines joined (root: appended lines without leading
// blanks). Returns one prepared line per statement.
QStringList prepareLines(const QStringList &lines, bool root)
{
    QStringList prepared;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = LowerSameLength(lines[i]);
        // The marker is cut at the last underscore and the next line appended. A continued last
        // line, with no next line, keeps its marker.
        while (language::IsContinuedLine(line) && i + 1 < lines.size()) {
            line.truncate(line.lastIndexOf(u'_'));
            ++i;
            const QString next = LowerSameLength(lines[i]);
            line += root ? withoutLeadingBlanks(next) : next;
        }
        prepared.append(line);
    }
    return prepared;
}

// One listing line: the number as "%.4d", a tab, the line lower-cased without leading blanks.
void appendListingLine(QString &listing, int number, QStringView line)
{
    char digits[16];
    // "%.4d" pads to at least four digits: 7 gives "0007", 12345 stays "12345". The buffer of 16
    // holds any int.
    const int length = std::snprintf(digits, sizeof digits, "%.4d", number);
    listing += QLatin1StringView(digits, length);
    listing += u'\t';
    qsizetype i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    const qsizetype at = listing.size();
    // The tail is written in place after one resize, lower-casing each character with LowerChar.
    listing.resize(at + line.size() - i);
    QChar *out = listing.data() + at;
    for (; i < line.size(); ++i)
        *out++ = LowerChar(line[i]);
    listing += u'\n';
}

void appendListing(QString &listing, const QString &title, const QStringList &lines, bool skipEmpty)
{
    listing += title;
    listing += u'\n';
    int number = 0;
    for (const QString &line : lines) {
        if (skipEmpty && line.isEmpty())
            continue;
        // With skipEmpty, the numbers count only kept lines, so they are not physical line
        // numbers.
        appendListingLine(listing, ++number, line);
    }
    listing += u'\n';
}

// The root script's lines one at a time: its part of the listing, and its statements
// (lower-cased, continued lines joined without the appended lines' leading blanks) with
// the references they hold.
class RootLines
{
public:
    // The root's listing title is its file name without the folder. Unlike reached files, every
    // root line is numbered, empty ones included.
    RootLines(IncludeTree &tree, const QString &rootPath) : m_tree(tree)
    {
        m_tree.scanListing += fileNamePart(rootPath);
        m_tree.scanListing += u'\n';
    }

    void add(QStringView line)
    {
        appendListingLine(m_tree.scanListing, ++m_number, line);
        const QString lower = LowerSameLength(line);
        if (m_continued) {
            // Joining happens across add calls: the marker is cut at the last underscore, and the
            // lower-cased next line is appended without its leading blanks. The joined statement
            // is then tested again, so a chain of continued lines keeps growing.
            m_statement.truncate(m_statement.lastIndexOf(u'_'));
            m_statement += withoutLeadingBlanks(lower);
        } else {
            m_statement = lower;
        }
        m_continued = language::IsContinuedLine(m_statement);
        if (!m_continued)
            take();
    }

    std::vector<FoundReference> finish()
    {
        // finish moves m_refs out, so it is called once, after the last add; it also closes the
        // root's part of the listing with an empty line.
        if (m_continued)
            take(); // continued into the end: as it stands
        m_tree.scanListing += u'\n';
        return std::move(m_refs);
    }

private:
    void take()
    {
        for (FoundReference &ref : ReferencesOfLine(m_statement, true))
            m_refs.push_back(std::move(ref));
        m_continued = false;
    }

    IncludeTree &m_tree;
    int m_number = 0;
    QString m_statement;
    bool m_continued = false;
    std::vector<FoundReference> m_refs;
};

QStringList nonEmptyLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    // Dropping empty lines makes the listing numbers of reached files count non-empty lines only.
    lines.removeIf([](const QString &l) { return l.isEmpty(); });
    return lines;
}

// What decides whether two names are the same file: an address as written; a local file
// that exists by its canonical path (so "./a.txt", "sub/../a.txt" and "/x/A.TXT" are one);
// a name that leads nowhere by its cleaned path, ignoring case.
QString identityOf(const QString &resolved)
{
    if (IsUrlName(resolved))
        return resolved.trimmed().toLower();
    const QString path = localPath(resolved);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path).toLower() : canonical;
}

class Scanner
{
public:
    // The depth limit is clamped to 2000 because scan recurses once per level.
    Scanner(IncludeTree &tree, const IncludeScanOptions &options)
        : m_tree(tree), m_options(options),
          m_depthLimit(std::min(options.depthLimit, kHardDepthLimit))
    {}

    void scan(int entry, const QString &scriptIdentity, const std::vector<FoundReference> &refs)
    {
        QSet<QString> added; // the files added from this script, by identity
        for (const FoundReference &ref : refs) {
            if (m_options.stop && m_options.stop()) {
                m_tree.stopped = true;
                return;
            }
            if (m_tree.stopped)
                return;
            // An entry at the depth limit drops all of its references, not just the current one.
            if (m_tree.entries[size_t(entry)].depth >= m_depthLimit)
                return;
            const QString resolved = resolveFrom(ref.name, entry);
            const QString identity = identityOf(resolved);
            if (added.contains(identity))
                continue;
            // Once the entry bound is reached, truncated is set and each remaining reference is
            // passed over, but the loop keeps going so the stop test is still read.
            if (m_tree.entries.size() >= m_options.maxEntries) {
                m_tree.truncated = true;
                continue;
            }
            added.insert(identity);
            IncludeEntry child;
            child.kind = ref.kind;
            // External scripts keep the name as written, so resolveFrom can prefix ancestor
            // folders to it later; other kinds store the resolved name.
            child.text = ref.kind == IncludeEntryKind::ExternalScript ? ref.name : resolved;
            child.parent = entry;
            child.depth = m_tree.entries[size_t(entry)].depth + 1;
            const int index = int(m_tree.entries.size());
            m_tree.entries.push_back(child);
            // Entries are reached by index each time because push_back can reallocate the vector,
            // which would leave a held reference dangling.
            m_tree.entries[size_t(entry)].children.push_back(index);
            // Only a direct self-reference is cut here, and only for kinds that do not always
            // descend. A chain that returns to an earlier file grows until the depth limit or
            // entry bound.
            if (!ref.descendAlways && identity == scriptIdentity)
                continue;
            const std::vector<FoundReference> *inner = referencesOf(identity, resolved);
            if (inner && !inner->empty())
                scan(index, identity, *inner);
        }
    }

private:
    // A referenced file is read, listed and searched for references once per scan, however
    // often and under whatever spellings it is reached; nullptr when it yields no text.
    const std::vector<FoundReference> *referencesOf(const QString &identity,
                                                    const QString &resolved)
    {
        const auto known = m_files.find(identity);
        if (known != m_files.end())
            return known->second ? &*known->second : nullptr;
        // The slot is made empty before reading, so a file that yields no text is remembered and
        // answered with nullptr next time. The returned pointer lives in a map node, which later
        // inserts during the recursion do not move.
        std::optional<std::vector<FoundReference>> &refs = m_files[identity];
        const std::optional<QString> text = ReadReferencedText(resolved, m_options);
        if (!text)
            return nullptr;
        const QStringList lines = nonEmptyLines(*text);
        // The listing title is the name under which the file was first reached. A stop during the
        // line search leaves a partial reference list, which is cached as it is.
        appendListing(m_tree.scanListing, resolved, lines, true);
        refs.emplace();
        for (const QString &line : prepareLines(lines, false)) {
            if (m_options.stop && m_options.stop()) {
                m_tree.stopped = true;
                break;
            }
            for (FoundReference &ref : ReferencesOfLine(line, false))
                refs->push_back(std::move(ref));
        }
        return &*refs;
    }

    QString resolveFrom(const QString &name, int parent) const
    {
        if (IsUrlName(name) || isAbsoluteName(name))
            return name;
        QString result = name;
        // Each ancestor's folder is prefixed in turn until the name is absolute. For example, root
        // "/p/main.txt", child "sub/a.txt" and its reference "b.txt" give "sub/b.txt", then
        // "/p/sub/b.txt".
        for (int e = parent; e >= 0; e = m_tree.entries[size_t(e)].parent) {
            result = folderPart(m_tree.entries[size_t(e)].text) + result;
            if (isAbsoluteName(result))
                break;
        }
        return result;
    }

    IncludeTree &m_tree;
    const IncludeScanOptions &m_options;
    int m_depthLimit;
    std::map<QString, std::optional<std::vector<FoundReference>>> m_files; // by identity
};

} // namespace

int ParseDepthLimit(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    // "  12 " gives 12; "0", "-3" or "abc" give 0.
    return ok && value > 0 ? value : 0;
}

bool IsUrlName(const QString &name)
{
    // The anchored pattern allows leading blanks; "https*" takes http and https, and case matters.
    thread_local const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(u"\\s*https*://.*|\\s*ftp://.*"_qs),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(name).hasMatch();
}

QString ProcessStatementName(const QString &line)
{
    // After leading blanks, mid(8) drops "process" and the character after it. `process name=abc
    // x` gives "abc x" after the "=", then "process_abc.txt"; `process abc` gives the same. An "="
    // after a quote is kept in the name.
    QString rest = withoutLeadingBlanks(withoutLeadingBlanks(line).mid(8));
    const qsizetype equals = rest.indexOf(u'=');
    const qsizetype quote = rest.indexOf(u'"');
    if (equals >= 1 && (quote < 0 || equals < quote))
        rest = withoutLeadingBlanks(QStringView(rest).mid(equals + 1));
    qsizetype end = 0;
    while (end < rest.size() && !IsBlank(rest[end]))
        ++end;
    return u"process_"_qs + rest.left(end) + u".txt"_qs;
}

std::vector<FoundReference> ReferencesOfLine(const QString &line, bool root)
{
    std::vector<FoundReference> found;
    const auto add = [&](std::optional<QString> name, IncludeEntryKind kind, bool always) {
        if (name && !name->isEmpty())
            found.push_back({*name, kind, always});
    };
    // References are appended in keyword-list order, not in the order they appear in the line.
    // indexOf is only a quick filter; the anchored patterns decide.
    for (const QString &keyword : root ? rootKeywords() : reachedKeywords()) {
        const qsizetype at = line.indexOf(keyword);
        if (at < 0)
            continue;
        const KeywordPatterns &p = patternsOf(keyword);
        const bool starts = p.startsWith.match(line).hasMatch();
        if (keyword == u"include" && starts)
            add(quotedAfter(line, at + keyword.size()), IncludeEntryKind::ExternalScript, false);
        if (keyword == u"process" && starts)
            add(ProcessStatementName(line), IncludeEntryKind::ExternalScript, false);
        if (keyword != u"include" && p.withProcess.match(line).hasMatch()) {
            // The option is searched after the first occurrence of the keyword; a miss gives -1,
            // which quotedAfter turns into no name.
            const qsizetype option = line.indexOf(u"process="_qs, at + keyword.size());
            add(quotedAfter(line, option), IncludeEntryKind::InputScript, true);
        }
        if (keyword == u"applyguiscript" && starts)
            add(quotedAfter(line, 0), IncludeEntryKind::VisualBasicScript, true);
        if (keyword == u"start" && starts) {
            const std::optional<QString> name = quotedAfter(line, 0);
            // The line is already lower-cased, so ".VBS" counts too; a name of four characters or
            // fewer is OtherFile.
            const bool vbs = name && name->size() > 4 && name->endsWith(u".vbs"_qs);
            add(name, vbs ? IncludeEntryKind::VisualBasicScript : IncludeEntryKind::OtherFile,
                true);
        }
        if (keyword == u"control" && progidPattern().match(line).hasMatch())
            add(quotedAfter(line, line.indexOf(u"progid="_qs)), IncludeEntryKind::ActiveXControl,
                true);
    }
    return found;
}

std::optional<QString> ReadReferencedText(const QString &resolved,
                                          const IncludeScanOptions &options)
{
    if (IsUrlName(resolved)) {
        // An address goes to the fetch hook when one is set, else to FetchUrl. A body starting
        // with a UTF-16 byte-order mark is refused, and any other body is decoded with the code
        // page.
        const UrlFetchResult fetched =
            options.fetch ? options.fetch(resolved) : FetchUrl(resolved, {}, options.stop);
        if (!fetched.body)
            return std::nullopt;
        const QByteArray &bytes = *fetched.body;
        if (bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE"))
            return std::nullopt;
        return DecodeFileBytes(bytes, options.codePage, nullptr);
    }
    const QString path = localPath(resolved);
    // isFile follows links and is false for a missing path, so a name that leads nowhere yields no
    // text instead of a read error.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const ScriptText text = ReadScriptText(path, options.codePage, kMaxReferencedBytes);
    if (!text.ok)
        return std::nullopt;
    return text.text;
}

IncludeTree ScanIncludes(const QString &rootPath, const QStringList &rootLines,
                         const IncludeScanOptions &options)
{
    // The root entry is always index 0, which scan and preorder start from. A stop while the lines
    // are added leaves a partial listing and skips the scan.
    IncludeTree tree;
    IncludeEntry root;
    root.text = rootPath;
    root.kind = IncludeEntryKind::Root;
    tree.entries.push_back(root);
    RootLines lines(tree, rootPath);
    for (const QString &line : rootLines) {
        if (options.stop && options.stop()) {
            tree.stopped = true;
            break;
        }
        lines.add(line);
    }
    const std::vector<FoundReference> refs = lines.finish();
    if (!tree.stopped)
        Scanner(tree, options).scan(0, identityOf(rootPath), refs);
    return tree;
}

bool ScanIncludesOfFile(const QString &rootPath, const IncludeScanOptions &options,
                        IncludeTree &tree, QString *error, std::uint64_t maxBytes)
{
    // The tree is reset first, so every failure leaves an empty tree. A read error after part of
    // the file was read also discards the partial tree.
    tree = IncludeTree();
    ScriptLineReader reader(options.codePage, options.stop);
    if (!reader.open(rootPath, maxBytes)) {
        if (error)
            *error = reader.error();
        return false;
    }
    IncludeEntry root;
    root.text = rootPath;
    root.kind = IncludeEntryKind::Root;
    tree.entries.push_back(root);
    RootLines lines(tree, rootPath);
    QStringView line;
    while (reader.next(line)) {
        if (options.stop && options.stop()) {
            tree.stopped = true;
            break;
        }
        lines.add(line);
    }
    if (!reader.error().isEmpty()) {
        if (error)
            *error = reader.error();
        tree = IncludeTree();
        return false;
    }
    // A stop seen by the reader counts as a stop of the scan.
    tree.stopped = tree.stopped || reader.stopped();
    const std::vector<FoundReference> refs = lines.finish();
    if (!tree.stopped)
        Scanner(tree, options).scan(0, identityOf(rootPath), refs);
    return true;
}

QString ResolveEntryPath(const IncludeTree &tree, int index)
{
    const QString &text = tree.entries[size_t(index)].text;
    if (IsUrlName(text))
        return text;
    // Same prefixing as resolveFrom, but starting from the entry's own text and its parent;
    // localPath is then applied for the case-blind lookup.
    QString result = text;
    if (!isAbsoluteName(result)) {
        for (int e = tree.entries[size_t(index)].parent; e >= 0;
             e = tree.entries[size_t(e)].parent) {
            result = folderPart(tree.entries[size_t(e)].text) + result;
            if (isAbsoluteName(result))
                break;
        }
    }
    return localPath(result);
}

EntryDetails DetailsOfPath(const QString &path)
{
    EntryDetails details;
    details.exists = !IsUrlName(path) && QFileInfo::exists(path);
    if (!details.exists)
        return details;
    // Only a regular file is opened (a named pipe would never answer); no encoding otherwise.
    platform::BoundedFile file;
    if (!file.open(core::NativePath(path), UINT64_MAX).ok())
        return details;
    char bytes[3];
    int error = 0;
    qsizetype got = 0;
    // readSome may return fewer bytes than asked, so it loops until three are read or a read
    // returns nothing or fails. A file shorter than a mark counts as ansi.
    while (got < 3) {
        const long long n = file.readSome(bytes + got, size_t(3 - got), &error);
        if (n <= 0)
            break;
        got += qsizetype(n);
    }
    const QByteArray head(bytes, got);
    if (head.startsWith("\xEF\xBB\xBF"))
        details.encoding = u"utf-8"_qs;
    else if (head.startsWith("\xFE\xFF"))
        details.encoding = u"UTF-16B"_qs;
    else if (head.startsWith("\xFF\xFE"))
        details.encoding = u"UTF-16L"_qs;
    else
        details.encoding = u"ansi"_qs;
    return details;
}

void SetCheckedWithDescendants(IncludeTree &tree, int index, bool checked)
{
    // Recurses through children, so an entry and all of its descendants get the same state.
    tree.entries[size_t(index)].checked = checked;
    for (int child : tree.entries[size_t(index)].children)
        SetCheckedWithDescendants(tree, child, checked);
}

namespace {
template <class F> void preorder(const IncludeTree &tree, int index, F &&f)
{
    if (index < 0 || size_t(index) >= tree.entries.size())
        return; // an empty tree (no scan yet) has nothing to visit
    // Visits each entry before its children, in the order the scan added them, the same order as
    // the scan listing.
    f(index);
    for (int child : tree.entries[size_t(index)].children)
        preorder(tree, child, f);
}
} // namespace

CopyOutcome CopyIncludedFiles(const IncludeTree &tree, const QString &targetFolder,
                              bool onlyChecked)
{
    CopyOutcome outcome;
    // A target that is not a folder gives targetOk false with both counts zero.
    if (!QFileInfo(targetFolder).isDir())
        return outcome;
    outcome.targetOk = true;
    preorder(tree, 0, [&](int index) {
        if (onlyChecked && !tree.entries[size_t(index)].checked)
            return;
        const QString source = ResolveEntryPath(tree, index);
        // Addresses and entries that do not resolve to a regular file, the root included, count as
        // failed.
        if (IsUrlName(source) || !QFileInfo(source).isFile()) {
            ++outcome.failed;
            return;
        }
        // Targets are named by file name only, so two entries with one name from different folders
        // write the same target, the later one last, and both count as copied.
        const QString target = QDir(targetFolder).filePath(fileNamePart(source));
        // Copying a file onto itself would remove it first: it is already there.
        if (QFileInfo(target).exists() &&
            QFileInfo(target).canonicalFilePath() == QFileInfo(source).canonicalFilePath()) {
            ++outcome.copied;
            return;
        }
        // The copy replaces an older one only once it is complete.
        QFile in(source);
        // The whole file is read into memory. A failed open leaves the file closed, which the test
        // below counts as failed.
        const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        if (in.isOpen() && in.error() == QFileDevice::NoError &&
            core::writeFileSafely(target, bytes).ok)
            ++outcome.copied;
        else
            ++outcome.failed;
    });
    return outcome;
}

QString CopyMessage(const CopyOutcome &outcome, const QString &targetFolder)
{
    return core::UiText(u"includescopied") + u":\n"_qs + targetFolder + u"\n\n"_qs +
           core::UiText(u"copiedfiles") + u": "_qs + QString::number(outcome.copied) + u"\n"_qs +
           core::UiText(u"failedtocopy") + u": "_qs + QString::number(outcome.failed);
}

QString MergeListingOfChecked(const IncludeTree &tree, const IncludeScanOptions &options)
{
    QString listing;
    preorder(tree, 0, [&](int index) {
        if (!tree.entries[size_t(index)].checked)
            return;
        // Each checked entry is read again, once per entry even if reached under several parents.
        // An unreadable one gives its title and an empty line only.
        const QString path = ResolveEntryPath(tree, index);
        const std::optional<QString> text = ReadReferencedText(path, options);
        appendListing(listing, path, text ? nonEmptyLines(*text) : QStringList(), true);
    });
    return listing;
}

bool MergeIncludedFiles(const IncludeTree &tree, const QString &targetFile, bool onlyChecked,
                        const IncludeScanOptions &options, QString *error)
{
    // Without onlyChecked the listing built during the scan is written as it is, as UTF-8 with a
    // byte-order mark.
    const QString text = onlyChecked ? MergeListingOfChecked(tree, options) : tree.scanListing;
    return WriteUtf8WithBom(targetFile, text, error);
}

} // namespace tovix::tools
