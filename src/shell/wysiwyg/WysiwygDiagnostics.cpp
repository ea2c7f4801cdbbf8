/*
 * A debug window with a small property grid (scroll position and number of selected elements) and
 * a read-only log with time stamps. WysiwygLog opens and closes that window and forwards updates
 * to it. It keeps an open flag, read with load(), that every forwarded call checks first. The work
 * then runs directly on the log object's thread or is queued to it, and is dropped if the window
 * is gone by then. The window deletes itself when closed, and its destroyed signal clears the
 * flag.
 */
#include "shell/wysiwyg/WysiwygDiagnostics.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QThread>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tovix::shell {
namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 480;

} // namespace

// Qt::Window makes this a top-level window even when it has a parent.
WysiwygDiagnostics::WysiwygDiagnostics(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("WYSIWYG Debuginfo"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_grid = new QTreeWidget(this);
    m_grid->setColumnCount(2);
    m_grid->setHeaderHidden(true);
    m_grid->setRootIsDecorated(false);
    auto *group = new QTreeWidgetItem(m_grid, {QStringLiteral("WYSIWYG Debuginfo")});
    m_scroll = new QTreeWidgetItem(group, {QStringLiteral("Scrollbar position"), QString()});
    m_selected = new QTreeWidgetItem(group, {QStringLiteral("# of selected elements"), QString()});
    m_grid->expandAll();
    m_grid->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_grid->setMaximumHeight(90);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_log, 1);

    resize(kWidth, kHeight);
    // At the top-right corner of the work area.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry();
        // right() is inclusive, so for a work area spanning x 0 to 1919 the window starts at 1500
        // and its last pixel is 1919.
        move(work.right() - kWidth + 1, work.top());
    }
}

QString WysiwygDiagnostics::stamped(const QString &line, const QTime &time)
{
    // For example, "start" logged at 09:05 becomes "09:05  start".
    return time.toString(QStringLiteral("HH:mm")) + QStringLiteral("  ") + line;
}

void WysiwygDiagnostics::log(const QString &line)
{
    // Appended after a line break, as one block of the text.
    m_log->appendPlainText(stamped(line, QTime::currentTime()));
}

void WysiwygDiagnostics::setScrollPosition(int horizontal, int vertical)
{
    m_scroll->setText(1, QStringLiteral("%1, %2").arg(horizontal).arg(vertical));
}

void WysiwygDiagnostics::setSelectedCount(int count)
{
    m_selected->setText(1, QString::number(count));
}

QString WysiwygDiagnostics::logText() const
{
    return m_log->toPlainText();
}

// Looks up a row by its label text, such as "Scrollbar position"; an unknown name gives an empty
// string.
QString WysiwygDiagnostics::property(const QString &name) const
{
    for (QTreeWidgetItem *item : {m_scroll, m_selected}) {
        if (item->text(0) == name)
            return item->text(1);
    }
    return {};
}

WysiwygLog::~WysiwygLog()
{
    close();
}

bool WysiwygLog::toggle()
{
    // Returns true when the window was opened and false when it was closed.
    if (m_window) {
        close();
        return false;
    }
    // The window has no parent, so only close() or its own close deletes it.
    m_window = new WysiwygDiagnostics(nullptr);
    connect(m_window, &QObject::destroyed, this, [this] { m_open = false; });
    m_open = true;
    m_window->showNormal();
    return true;
}

void WysiwygLog::close()
{
    // The flag is cleared before the delete, so later calls stop queueing work at once.
    m_open = false;
    delete m_window.data();
}

void WysiwygLog::onGui(std::function<void(WysiwygDiagnostics &)> f)
{
    // The cheap check first avoids queueing work while no window is open.
    if (!m_open.load())
        return;
    // The window is checked again when the work runs, because it may have closed after the work
    // was queued.
    auto run = [this, f = std::move(f)] {
        if (m_window)
            f(*m_window);
    };
    if (QThread::currentThread() == thread())
        run();
    else
        QMetaObject::invokeMethod(this, run, Qt::QueuedConnection);
}

void WysiwygLog::log(const QString &line)
{
    onGui([line](WysiwygDiagnostics &w) { w.log(line); });
}

void WysiwygLog::setScrollPosition(int horizontal, int vertical)
{
    onGui([=](WysiwygDiagnostics &w) { w.setScrollPosition(horizontal, vertical); });
}

void WysiwygLog::setSelectedCount(int count)
{
    onGui([=](WysiwygDiagnostics &w) { w.setSelectedCount(count); });
}

} // namespace tovix::shell
