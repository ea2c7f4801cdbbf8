/*
 * Finds a text in the files of a folder. CollectSearchFiles walks the folder with the name pattern
 * and type filter, and RunSearch hands the files to RunInOrder with one FileSearcher per thread,
 * so results reach the sink in file order. Each FileSearcher reads a whole file through
 * readStoppable. It searches the raw bytes when the file is UTF-8 with a signature, or in a
 * single-byte ANSI code page, and the needle allows it; otherwise it searches the decoded text
 * line by line. Every row passes a shared cap of maxRows, and reaching that cap ends the search.
 */
#include "tools/ScriptSearch.h"

#include "core/FileReading.h"
#include "core/UiText.h"
#include "platform/CodePage.h"
#include "tools/FolderWalk.h"
#include "tools/OrderedWork.h"
#include "tools/ScriptReading.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovix::tools {
namespace {

// A null QChar, which charBefore and charAt return at a line edge, is not a word character, so a
// hit at the start or end of a line passes the whole-word test.
bool isWordChar(QChar c)
{
    return !c.isNull() && c.isLetterOrNumber();
}

// Lowers the ASCII letters of n bytes (other bytes are copied): sixteen bytes at a time
// where the processor has SSE2, which every x86-64 has.
void LowerAsciiBytes(const uchar *in, uchar *out, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // 'A'..'Z' moved to the bottom of the signed range, so one signed compare finds them.
    const __m128i shift = _mm_set1_epi8(char(128 - 'A'));
    const __m128i limit = _mm_set1_epi8(char(-128 + 26));
    const __m128i caseBit = _mm_set1_epi8(32);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        // Adding 128 - 'A' puts 'A' at -128 and 'Z' at -103 as signed bytes, so less than -102
        // marks exactly the 26 capitals ('[' lands on -102, 'a' on -96); the mask then adds 32 to
        // those bytes only.
        const __m128i upper = _mm_cmplt_epi8(_mm_add_epi8(v, shift), limit);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                         _mm_add_epi8(v, _mm_and_si128(upper, caseBit)));
    }
#endif
    // The tail uses the same idea unsigned: '@' minus 'A' wraps to 255, so only 'A' to 'Z' fall
    // below 26.
    for (; i < n; ++i)
        out[i] = uchar(in[i] + (uchar(in[i] - 'A') < 26 ? 32 : 0));
}

// Reads a whole file into bytes like platform::ReadRegularFile, a big step at a time with
// the stop asked between steps (a 200 MB file is not read to its end after a stop). nullopt
// when stopped.
constexpr std::uint64_t kReadStep = std::uint64_t(8) << 20;

std::optional<platform::FileRead> readStoppable(const QString &path, std::uint64_t maxBytes,
                                                std::string &bytes,
                                                const std::function<bool()> &stop)
{
    platform::BoundedFile file;
    platform::FileRead opened = file.open(core::NativePath(path), maxBytes);
    bytes.clear();
    // A file that cannot be opened returns its status with bytes left empty; a file of at most one
    // step is read in one go.
    if (!opened.ok())
        return opened;
    if (opened.size <= kReadStep)
        return platform::ReadWholeFile(file, opened, bytes);
    // The size is a hint: read to the end, one byte past the cap at most.
    std::uint64_t used = 0;
    for (;;) {
        if (used > 0 && stop()) {
            bytes.clear();
            return std::nullopt;
        }
        const std::uint64_t left = maxBytes - used; // used never passes the cap here
        // Once less than a step remains under the cap, one byte more than the cap is asked for.
        // With maxBytes of 20 MiB the steps are 8, 8 and 4 MiB + 1, and a file that fills that
        // last byte is reported TooLarge.
        const std::uint64_t room = left >= kReadStep ? kReadStep : left + 1;
        bytes.resize(size_t(used + room));
        std::uint64_t filled = 0;
        while (filled < room) {
            int error = 0;
            const long long got =
                file.readSome(bytes.data() + used + filled, size_t(room - filled), &error);
            if (got < 0) {
                bytes.clear();
                opened.status = platform::FileReadStatus::Failed;
                opened.systemError = error;
                return opened;
            }
            if (got == 0)
                break;
            filled += std::uint64_t(got);
        }
        used += filled;
        if (used > maxBytes) {
            bytes.clear();
            opened.status = platform::FileReadStatus::TooLarge;
            opened.size = used;
            return opened;
        }
        // A short step means the end of the file was reached; a full one goes on to the next step.
        if (filled < room)
            break;
    }
    bytes.resize(size_t(used));
    opened.size = used;
    return opened;
}

