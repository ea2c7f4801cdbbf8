#include "SimScreen.h"

#include "RuntimeSide.h"

#include <QPainter>
#include <QTimer>

namespace tovix::runtimesim {

namespace {
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 22;
constexpr int kTop = 28;
constexpr int kTitle = 24; // the screen's title line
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
    p.setPen(Qt::black);
    QFont titleFont = p.font();
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.drawText(8, kTop + 14, QString::fromStdString(m_runtime.screenTitle()));
    p.setFont(font());
    for (const auto &e : m_runtime.screenElements()) {
        const QString text = QString::fromStdU16String(e.text);
        const int x = (e.column - 1) * kCellWidth + 8,
                  y = kTop + kTitle + (e.row - 1) * kCellHeight;
        if (e.type == u"B") { // a box: its second pair is the bottom-right cell
            const QRect box(x, y + kCellHeight / 2, std::max(1, e.second2 - e.column) * kCellWidth,
                            std::max(1, e.second1 - e.row) * kCellHeight);
            p.setPen(QColor(90, 110, 140));
            p.drawRect(box);
            p.fillRect(QRect(x + 8, y, int(text.size()) * kCellWidth + 6, kCellHeight - 4),
                       QColor(223, 235, 245));
            p.setPen(Qt::black);
            p.drawText(QRect(x + 10, y, int(text.size()) * kCellWidth + 6, kCellHeight - 4),
                       Qt::AlignVCenter | Qt::AlignLeft, text);
            continue;
        }
        const bool input = e.type == u"F" || e.type == u"I";
        const bool button = e.type == u"P";
        const int cells = input && text.isEmpty() ? std::max(1, int(e.second2)) : int(text.size());
        const QRect box(x, y, std::max(1, cells) * kCellWidth + 6, kCellHeight - 4);
        p.fillRect(box, input ? Qt::white : button ? QColor(200, 212, 228) : QColor(223, 235, 245));
        p.setPen(input || button ? Qt::gray : Qt::transparent);
        p.drawRect(box);
        p.setPen(Qt::black);
        p.drawText(box.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

} // namespace tovix::runtimesim
