/*
 * Shows a frameless, always-on-top balloon with an optional bold title and a wrapped text,
 * pointing with an arrow at a spot on the screen. The constructor lays the text out once within
 * kMaxWidth, sizes the widget from that layout, places it on the anchor's screen and starts its
 * timer and watchers. place decides whether the body hangs below or above the anchor and where the
 * arrow's tip lies; paintEvent draws the body and arrow as one path and then the title and the
 * stored layout. Every way out goes through end, which stops the timer, removes the application
 * event filter and closes the widget, which then deletes itself.
 */
#include "shell/editor/BalloonTip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextLine>
#include <QTimer>

#include <cmath>

namespace tovix::shell {
namespace {

// Space between the border and the text, and the arrow's height and width.
constexpr int kPadding = 8;
constexpr int kArrow = 10;

// Lines break between words, and inside a word that is longer than a line.
QTextOption wrapping()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

// The balloon has no parent; WA_DeleteOnClose frees it when it closes.
BalloonTip *BalloonTip::showBalloon(const QString &title, const QString &text, QPoint anchor,
                                    QWidget *)
{
    if (text.isEmpty())
        return nullptr;
    auto *tip = new BalloonTip(title, text, anchor);
    tip->show();
    return tip;
}

BalloonTip::BalloonTip(const QString &title, const QString &text, QPoint anchor)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_title(title), m_text(text), m_anchor(anchor)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Laid out once within the width; painted from this layout, so the text takes exactly
    // the room measured here.
    QString laid = m_text;
    // "\r\n" is replaced first so that it becomes one break, not two.
    laid.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    laid.replace(u'\r', u'\n');
    // A line separator breaks the line inside one paragraph, so the whole text stays one layout
    // block.
    laid.replace(u'\n', QChar::LineSeparator); // the layout's own line break
    m_layout.setText(laid);
    m_layout.setFont(font());
    m_layout.setTextOption(wrapping());
    m_layout.beginLayout();
    qreal height = 0, width = 0;
    // Every line gets the full kMaxWidth and is stacked under the one before; width ends as the
    // widest natural width among them.
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(kMaxWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    m_layout.endLayout();
    QSize textSize(std::min(kMaxWidth, int(std::ceil(width))), int(std::ceil(height)));
    if (!m_title.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        const QFontMetrics bm(bold);
        // The title band is the bold font's height plus a 4-pixel gap; the title can widen the
        // text area, but not past kMaxWidth.
        m_titleHeight = bm.height() + 4;
        textSize.setWidth(
            std::max(textSize.width(), std::min(kMaxWidth, bm.horizontalAdvance(m_title))));
    }
    // Example: the 181 by 32 text without a title gives a balloon of 197 by 58, the arrow's 10
    // pixels included.
    resize(textSize.width() + 2 * kPadding,
           m_titleHeight + textSize.height() + 2 * kPadding + kArrow);
    m_textRect = QRect(QPoint(kPadding, kPadding + m_titleHeight), textSize);
    place();
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &BalloonTip::tick);
    m_timer->start();
    // An application-wide filter sees every mouse press and key press, wherever it goes.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (m_armed)
            end();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (m_armed && state != Qt::ApplicationActive)
                    end();
            });
    // Armed on the next turn of the event loop, so the focus change and events of showing the
    // balloon do not close it at once.
    QTimer::singleShot(0, this, [this] { m_armed = true; });
}

void BalloonTip::place()
{
    // Normally the body hangs below the anchor, the arrow's tip on it, 2 arrow widths from the
    // left edge.
    const QScreen *screen = QGuiApplication::screenAt(m_anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(m_anchor, size());
    // The arrow's tip sits 2 arrow widths (20 pixels) from the body's left edge.
    QPoint at = m_anchor - QPoint(kArrow * 2, 0);
    // The balloon opens above only when it would pass the bottom of the area and there is room
    // above the anchor.
    m_arrowDown = at.y() + height() - 1 > area.bottom() && m_anchor.y() - height() >= area.top();
    if (m_arrowDown) {
        // The + 1 puts the balloon's last row, the arrow's tip, on the anchor's row.
        at.setY(m_anchor.y() - height() + 1);
        m_textRect.moveTop(kPadding + m_titleHeight);
    } else {
        m_textRect.moveTop(kArrow + kPadding + m_titleHeight);
    }
    // The clamps keep the balloon within the area; the std::max keeps the range valid when the
    // balloon is larger than the area, in which case its left or top edge wins.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width() + 1)));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height() + 1)));
    // The tip stays at least one arrow width from either side, so the arrow joins the body.
    // Example: anchor at x 100 and balloon at 80 give 20.
    m_arrowX = std::clamp(m_anchor.x() - at.x(), kArrow, std::max(kArrow, width() - kArrow));
    move(at);
}

void BalloonTip::tick()
{
    if (!isVisible())
        return;
    ++m_ticks;
    // Ticks are counted only while the balloon is visible; with 30 ms ticks and a 10000 ms
    // lifetime, it ends at tick 334 (10020 ms).
    if (m_ticks * kTickMs >= kLifetimeMs)
        end();
}

void BalloonTip::end()
{
    m_timer->stop();
    // The filter is removed before closing, because the widget is deleted once closed.
    qApp->removeEventFilter(this);
    close();
}

bool BalloonTip::eventFilter(QObject *, QEvent *event)
{
    if (m_armed && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
        end();
    // Returning false lets every event go on to its target; the balloon only watches.
    return false;
}

void BalloonTip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal top = m_arrowDown ? 0.0 : kArrow;
    // The half-pixel offsets put the 1-pixel pen on whole pixels; the body leaves out the arrow's
    // height, at the top or at the bottom.
    const QRectF body(0.5, top + 0.5, width() - 1.0, height() - kArrow - 1.0);
    QPainterPath path;
    path.addRoundedRect(body, 6, 6);
    QPainterPath arrow;
    // The arrow's base reaches one pixel into the body, so the union joins them into one outline.
    const qreal base = m_arrowDown ? height() - kArrow - 1.0 : kArrow + 1.0;
    const qreal tip = m_arrowDown ? height() - 0.5 : 0.5;
    arrow.moveTo(m_arrowX - kArrow / 2.0, base);
    arrow.lineTo(m_arrowX, tip);
    arrow.lineTo(m_arrowX + kArrow / 2.0, base);
    arrow.closeSubpath();
    path = path.united(arrow);
    p.setPen(QColor(118, 118, 118));
    p.setBrush(QColor(255, 255, 225));
    p.drawPath(path);
    p.setPen(Qt::black);
    if (!m_title.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        // The title is drawn in the band just above m_textRect.
        p.drawText(QRect(m_textRect.left(), m_textRect.top() - m_titleHeight, m_textRect.width(),
                         m_titleHeight),
                   Qt::AlignLeft | Qt::AlignTop, m_title);
        p.setFont(font());
    }
    // The layout made in the constructor is drawn at the text rectangle's corner, so it takes
    // exactly the measured room.
    m_layout.draw(&p, m_textRect.topLeft());
}

} // namespace tovix::shell