const char *findBytes(const char *from, const char *end, const QByteArray &needle)
{
    // A start at or past end gives nullptr, which ends the hit loops once p + 1 runs past the last
    // byte.
    if (from >= end)
        return nullptr;
    return static_cast<const char *>(
        memmem(from, size_t(end - from), needle.constData(), size_t(needle.size())));
}

} // namespace

QString ValidateSearch(const SearchOptions &options)
{
    // Returns an empty string when the options can be searched, else the message to show; an empty
    // name pattern accepts every name.
    if (options.text.isEmpty())
        return core::UiText(u"entersearchstring");
    if (!options.namePattern.isEmpty()) {
        const QRegularExpression pattern(options.namePattern);
        if (!pattern.isValid())
            return QStringLiteral(
                       "The filename pattern \"%1\" is not a valid regular expression: %2")
                .arg(options.namePattern, pattern.errorString());
    }
    return {};
}

FolderWalkResult CollectSearchFiles(const SearchOptions &options, const std::function<bool()> &stop)
{
    // Compiled here, on the thread that uses it.
    const QRegularExpression pattern(options.namePattern);
    const bool anyName = options.namePattern.isEmpty();
    // An invalid pattern gives an empty walk result, while ValidateSearch gives the reason.
    if (!anyName && !pattern.isValid())
        return {};
    const auto typeOk = AcceptExtensions(options.types);
    FolderWalkOptions walk;
    walk.recursive = options.subfolders;
    walk.stopRequested = stop;
    walk.accept = [&](const QFileInfo &info) {
        // The pattern may match anywhere in the name without its last extension; allFiles accepts
        // every type, and otherwise the file must pass AcceptExtensions.
        if (!anyName && !pattern.match(info.completeBaseName()).hasMatch())
            return false;
        return options.allFiles || typeOk(info);
    };
    return WalkFolder(options.folder, walk);
}

// Holds one search's prepared needles and buffers reused from file to file, so an Impl must serve
// one thread at a time; RunSearch creates one FileSearcher per thread.
struct FileSearcher::Impl
{
    enum class Path { Bytes, Text };

    SearchOptions options;
    QString needle; // lowered without match case
    // The byte forms of the needle for UTF-8 files and for single-byte ANSI files.
    QByteArray utf8Needle;
    bool utf8Fast = false;
    QByteArray ansiNeedle;
    bool ansiFast = false;       // single-byte code page, needle can be searched in bytes
    bool ansiImpossible = false; // the needle holds a character the code page lacks
    const char16_t *highHalf = nullptr;
    std::array<uchar, 256> ansiFold{};
    // An ASCII needle in a code page where no byte above 127 lowers to ASCII: folding the
    // ASCII letters is enough (and much faster than the table).
    bool ansiAsciiFoldEnough = false;
    std::string buffer; // the file's bytes (reused)
    std::string folded; // the lowered copy for searches ignoring case (reused)
    QDateTime fromTime, untilTime;

