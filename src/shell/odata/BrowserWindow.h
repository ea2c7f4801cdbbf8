// What the assistant window and the help window share: a tool window holding the embedded
// browser, and the hand-over of the editor's host object to the page.
//
// The host object goes to a document that is shown, never to one that is only asked for.
// At the start of every navigation of the main frame the channel is taken from the page:
// the document still showing (whose navigation may hang, end in a 204 answer or turn into a
// download, leaving it in place) keeps nothing. When a load has finished well, the window
// asks the document itself for its address, in the program's own script world where the
// page's scripts cannot reach; only when that address is the page's own (QWebEnginePage::url)
// and mayUseHost(address) agrees, and no navigation has started meanwhile, is the host
// object published over the web channel and a script of the program (the channel's client
// and a few lines of ours) run in the main frame: it sets window.editorHost and fires the
// event "editorhostready". Otherwise the host object is released. Frames inside a page never
// get the script, and the browser takes channel messages from the main frame only. The
// navigation itself is never stopped.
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
    void revoke();
    void checkShownDocument();
    void decide(const QUrl &documentUrl);
    void grant();
    void withdraw();

    QWebEngineView *m_view = nullptr;
    QWebChannel *m_channel = nullptr;
    bool m_pageShown = false;  // a page has finished loading at least once
    quint64 m_navigations = 0; // navigations started so far: a check of an older one is void
    HostFactory m_makeHost;
    QPointer<odata::EditorHostObject> m_host;
};

} // namespace tovix::shell
