// What the assistant window and the help window share: a tool window holding the embedded
// browser, and the hand-over of the editor's host object to the page.
//
// At the start of every navigation of the main frame the window asks mayUseHost(url). When
// it may, the page's documents get "editorHost": the host object is published over a web
// channel and a script of the program (the channel's client and four lines of ours) is run
// in the main frame when each document is created; it sets window.editorHost and fires the
// event "editorhostready". When it may not, the channel is taken from the page, the script
// removed and the host object released, so the next document has no editorHost and no
// channel at all. Frames inside a page never get the script. The navigation itself is never
// stopped.
//
// The placement is "WindowState.Help" for both windows, so either opens where one was
// last closed.
#pragma once

#include "odata/EditorHostObject.h"
#include "shell/base/ToolWindow.h"

#include <QPointer>
#include <QUrl>

#include <functional>

class QWebChannel;
class QWebEngineView;

namespace tovix::shell {

class BrowserWindow : public ToolWindow
{
    Q_OBJECT
public:
    using HostFactory = std::function<odata::EditorHostObject *(QObject *parent)>;

    // Without a browser (BrowserStart.h) the window reports why and stays open, empty.
    BrowserWindow(ShellSettings &settings, ToolWindows &registry, const QString &title,
                  QSize defaultSize, HostFactory makeHost);
    ~BrowserWindow() override;

    // The browser, or null when the window could not have one.
    QWebEngineView *view() const { return m_view; }
    // The host object the current page holds, or null.
    odata::EditorHostObject *host() const { return m_host; }
    void navigate(const QUrl &url);

protected:
    // Whether the page at url may use the host object (may also set the title, or report).
    virtual bool mayUseHost(const QUrl &url) = 0;

private:
    friend class GuardedPage;
    void decide(const QUrl &url);
    void grant();
    void withdraw();

    QWebEngineView *m_view = nullptr;
    QWebChannel *m_channel = nullptr;
    bool m_pageShown = false; // a page has finished loading at least once
    HostFactory m_makeHost;
    QPointer<odata::EditorHostObject> m_host;
};

} // namespace tovix::shell
