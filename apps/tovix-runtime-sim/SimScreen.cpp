/*
 * Draws the runtime's current screen in a Qt widget and passes left-button gestures to the
 * runtime's mouse hook. The constructor hooks RuntimeSide::onEvent so that each event string the
 * runtime reports becomes the header text and causes a repaint. paintEvent reads the version, the
 * title and the elements anew on each paint and places them with ElementPixels, so the drawing
 * matches the rectangles that the WYSIWYG hit tests use. The widget's global client rectangle is
 * written into the link block again on every move, every resize and every button press.
 */
#include "SimScreen.h"

#include "RuntimeSide.h"
#include "SimWysiwyg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace tovix::runtimesim {

namespace {
constexpr int kTop = 28;
} // namespace

SimScreen::SimScreen(RuntimeSide &runtime, QWidget *parent) : QWidget(parent), m_runtime(runtime)
{
    setWindowTitle(
        QString::fromStdString("Simulated SAP screen - " + runtime.scenario().mainTitle));
    resize(kScreenWidth, kScreenHeight);
    // Assigning here replaces any earlier onEvent handler. update() only schedules a repaint, so
    // when several events arrive between paints, only the last one is shown.
    m_runtime.onEvent = [this](const std::string &event) {
        m_lastEvent = QString::fromStdString(event);
        update();
    };
}

void SimScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(223, 235, 245));
    p.fillRect(0, 0, width(), kTop - 4, QColor(54, 84, 120));
    p.setPen(Qt::white);
    const auto v = m_runtime.scenario().version;
    p.drawText(8, 17,
               QStringLiteral("Tovix runtime %1 Q%2 patch %3   last: %4")
                   .arg(v.year)
                   .arg(v.quarter)
                   .arg(v.patch)
                   .arg(m_lastEvent));
    p.setPen(Qt::black);
    QFont titleFont = p.font();
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.drawText(8, kTop + 14, QString::fromStdString(m_runtime.screenTitle()));
    p.setFont(font());
    const int cw = m_runtime.scenario().cellWidth, ch = m_runtime.scenario().cellHeight;
    for (const auto &e : m_runtime.screenElements()) {
        const QString text = QString::fromStdU16String(e.text);
        const PixelRect r = ElementPixels(e, cw, ch);
        if (e.type == u"B") { // a box: its second pair is the bottom-right cell
            p.setPen(QColor(90, 110, 140));
            p.drawRect(QRect(r.x, r.y, r.w, r.h));
            // The title strip sits half a cell above the box's top edge and is filled with the
            // background colour, so the title breaks the border line. It is one cell wide per
            // character plus 6 pixels.
            const QRect label(r.x + 8, r.y - ch / 2, int(text.size()) * cw + 6, ch - 4);
            p.fillRect(label, QColor(223, 235, 245));
            p.setPen(Qt::black);
            p.drawText(label.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
            continue;
        }
        const bool input = e.type == u"F" || e.type == u"I";
        const bool button = e.type == u"P";
        const QRect box(r.x, r.y, r.w, r.h);
        p.fillRect(box, input ? Qt::white : button ? QColor(200, 212, 228) : QColor(223, 235, 245));
        p.setPen(input || button ? Qt::gray : Qt::transparent);
        p.drawRect(box);
        p.setPen(Qt::black);
        p.drawText(box.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

void SimScreen::PublishClientRect()
{
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // Right and bottom are the origin plus the widget size. For example, a widget at global
    // (100,200) sized 800x600 publishes {100,200,900,800}.
    m_runtime.block().setClientRect(
        {origin.x(), origin.y(), origin.x() + width(), origin.y() + height()});
}

void SimScreen::Forward(std::uint32_t message, QMouseEvent *event)
{
    // The coordinates are widget-local pixels. Nothing is sent while no mouse hook is installed.
    if (m_runtime.onMouse)
        m_runtime.onMouse(message, int(event->position().x()), int(event->position().y()));
}

void SimScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The rectangle is refreshed before the button-down, so the editor maps this press against
        // where the widget is now.
        PublishClientRect();
        Forward(platform::kWmLButtonDown, event);
    }
}

void SimScreen::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        Forward(platform::kWmMouseMove, event);
}

void SimScreen::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Forward(platform::kWmLButtonUp, event);
}

void SimScreen::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    PublishClientRect();
}

void SimScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PublishClientRect();
}

} // namespace tovix::runtimesim
