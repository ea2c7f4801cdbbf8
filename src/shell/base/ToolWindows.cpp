#include "shell/base/ToolWindows.h"

#include <QWidget>

namespace tovix::shell {

ToolWindows::ToolWindows(QObject *parent) : QObject(parent) {}

void ToolWindows::add(QWidget *window)
{
    if (!window || windows().contains(window))
        return;
    m_windows.append(window);
    if (m_alwaysOnTop)
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void ToolWindows::setAlwaysOnTop(bool on)
{
    m_alwaysOnTop = on;
    for (QWidget *w : windows()) {
        const bool visible = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (visible)
            w->show(); // changing the flag hides a visible window
    }
}

void ToolWindows::closeAll()
{
    for (QWidget *w : windows())
        w->close();
}

QList<QWidget *> ToolWindows::windows() const
{
    QList<QWidget *> alive;
    for (const QPointer<QWidget> &w : m_windows) {
        if (w)
            alive.append(w);
    }
    return alive;
}

} // namespace tovix::shell
