/*
 * Shows a trace whose lines live in a platform list sink as a scrolling list. TraceModel reveals
 * the newly arrived lines in batches when its single-shot timer fires. TraceListView paints only
 * the rows in sight through TraceDelegate, which colours each line by its first character and
 * draws the prefix after it in a box of its own. As rows are shown, TraceView grows the horizontal
 * extent from the delegate's cheap width bound, and measures a line only when it could be wider
 * than the widest so far. A reset of the sink resets the model, which clears the current row and
 * the widest width.
 */
#include "shell/runtime/TraceView.h"

#include "core/ScriptFileWriter.h"
#include "hostlink/ListRecords.h"
#include "hostlink/TraceLine.h"
#include "platform/CodePage.h"
#include "platform/ListSink.h"
#include "platform/LocalTime.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace tovix::shell {
namespace {

QColor colour(hostlink::TraceRgb c)
{
    return QColor(c.r, c.g, c.b);
}

// Caps the text handed to Qt at kTraceDrawnChars units; paint and lineWidth both go through it, so
// the measured width is the width of what is drawn.
QString drawn(std::u16string_view s)
{
    const std::size_t n = std::min(s.size(), hostlink::kTraceDrawnChars);
    return QString::fromUtf16(s.data(), qsizetype(n));
}

// Flat, yet with autoFillBackground, so the palette's Button colour is painted behind the text.
QPushButton *flatButton(const QString &text, QColor back, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setAutoFillBackground(true);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    b->setFont(f);
    QPalette p = b->palette();
    p.setColor(QPalette::Button, back);
    b->setPalette(p);
    return b;
}

} // namespace

TraceModel::TraceModel(QObject *parent) : QAbstractListModel(parent)
{
    // Single-shot: the first change arms it and changes while it runs do nothing, so new lines are
    // shown at most once every kFlushMs.
    m_flush = new QTimer(this);
    m_flush->setSingleShot(true);
    m_flush->setInterval(kFlushMs);
    connect(m_flush, &QTimer::timeout, this, &TraceModel::flush);
    m_sink = std::make_unique<platform::ListSink>(
        "TovixTraceList", [this](const platform::ListSinkChange &change) {
            if (change.kind == platform::ListSinkChange::Kind::Reset) {
                m_flush->stop();
                // A reset drops any pending flush and resets the model to no rows at once, rather
                // than removing rows range by range.
                beginResetModel();
                m_shown = 0;
                endResetModel();
            } else if (!m_flush->isActive()) {
                m_flush->start();
            }
        });
}

TraceModel::~TraceModel() = default;

void TraceModel::setMaxBytes(std::size_t bytes)
{
    m_sink->SetMaxBytes(bytes);
}

std::uint32_t TraceModel::sinkHandle() const
{
    return m_sink->handle();
}

// row must be a valid index into the sink's lines; callers keep it below rowCount.
const std::u16string &TraceModel::line(int row) const
{
    return m_sink->lines()[std::size_t(row)];
}

// Inserts every row the sink holds beyond m_shown in one batch, then emits linesShown for the same
// range: with 10 shown and 25 held, rows 10 to 24 are inserted and m_shown becomes 25.
void TraceModel::flush()
{
    const int total = int(m_sink->lines().size());
    if (total <= m_shown)
        return;
    const int first = m_shown;
    beginInsertRows({}, first, total - 1);
    // Set between begin and end so that rowCount already counts the new rows when views handle
    // rowsInserted.
    m_shown = total;
    endInsertRows();
    emit linesShown(first, total - 1);
}

// Sends the list box's reset-content message to the sink's own handle, the same request the
// runtime makes, instead of touching the model directly.
void TraceModel::reset()
{
    platform::Send(m_sink->handle(), platform::kLbResetContent, 0, 0);
}

int TraceModel::rowCount(const QModelIndex &parent) const
{
    // Counts only the rows shown so far; lines waiting for the next flush are not rows yet.
    return parent.isValid() ? 0 : m_shown;
}

QVariant TraceModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_shown)
        return {};
    const std::u16string &l = line(index.row());
    return QString::fromUtf16(l.data(), qsizetype(l.size()));
}

