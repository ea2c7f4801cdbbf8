// One trace view: the list box the runtime fills from its own process (a platform list
// sink whose window handle goes into the block), drawn line by line in the colours of
// each line's type letter with its prefix in a grey box; Reset (button or Ctrl+T), Save
// (button; the header, then every line, in the ANSI code page, CR LF) and Ctrl+C (the
// selected line, whole).
//
// The lines live once, in the sink; the model shows them. Lines arriving one message at a
// time are shown in batches (at most every kFlushMs), so a flood of lines never blocks the
// event loop for long; the view (TraceListView) draws the visible rows through a delegate
// and keeps nothing per line, so adding lines costs the same at the millionth. The horizontal
// extent follows the widest line as lines arrive: a line is looked at once, when it comes,
// by the advances of its characters, and measured only when it could be wider than the
// widest so far (never all lines again). The sink holds at most
// platform::ListSink::kMaxLines lines and at most the bytes of the setting "TraceMaxBytes";
// a line beyond either is refused with the list box's "out of space" answer and not shown,
// until the trace is reset. A line is kept whole up to platform::kMaxListLineText units.
#pragma once

#include "platform/CodePage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>

class QPushButton;
class QTimer;

namespace tovix::platform {
class ListSink;
}
namespace tovix::hostlink {
enum class TraceKind; // hostlink/TraceLine.h (not for moc: it includes <compare>)
}

namespace tovix::shell {

class TraceModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int kFlushMs = 30;

    explicit TraceModel(QObject *parent = nullptr);
    ~TraceModel() override;

    // The sink's window: the handle the runtime writes to.
    std::uint32_t sinkHandle() const;
    const std::u16string &line(int row) const;
    // Shows the lines that arrived since the last flush.
    void flush();
    // Removes every line (as the runtime's "reset content" does).
    void reset();
    // The bytes the trace holds at most (the setting "TraceMaxBytes").
    void setMaxBytes(std::size_t bytes);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

signals:
    void linesShown(int firstRow, int lastRow);

private:
    std::unique_ptr<platform::ListSink> m_sink;
    int m_shown = 0; // rows the view knows of
    QTimer *m_flush = nullptr;
};

class TraceDelegate : public QStyledItemDelegate
{
public:
    TraceDelegate(const TraceModel &model, hostlink::TraceKind kind, QObject *parent);
    void setFont(const QFont &font);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The width in pixels of a whole line as drawn (prefix box included).
    int lineWidth(std::u16string_view line) const;
    // At least lineWidth (kerning aside) without measuring: the characters' own advances,
    // looked up for ASCII, the font's widest advance for the others, a tab stop per tab.
    // *plain tells whether the line held printable ASCII only: then the bound is the sum of
    // the characters' own advances, which is the drawn width but for kerning.
    int lineWidthBound(std::u16string_view line, bool *plain = nullptr) const;

private:
    const TraceModel &m_model;
    hostlink::TraceKind m_kind;
    QFont m_font;
    int m_digitWidth = 0;
    int m_maxAdvance = 0;
    int m_tabAdvance = 0;
    int m_height = 0;
    std::array<double, 128> m_asciiAdvance{};
};

// The list of a trace view: rows of one height, drawn by the delegate from the model, only
// those in sight; one current row (set by a click or the arrow and page keys), drawn like
// the others. It keeps no per-row data: inserting rows only moves the scroll bars.
class TraceListView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    TraceListView(TraceModel &model, TraceDelegate &delegate, QWidget *parent = nullptr);

    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    void scrollToBottom();
    // The width the rows take (the widest line).
    void setContentWidth(int width);
    int contentWidth() const { return m_width; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int rowHeight() const;
    int rowsInSight() const;
    void updateScrollBars();

    TraceModel &m_model;
    TraceDelegate &m_delegate;
    int m_current = -1;
    int m_width = 1;
};

// What a saved trace names in its header.
struct TraceHeaderInfo
{
    std::uint32_t year = 0, quarter = 0, patch = 0, beta = 0; // the runtime's version
    std::string sapRelease, sapPatch, sapFurther;             // UTF-8
};

class TraceView : public QWidget
{
    Q_OBJECT
public:
    TraceView(hostlink::TraceKind kind, const QFont &font, QWidget *parent = nullptr);

    TraceModel &model() { return *m_model; }
    TraceListView *list() const { return m_list; }
    std::uint32_t listHandle() const { return m_model->sinkHandle(); }
    // The width the list scrolls over: the widest line seen.
    int extent() const { return m_widest; }

    // Writes the header and every line in codePage, or as UTF-8 with its signature when
    // utf8; false when the file cannot be written.
    bool SaveTrace(const QString &path, const TraceHeaderInfo &header, int codePage,
                   bool utf8 = false) const;
    // The characters of the lines that codePage cannot hold.
    platform::EncodeLoss AnsiLoss(int codePage) const;
    void copySelectedLine() const;

signals:
    // The Save button was pressed (the owner asks for the file and knows the header).
    void saveRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onLinesShown(int first, int last);

    hostlink::TraceKind m_kind;
    TraceModel *m_model = nullptr;
    TraceDelegate *m_delegate = nullptr;
    TraceListView *m_list = nullptr;
    int m_widest = 0;
};

} // namespace tovix::shell
