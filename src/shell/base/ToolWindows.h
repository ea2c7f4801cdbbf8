// The tool windows of the application: top-level windows (error list, search, screen
// elements, ...) that are created on demand, follow the always-on-top state and close with
// the application. A window is forgotten when it is destroyed.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace tovix::shell {

class ToolWindows : public QObject
{
    Q_OBJECT
public:
    explicit ToolWindows(QObject *parent = nullptr);

    // Registers a window; it takes the current always-on-top state at once.
    void add(QWidget *window);
    bool alwaysOnTop() const { return m_alwaysOnTop; }
    void setAlwaysOnTop(bool on);
    // Closes every registered window (the application is ending); each stores its
    // placement in its own close handling.
    void closeAll();
    QList<QWidget *> windows() const;

private:
    QList<QPointer<QWidget>> m_windows;
    bool m_alwaysOnTop = false;
};

} // namespace tovix::shell
