/*
 * Turns the runtime's four record lists into display rows of strings (toolbar rows also carry an
 * image index), gives each tab its column headings and widths, and builds the text inserted for a
 * row. InsertionText and SortScreenRows read back the cell order set by the row builders. On the
 * elements tab that order is 0 text, 1 name, 2 type, 3 to 5 positions and 6 the record's index.
 * FindOccurrences does a case-insensitive whole-word search with line numbers, and
 * ElementOccurrences runs it for an element's two references.
 */
#include "shell/screen/ScreenElementRows.h"

#include "core/UiText.h"
#include "shell/link/ScreenListProducers.h"

#include <algorithm>

namespace tovix::shell {
namespace {

// A line with a hit is cut to this many characters in its occurrence row.
constexpr qsizetype kLongestOccurrenceLine = 15998; // characters read of a line with a hit

QString q(const std::u16string &s)
{
    return QString::fromStdU16String(s);
}

QString pair(std::int32_t a, std::int32_t b)
{
    return QStringLiteral("[%1,%2]").arg(a).arg(b);
}

// A pair shown only when it is not "[0,0]".
QString optionalPair(std::int32_t a, std::int32_t b)
{
    // The element's own position always shows through pair; the second and third pairs are blank
    // when both numbers are 0.
    const QString text = pair(a, b);
    return text == u"[0,0]" ? QString() : text;
}

QString cell(const QStringList &cells, int column)
{
    return column < cells.size() ? cells.at(column) : QString();
}

// "[" and "]" of a position become "(" and ")" in the script.
QString roundBrackets(QString position)
{
    position.replace(u'[', u'(');
    position.replace(u']', u')');
    return position;
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The row and column number of "[row,column]", as integers (0 where a number is missing).
std::pair<qint64, qint64> positionNumbers(QStringView position)
{
    // Trace: [3,12] gives open 0, comma 2 and close 5, so the ranges read 3 and 12. An empty
    // string gives -1 for all three, both ranges are empty and the result is (0, 0). Text that is
    // not a number also reads as 0, and a missing ] reads to the end.
    const qsizetype open = position.indexOf(u'[');
    const qsizetype comma = position.indexOf(u',', open + 1);
    const qsizetype close = position.indexOf(u']', comma + 1);
    const auto number = [&](qsizetype from, qsizetype to) -> qint64 {
        if (from < 0 || to <= from)
            return 0;
        return position.mid(from, to - from).trimmed().toLongLong();
    };
    return {number(open + 1, comma), number(comma + 1, close < 0 ? position.size() : close)};
}

int comparePositions(QStringView a, QStringView b)
{
    // Row first, then column: [2,40] comes before [3,1].
    const auto [rowA, columnA] = positionNumbers(a);
    const auto [rowB, columnB] = positionNumbers(b);
    if (rowA != rowB)
        return rowA < rowB ? -1 : 1;
    if (columnA != columnB)
        return columnA < columnB ? -1 : 1;
    return 0;
}

} // namespace

hostlink::ListKind ListKindOfTab(ScreenTab tab)
{
    switch (tab) {
    case ScreenTab::Elements:
        return hostlink::ListKind::ScreenElements;
    case ScreenTab::GridColumns:
        return hostlink::ListKind::GridColumns;
    case ScreenTab::TableColumns:
        return hostlink::ListKind::TableColumns;
    case ScreenTab::Toolbar:
        return hostlink::ListKind::ToolbarButtons;
    }
    return hostlink::ListKind::ScreenElements;
}

QString ScreenTabKey(ScreenTab tab)
{
    switch (tab) {
    case ScreenTab::Elements:
        return QStringLiteral("screenelement");
    case ScreenTab::GridColumns:
        return QStringLiteral("gridcolumns");
    case ScreenTab::TableColumns:
        return QStringLiteral("tablecolumns");
    case ScreenTab::Toolbar:
        return QStringLiteral("toolbarbuttons");
    }
    return {};
}

// Widths are in pixels for applyColumnWidths. The elements tab's last column, width 0, holds the
// record index and stays hidden. Each list's order matches the cells its row builder produces.
QList<ScreenColumn> ScreenTabColumns(ScreenTab tab)
{
    using core::UiText;
    switch (tab) {
    case ScreenTab::Elements:
        return {{UiText(u"screenelement"), 250},
                {UiText(u"internalname"), 180},
                {UiText(u"type"), 60},
                {UiText(u"label"), 70},
                {UiText(u"field"), 70},
                {UiText(u"text"), 70},
                {UiText(u"id"), 0}};
    case ScreenTab::GridColumns:
        return {{UiText(u"techname"), 210}, {UiText(u"colname"), 250}, {UiText(u"type"), 120}};
    case ScreenTab::TableColumns:
        return {{UiText(u"techname"), 180},
                {UiText(u"colname"), 150},
                {UiText(u"table"), 100},
                {QString(), 150}};
    case ScreenTab::Toolbar:
        return {
            {QString(), 50},         {UiText(u"techname"), 150},    {QStringLiteral("Typ"), 100},
            {UiText(u"iconid"), 60}, {QStringLiteral("Text"), 150}, {UiText(u"toolbarno"), 100}};
    }
    return {};
}

QList<ScreenColumn> OccurrenceColumns()
{
    return {{core::UiText(u"line"), 70}, {core::UiText(u"command"), 370}};
}

// The last cell is the record's index in elements, which showOccurrences uses to find the same
// record again.
std::vector<ScreenRow> ElementRows(const std::vector<hostlink::ScreenElement> &elements)
{
    std::vector<ScreenRow> rows;
    rows.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const hostlink::ScreenElement &e = elements[i];
        rows.push_back({{q(e.text), q(e.name), q(e.type), pair(e.row, e.column),
                         optionalPair(e.second1, e.second2), optionalPair(e.third1, e.third2),
                         QString::number(i)}});
    }
    return rows;
}

std::vector<ScreenRow> GridColumnRows(const std::vector<hostlink::GridColumn> &columns)
{
    std::vector<ScreenRow> rows;
    rows.reserve(columns.size());
    for (const hostlink::GridColumn &c : columns)
        rows.push_back({{q(c.name), q(c.title), q(c.type)}});
    return rows;
}

std::vector<ScreenRow> TableColumnRows(const std::vector<hostlink::TableColumn> &columns)
{
    std::vector<ScreenRow> rows;
    rows.reserve(columns.size());
    for (const hostlink::TableColumn &c : columns) {
        // A leading tovix_ (6 characters) is dropped: tovix_abc shows as abc.
        QString field = q(c.field);
        if (field.startsWith(QStringLiteral("tovix_")))
            field.remove(0, 6);
        rows.push_back({{field, q(c.further), q(c.name), q(c.title)}});
    }
    return rows;
}

// Separators are skipped, so there can be fewer rows than buttons and nothing is reserved. Each &
// in the name is doubled: a&b shows as a&&b. The first cell is empty, and the image index goes
// with the row.
std::vector<ScreenRow> ToolbarButtonRows(const std::vector<hostlink::ToolbarButton> &buttons)
{
    std::vector<ScreenRow> rows;
    for (const hostlink::ToolbarButton &b : buttons) {
        if (ScreenListProducers::IsSeparator(b))
            continue;
        QString name = q(b.name);
        name.replace(u'&', QStringLiteral("&&"));
        rows.push_back({{QString(), name, q(b.type), q(b.iconId), q(b.text),
                         ScreenListProducers::ToolbarLabel(b.toolbar)},
                        ToolbarImageIndex(q(b.iconId))});
    }
    return rows;
}

// Only a 4-character id gives an index. Its second and third characters are read as base-36 digits
// from the uppercase table, first * 36 + second. Example: x1Bx gives 1 * 36 + 11 = 47. A lowercase
// letter or any other character missing from the table gives 0, so the result lies in 0 to 1295.
int ToolbarImageIndex(QStringView iconId)
{
    if (iconId.size() != 4)
        return 0;
    static const QString digits = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const qsizetype first = digits.indexOf(iconId[1]);
    const qsizetype second = digits.indexOf(iconId[2]);
    return first < 0 || second < 0 ? 0 : int(first * 36 + second);
}

QString InsertionText(ScreenTab tab, const QStringList &cells, const InsertOptions &options)
{
    // Example with text Name, name N1, type F, position [1,2] and no second or third pair. Plain
    // options give F[Name]  // F[N1], with position F[Name] (1,2)  // F[N1], and with technical
    // name the two swap to F[N1]  // F[Name].
    if (tab == ScreenTab::Elements) {
        const QString type = cell(cells, 2);
        const QString text = cell(cells, 0);
        const QString name = cell(cells, 1);
        QString line = type + u'[' + (options.technicalName ? name : text) + u']';
        if (options.withPosition) {
            for (int column = 3; column <= 5; ++column) {
                const QString position = roundBrackets(cell(cells, column));
                if (!position.isEmpty())
                    line += u' ' + position;
            }
        }
        if (!options.withoutComment)
            line += QStringLiteral("  // ") + type + u'[' + (options.technicalName ? text : name) +
                    u']';
        return line;
    }
    // The key is column 1 on the toolbar tab (the name, as column 0 is empty) and column 0
    // elsewhere. The caption is column 4 there and column 1 elsewhere. Example grid row COL1,
    // Amount with the comment and no technical name: Amount  // COL1 followed by the space every
    // such line ends with.
    const int keyColumn = tab == ScreenTab::Toolbar ? 1 : 0;
    const int captionColumn = tab == ScreenTab::Toolbar ? 4 : 1;
    const QString key = cell(cells, keyColumn).trimmed();
    const QString caption = cell(cells, captionColumn).trimmed();
    QString line = options.technicalName ? key : caption;
    if (!options.withoutComment)
        line += QStringLiteral("  // ") + (options.technicalName ? caption : key);
    return line + u' ';
}

void SortScreenRows(std::vector<ScreenRow> &rows, ScreenTab tab, int column, bool ascending)
{
    // Position columns compare as numbers only on the elements tab. stable_sort keeps ties in
    // their previous order, so rows equal in this column keep the order of the last sort.
    const bool byPosition = tab == ScreenTab::Elements && column >= 3 && column <= 5;
    const int textColumn = column >= 3 && column <= 5 ? 0 : column;
    if (byPosition) {
        std::stable_sort(rows.begin(), rows.end(), [&](const ScreenRow &a, const ScreenRow &b) {
            const QString pa = cell(a.cells, column);
            const QString pb = cell(b.cells, column);
            // Ascending: empty positions after every other; descending is the mirror image.
            if (pa.isEmpty() || pb.isEmpty())
                return ascending ? (!pa.isEmpty() && pb.isEmpty())
                                 : (pa.isEmpty() && !pb.isEmpty());
            const int order = comparePositions(pa, pb);
            return ascending ? order < 0 : order > 0;
        });
        return;
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const ScreenRow &a, const ScreenRow &b) {
        const int order =
            cell(a.cells, textColumn).compare(cell(b.cells, textColumn), Qt::CaseInsensitive);
        return ascending ? order < 0 : order > 0;
    });
}