TraceDelegate::TraceDelegate(const TraceModel &model, hostlink::TraceKind kind, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_kind(kind)
{}

void TraceDelegate::setFont(const QFont &font)
{
    m_font = font;
    const QFontMetrics m(font);
    // Prefix boxes are measured in widths of the digit 1, one per prefix character.
    m_digitWidth = m.horizontalAdvance(u'1');
    m_maxAdvance = std::max(m.maxWidth(), m_digitWidth);
    // Fractional advances: rounded per character they would add up to more than the
    // line's measured width, and lines as wide as the widest would all be measured.
    const QFontMetricsF exact(font);
    for (char16_t c = 0; c < 128; ++c)
        m_asciiAdvance[c] = c < 0x20 ? m_maxAdvance : exact.horizontalAdvance(QChar(c));
    // Tabs expand to the next tab stop: never further than a whole stop.
    m_tabAdvance = std::max(qRound(QTextOption().tabStopDistance()), 8 * m_maxAdvance);
    m_height = m.height() + m.leading();
}

// Character 0 is the type letter and is not drawn; characters 1 to p are the prefix, in a box p
// digit widths plus 4 px wide; the rest is shaped by QFontMetrics and padded by 4 px. With p = 3,
// a 7 px digit and a 100 px message: 21 + 4 + 100 + 4 = 129.
int TraceDelegate::lineWidth(std::u16string_view line) const
{
    if (line.empty())
        return 0;
    const int p = hostlink::TracePrefixWidth(line, m_kind);
    const QFontMetrics m(m_font);
    const std::u16string_view rest = line.substr(std::min(line.size(), std::size_t(1 + p)));
    return (p > 0 ? p * m_digitWidth + 4 : 0) + m.horizontalAdvance(drawn(rest)) + 4;
}

// Same layout as lineWidth, but the message width is summed from setFont's advances over at most
// kTraceDrawnChars characters, with no shaping.
int TraceDelegate::lineWidthBound(std::u16string_view line, bool *plain) const
{
    if (plain)
        *plain = true;
    if (line.empty())
        return 0;
    const int p = hostlink::TracePrefixWidth(line, m_kind);
    const std::size_t start = std::min(line.size(), std::size_t(1 + p));
    const std::u16string_view rest =
        line.substr(start, std::min(line.size() - start, hostlink::kTraceDrawnChars));
    double width = 0;
    bool printable = true;
    for (const char16_t c : rest) {
        // Plain only if every character lies in 0x20 to 0x7E; a tab or a control character makes
        // the line not plain.
        printable = printable && c >= 0x20 && c < 0x7F;
        width += c == u'\t' ? m_tabAdvance : c < 128 ? m_asciiAdvance[c] : m_maxAdvance;
    }
    if (plain)
        *plain = printable;
    // The small subtraction keeps float error from adding a pixel: advances meant to total 78 but
    // summing to 78.0000001 give 78, while 77.75 still gives 78.
    return (p > 0 ? p * m_digitWidth + 4 : 0) + int(std::ceil(width - 0.001)) + 4;
}

// All rows share the font's line height; only the height is used, by TraceListView::rowHeight.
QSize TraceDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {1, m_height};
}

// Fills the row white and draws the prefix box if there is one. It then fills from x to the row's
// right edge in the colours chosen by the type letter and draws the message. An empty line paints
// nothing.
void TraceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    const std::u16string &line = m_model.line(index.row());
    if (line.empty())
        return;
    const QRect r = option.rect;
    painter->save();
    painter->setFont(m_font);
    painter->fillRect(r, Qt::white);
    const int p = hostlink::TracePrefixWidth(line, m_kind);
    const std::u16string_view all(line);
    int x = r.left();
    const int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextExpandTabs;
    if (p > 0) {
        const QRect box(x, r.top(), p * m_digitWidth + 4, r.height());
        painter->fillRect(box, colour(hostlink::kTracePrefixBackground));
        painter->setPen(colour(hostlink::kTracePrefixText));
        painter->drawText(box.adjusted(2, 0, 0, 0), flags, drawn(all.substr(1, std::size_t(p))));
        x = box.right() + 1;
    }
    const std::size_t start = std::min(all.size(), std::size_t(1 + p));
    const QString message = drawn(all.substr(start));
    if (!message.isEmpty()) {
        const hostlink::TraceColours c = hostlink::TraceColoursOf(line[0]);
        // Zero width when the prefix box already reaches past the row's right edge.
        const QRect text(x, r.top(), std::max(0, r.right() - x), r.height());
        painter->fillRect(text, colour(c.background));
        painter->setPen(colour(c.text));
        painter->drawText(text, flags, message);
    }
    painter->restore();
}

