// What the screen-elements window shows and inserts, as plain functions over the records
// the runtime hands over: the columns and rows of each of its four tabs, the image of a
// toolbar row, the text a row inserts into a script under the three insert options, the
// order of a sorted column, and the lines of a script that already mention an element.
//
// Rows are cell texts in column order. Tab 0 carries the record's index in the fetched
// list in its last (hidden) column; tab 3 shows its toolbar image in column 0, which holds
// no text. Lines and line numbers of occurrences are 1-based.
#pragma once

#include "hostlink/ListRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace tovix::shell {

enum class ScreenTab : int {
    Elements = 0,     // list kind 1
    GridColumns = 1,  // list kind 2
    TableColumns = 2, // list kind 4
    Toolbar = 3,      // list kind 3
};
constexpr int kScreenTabCount = 4;

hostlink::ListKind ListKindOfTab(ScreenTab tab);
// The text key of the tab's title.
QString ScreenTabKey(ScreenTab tab);

struct ScreenColumn
{
    QString heading; // localized, or a literal heading
    int width = 0;   // pixels; 0 is a hidden column
};

QList<ScreenColumn> ScreenTabColumns(ScreenTab tab);
// The occurrences list: "line" and "command".
QList<ScreenColumn> OccurrenceColumns();
constexpr int kElementIdColumn = 6; // tab 0: the record's index, hidden

struct ScreenRow
{
    QStringList cells;
    int image = -1; // toolbar rows: the index in the icon strip; -1 for rows without one
};

std::vector<ScreenRow> ElementRows(const std::vector<hostlink::ScreenElement> &elements);
std::vector<ScreenRow> GridColumnRows(const std::vector<hostlink::GridColumn> &columns);
std::vector<ScreenRow> TableColumnRows(const std::vector<hostlink::TableColumn> &columns);
// Separators give no row.
std::vector<ScreenRow> ToolbarButtonRows(const std::vector<hostlink::ToolbarButton> &buttons);

// The image of a toolbar button's icon id: for an id of exactly four characters whose second
// and third characters are both digits of "0-9A-Z" (upper case only), first * 36 + second;
// else 0.
int ToolbarImageIndex(QStringView iconId);

struct InsertOptions
{
    bool withPosition = false;   // tab 0 only
    bool technicalName = false;  // the technical name rather than the text, and vice versa
    bool withoutComment = false; // no "  // " comment after the reference
};

// What the row of that tab inserts into the script.
QString InsertionText(ScreenTab tab, const QStringList &cells, const InsertOptions &options);

// Reorders rows by a clicked column. Columns 0 to 2 compare their text ignoring case;
// columns 3 to 5 compare positions "[row,column]" on tab 0 (numbers, empty positions after
// all others when ascending) and the text of column 0 on the other tabs. Equal rows keep
// their order.
void SortScreenRows(std::vector<ScreenRow> &rows, ScreenTab tab, int column, bool ascending);

struct Occurrence
{
    int line = 0; // 1-based
    QString text; // the line, at most 15,998 characters, without trailing white space
    bool operator==(const Occurrence &) const = default;
};

// Every whole-word hit of reference in text (lines end with CR or LF), ignoring case, from
// the start; a search goes on one character past the end of the previous hit. A line with
// several hits gives several entries.
QList<Occurrence> FindOccurrences(QStringView text, QStringView reference);
// The lines that mention the element: its reference by text (type[text]), then, when it
// differs ignoring case, its reference by technical name (type[name]).
QList<Occurrence> ElementOccurrences(QStringView text, const hostlink::ScreenElement &element);

} // namespace tovix::shell
