#include "SimScreen.h"

#include "RuntimeSide.h"

#include <QPainter>
#include <QTimer>

namespace tovix::runtimesim {

namespace {
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 22;
constexpr int kTop = 28;
} // namespace

SimScreen::SimScreen(RuntimeSide &runtime, QWidget *parent) : QWidget(parent), m_runtime(runtime)
{
    setWindowTitle(
        QString::fromStdString("Simulated SAP screen - " + runtime.scenario().mainTitle));
    resize(900, 600);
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
    for (const auto &e : m_runtime.scenario().screenElements) {
        const QString text = QString::fromStdU16String(e.text);
        const QRect box((e.column - 1) * kCellWidth + 8, kTop + (e.row - 1) * kCellHeight,
                        std::max(1, int(text.size())) * kCellWidth + 6, kCellHeight - 4);
        const bool input = e.type == u"F" || e.type == u"I";
        p.fillRect(box, input ? Qt::white : QColor(223, 235, 245));
        p.setPen(input ? Qt::gray : Qt::transparent);
        p.drawRect(box);
        p.setPen(Qt::black);
        p.drawText(box.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

} // namespace tovix::runtimesim
