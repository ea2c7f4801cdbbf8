// The tool windows of the application: top-level windows (error list, search, screen
// elements, ...) that are created on demand, follow the always-on-top state and close with
// the application. A window is forgotten when it is destroyed.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace tovix::shell {

class ToolWindow;

class ToolWindows : public QObject
{
    Q_OBJECT
public:
    explicit ToolWindows(QObject *parent = nullptr);

    // Registers a window; it takes the current always-on-top state at once.
    void add(QWidget *window);
    bool alwaysOnTop() const { return m_alwaysOnTop; }
    void setAlwaysOnTop(bool on);
    // The application is ending: every tool window closes (storing its placement as its
    // close handling does) and hidden ones store theirs once more; no window stays shown.
    void closeAll();
    QList<QWidget *> windows() const;
    // The living tool window of that name, or null.
    ToolWindow *find(const QString &name) const;

    // For a window the application keeps once: shows the living one of that name, or makes
    // one with make() (which returns a new W) and shows it.
    template <class W, class Make> W *showSingle(const QString &name, Make make);

private:
    void showWindow(ToolWindow *window);

    QList<QPointer<QWidget>> m_windows;
    bool m_alwaysOnTop = false;
};

template <class W, class Make> W *ToolWindows::showSingle(const QString &name, Make make)
{
    W *window = qobject_cast<W *>(find(name));
    if (!window)
        window = make();
    showWindow(window);
    return window;
}

} // namespace tovix::shell
