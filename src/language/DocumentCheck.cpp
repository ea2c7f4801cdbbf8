#include "language/DocumentCheck.h"

#include "language/CheckText.h"
#include "language/ContinuedLine.h"
#include "language/LineChecks.h"
#include "language/NestingCheck.h"

#include "core/FileReading.h"
#include "core/ScriptFile.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tovix::language {
namespace {

// Walks the lines of a text; a line ends at CR, LF or CR LF.
class LineReader
{
public:
    // firstLine: the 0-based number of the text's first line in the whole script.
    explicit LineReader(QStringView text, int firstLine = 0) : m_text(text), m_line(firstLine) {}

    // The next line, or false after the last one. A text of n line breaks has n + 1 lines.
    bool Next(QStringView &line)
    {
        if (m_pos > m_text.size())
            return false;
        const char16_t *data = m_text.utf16();
        const qsizetype n = m_text.size();
        qsizetype end = m_pos;
        while (end < n && data[end] != u'\r' && data[end] != u'\n')
            ++end;
        line = m_text.sliced(m_pos, end - m_pos);
        if (end == n)
            m_pos = n + 1;
        else
            m_pos = end + ((data[end] == u'\r' && end + 1 < n && data[end + 1] == u'\n') ? 2 : 1);
        ++m_line;
        return true;
    }
    int LineIndex() const { return m_line - 1; } // 0-based index of the last line returned

private:
    QStringView m_text;
    qsizetype m_pos = 0;
    int m_line = 0;
};

// A piece of a statement: the physical line it came from, which starts at offset start of
// the statement.
struct Segment
{
    int line = 0; // 0-based
    qsizetype start = 0;
    QStringView physical;
};

qsizetype codePoints(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

// Sets positionLine / positionColumn from startPos (a position in the checked form).
void placePosition(SyntaxErrorRecord &record, QStringView statement, const CheckText &checked,
                   const std::vector<Segment> &segments, int firstLine)
{
    // Code point q of the statement: the checked form has one character per code point.
    qsizetype q = qsizetype(record.startPos) + checked.removedBlanks;
    qsizetype unit = 0;
    while (q > 0 && unit < statement.size()) {
        if (statement[unit].isHighSurrogate() && unit + 1 < statement.size() &&
            statement[unit + 1].isLowSurrogate())
            ++unit;
        ++unit;
        --q;
    }
    unit += q; // past the end (the space the keyword check appends)
    if (segments.empty()) {
        record.positionLine = firstLine + 1;
        record.positionColumn = int(codePoints(statement.first(std::min(unit, statement.size()))) +
                                    std::max<qsizetype>(0, unit - statement.size()));
        return;
    }
    const Segment *segment = &segments.front();
    for (const Segment &s : segments) {
        if (s.start <= unit)
            segment = &s;
    }
    const qsizetype offset = unit - segment->start;
    const qsizetype inside = std::min(offset, segment->physical.size());
    record.positionLine = segment->line + 1;
    record.positionColumn = int(codePoints(segment->physical.first(inside)) + (offset - inside));
}

} // namespace

const helpcollect &CheckerCatalogue()
{
    static const helpcollect catalogue;
    return catalogue;
}

QList<SyntaxErrorRecord> CheckDocument(QStringView scriptText, const QString &filePath,
                                       int codePage)
{
    return CheckDocument(PrepareSyntaxPatterns(CheckerCatalogue()), scriptText, filePath, codePage);
}

namespace {

// A stretch of whole statements of a script, and the 0-based number of its first line.
struct Stretch
{
    QStringView text;
    int firstLine = 0;
};

// The if / else / endif words of a stretch with their 0-based lines, in order.
using NestingWords = std::vector<std::pair<NestingWord, int>>;

// The line checks of every statement of one stretch; the nesting words are collected for
// the check of the whole script.
void checkStretch(const SyntaxPatterns &patterns, Stretch stretch, const QString &filePath,
                  int codePage, QList<SyntaxErrorRecord> &records, NestingWords &nestingWords)
{
    CheckTextBuilder builder(codePage);
    CheckText checked;
    QString joined;
    std::vector<Segment> segments;
    LineReader reader(stretch.text, stretch.firstLine);
    QStringView line;
    bool haveLine = reader.Next(line);
    while (haveLine) {
        const int firstLine = reader.LineIndex();
        QStringView statement = line;
        segments.clear();
        haveLine = reader.Next(line);
        if (IsContinuedLine(statement)) {
            // Join: each continuing line without the text from its last "_" on, the last
            // one whole. The continuation lines count as empty lines for the nesting check.
            segments.push_back({firstLine, 0, statement});
            joined = statement.first(statement.lastIndexOf(u'_')).toString();
            while (haveLine) {
                segments.push_back({reader.LineIndex(), joined.size(), line});
                const bool continues = IsContinuedLine(line);
                joined += continues ? line.first(line.lastIndexOf(u'_')) : line;
                haveLine = reader.Next(line);
                if (!continues)
                    break;
            }
            statement = joined;
        }

        const NestingWord word = SyntaxPatterns::ClassifyNesting(statement);
        if (word != NestingWord::None)
            nestingWords.emplace_back(word, firstLine);
        builder.Build(statement, checked);
        const QStringView text(checked.text);
        SyntaxErrorRecord record;
        const auto add = [&] {
            record.filePath = filePath;
            record.line = firstLine + 1;
            if (record.startPos >= 0)
                placePosition(record, statement, checked, segments, firstLine);
            records.append(std::move(record));
            record = SyntaxErrorRecord();
        };
        if (CheckLine(patterns, text, record, checked.firstLetter))
            add();
        if (CheckQuotes(text, record))
            add();
        if (CheckSquareBrackets(text, record))
            add();
        if (CheckRoundBrackets(text, record))
            add();
    }
}

bool isBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

// Cuts the text into at most `parts` stretches of whole statements: each cut is at a line
// break near an even share of the text whose line does not continue, so no statement is
// split. The line break at a cut belongs to neither side.
std::vector<Stretch> cutIntoStretches(QStringView text, int parts)
{
    std::vector<Stretch> stretches;
    const char16_t *d = text.utf16();
    const qsizetype n = text.size();
    qsizetype start = 0; // of the current stretch
    int startLine = 0;
    for (int k = 1; k < parts; ++k) {
        qsizetype at = std::max(start, n * k / parts);
        // The line that holds `at` begins after the previous break.
        qsizetype lineStart = at;
        while (lineStart > start && !isBreak(d[lineStart - 1]))
            --lineStart;
        if (lineStart > start && lineStart < n && d[lineStart] == u'\n' &&
            d[lineStart - 1] == u'\r')
            ++lineStart;    // between the CR and the LF of one break
        qsizetype cut = -1; // where the break after a line that does not continue starts
        while (lineStart < n) {
            qsizetype end = lineStart;
            while (end < n && !isBreak(d[end]))
                ++end;
            if (end == n)
                break; // the last line: nothing to cut after it
            if (!IsContinuedLine(text.sliced(lineStart, end - lineStart))) {
                cut = end;
                break;
            }
            lineStart = end + ((d[end] == u'\r' && end + 1 < n && d[end + 1] == u'\n') ? 2 : 1);
        }
        if (cut < 0)
            break;
        const qsizetype next =
            cut + ((d[cut] == u'\r' && cut + 1 < n && d[cut + 1] == u'\n') ? 2 : 1);
        stretches.push_back({text.sliced(start, cut - start), startLine});
        // Lines of the stretch just cut: its breaks, plus the one at the cut.
        int lines = 1;
        for (qsizetype i = start; i < cut; ++i) {
            if (d[i] == u'\n' && i > start && d[i - 1] == u'\r')
                continue; // the LF of a CR LF
            if (isBreak(d[i]))
                ++lines;
        }
        startLine += lines;
        start = next;
    }
    stretches.push_back({text.sliced(start), startLine});
    return stretches;
}

} // namespace

QList<SyntaxErrorRecord> CheckDocumentInParts(const SyntaxPatterns &patterns,
                                              QStringView scriptText, const QString &filePath,
                                              int codePage, int parts)
{
    const std::vector<Stretch> stretches = cutIntoStretches(scriptText, std::max(1, parts));
    std::vector<QList<SyntaxErrorRecord>> records(stretches.size());
    std::vector<NestingWords> nestingWords(stretches.size());
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < stretches.size(); ++i) {
        helpers.emplace_back([&, i] {
            checkStretch(patterns, stretches[i], filePath, codePage, records[i], nestingWords[i]);
        });
    }
    checkStretch(patterns, stretches[0], filePath, codePage, records[0], nestingWords[0]);
    for (std::thread &t : helpers)
        t.join();

