// The three docking panes of the main window (debugger, runtime trace, InputScript trace):
// created on first opening, their dock side, floating rectangle and size stored in the
// profile when the window closes and restored when they are opened again.
//
// Their contents come from the debugger and trace features; until those exist the panes
// are empty.
#pragma once

#include <QObject>
#include <QRect>

#include <array>

class QDockWidget;
class QMainWindow;

namespace tovix::shell {

class ShellSettings;

enum class PaneKind { Debugger = 0, RuntimeTrace = 1, ScriptTrace = 2 };

class DockPanes : public QObject
{
    Q_OBJECT
public:
    DockPanes(QMainWindow &frame, ShellSettings &settings);

    // Shows the pane, creating it with its stored state first.
    QDockWidget *open(PaneKind kind);
    QDockWidget *pane(PaneKind kind) const { return m_panes[int(kind)]; }
    // Writes the state of every existing pane to its profile section.
    void saveStates();

    static QString sectionOf(PaneKind kind);

signals:
    void paneOpened(PaneKind kind, QDockWidget *pane);

private:
    QMainWindow &m_frame;
    ShellSettings &m_settings;
    std::array<QDockWidget *, 3> m_panes{};
};

} // namespace tovix::shell
