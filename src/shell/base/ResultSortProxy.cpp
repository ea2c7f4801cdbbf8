#include "shell/base/ResultSortProxy.h"

#include <QColor>
#include <QDate>

#include <limits>
#include <vector>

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
    return value > (kMax - d) / 10 ? kMax : value * 10 + d;
}

// The leading integer as the C library reads it: blanks, a sign, digits; else 0.
qint64 leadingInteger(QStringView s)
{
    qsizetype i = 0;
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
std::vector<qint64> integersIn(QStringView s)
{
    std::vector<qint64> numbers;
    for (qsizetype i = 0; i < s.size();) {
        if (!isDigit(s.at(i))) {
            ++i;
            continue;
        }
        const bool negative = i > 0 && s.at(i - 1) == u'-';
        qint64 value = 0;
        for (; i < s.size() && isDigit(s.at(i)); ++i)
            value = appendDigit(value, s.at(i));
        numbers.push_back(negative ? -value : value);
    }
    return numbers;
}

// "%d.%m.%Y"; an invalid date when the text is not one.
QDate dayOf(QStringView s)
{
    const QList<QStringView> parts = s.trimmed().split(u'.');
    if (parts.size() != 3)
        return {};
    bool okDay = false;
    bool okMonth = false;
    bool okYear = false;
    const int day = parts[0].toInt(&okDay);
    const int month = parts[1].toInt(&okMonth);
    const int year = parts[2].toInt(&okYear);
    if (!okDay || !okMonth || !okYear)
        return {};
    return QDate(year, month, day);
}

template <class T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int CompareCells(ColumnKind kind, QStringView a, QStringView b)
{
    switch (kind) {
    case ColumnKind::Number:
        return threeWay(leadingInteger(a), leadingInteger(b));
    case ColumnKind::Date: {
        // Texts that are no date come first, among themselves by text.
        const QDate da = dayOf(a);
        const QDate db = dayOf(b);
        if (da.isValid() != db.isValid())
            return da.isValid() ? 1 : -1;
        if (da.isValid())
            return threeWay(da, db);
        break;
    }
    case ColumnKind::Position: {
        const int byNumbers = threeWay(integersIn(a), integersIn(b));
        if (byNumbers != 0)
            return byNumbers;
        break;
    }
    case ColumnKind::Text:
    case ColumnKind::Unsorted:
        break;
    }
    const int byText = a.compare(b, Qt::CaseInsensitive);
    return byText < 0 ? -1 : (byText > 0 ? 1 : 0);
}

ResultSortProxy::ResultSortProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void ResultSortProxy::setColumnKinds(QList<ColumnKind> kinds)
{
    m_kinds = std::move(kinds);
}

ColumnKind ResultSortProxy::kind(int column) const
{
    return column >= 0 && column < m_kinds.size() ? m_kinds.at(column) : ColumnKind::Text;
}

std::optional<Qt::SortOrder> ResultSortProxy::sortByClick(int column)
{
    if (kind(column) == ColumnKind::Unsorted || column < 0 || column >= columnCount())
        return std::nullopt;
    const auto last = m_lastOrder.constFind(column);
    const Qt::SortOrder order = last == m_lastOrder.constEnd() || *last == Qt::DescendingOrder
                                    ? Qt::AscendingOrder
                                    : Qt::DescendingOrder;
    m_lastOrder.insert(column, order);
    sort(column, order);
    return order;
}

QVariant ResultSortProxy::data(const QModelIndex &index, int role) const
{
    if (role == Qt::BackgroundRole && index.isValid() && index.row() % 2 == 0)
        return evenRowColour();
    return QSortFilterProxyModel::data(index, role);
}

QColor ResultSortProxy::evenRowColour()
{
    return QColor(220, 220, 220);
}

bool ResultSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QString a = left.data(Qt::DisplayRole).toString();
    const QString b = right.data(Qt::DisplayRole).toString();
    return CompareCells(kind(left.column()), a, b) < 0;
}

} // namespace tovix::shell