    QList<SyntaxErrorRecord> all = std::move(records[0]);
    NestingTracker nesting;
    for (size_t i = 0; i < stretches.size(); ++i) {
        if (i > 0)
            all.append(std::move(records[i]));
        for (const auto &[word, line] : nestingWords[i])
            nesting.Add(word, line);
    }
    SyntaxErrorRecord record;
    if (nesting.Finish(record) != SyntaxErrorCode::None) {
        record.filePath = filePath;
        all.append(std::move(record));
    }
    return all;
}

namespace {

// The pieces of a file's text as they are decoded, cut into stretches of whole statements,
// checked by the workers while the reader goes on; the results are put together in order.
class PieceChecker
{
public:
    PieceChecker(const SyntaxPatterns &patterns, const QString &filePath, int codePage, int threads)
        : m_patterns(patterns), m_filePath(filePath), m_codePage(codePage)
    {
        for (int t = 0; t < std::max(1, threads); ++t)
            m_workers.emplace_back([this] { work(); });
    }
    ~PieceChecker() { finish(); }

    // Takes the next stretch (waits while enough are waiting).
    void add(QString text, int firstLine)
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return m_waiting.size() < m_workers.size(); });
        const size_t index = m_results.size();
        m_results.emplace_back();
        m_waiting.push_back({std::move(text), firstLine, index});
        m_ready.notify_one();
    }

    // Waits for every stretch; the records in order, the nesting check's last.
    QList<SyntaxErrorRecord> finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
            m_ready.notify_all();
        }
        for (std::thread &t : m_workers)
            t.join();
        m_workers.clear();
        QList<SyntaxErrorRecord> all;
        NestingTracker nesting;
        for (Result &result : m_results) {
            all.append(std::move(result.records));
            for (const auto &[word, line] : result.nestingWords)
                nesting.Add(word, line);
        }
        m_results.clear();
        SyntaxErrorRecord record;
        if (nesting.Finish(record) != SyntaxErrorCode::None) {
            record.filePath = m_filePath;
            all.append(std::move(record));
        }
        return all;
    }

