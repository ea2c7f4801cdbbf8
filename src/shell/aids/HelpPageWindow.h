// The editor's help window for now: a plain top-level page viewer for the HTML manual
// shipped with the editor.
//
// ShowHelpPage replaces an open help window by a new one on the page. The viewer shows
// local pages (the manual) and follows their links; a web address is handed to the default
// browser instead, since this window does not fetch from the network. The full help window
// with an embedded browser replaces this one later.
#pragma once

#include <QTextBrowser>
#include <QUrl>

#include <functional>

namespace tovix::shell {

class HelpPageWindow : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HelpPageWindow(const QUrl &page);

    // The open help window, or null.
    static HelpPageWindow *current();
};

// Shows the page in a new help window (a local file) or through `openInBrowser` (a web
// address). Returns the window, or null when the browser got it.
HelpPageWindow *ShowHelpPage(const QUrl &page,
                             const std::function<void(const QUrl &)> &openInBrowser);

} // namespace tovix::shell