TraceListView::TraceListView(TraceModel &model, TraceDelegate &delegate, QWidget *parent)
    : QAbstractScrollArea(parent), m_model(model), m_delegate(delegate)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    // Repaints only when the first new row is within a page below the top row: with top 100 and 40
    // rows in sight, a batch starting at row 140 repaints, one starting at 141 only moves the
    // scroll bar.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first) {
                const int top = verticalScrollBar()->value();
                updateScrollBars();
                if (first <= top + rowsInSight())
                    viewport()->update();
            });
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_current = -1;
        updateScrollBars();
        viewport()->update();
    });
}

// At least 1, so divisions by the row height hold even before the delegate has a font and its
// height is still 0.
int TraceListView::rowHeight() const
{
    return std::max(1, m_delegate.sizeHint({}, {}).height());
}

int TraceListView::rowsInSight() const
{
    return std::max(1, viewport()->height() / rowHeight());
}

// The vertical bar counts rows and ends where the last page is full: 1000 rows with 40 in sight
// give 0 to 960. The horizontal bar counts the pixels of content beyond the viewport's width.
void TraceListView::updateScrollBars()
{
    const int rows = m_model.rowCount();
    const int page = rowsInSight();
    verticalScrollBar()->setRange(0, std::max(0, rows - page));
    verticalScrollBar()->setPageStep(page);
    horizontalScrollBar()->setRange(0, std::max(0, m_width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(std::max(1, rowHeight()));
}

void TraceListView::setContentWidth(int width)
{
    m_width = std::max(1, width);
    updateScrollBars();
}

// Does nothing on an empty list. Otherwise it clamps, so Up with no current row (-1) selects row
// 0, and it scrolls just enough to show the row: top 100, 40 in sight, row 145 makes row 106 the
// top.
void TraceListView::setCurrentRow(int row)
{
    const int rows = m_model.rowCount();
    if (rows == 0)
        return;
    m_current = std::clamp(row, 0, rows - 1);
    // Keep the current row in sight.
    const int top = verticalScrollBar()->value();
    const int page = rowsInSight();
    if (m_current < top)
        verticalScrollBar()->setValue(m_current);
    else if (m_current >= top + page)
        verticalScrollBar()->setValue(m_current - page + 1);
    viewport()->update();
}

void TraceListView::scrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TraceListView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const int height = rowHeight();
    const int first = verticalScrollBar()->value();
    // One row past what fits, so a partly visible last row is painted; last is -1 on an empty
    // model, so nothing is drawn.
    const int last = std::min(m_model.rowCount() - 1, first + viewport()->height() / height + 1);
    QStyleOptionViewItem option;
    option.initFrom(this);
    for (int row = first; row <= last; ++row) {
        // Shifted left by the horizontal scroll and wide enough to reach the viewport's right
        // edge, so each row's white fill covers the whole visible width.
        option.rect =
            QRect(-horizontalScrollBar()->value(), (row - first) * height,
                  std::max(m_width, viewport()->width() + horizontalScrollBar()->value()), height);
        m_delegate.paint(&painter, option, m_model.index(row));
    }
}

void TraceListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TraceListView::mousePressEvent(QMouseEvent *event)
{
    const int row = verticalScrollBar()->value() + int(event->position().y()) / rowHeight();
    if (row < m_model.rowCount())
        setCurrentRow(row);
    QAbstractScrollArea::mousePressEvent(event);
}

void TraceListView::keyPressEvent(QKeyEvent *event)
{
    const int page = rowsInSight();
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrentRow(m_current - 1);
        break;
    case Qt::Key_Down:
        setCurrentRow(m_current + 1);
        break;
    case Qt::Key_PageUp:
        setCurrentRow(m_current - page);
        break;
    case Qt::Key_PageDown:
        setCurrentRow(m_current + page);
        break;
    case Qt::Key_Home:
        setCurrentRow(0);
        break;
    case Qt::Key_End:
        setCurrentRow(m_model.rowCount() - 1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// Model, delegate and list are children of this widget. The list's key events pass through
// eventFilter first, for Ctrl+T and Ctrl+C. Save only emits saveRequested: the owner chooses the
// file and calls SaveTrace.
TraceView::TraceView(hostlink::TraceKind kind, const QFont &font, QWidget *parent)
    : QWidget(parent), m_kind(kind)
{
    m_model = new TraceModel(this);
    m_delegate = new TraceDelegate(*m_model, kind, this);
    m_delegate->setFont(font);
    m_list = new TraceListView(*m_model, *m_delegate, this);
    m_list->setObjectName(QStringLiteral("traceList"));
    m_list->setFont(font);
    m_list->installEventFilter(this);

    auto *reset = flatButton(QStringLiteral("Reset ( ctrl+t )"), QColor(255, 204, 204), this);
    reset->setObjectName(QStringLiteral("traceReset"));
    auto *save = flatButton(QStringLiteral("Save"), QColor(204, 255, 204), this);
    save->setObjectName(QStringLiteral("traceSave"));
    connect(reset, &QPushButton::clicked, m_model, &TraceModel::reset);
    connect(save, &QPushButton::clicked, this, &TraceView::saveRequested);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    buttons->addWidget(reset);
    buttons->addWidget(save);
    buttons->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(buttons);
    column->addWidget(m_list, 1);

    connect(m_model, &TraceModel::linesShown, this, &TraceView::onLinesShown);
    // After a reset the widest width is forgotten and the list's content width falls to 1.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_widest = 0;
        m_list->setContentWidth(1);
    });
}

// Lines whose bound is within the widest so far are skipped, since the bound is at least the drawn
// width. With widest 300, a non-plain line bounded by 340 but measuring 280 keeps 300; a plain
// line bounded by 340 sets 340. The list hears only of a change.
void TraceView::onLinesShown(int first, int last)
{
    const int before = m_widest;
    for (int row = first; row <= last; ++row) {
        const std::u16string &line = m_model->line(row);
        bool plain = false;
        const int bound = m_delegate->lineWidthBound(line, &plain);
        if (bound <= m_widest)
            continue;
        // Shaping a line costs some microseconds; a plain ASCII line is not shaped, its
        // advances are its width (a pixel more, or what kerning takes away in a proportional
        // font: it only widens the scroll range by that much).
        m_widest = plain ? bound : std::max(m_widest, m_delegate->lineWidth(line));
    }
    if (m_widest != before)
        m_list->setContentWidth(m_widest);
}

bool TraceView::eventFilter(QObject *watched, QEvent *event)
{
    // Accepting the override makes Copy and Ctrl+T reach the list as key presses instead of firing
    // a window shortcut; the KeyPress branch below then handles both and consumes them.
    if (watched == m_list && event->type() == QEvent::ShortcutOverride) {
        // The window's own Ctrl+C (copy in the script) must not take the key from the list.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) ||
            (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_T)) {
            event->accept();
            return true;
        }
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_T) {
            m_model->reset();
            return true;
        }
        if (key->matches(QKeySequence::Copy)) {
            copySelectedLine();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Copies the current row's whole line, not the part capped for drawing; nothing happens when no
// row is current.
void TraceView::copySelectedLine() const
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    const std::u16string &l = m_model->line(row);
    QApplication::clipboard()->setText(QString::fromUtf16(l.data(), qsizetype(l.size())));
}

// Sums the unencodable characters of every shown row and keeps up to five distinct ones in order
// of first appearance; each row is asked only for as many as are still missing, e.g. 2 once 3 are
// kept.
platform::EncodeLoss TraceView::AnsiLoss(int codePage) const
{
    platform::EncodeLoss loss;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const platform::EncodeLoss line =
            platform::findUnencodable(m_model->line(row), codePage, 5 - loss.first.size());
        loss.count += line.count;
        for (const char32_t c : line.first)
            if (loss.first.find(c) == std::u32string::npos && loss.first.size() < 5)
                loss.first += c;
    }
    return loss;
}