    explicit Impl(const SearchOptions &o) : options(o)
    {
        needle = o.matchCase ? o.text : LowerSameLength(o.text);
        // A needle that is empty or holds CR, LF or U+FFFD is never searched in bytes. In UTF-8, a
        // needle that ignores case and has a character above ASCII is not searched in bytes
        // either, since the byte folding lowers only ASCII letters.
        const bool plain = !needle.contains(u'\n') && !needle.contains(u'\r') &&
                           !needle.contains(QChar(0xFFFD)) && !needle.isEmpty();
        bool ascii = true;
        for (QChar c : needle)
            ascii = ascii && c.unicode() < 128;
        utf8Needle = needle.toUtf8();
        utf8Fast = plain && (o.matchCase || ascii);
        highHalf = platform::singleByteHighHalf(o.codePage);
        if (highHalf && plain) {
            // The needle is encoded in the code page and decoded back. When the round trip
            // differs, some character has no byte in that code page, so no file in it can hold the
            // needle and search() skips those files.
            const std::string bytes = platform::encodeAnsi(needle.toStdU16String(), o.codePage);
            const platform::DecodeResult back = platform::decodeAnsi(bytes, o.codePage);
            ansiNeedle = QByteArray(bytes.data(), qsizetype(bytes.size()));
            ansiFast = true;
            ansiImpossible = QString::fromStdU16String(back.text) != needle;
            // ansiFold maps each byte to the byte of its lowered character when that encodes to a
            // single byte other than '?', and else to itself, so the folded copy keeps the length
            // and offsets of the file.
            for (int b = 0; b < 256; ++b) {
                const QChar c = b < 128 ? QChar(b) : QChar(highHalf[b - 128]);
                const QChar lower = LowerChar(c);
                uchar folded = uchar(b);
                if (lower != c) {
                    const std::string e = platform::encodeAnsi(
                        std::u16string(1, char16_t(lower.unicode())), o.codePage);
                    if (e.size() == 1 && e[0] != '?')
                        folded = uchar(e[0]);
                }
                ansiFold[b] = folded;
            }
            ansiAsciiFoldEnough = ascii;
            // With an ASCII needle, a folded high byte could only match the needle if it fell
            // below 128; when none does, folding the ASCII capitals alone gives the same hits.
            for (int b = 128; b < 256; ++b)
                ansiAsciiFoldEnough = ansiAsciiFoldEnough && ansiFold[b] >= 128;
        }
        // The date range covers whole days, from midnight of the first day to the last millisecond
        // of the last.
        if (o.from)
            fromTime = QDateTime(*o.from, QTime(0, 0, 0));
        if (o.until)
            untilTime = QDateTime(*o.until, QTime(23, 59, 59, 999));
    }

    QString decode(const char *data, qsizetype size, bool utf8) const
    {
        if (utf8)
            return QString::fromUtf8(data, size);
        QString text(size, Qt::Uninitialized);
        QChar *out = text.data();
        for (qsizetype i = 0; i < size; ++i) {
            const uchar b = uchar(data[i]);
            out[i] = b < 128 ? QChar(b) : QChar(highHalf[b - 128]);
        }
        return text;
    }

    // The character that ends just before p (UTF-8 or single byte); null at begin.
    QChar charBefore(const char *begin, const char *p, bool utf8) const
    {
        if (p <= begin)
            return {};
        if (!utf8) {
            const uchar b = uchar(p[-1]);
            return b < 128 ? QChar(b) : QChar(highHalf[b - 128]);
        }
        const char *q = p - 1;
        // Walks back over at most three UTF-8 continuation bytes to the lead byte, decodes that
        // piece and takes its last UTF-16 unit.
        while (q > begin && (uchar(*q) & 0xC0) == 0x80 && p - q < 4)
            --q;
        const QString s = QString::fromUtf8(q, p - q);
        return s.isEmpty() ? QChar() : s.back();
    }
    QChar charAt(const char *p, const char *end, bool utf8) const
    {
        if (p >= end)
            return {};
        if (!utf8) {
            const uchar b = uchar(*p);
            return b < 128 ? QChar(b) : QChar(highHalf[b - 128]);
        }
        qsizetype n = 1;
        // Takes the lead byte and up to three continuation bytes after it, decodes them and
        // returns the first UTF-16 unit.
        while (p + n < end && n < 4 && (uchar(p[n]) & 0xC0) == 0x80)
            ++n;
        const QString s = QString::fromUtf8(p, n);
        return s.isEmpty() ? QChar() : s.front();
    }

