#include "shell/editor/BalloonTip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace tovix::shell {
namespace {

constexpr int kPadding = 8;
constexpr int kArrow = 10;

} // namespace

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
    const QFontMetrics fm(font());
    QFont bold = font();
    bold.setBold(true);
    QRect textRect = fm.boundingRect(QRect(0, 0, kMaxWidth, 10000), Qt::TextWordWrap, m_text);
    int height = textRect.height();
    int width = textRect.width();
    if (!m_title.isEmpty()) {
        const QFontMetrics bm(bold);
        height += bm.height() + 4;
        width = std::max(width, std::min(kMaxWidth, bm.horizontalAdvance(m_title)));
    }
    resize(width + 2 * kPadding, height + 2 * kPadding + kArrow);
    // The arrow's tip sits on the anchor; the body hangs below it.
    move(anchor - QPoint(kArrow * 2, 0));
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &BalloonTip::tick);
    m_timer->start();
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
    QTimer::singleShot(0, this, [this] { m_armed = true; });
}

void BalloonTip::tick()
{
    if (!isVisible())
        return;
    ++m_ticks;
    if (m_ticks * kTickMs >= kLifetimeMs)
        end();
}

void BalloonTip::end()
{
    m_timer->stop();
    qApp->removeEventFilter(this);
    close();
}

bool BalloonTip::eventFilter(QObject *, QEvent *event)
{
    if (m_armed && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
        end();
    return false;
}

void BalloonTip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0.5, kArrow + 0.5, width() - 1.0, height() - kArrow - 1.0);
    QPainterPath path;
    path.addRoundedRect(body, 6, 6);
    QPainterPath arrow;
    arrow.moveTo(kArrow * 2 - kArrow / 2.0, kArrow + 1);
    arrow.lineTo(kArrow * 2, 0.5);
    arrow.lineTo(kArrow * 2 + kArrow / 2.0, kArrow + 1);
    arrow.closeSubpath();
    path = path.united(arrow);
    p.setPen(QColor(118, 118, 118));
    p.setBrush(QColor(255, 255, 225));
    p.drawPath(path);
    p.setPen(Qt::black);
    QRect inner = body.toRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    if (!m_title.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.drawText(inner, Qt::AlignLeft | Qt::AlignTop, m_title);
        inner.setTop(inner.top() + QFontMetrics(bold).height() + 4);
        p.setFont(font());
    }
    p.drawText(inner, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_text);
}

} // namespace tovix::shell