private:
    struct Piece
    {
        QString text;
        int firstLine = 0;
        size_t index = 0;
    };
    struct Result
    {
        QList<SyntaxErrorRecord> records;
        NestingWords nestingWords;
    };

    void work()
    {
        for (;;) {
            Piece piece;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [&] { return !m_waiting.empty() || m_closed; });
                if (m_waiting.empty())
                    return;
                piece = std::move(m_waiting.front());
                m_waiting.pop_front();
                m_room.notify_one();
            }
            Result result;
            checkStretch(m_patterns, {piece.text, piece.firstLine}, m_filePath, m_codePage,
                         result.records, result.nestingWords);
            piece.text = QString(); // gone before the next one is taken
            std::lock_guard lock(m_mutex);
            m_results[piece.index] = std::move(result);
        }
    }

    const SyntaxPatterns &m_patterns;
    QString m_filePath;
    int m_codePage;
    std::mutex m_mutex;
    std::condition_variable m_ready, m_room;
    std::deque<Piece> m_waiting;
    std::deque<Result> m_results; // by stretch; never moved as it grows
    bool m_closed = false;
    std::vector<std::thread> m_workers;
};

// Where the text can be cut after a whole statement: the last line break (CR; the text holds
// the editor's line ends) whose line does not continue; -1 when there is none.
qsizetype lastStatementEnd(QStringView text)
{
    qsizetype end = text.lastIndexOf(u'\r');
    while (end >= 0) {
        const qsizetype start = end > 0 ? text.lastIndexOf(u'\r', end - 1) + 1 : 0;
        if (!IsContinuedLine(text.sliced(start, end - start)))
            return end;
        end = start - 1;
    }
    return -1;
}

} // namespace

