// The rows that a list of syntax errors shows, as the command-line checker prints them.
//
// A row is one error with the file, the line the check reports (a continued statement on
// its first line) and a 1-based column: the code point in the physical line where the
// error's position falls (columnLine, a continuation line of the statement), or 1 on the
// reported line when the error has none. Rows are in line order, and a row whose line,
// detail and file equal an earlier row's is dropped, as in the error list.
#pragma once

#include "language/SyntaxErrorRecord.h"

#include <QList>
#include <QString>

namespace tovix::language {

struct CheckRow
{
    QString path;
    int line = 0;       // 1-based, the statement's first line
    int columnLine = 0; // 1-based, the physical line that column counts in
    int column = 1;     // 1-based, in code points
    SyntaxErrorRecord record;
};

// Rows of one file's records; path is what the rows name (as the user gave it).
QList<CheckRow> MakeCheckRows(const QList<SyntaxErrorRecord> &records, const QString &path);

// "path:columnLine:column: message: detail" (the detail left out when it is the message
// again), control characters shown as "?" so that a row stays one line.
QString FormatCheckRow(const CheckRow &row);

} // namespace tovix::language
