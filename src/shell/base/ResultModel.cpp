/*
 * Turns cell texts into sort values and supplies the table-model behaviour every result list
 * shares. ValueOfText chooses a parser by column kind: a C-style leading integer for numbers, a
 * strict day.month.year with optional time for dates, and every integer in order for positions;
 * text and unsorted columns keep the text. ResultModel answers display, tooltip, alignment,
 * first-column icon and kSortValueRole through the subclass's text, sortValue and rowIcon.
 * TextRowModel is a RecordModel whose accessors read cell c of a QStringList.
 */
#include "shell/base/ResultModel.h"

#include <QDateTime>

#include <limits>

namespace tovix::shell {
namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Adds a digit to a magnitude, stopping at the largest number instead of overflowing.
qint64 appendDigit(qint64 value, QChar digit)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const int d = digit.unicode() - u'0';
    // Checks before multiplying: if value*10+d would pass the maximum, the maximum is returned, so
    // a 30-digit run reads as qint64's maximum instead of wrapping.
    return value > (kMax - d) / 10 ? kMax : value * 10 + d;
}

// The leading integer as the C library reads it: blanks, a sign, digits; else 0.
qint64 leadingInteger(QStringView s)
{
    qsizetype i = 0;
    // "  -42abc" skips the blanks, takes the sign and reads 42, giving -42; "abc" gives 0.
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < s.size() && (s.at(i) == u'-' || s.at(i) == u'+')) {
        negative = s.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < s.size() && isDigit(s.at(i)); ++i)
        value = appendDigit(value, s.at(i));
    return negative ? -value : value;
}

// Every integer in the text, in order ("(10,-3)" gives 10, -3).
QList<qint64> integersIn(QStringView s)
{
    QList<qint64> numbers;
    for (qsizetype i = 0; i < s.size();) {
        if (!isDigit(s.at(i))) {
            ++i;
            continue;
        }
        // A digit run is negative only when a minus sign directly precedes it: "a-5" gives -5, "-
        // 5" gives 5.
        const bool negative = i > 0 && s.at(i - 1) == u'-';
        qint64 value = 0;
        for (; i < s.size() && isDigit(s.at(i)); ++i)
            value = appendDigit(value, s.at(i));
        numbers.append(negative ? -value : value);
    }
    return numbers;
}

// "%d.%m.%Y", optionally followed by " %H:%M" or " %H:%M:%S"; invalid when the text is
// not one.
QDateTime momentOf(QStringView s)
{
    // SkipEmptyParts lets several spaces separate day and time; more than two pieces is not a
    // moment.
    const QList<QStringView> dayAndTime = s.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (dayAndTime.isEmpty() || dayAndTime.size() > 2)
        return {};
    const QList<QStringView> parts = dayAndTime[0].split(u'.');
    if (parts.size() != 3)
        return {};
    bool okDay = false;
    bool okMonth = false;
    bool okYear = false;
    // QDate takes year, month, day, so the dotted parts are read in reverse. Day 31 of month 2
    // parses as numbers but gives an invalid date, and so no moment.
    const QDate day(parts[2].toInt(&okYear), parts[1].toInt(&okMonth), parts[0].toInt(&okDay));
    if (!okDay || !okMonth || !okYear || !day.isValid())
        return {};
    QTime time(0, 0);
    if (dayAndTime.size() == 2) {
        const QList<QStringView> clock = dayAndTime[1].split(u':');
        if (clock.size() < 2 || clock.size() > 3)
            return {};
        // With only hours and minutes, seconds stay 0.
        int fields[3] = {0, 0, 0};
        for (qsizetype i = 0; i < clock.size(); ++i) {
            bool ok = false;
            fields[i] = clock[i].toInt(&ok);
            if (!ok)
                return {};
        }
        time = QTime(fields[0], fields[1], fields[2]);
        // An hour such as 25 makes the time invalid, and the whole moment with it.
        if (!time.isValid())
            return {};
    }
    return QDateTime(day, time);
}

} // namespace

QVariant ValueOfText(ColumnKind kind, const QString &text)
{
    switch (kind) {
    case ColumnKind::Number:
        return leadingInteger(text);
    case ColumnKind::DateTime:
        return momentOf(text);
    case ColumnKind::Position:
        // Stored with fromValue so the proxy can read it back with value<QList<qint64>>.
        return QVariant::fromValue(integersIn(text));
    case ColumnKind::Text:
    case ColumnKind::Unsorted:
        break;
    }
    return text;
}

ResultModel::ResultModel(QList<ResultColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{}

QVariant ResultModel::sortValue(int row, int column) const
{
    // Outside the list the value is invalid; the proxy's lessThan then derives one from the text.
    if (!validCell(row, column))
        return {};
    return ValueOfText(m_columns.at(column).kind, text(row, column));
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no columns beneath it.
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: // cells cut off by a narrow column show their text as a tip
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DecorationRole:
        // Only the first column shows the row's icon; a null icon is returned as an empty
        // QVariant.
        if (index.column() == 0) {
            const QIcon icon = rowIcon(index.row());
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        return {};
    case kSortValueRole:
        // This is the role ResultSortProxy::lessThan reads values with.
        return sortValue(index.row(), index.column());
    default:
        return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return ColumnHeading(m_columns, section, orientation, role);
}

namespace {
QList<RecordColumn<QStringList>> textColumns(const QList<ResultColumn> &columns)
{
    QList<RecordColumn<QStringList>> result;
    // Each accessor captures its column index by value, so a row with fewer cells shows empty text
    // there; this is how short rows are padded. The value accessor is left empty, so sorting
    // derives values from the text.
    for (int c = 0; c < columns.size(); ++c)
        result.append(
            {columns.at(c),
             [c](const QStringList &cells) { return c < cells.size() ? cells.at(c) : QString(); },
             {}});
    return result;
}
} // namespace

TextRowModel::TextRowModel(const QList<ResultColumn> &columns, QObject *parent)
    : RecordModel<QStringList>(textColumns(columns), parent)
{}

void TextRowModel::appendRows(const QList<QStringList> &rows)
{
    // The rows go in as one insertion, so attached views and the proxy see a single rowsInserted.
    append(std::vector<QStringList>(rows.begin(), rows.end()));
}

} // namespace tovix::shell