QList<Occurrence> FindOccurrences(QStringView text, QStringView reference)
{
    QList<Occurrence> found;
    if (reference.isEmpty())
        return found;
    // Line starts, so that a hit's line is found by a binary search.
    std::vector<qsizetype> lineStarts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n')
            lineStarts.push_back(i + 1);
    }
    // The whole-word test applies only at an end of the reference that is a word character, so a
    // reference ending in ] may be followed by anything.
    const bool wordStart = isWordCharacter(reference.front());
    const bool wordEnd = isWordCharacter(reference.back());
    qsizetype from = 0;
    while (from <= text.size()) {
        const qsizetype hit = text.indexOf(reference, from, Qt::CaseInsensitive);
        if (hit < 0)
            break;
        const qsizetype end = hit + reference.size();
        from = end + 1;
        // A whole word: no word character runs on across either end of the hit.
        if ((wordStart && hit > 0 && isWordCharacter(text[hit - 1])) ||
            (wordEnd && end < text.size() && isWordCharacter(text[end])))
            continue;
        const auto next = std::upper_bound(lineStarts.begin(), lineStarts.end(), hit);
        const qsizetype lineIndex = next - lineStarts.begin() - 1;
        const qsizetype start = lineStarts[std::size_t(lineIndex)];
        // The line ends before its break character, or at the text's end for the last line;
        // trailing blanks are then chopped.
        const qsizetype stop = next == lineStarts.end() ? text.size() : *next - 1;
        QStringView line = text.mid(start, std::min(stop - start, kLongestOccurrenceLine));
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        found.append({int(lineIndex + 1), line.toString()});
    }
    return found;
}

// Hits by text come first, then hits by name. The second search is skipped when both references
// are equal ignoring case, so the same hits are not listed twice.
QList<Occurrence> ElementOccurrences(QStringView text, const hostlink::ScreenElement &element)
{
    const QString byText = q(element.type) + u'[' + q(element.text) + u']';
    const QString byName = q(element.type) + u'[' + q(element.name) + u']';
    QList<Occurrence> found = FindOccurrences(text, byText);
    if (byText.compare(byName, Qt::CaseInsensitive) != 0)
        found += FindOccurrences(text, byName);
    return found;
}

} // namespace tovix::shell