    // The byte search over data (the raw file after its signature); false when stopped.
    bool searchBytes(const char *data, qsizetype size, bool utf8, const QString &path,
                     const QString &fileName, const QString &date,
                     const std::function<void(SearchRow &&)> &sink,
                     const std::function<bool()> &stop, qint64 *occurrences, bool onlyCount)
    {
        const QByteArray &pattern = utf8 ? utf8Needle : ansiNeedle;
        const char *hay = data;
        // Folding replaces each byte by one byte, so an offset in the folded copy is the same
        // offset in the raw data; the word test, the columns and the row text all read the raw
        // bytes at those offsets.
        if (!options.matchCase) {
            folded.resize(size_t(size));
            auto *out = reinterpret_cast<uchar *>(folded.data());
            const auto *in = reinterpret_cast<const uchar *>(data);
            // In steps, with the stop asked between them.
            for (qsizetype from = 0; from < size; from += qsizetype(kReadStep)) {
                if (from > 0 && stop())
                    return false;
                const qsizetype n = std::min(size - from, qsizetype(kReadStep));
                if (utf8 || ansiAsciiFoldEnough) {
                    LowerAsciiBytes(in + from, out + from, n);
                } else {
                    for (qsizetype i = from; i < from + n; ++i)
                        out[i] = ansiFold[in[i]];
                }
            }
            hay = folded.data();
        }
        const char *end = hay + size;
        const bool simpleCount = onlyCount && !options.wholeWord && !options.skipComments;
        // Without word or comment rules a count needs no line tracking. Each search starts one
        // byte past the last hit, so overlapping hits count: "aa" in "aaa" counts 2, as in the
        // text search.
        if (simpleCount) {
            qint64 count = 0;
            for (const char *p = findBytes(hay, end, pattern); p;
                 p = findBytes(p + 1, end, pattern))
                ++count;
            *occurrences += count;
            return true;
        }
        int line = 1;
        const char *counted = hay; // newlines before this point are in `line`
        const char *lineStart = hay;
        const char *lineEnd = nullptr; // of the line holding the last hit
        const char *comment = nullptr; // first "//" of that line, or lineEnd
        const char *columnAt = hay;
        qint64 column = 0;
        for (const char *p = findBytes(hay, end, pattern); p; p = findBytes(p + 1, end, pattern)) {
            if (stop())
                return false;
            // Line data is recomputed only when a hit lies past the current line. The newlines
            // between counted and the hit advance line and lineStart, and the line's end and first
            // "//" are looked up once for all its hits.
            if (!lineEnd || p >= lineEnd) {
                while (const char *nl =
                           static_cast<const char *>(memchr(counted, '\n', size_t(p - counted)))) {
                    ++line;
                    lineStart = nl + 1;
                    counted = nl + 1;
                }
                counted = p;
                lineEnd = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
                if (!lineEnd)
                    lineEnd = end;
                static const QByteArray slashes("//");
                comment = findBytes(lineStart, lineEnd, slashes);
                if (!comment)
                    comment = lineEnd;
                columnAt = lineStart;
                column = 0;
            }
            const char *hitEnd = p + pattern.size();
            // A hit is in a comment when it starts two or more bytes after the first "//" begins:
            // in "x // y" the hit "y" is skipped, while a hit on the slashes themselves is kept.
            if (options.skipComments && comment + 2 <= p)
                continue;
            if (options.wholeWord) {
                const qsizetype offset = p - hay;
                const char *raw = data + offset;
                if (isWordChar(charBefore(data + (lineStart - hay), raw, utf8)) ||
                    isWordChar(charAt(data + (hitEnd - hay), data + (lineEnd - hay), utf8)))
                    continue;
            }
            ++*occurrences;
            if (onlyCount)
                continue;
            const char *rawLineStart = data + (lineStart - hay);
            const char *rawHit = data + (p - hay);
            // Columns count UTF-16 units. Only the bytes since the previous hit on the same line
            // are decoded, so a line with many hits is not decoded again from its start; the row
            // shows the column 1-based.
            column += decode(data + (columnAt - hay), p - columnAt, utf8).size();
            columnAt = p;
            const char *rawLineEnd = data + (lineEnd - hay);
            if (rawLineEnd > rawLineStart && rawLineEnd[-1] == '\r')
                --rawLineEnd;
            SearchRow row;
            row.line = line;
            row.fileName = fileName;
            row.column = int(column + 1);
            row.fullPath = path;
            row.lastModified = date;
            row.length = int(options.text.size());
            // A long line is cut to kMaxRowText characters around the hit. If kMaxRowText were 100
            // and an ASCII line had its hit at byte 1000, bytes 800 to 1200 would be decoded, the
            // hit would sit at 200 in that piece, and the row would show its characters 150 to
            // 249.
            if (rawLineEnd - rawLineStart <= kMaxRowText) {
                row.text = decode(rawLineStart, rawLineEnd - rawLineStart, utf8);
            } else {
                // A window of bytes around the hit, started on a character boundary.
                const char *from = std::max(rawLineStart, rawHit - 2 * kMaxRowText);
                while (utf8 && from > rawLineStart && (uchar(*from) & 0xC0) == 0x80)
                    --from;
                const char *to = std::min(rawLineEnd, rawHit + 2 * kMaxRowText);
                const QString piece = decode(from, to - from, utf8);
                const qsizetype at = decode(from, rawHit - from, utf8).size();
                row.text = piece.mid(std::max<qsizetype>(0, at - kMaxRowText / 2), kMaxRowText);
            }
            sink(std::move(row));
        }
        return true;
    }

