#include "language/DocumentCheck.h"

#include "language/CheckText.h"
#include "language/ContinuedLine.h"
#include "language/LineChecks.h"
#include "language/NestingCheck.h"

#include <vector>

namespace tovix::language {
namespace {

// Walks the lines of a text; a line ends at CR, LF or CR LF.
class LineReader
{
public:
    explicit LineReader(QStringView text) : m_text(text) {}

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

QList<SyntaxErrorRecord> CheckDocument(const SyntaxPatterns &patterns, QStringView scriptText,
                                       const QString &filePath, int codePage)
{
    QList<SyntaxErrorRecord> records;
    CheckTextBuilder builder(codePage);
    CheckText checked;
    NestingTracker nesting;
    QString joined;
    std::vector<Segment> segments;
    LineReader reader(scriptText);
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

        nesting.Add(SyntaxPatterns::ClassifyNesting(statement), firstLine);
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

    SyntaxErrorRecord record;
    if (nesting.Finish(record) != 0) {
        record.filePath = filePath;
        records.append(std::move(record));
    }
    return records;
}

} // namespace tovix::language