// Writes only the rows shown so far. The header comes from TraceFileHeader in UTF-8 and is turned
// into UTF-16 so it is encoded like the lines; a UTF-8 file starts with the EF BB BF signature.
bool TraceView::SaveTrace(const QString &path, const TraceHeaderInfo &header, int codePage,
                          bool utf8) const
{
    // One encoder for the header and the lines: the code page, or UTF-8.
    const auto encode = [&](const std::u16string &text) {
        return utf8 ? hostlink::Utf16ToUtf8(text) : platform::encodeAnsi(text, codePage);
    };
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // When the local time cannot be had, the header is built without a time.
    const bool haveTime = platform::localTime(now, local);
    std::string text = hostlink::TraceFileHeader(
        haveTime ? &local : nullptr, {header.year, header.quarter, header.patch, header.beta},
        header.sapRelease, header.sapPatch, header.sapFurther);
    std::u16string wideHeader;
    hostlink::Utf8ToUtf16(text, wideHeader);
    QByteArray bytes = utf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    // The encoded header's LF bytes become CR LF, matching the CR LF written after each line.
    for (char c : encode(wideHeader)) {
        if (c == '\n')
            bytes += "\r\n";
        else
            bytes += c;
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        bytes += QByteArray::fromStdString(encode(m_model->line(row)));
        bytes += "\r\n";
    }
    return core::writeFileSafely(path, bytes).ok;
}

} // namespace tovix::shell