    // The text search, for files that are not searched in bytes.
    bool searchText(const QString &text, const QString &path, const QString &fileName,
                    const QString &date, const std::function<void(SearchRow &&)> &sink,
                    const std::function<bool()> &stop, qint64 *occurrences, bool onlyCount)
    {
        // Used for UTF-16 files, for ANSI files in a code page without a single-byte table, and
        // whenever the byte search is ruled out; the lowered line keeps the original's positions,
        // so the column and the row text come from the same index.
        const QStringList lines = SplitScriptLines(text);
        for (qsizetype n = 0; n < lines.size(); ++n) {
            if (stop())
                return false;
            const QString &original = lines[n];
            const QString lowered = options.matchCase ? QString() : LowerSameLength(original);
            const QString &line = options.matchCase ? original : lowered;
            const qsizetype comment = line.indexOf(QStringLiteral("//"));
            for (qsizetype at = line.indexOf(needle); at >= 0; at = line.indexOf(needle, at + 1)) {
                // The same comment and word rules as the byte search, applied here to UTF-16
                // indexes of the lowered line.
                if (options.skipComments && comment >= 0 && comment + 2 <= at)
                    continue;
                if (options.wholeWord) {
                    const qsizetype after = at + needle.size();
                    if ((at > 0 && isWordChar(line[at - 1])) ||
                        (after < line.size() && isWordChar(line[after])))
                        continue;
                }
                ++*occurrences;
                if (onlyCount)
                    continue;
                SearchRow row;
                row.line = int(n + 1);
                row.fileName = fileName;
                // A long line shows kMaxRowText characters starting half of that before the hit,
                // or from the line start when the hit is near it.
                row.text =
                    original.size() <= kMaxRowText
                        ? original
                        : original.mid(std::max<qsizetype>(0, at - kMaxRowText / 2), kMaxRowText);
                row.column = int(at + 1);
                row.fullPath = path;
                row.lastModified = date;
                row.length = int(options.text.size());
                sink(std::move(row));
            }
        }
        return true;
    }
};

FileSearcher::FileSearcher(const SearchOptions &options) : m_impl(new Impl(options)) {}
FileSearcher::~FileSearcher()
{
    delete m_impl;
}

