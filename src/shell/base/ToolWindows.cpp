/*
 * Keeps guarded pointers to the registered windows. windows() drops the destroyed ones and every
 * other method works on that snapshot, so a destroyed window never needs to be unregistered.
 */
#include "shell/base/ToolWindows.h"

#include "shell/base/ToolWindow.h"

#include <QWidget>

namespace tovix::shell {

ToolWindows::ToolWindows(QObject *parent) : QObject(parent) {}

void ToolWindows::add(QWidget *window)
{
    // Null and already registered windows are ignored, so a window is listed at most once.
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
        // Visibility must be read before the flag changes, because the change hides the window.
        const bool visible = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (visible)
            w->show(); // changing the flag hides a visible window
    }
}

void ToolWindows::closeAll()
{
    for (QWidget *w : windows()) {
        if (auto *tool = qobject_cast<ToolWindow *>(w))
            tool->closeWithApplication();
        else
            w->close();
        // A window that refuses to close must still not keep the application alive.
        if (w && w->isVisible())
            w->hide();
    }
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

ToolWindow *ToolWindows::find(const QString &name) const
{
    for (QWidget *w : windows()) {
        auto *tool = qobject_cast<ToolWindow *>(w);
        // Closed windows waiting to be destroyed are skipped, and the first living match wins.
        if (tool && !tool->isClosed() && tool->setup().name == name)
            return tool;
    }
    return nullptr;
}

void ToolWindows::showWindow(ToolWindow *window)
{
    if (window)
        window->showAndRaise();
}

} // namespace tovix::shell
