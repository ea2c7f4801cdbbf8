// One QAction per command of the command table, shared by the ribbon, the menus and the
// keyboard.
//
// Features install their handlers with setHandler(); a command without a handler shows the
// status text that it is not available yet (its feature comes later), never does nothing
// silently and never crashes.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace tovix::shell {

class CommandRegistry : public QObject
{
    Q_OBJECT
public:
    // Actions are created for every command of the table, parented to owner.
    explicit CommandRegistry(QWidget *owner);

    QAction *action(int id) const;
    void setHandler(int id, std::function<void()> handler);
    bool hasHandler(int id) const { return m_handlers.contains(id); }
    void trigger(int id);
    void setChecked(int id, bool checked);
    void setEnabled(int id, bool enabled);

signals:
    // A command without a handler was triggered; text is the status text to show.
    void unavailable(int id, const QString &text);

private:
    QHash<int, QAction *> m_actions;
    QHash<int, std::function<void()>> m_handlers;
};

} // namespace tovix::shell