FileSearcher::Outcome FileSearcher::search(const QString &path,
                                           const std::function<void(SearchRow &&)> &sink,
                                           const std::function<bool()> &stop, qint64 *occurrences,
                                           bool onlyCount)
{
    Impl &d = *m_impl;
    // Paths use "/" here; the file name is what follows the last one, or the whole path when there
    // is none.
    const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
    // A file that cannot be read gives one "Error" row with the reason.
    const auto failed = [&](const QString &reason) {
        SearchRow row;
        row.fileName = fileName;
        row.text = reason;
        row.fullPath = path;
        sink(std::move(row));
        return Outcome::Error;
    };
    // The date is read only where it is shown or filtered on (a stat per file).
    const bool needDate = !onlyCount || d.fromTime.isValid() || d.untilTime.isValid();
    const QDateTime modified = needDate ? QFileInfo(path).lastModified() : QDateTime();
    // A file outside the date range is Skipped before any of its bytes are read.
    if ((d.fromTime.isValid() && modified < d.fromTime) ||
        (d.untilTime.isValid() && modified > d.untilTime))
        return Outcome::Skipped;
    // Never waits on a named pipe; a file over the cap is an error row, not a huge buffer.
    const std::optional<platform::FileRead> maybeRead =
        readStoppable(path, d.options.maxFileBytes, d.buffer, stop);
    // nullopt means the stop was seen between read steps, so the file counts as neither an error
    // nor searched.
    if (!maybeRead)
        return Outcome::Stopped;
    const platform::FileRead &read = *maybeRead;
    if (!read.ok())
        return failed(core::FileReadReason(read));
    const QString date =
        onlyCount ? QString() : modified.date().toString(QStringLiteral("dd.MM.yyyy"));
    const char *data = d.buffer.data();
    const qsizetype n = qsizetype(d.buffer.size());
    const core::ScriptEncoding encoding =
        DetectEncoding(QByteArrayView(data, std::min<qsizetype>(3, n)));
    bool ok = true;
    bool byBytes = false;
    // The byte search needs the UTF-8 signature, whose three bytes are skipped. Without a
    // signature, DetectEncoding reports the file as ANSI, so it never takes this branch.
    if (encoding == core::ScriptEncoding::Utf8 && d.utf8Fast) {
        byBytes = true;
        if (!d.options.matchCase) {
            // Characters outside ASCII that lower to an ASCII letter need the text search.
            const std::string_view all(data, size_t(n));
            // When ignoring case, either of two byte sequences anywhere in the file sends the
            // whole file to the text search.
            byBytes = all.find("\xC4\xB0") == std::string_view::npos &&
                      all.find("\xE2\x84\xAA") == std::string_view::npos;
        }
        if (byBytes)
            ok = d.searchBytes(data + 3, n - 3, true, path, fileName, date, sink, stop, occurrences,
                               onlyCount);
    } else if (encoding == core::ScriptEncoding::Ansi && d.ansiFast) {
        byBytes = true;
        // When the needle cannot be written in the code page, byBytes stays true and nothing is
        // searched, so the file counts as Searched with no hits and is never decoded.
        if (!d.ansiImpossible)
            ok = d.searchBytes(data, n, false, path, fileName, date, sink, stop, occurrences,
                               onlyCount);
    }
    if (!byBytes) {
        const QString text = DecodeFileBytes(QByteArrayView(data, n), d.options.codePage, nullptr);
        ok = d.searchText(text, path, fileName, date, sink, stop, occurrences, onlyCount);
    }
    return ok ? Outcome::Searched : Outcome::Stopped;
}

