/*
 * Implements the shared tool window. The constructor sizes the window, restores its stored
 * placement and only then registers it. Every way of closing (close button, Escape, application
 * end) ends in closeEvent or storePlacementIfWanted, so the placement gets written.
 * StoredNormalRect decodes just enough of a saved geometry record to judge its size before
 * restoreGeometry applies it.
 */
#include "shell/base/ToolWindow.h"

#include "core/Settings.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/ToolWindows.h"

#include <QCloseEvent>
#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>

namespace tovix::shell {
namespace {

constexpr int kLeastStoredSide = 100; // a stored rectangle must be larger in both directions

} // namespace

std::optional<QRect> StoredNormalRect(const QByteArray &record)
{
    // The toolkit's record: magic, version, frame rectangle, normal rectangle, ...
    QDataStream stream(record);
    // The fixed stream version decides how the record's integers and rectangles are decoded.
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    QRect normal;
    stream >> magic >> major >> minor >> frame >> normal;
    if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB || major < 1)
        return std::nullopt;
    return normal;
}

ToolWindow::ToolWindow(ShellSettings &settings, ToolWindows &registry, ToolWindowSetup setup)
    : QDialog(nullptr, Qt::Window), m_settings(settings), m_setup(std::move(setup))
{
    setObjectName(m_setup.name);
    if (!m_setup.hideOnClose)
        setAttribute(Qt::WA_DeleteOnClose);
    resize(m_setup.defaultSize);
    // Restoring comes after the default resize, so a missing or rejected record leaves the default
    // size; registration comes last.
    restorePlacement();
    registry.add(this);
}

QString ToolWindow::placementEntry() const
{
    return QStringLiteral("WindowState.") + m_setup.name;
}

void ToolWindow::restorePlacement()
{
    if (isVisible() || !m_settings.number(core::setting::kSaveWindowStates))
        return;
    const QByteArray stored =
        m_settings.profile(core::kProfileSection.toString(), placementEntry()).toByteArray();
    if (stored.isEmpty())
        return;
    // The move and resize happen before the record is checked, so a record rejected below still
    // leaves the window at the primary screen's top-left with its default size.
    const QScreen *screen = QGuiApplication::primaryScreen();
    move(screen ? screen->geometry().topLeft() : QPoint(0, 0));
    resize(m_setup.defaultSize);
    const std::optional<QRect> normal = StoredNormalRect(stored);
    if (!normal)
        return; // not a record of ours: keep the default place
    // The test is strict: a normal rectangle of 100 x 300 is rejected because its width is not
    // above 100.
    if (m_setup.checkStoredSize &&
        (normal->width() <= kLeastStoredSide || normal->height() <= kLeastStoredSide))
        return;
    restoreGeometry(stored);
}

void ToolWindow::storePlacement()
{
    m_settings.writeProfile(core::kProfileSection.toString(), placementEntry(), saveGeometry());
}

void ToolWindow::storePlacementIfWanted()
{
    if (m_setup.storeAlways || m_settings.number(core::setting::kSaveWindowStates))
        storePlacement();
}

void ToolWindow::showAndRaise()
{
    showNormal();
    raise();
    activateWindow();
}

void ToolWindow::closeWithApplication()
{
    if (isVisible())
        close();
    else
        storePlacementIfWanted();
}

void ToolWindow::closeEvent(QCloseEvent *event)
{
    storePlacementIfWanted();
    if (m_setup.hideOnClose) {
        hide();
        event->ignore(); // the window lives on until its owner replaces it
        return;
    }
    // find() skips a window marked closed, so showSingle makes a new one instead of showing one
    // that is about to be destroyed.
    m_closed = true;
    event->accept(); // hidden now, destroyed by the event loop
}

void ToolWindow::reject()
{
    // Going through close() makes Escape reach closeEvent and store the placement as the close
    // button does.
    close();
}

} // namespace tovix::shell