FileCheck CheckScriptFile(const SyntaxPatterns &patterns, const QString &path,
                          const QString &filePath, int codePage, std::uint64_t maxBytes,
                          qsizetype pieceBytes, int threads)
{
    FileCheck result;
    platform::BoundedFile file;
    result.fileRead = file.open(core::NativePath(path), maxBytes);
    if (!result.fileRead.ok())
        return result;
    core::ScriptPieceDecoder decoder(codePage);
    PieceChecker checker(patterns, filePath, codePage, threads);
    QByteArray bytes;  // read, not yet decoded: from just after the last LF
    QString text;      // decoded, not yet checked: from the start of a statement
    int firstLine = 0; // of text
    std::uint64_t total = 0;
    bool last = false;
    const qsizetype step = std::max<qsizetype>(1, pieceBytes);
    while (!last) {
        const qsizetype kept = bytes.size();
        bytes.resize(kept + step);
        int systemError = 0;
        const long long got = file.readSome(bytes.data() + kept, size_t(step), &systemError);
        if (got < 0) {
            result.fileRead.status = platform::FileReadStatus::Failed;
            result.fileRead.systemError = systemError;
            checker.finish();
            return result;
        }
        bytes.resize(kept + qsizetype(got));
        total += std::uint64_t(got);
        if (total > maxBytes) {
            result.fileRead.status = platform::FileReadStatus::TooLarge;
            result.fileRead.size = total;
            checker.finish();
            return result;
        }
        last = got == 0;
        // Decoded up to the last LF byte (never inside a character or a CR LF).
        const qsizetype cut = last ? bytes.size() : bytes.lastIndexOf('\n') + 1;
        if (cut <= 0 && !last)
            continue;
        text += decoder.decode(bytes.first(cut));
        bytes.remove(0, cut);
        if (decoder.encoding() == core::ScriptEncoding::Utf16Be ||
            decoder.encoding() == core::ScriptEncoding::Utf16Le) {
            result.refusal = QStringLiteral("File encoding is not supported (UTF-16).");
            result.encoding = decoder.encoding();
            checker.finish();
            return result;
        }
        if (last)
            break;
        // Whole statements go to the checkers; the rest waits for the next piece.
        const qsizetype end = lastStatementEnd(text);
        if (end < 0)
            continue;
        const int lines = int(QStringView(text).first(end).count(u'\r')) + 1;
        QString rest = text.sliced(end + 1);
        text.truncate(end);
        checker.add(std::move(text), firstLine);
        text = std::move(rest);
        firstLine += lines;
    }
    checker.add(std::move(text), firstLine);
    result.records = checker.finish();
    result.fileRead.size = total;
    result.encoding = decoder.encoding();
    result.hadInvalidBytes = decoder.hadInvalidBytes();
    return result;
}

QList<SyntaxErrorRecord> CheckDocument(const SyntaxPatterns &patterns, QStringView scriptText,
                                       const QString &filePath, int codePage)
{
    // A long script is checked in two stretches on two threads (the checks of one statement
    // never look at another; only the nesting check needs the whole script, in order).
    constexpr qsizetype kParallelFrom = 1 << 20; // characters
    const int parts =
        scriptText.size() >= kParallelFrom && std::thread::hardware_concurrency() > 1 ? 2 : 1;
    return CheckDocumentInParts(patterns, scriptText, filePath, codePage, parts);
}

} // namespace tovix::language