SearchCounts RunSearch(const SearchOptions &options, const std::function<void(SearchRow &&)> &sink,
                       const std::function<bool()> &stop,
                       const std::function<void(qint64, qint64, const QString &)> &progress,
                       bool onlyCount)
{
    SearchCounts counts;
    qint64 rows = 0;
    // limit is set once the rows run out; through stopOrLimit it ends both the running searches
    // and the run itself.
    std::atomic_bool limit{false};
    const auto stopOrLimit = [&] { return limit.load() || stop(); };
    const FolderWalkResult walked = CollectSearchFiles(options, stop);
    const QStringList &files = walked.files;
    counts.filesCollected = files.size();
    const int threads =
        int(std::max<qsizetype>(1, std::min<qsizetype>(options.threads, files.size())));
    // Each thread gets its own FileSearcher because each Impl reuses its own buffers; RunInOrder
    // passes the thread index that picks one.
    std::vector<std::unique_ptr<FileSearcher>> searchers;
    for (int t = 0; t < threads; ++t)
        searchers.push_back(std::make_unique<FileSearcher>(options));

    // One file's outcome. With one thread its rows go straight on; a worker of several
    // keeps them (at most maxRows) until the file's turn comes.
    struct FileResult
    {
        FileSearcher::Outcome outcome = FileSearcher::Outcome::Skipped;
        qint64 found = 0;
        std::vector<SearchRow> rows;
    };
    const qint64 maxRows = std::max<qint64>(1, options.maxRows);
    // Occurrences found but not listed because the rows ran out: they are not counted.
    qint64 unlisted = 0;
    const auto handOn = [&](SearchRow &&row) {
        // Rows past the cap are dropped. Those with a positive line are hits, and they are counted
        // in unlisted so that consume can take them off the file's occurrences.
        if (rows >= maxRows) {
            limit = true;
            if (row.line > 0)
                ++unlisted;
            return;
        }
        ++rows;
        sink(std::move(row));
    };
    // What the walk could not take comes first, one error row each.
    for (const SkippedEntry &entry : walked.skipped) {
        SearchRow row;
        row.fileName = entry.path.mid(entry.path.lastIndexOf(u'/') + 1);
        row.text = entry.reason;
        row.fullPath = entry.path;
        handOn(std::move(row));
    }
    counts.filesSkipped = walked.skipped.size();
    const auto work = [&](qsizetype i, int thread) {
        FileResult result;
        // With one thread, rows reach handOn while the file is searched and progress is reported
        // before the search starts; with several threads, progress moves to consume so it still
        // comes in file order.
        if (progress && threads == 1)
            progress(i + 1, files.size(), files[i]);
        if (threads == 1) {
            result.outcome =
                searchers[0]->search(files[i], handOn, stopOrLimit, &result.found, onlyCount);
            return result;
        }
        const auto keep = [&](SearchRow &&row) { result.rows.push_back(std::move(row)); };
        // A worker ends a file once it holds maxRows rows, since no more of them could be listed.
        const auto fileStop = [&] {
            return stopOrLimit() || qint64(result.rows.size()) >= maxRows;
        };
        result.outcome =
            searchers[size_t(thread)]->search(files[i], keep, fileStop, &result.found, onlyCount);
        return result;
    };
    const auto consume = [&](qsizetype i, FileResult &&result) {
        if (threads > 1) {
            if (progress)
                progress(i + 1, files.size(), files[i]);
            for (SearchRow &row : result.rows)
                handOn(std::move(row));
            // A file that filled the rows alone was cut short: the cap is reached.
            if (qint64(result.rows.size()) >= maxRows)
                limit = true;
        }
        // Read errors add to the entries the walk skipped. Date-skipped and failed files are not
        // counted as searched, and they end the run only when the cap was reached.
        if (result.outcome == FileSearcher::Outcome::Error)
            ++counts.filesSkipped;
        if (result.outcome == FileSearcher::Outcome::Skipped ||
            result.outcome == FileSearcher::Outcome::Error)
            return !limit.load();
        ++counts.filesSearched;
        // found includes hits dropped at the cap, so subtracting unlisted keeps occurrences equal
        // to the hits that got rows; unlisted is reset for the next file.
        const qint64 listed = result.found - unlisted;
        unlisted = 0;
        counts.occurrences += listed;
        if (listed > 0)
            ++counts.filesWithHits;
        // Returning false ends RunInOrder; a Stopped outcome means the file was not finished.
        return result.outcome != FileSearcher::Outcome::Stopped && !limit.load();
    };
    RunInOrder<FileResult>(files.size(), threads, work, consume, stopOrLimit);
    counts.rowLimitReached = limit;
    // A run that ended at the row cap is reported as limited, not stopped, even if the stop was
    // also asked.
    counts.stopped = !limit && stop();
    return counts;
}

QString SearchSummary(const SearchCounts &counts, const SummaryTexts &texts)
{
    // The seven places take texts and counts in turn, separated by single spaces: the occurrence
    // text, the occurrences, timesIn, the files with hits, filesDot, the files searched, and the
    // closing text.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(texts.occured)
        .arg(counts.occurrences)
        .arg(texts.timesIn)
        .arg(counts.filesWithHits)
        .arg(texts.filesDot)
        .arg(counts.filesSearched)
        .arg(texts.filesSearched);
}

SummaryTexts LocalizedSummaryTexts()
{
    // The four UI texts are given in the order of SummaryTexts' members, which SearchSummary reads
    // by name.
    return {core::UiText(u"occured"), core::UiText(u"timesin"), core::UiText(u"filesdot"),
            core::UiText(u"filessearched")};
}

} // namespace tovix::tools
