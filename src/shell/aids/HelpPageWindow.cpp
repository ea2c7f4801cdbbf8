/*
 * Keeps at most one help page window open, tracked in a function-local QPointer that turns null
 * when the window closes and deletes itself on close.
 */
#include "shell/aids/HelpPageWindow.h"

#include <QPointer>

namespace tovix::shell {

namespace {

QPointer<HelpPageWindow> &openWindow()
{
    static QPointer<HelpPageWindow> window;
    return window;
}

} // namespace

HelpPageWindow::HelpPageWindow(const QUrl &page)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Help for Tovix Script Editor Pro"));
    setOpenLinks(true);
    setOpenExternalLinks(true); // web links of a manual page go to the default browser
    resize(1040, 760);
    setSource(page);
}

HelpPageWindow *HelpPageWindow::current()
{
    return openWindow().data();
}

HelpPageWindow *ShowHelpPage(const QUrl &page,
                             const std::function<void(const QUrl &)> &openInBrowser)
{
    // A web address goes to the browser callback and no window is made.
    if (!page.isLocalFile()) {
        openInBrowser(page);
        return nullptr;
    }
    // The previous window is deleted before the new one is made; the QPointer is null once a
    // window has closed, and deleting null does nothing.
    delete openWindow().data();
    auto *window = new HelpPageWindow(page);
    openWindow() = window;
    window->show();
    return window;
}

} // namespace tovix::shell
