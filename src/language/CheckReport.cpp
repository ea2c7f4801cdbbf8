/*
 * Turns one file's syntax error records into rows sorted by line with repeats dropped, and formats
 * a row as a single line of text. MakeCheckRows builds every row, sorts them, and then keeps the
 * first row for each line and detail. FormatCheckRow assembles the text and passes it through
 * printable.
 */
#include "language/CheckReport.h"

#include <algorithm>
#include <set>
#include <utility>

namespace tovix::language {
namespace {

QString printable(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    }
    return text;
}

} // namespace

QList<CheckRow> MakeCheckRows(const QList<SyntaxErrorRecord> &records, const QString &path)
{
    QList<CheckRow> rows;
    std::set<std::pair<int, QString>> shown; // line and detail; the path is the same for all
    for (const SyntaxErrorRecord &record : records) {
        CheckRow row;
        row.path = path;
        row.line = record.line;
        // A negative positionColumn means the error has no position. Otherwise the 0-based column
        // becomes 1-based, so 4 gives column 5.
        const bool placed = record.positionColumn >= 0;
        row.columnLine = placed ? record.positionLine : record.line;
        row.column = placed ? record.positionColumn + 1 : 1;
        row.record = record;
        rows.append(std::move(row));
    }
    // A stable sort keeps records of the same line in their given order, so the earliest of two
    // equal rows is the one kept.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CheckRow &a, const CheckRow &b) { return a.line < b.line; });
    QList<CheckRow> kept;
    for (CheckRow &row : rows) {
        if (!shown.emplace(row.line, row.record.detail).second)
            continue;
        kept.append(std::move(row));
    }
    return kept;
}

QString FormatCheckRow(const CheckRow &row)
{
    QString text = row.path + u':' + QString::number(row.columnLine) + u':' +
                   QString::number(row.column) + QStringLiteral(": ") + row.record.message;
    if (row.record.detail != row.record.message)
        text += QStringLiteral(": ") + row.record.detail;
    return printable(std::move(text));
}

} // namespace tovix::language
