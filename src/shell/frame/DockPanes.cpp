/*
 * Creates the main window's three dock panes on first use and keeps their layout in the profile.
 * open builds a pane from its row in kPanes and its profile section, docks or floats it as stored,
 * and on later calls only shows and raises it. saveStates writes back every pane created in this
 * session. m_panes is indexed by PaneKind, so the rows of kPanes must stay in the enum's order.
 * paneOpened fires on every open, first or not, so content can be attached to the pane.
 */
#include "shell/frame/DockPanes.h"

#include "shell/base/ShellSettings.h"

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>

#include <algorithm>

namespace tovix::shell {
namespace {

// One row per pane: the dock title, the profile section (also used as the object name), and the
// default width and height used when the profile holds none.
struct PaneInfo
{
    int id;
    const char *title;
    const char *section;
    int width;
    int height;
};

constexpr PaneInfo kPanes[] = {
    {591, "Debugger", "DebuggerPaneState", 850, 670},
    {590, "Tovix Trace", "TovixTracePaneState", 300, 200},
    {589, "InputScript Trace", "ScriptTracePaneState", 300, 200},
};

// Keeps a stored left, top or bottom area as it is; right, a missing entry and any other value all
// map to the right area.
Qt::DockWidgetArea areaFromProfile(int value)
{
    switch (value) {
    case Qt::LeftDockWidgetArea:
    case Qt::TopDockWidgetArea:
    case Qt::BottomDockWidgetArea:
        return Qt::DockWidgetArea(value);
    default:
        return Qt::RightDockWidgetArea;
    }
}

} // namespace

DockPanes::DockPanes(QMainWindow &frame, ShellSettings &settings)
    : QObject(&frame), m_frame(frame), m_settings(settings)
{}

QString DockPanes::sectionOf(PaneKind kind)
{
    return QString::fromLatin1(kPanes[int(kind)].section);
}

QDockWidget *DockPanes::open(PaneKind kind)
{
    QDockWidget *&pane = m_panes[int(kind)];
    if (pane) {
        pane->show();
        pane->raise();
        emit paneOpened(kind, pane);
        return pane;
    }
    const PaneInfo &info = kPanes[int(kind)];
    const QString section = sectionOf(kind);
    auto value = [&](const char *entry, int fallback) {
        return m_settings.profile(section, QString::fromLatin1(entry), fallback).toInt();
    };
    pane = new QDockWidget(QString::fromLatin1(info.title), &m_frame);
    pane->setObjectName(section);
    pane->setAllowedAreas(Qt::AllDockWidgetAreas);
    auto *body = new QLabel(&m_frame);
    body->setMinimumSize(80, 60);
    pane->setWidget(body);
    // Without a stored size the pane takes its default, at most a third of the window, so
    // that the scripts keep most of it.
    const int storedWidth = value("WindowWidth", -1);
    const int storedHeight = value("WindowHeight", -1);
    // Example: a 1200x800 window with no stored size gives the debugger min(850, 400) by min(670,
    // 266), that is 400 by 266. A stored value above zero is used unchanged.
    const QSize size(
        storedWidth > 0 ? storedWidth : std::min(info.width, std::max(1, m_frame.width() / 3)),
        storedHeight > 0 ? storedHeight : std::min(info.height, std::max(1, m_frame.height() / 3)));

    const Qt::DockWidgetArea area =
        areaFromProfile(value("DockingAlignment", Qt::RightDockWidgetArea));
    m_frame.addDockWidget(area, pane);
    if (value("DockingStatus", 0) == 1) {
        pane->setFloating(true);
        // Right and Bottom are stored one past the edge, hence the minus one: the defaults
        // 100..400 give a rectangle 300 wide.
        const QRect r(QPoint(value("Left", 100), value("Top", 100)),
                      QPoint(value("Right", 400) - 1, value("Bottom", 300) - 1));
        pane->setGeometry(r);
    } else {
        // A top or bottom dock is sized by its height along the vertical orientation, a left or
        // right one by its width.
        const bool horizontal = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
        m_frame.resizeDocks({pane}, {horizontal ? size.height() : size.width()},
                            horizontal ? Qt::Vertical : Qt::Horizontal);
    }
    pane->show();
    emit paneOpened(kind, pane);
    return pane;
}

void DockPanes::saveStates()
{
    for (int i = 0; i < 3; ++i) {
        QDockWidget *pane = m_panes[i];
        if (!pane)
            continue;
        const QString section = sectionOf(PaneKind(i));
        const QRect r = pane->geometry();
        const QRect onScreen(pane->mapToGlobal(QPoint(0, 0)), r.size());
        // A floating pane keeps its own geometry. For a docked one the top-left corner is taken in
        // global coordinates, so the stored rectangle is where the pane sat on screen.
        const QRect stored = pane->isFloating() ? r : onScreen;
        m_settings.writeProfile(section, QStringLiteral("DockingStatus"),
                                pane->isFloating() ? 1 : 0);
        // Qt panes have no auto-hide state.
        m_settings.writeProfile(section, QStringLiteral("AutoHideStatus"), 0);
        m_settings.writeProfile(section, QStringLiteral("DockingAlignment"),
                                int(m_frame.dockWidgetArea(pane)));
        m_settings.writeProfile(section, QStringLiteral("Left"), stored.left());
        m_settings.writeProfile(section, QStringLiteral("Top"), stored.top());
        m_settings.writeProfile(section, QStringLiteral("Right"), stored.right() + 1);
        m_settings.writeProfile(section, QStringLiteral("Bottom"), stored.bottom() + 1);
        m_settings.writeProfile(section, QStringLiteral("WindowWidth"), r.width());
        m_settings.writeProfile(section, QStringLiteral("WindowHeight"), r.height());
    }
}

} // namespace tovix::shell
