// The runtime's screen lists as the lines of the editor's context menus.
//
// Each producer fetches its list kind from the runtime and appends one line per record;
// a failed fetch appends nothing. Element references read type[label] or type[name], with
// the screen positions on request. The three line producers align their fields in
// columns: for each padded field the widest value (measured with a tab appended, in the
// menu font on the active editor window) sets the width every other value of that field
// is filled up to with blanks. Menu lines double "&" in a toolbar button's name so that
// the menu shows it; choosing the line undoes that.
//
// LinkScreenLists serves the context menus' ScreenListSource from these producers.
#pragma once

#include "hostlink/ListRecords.h"
#include "language/ContextMenuModel.h"

#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace tovix::hostlink {
class HostLink;
}

namespace tovix::shell {

class ScreenListProducers
{
public:
    // metrics: the menu font on the window the menu opens over.
    ScreenListProducers(hostlink::HostLink &link, const QFontMetrics &metrics);

    void ListElementReferences(QStringList &lines, bool useTechnicalName, bool withPositions);
    void ListToolbarIconIds(QStringList &lines);
    void ListToolbarButtonLines(QStringList &lines);
    void ListGridColumnLines(QStringList &lines);
    void ListTableColumnLines(QStringList &lines);

    // The formatting, over records already fetched.
    static QString ElementReference(const hostlink::ScreenElement &e, bool useTechnicalName,
                                    bool withPositions);
    static bool IsSeparator(const hostlink::ToolbarButton &b);
    // "GridControl" for toolbar "0", else "Toolbar " and the number (blanks trimmed).
    static QString ToolbarLabel(const std::u16string &toolbar);
    // The first `padded` fields of every row filled with blanks to the column's width; the
    // rest of each row as it is.
    static std::vector<QStringList> PadColumns(const std::vector<QStringList> &rows, int padded,
                                               const QFontMetrics &metrics);
    static QStringList ToolbarIconIds(const std::vector<hostlink::ToolbarButton> &buttons);
    static QStringList ToolbarButtonLines(const std::vector<hostlink::ToolbarButton> &buttons,
                                          const QFontMetrics &metrics);
    static QStringList GridColumnLines(const std::vector<hostlink::GridColumn> &columns,
                                       const QFontMetrics &metrics);
    static QStringList TableColumnLines(const std::vector<hostlink::TableColumn> &columns,
                                        const QFontMetrics &metrics);

private:
    hostlink::HostLink &m_link;
    QFontMetrics m_metrics;
};

// The context menus' screen lists, fetched afresh for every menu.
class LinkScreenLists final : public language::ScreenListSource
{
public:
    // window: gives the window to measure on (the active editor); null measures on the screen.
    explicit LinkScreenLists(std::function<hostlink::HostLink &()> link,
                             std::function<QWidget *()> window = {});
    language::ScreenLists Lists() override;

private:
    std::function<hostlink::HostLink &()> m_link;
    std::function<QWidget *()> m_window;
};

} // namespace tovix::shell
