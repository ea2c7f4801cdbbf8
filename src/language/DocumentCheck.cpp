#include "language/DocumentCheck.h"

#include "language/CheckText.h"
#include "language/ContinuedLine.h"
#include "language/LineChecks.h"
#include "language/NestingCheck.h"

#include <algorithm>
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
    explicit LineReader(QStringView text, int firstLine = 0) : m_text(text), m_line(firstLine)
    {
    }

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
        if (lineStart > start && lineStart < n && d[lineStart] == u'\n' && d[lineStart - 1] == u'\r')
            ++lineStart; // between the CR and the LF of one break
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
        const qsizetype next = cut + ((d[cut] == u'\r' && cut + 1 < n && d[cut + 1] == u'\n') ? 2 : 1);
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
