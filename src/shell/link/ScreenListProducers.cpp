/*
 * Turns the runtime's screen lists into context-menu lines. The static formatters work on records
 * already fetched. The List methods fetch one kind through the stored HostLink and append the
 * formatted lines only when FetchList succeeds, measuring with the metrics given at construction.
 * LinkScreenLists builds a whole ScreenLists in one pass: it fetches each kind once per call,
 * returns empty lists when no runtime runs, and measures in the QMenu font.
 */
#include "shell/link/ScreenListProducers.h"

#include "hostlink/HostLink.h"

#include <QApplication>
#include <QWidget>

namespace tovix::shell {
namespace {

QString q(const std::u16string &s)
{
    return QString::fromStdU16String(s);
}

QString pair(std::int32_t a, std::int32_t b)
{
    return QStringLiteral("[%1,%2]").arg(a).arg(b);
}

} // namespace

ScreenListProducers::ScreenListProducers(hostlink::HostLink &link, const QFontMetrics &metrics)
    : m_link(link), m_metrics(metrics)
{}

QString ScreenListProducers::ElementReference(const hostlink::ScreenElement &e,
                                              bool useTechnicalName, bool withPositions)
{
    // Example: type Button, text Save and name btn1 give Button[Save], or Button[btn1] with
    // useTechnicalName.
    QString line = q(e.type) + u'[' + q(useTechnicalName ? e.name : e.text) + u']';
    if (withPositions) {
        line += u' ' + pair(e.row, e.column);
        // The second and third pairs follow without a space and appear only when either of their
        // values is non-zero: row 3, column 5, second 7,9 and third 0,0 give " [3,5][7,9]".
        if (e.second1 != 0 || e.second2 != 0)
            line += pair(e.second1, e.second2);
        if (e.third1 != 0 || e.third2 != 0)
            line += pair(e.third1, e.third2);
    }
    return line;
}

bool ScreenListProducers::IsSeparator(const hostlink::ToolbarButton &b)
{
    // Any type containing Separator counts, wherever in the string it appears.
    return q(b.type).contains(QStringLiteral("Separator"));
}

QString ScreenListProducers::ToolbarLabel(const std::u16string &toolbar)
{
    const QString number = q(toolbar).trimmed();
    // Blanks are trimmed before the test, so " 0 " also gives GridControl and " 2 " gives Toolbar
    // 2.
    return number == u"0" ? QStringLiteral("GridControl") : QStringLiteral("Toolbar ") + number;
}

std::vector<QStringList> ScreenListProducers::PadColumns(const std::vector<QStringList> &rows,
                                                         int padded, const QFontMetrics &metrics)
{
    // A negative padded gives an empty width table, and the loops below then pad nothing.
    std::vector<int> widest(size_t(std::max(padded, 0)), 0);
    // Widths include an appended tab, so even the widest value gets a gap of about a tab's width
    // after it.
    for (const QStringList &row : rows)
        for (int f = 0; f < padded && f < row.size(); ++f)
            widest[size_t(f)] =
                std::max(widest[size_t(f)], metrics.horizontalAdvance(row[f] + u'\t'));
    const int blank = metrics.horizontalAdvance(u' ');
    std::vector<QStringList> out;
    out.reserve(rows.size());
    for (QStringList row : rows) {
        // A zero blank width would divide by zero below, so in that case no field is padded.
        for (int f = 0; f < padded && f < row.size() && blank > 0; ++f) {
            QString &field = row[f];
            const int missing = widest[size_t(f)] - metrics.horizontalAdvance(field);
            // Example: missing 18 with a 4-pixel blank gives (18+3)/4 = 5 blanks, rounded up.
            if (missing > 0) {
                // Whole blanks up to the width; a proportional font may need one more.
                field += QString((missing + blank - 1) / blank, u' ');
                while (metrics.horizontalAdvance(field) < widest[size_t(f)])
                    field += u' ';
            }
        }
        out.push_back(std::move(row));
    }
    return out;
}

QStringList ScreenListProducers::ToolbarIconIds(const std::vector<hostlink::ToolbarButton> &buttons)
{
    QStringList ids;
    for (const auto &b : buttons)
        if (!IsSeparator(b))
            ids << q(b.iconId);
    return ids;
}

QStringList
ScreenListProducers::ToolbarButtonLines(const std::vector<hostlink::ToolbarButton> &buttons,
                                        const QFontMetrics &metrics)
{
    std::vector<QStringList> rows;
    // Separators get no line; each other button gives seven fields, the last being its toolbar
    // label.
    for (const auto &b : buttons)
        if (!IsSeparator(b))
            rows.push_back({q(b.name), q(b.text), q(b.type), q(b.iconId), q(b.further),
                            q(b.secondText), ToolbarLabel(b.toolbar)});
    QStringList lines;
    // Six fields are padded; the toolbar label ends the line unpadded.
    for (QStringList row : PadColumns(rows, 6, metrics)) {
        // The ampersand is doubled after padding, so the width was measured on the single & that
        // the menu shows.
        row[0].replace(u'&', QStringLiteral("&&"));
        // Each button line starts with a tab and joins its already padded fields with no
        // separator.
        lines << u'\t' + row.join(QString());
    }
    return lines;
}

QStringList ScreenListProducers::GridColumnLines(const std::vector<hostlink::GridColumn> &columns,
                                                 const QFontMetrics &metrics)
{
    std::vector<QStringList> rows;
    for (const auto &c : columns)
        rows.push_back({q(c.name), q(c.title), q(c.type)});
    QStringList lines;
    // Name and title are padded; the type ends the line as it is.
    for (const QStringList &row : PadColumns(rows, 2, metrics))
        lines << row.join(QString());
    return lines;
}

QStringList ScreenListProducers::TableColumnLines(const std::vector<hostlink::TableColumn> &columns,
                                                  const QFontMetrics &metrics)
{
    std::vector<QStringList> rows;
    for (const auto &c : columns) {
        QString field = q(c.field);
        // Strips the six-character tovix_ prefix before widths are measured.
        if (field.startsWith(QStringLiteral("tovix_")))
            field.remove(0, 6);
        rows.push_back({field, q(c.further), q(c.name), q(c.title)});
    }
    QStringList lines;
    // All four fields are padded, the last one included.
    for (const QStringList &row : PadColumns(rows, 4, metrics))
        lines << row.join(QString());
    return lines;
}

void ScreenListProducers::ListElementReferences(QStringList &lines, bool useTechnicalName,
                                                bool withPositions)
{
    // A failed fetch leaves lines untouched.
    if (!m_link.FetchList(hostlink::ListKind::ScreenElements))
        return;
    for (const auto &e : m_link.ScreenElements())
        lines << ElementReference(e, useTechnicalName, withPositions);
}

void ScreenListProducers::ListToolbarIconIds(QStringList &lines)
{
    if (m_link.FetchList(hostlink::ListKind::ToolbarButtons))
        lines << ToolbarIconIds(m_link.ToolbarButtons());
}

void ScreenListProducers::ListToolbarButtonLines(QStringList &lines)
{
    if (m_link.FetchList(hostlink::ListKind::ToolbarButtons))
        lines << ToolbarButtonLines(m_link.ToolbarButtons(), m_metrics);
}

void ScreenListProducers::ListGridColumnLines(QStringList &lines)
{
    if (m_link.FetchList(hostlink::ListKind::GridColumns))
        lines << GridColumnLines(m_link.GridColumns(), m_metrics);
}

void ScreenListProducers::ListTableColumnLines(QStringList &lines)
{
    if (m_link.FetchList(hostlink::ListKind::TableColumns))
        lines << TableColumnLines(m_link.TableColumns(), m_metrics);
}

LinkScreenLists::LinkScreenLists(std::function<hostlink::HostLink &()> link,
                                 std::function<QWidget *()> window)
    : m_link(std::move(link)), m_window(std::move(window))
{}

language::ScreenLists LinkScreenLists::Lists()
{
    hostlink::HostLink &link = m_link();
    QWidget *window = m_window ? m_window() : nullptr;
    const QFont menuFont = QApplication::font("QMenu");
    // With a window, the font is measured with that window as the paint device; without one,
    // QFontMetrics uses its default device.
    const QFontMetrics metrics = window ? QFontMetrics(menuFont, window) : QFontMetrics(menuFont);
    language::ScreenLists lists;
    // Without a running runtime every list of the result stays empty.
    if (!link.RuntimeRunning())
        return lists;
    // One fetch per kind, so the lines built from one list always agree with each other.
    if (link.FetchList(hostlink::ListKind::ScreenElements)) {
        for (const auto &e : link.ScreenElements()) {
            language::ScreenElementEntry entry;
            // Each element gives four texts: its label or its name, each with and without
            // positions.
            entry.menuText = ScreenListProducers::ElementReference(e, false, true);
            entry.technicalMenuText = ScreenListProducers::ElementReference(e, true, true);
            entry.reference = ScreenListProducers::ElementReference(e, false, false);
            entry.technicalReference = ScreenListProducers::ElementReference(e, true, false);
            entry.row = e.row;
            entry.column = e.column;
            entry.type = q(e.type);
            lists.elements.push_back(std::move(entry));
        }
    }
    if (link.FetchList(hostlink::ListKind::GridColumns))
        lists.gridColumns = ScreenListProducers::GridColumnLines(link.GridColumns(), metrics);
    if (link.FetchList(hostlink::ListKind::ToolbarButtons)) {
        const auto buttons = link.ToolbarButtons();
        lists.toolbarButtons = ScreenListProducers::ToolbarButtonLines(buttons, metrics);
        lists.toolbarIconIds = ScreenListProducers::ToolbarIconIds(buttons);
    }
    if (link.FetchList(hostlink::ListKind::TableColumns))
        lists.tableColumns = ScreenListProducers::TableColumnLines(link.TableColumns(), metrics);
    return lists;
}

} // namespace tovix::shell
