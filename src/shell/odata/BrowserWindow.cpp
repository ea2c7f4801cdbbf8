#include "shell/odata/BrowserWindow.h"

#include "odata/EditorHostObject.h"
#include "shell/base/Prompts.h"
#include "shell/odata/BrowserStart.h"

#include <QFile>
#include <QLabel>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <utility>

namespace tovix::shell {
namespace {

// Run in the main frame's document once it has been found allowed. The transport may reach
// the document a moment after this script, so it looks again for a while.
QString handOverSource()
{
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    client.open(QIODevice::ReadOnly);
    return QString::fromUtf8(client.readAll()) + QStringLiteral(R"JS(
(function () {
  var tries = 0;
  (function attach() {
    if (typeof qt === "undefined" || !qt.webChannelTransport) {
      if (++tries < 250) setTimeout(attach, 20);
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      window.editorHost = channel.objects.editorHost;
      window.dispatchEvent(new Event("editorhostready"));
    });
  })();
})();
)JS");
}

QUrl withoutFragment(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment);
}

} // namespace

// Takes the host object from the page at the start of every navigation of the main frame.
class GuardedPage : public QWebEnginePage
{
public:
    GuardedPage(QWebEngineProfile *profile, BrowserWindow &window)
        : QWebEnginePage(profile, &window), m_window(window)
    {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        Q_UNUSED(url);
        if (isMainFrame)
            m_window.revoke();
        return true;
    }

private:
    BrowserWindow &m_window;
};

BrowserWindow::BrowserWindow(ShellSettings &settings, ToolWindows &registry, const QString &title,
                             QSize defaultSize, HostFactory makeHost)
    : ToolWindow(settings, registry, {QStringLiteral("Help"), defaultSize}),
      m_makeHost(std::move(makeHost))
{
    setWindowTitle(title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const BrowserStart start = PrepareBrowserStart();
    if (!start.failure.isEmpty()) {
        // The window stays open without a browser, saying why.
        auto *reason = new QLabel(start.failure, this);
        reason->setWordWrap(true);
        reason->setAlignment(Qt::AlignCenter);
        layout->addWidget(reason);
        showPrompt({this, title, start.failure, PromptIcon::Error});
        return;
    }
    m_view = new QWebEngineView(this);
    m_view->setPage(new GuardedPage(BrowserProfile(start.dataFolder), *this));
    layout->addWidget(m_view);
    m_channel = new QWebChannel(this);
    connect(m_view->page(), &QWebEnginePage::loadStarted, this, &BrowserWindow::revoke);
    connect(m_view->page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_pageShown = m_pageShown || ok;
        if (ok)
            checkShownDocument();
    });
    connect(m_view->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                showPrompt({this, windowTitle(),
                            BrowserFailureText(m_pageShown ? u"webview2_failed_to_init"
                                                           : u"webview2_no_browser_control",
                                               quint32(code)),
                            PromptIcon::Error});
            });
}

BrowserWindow::~BrowserWindow()
{
    // The page goes before the host object and the channel it may use; a check still
    // under way finds no view and does nothing.
    delete std::exchange(m_view, nullptr);
}

void BrowserWindow::navigate(const QUrl &url)
{
    if (m_view)
        m_view->setUrl(url); // the host object follows once the page has loaded
}

void BrowserWindow::revoke()
{
    ++m_navigations;
    if (m_view)
        m_view->page()->setWebChannel(nullptr);
}

void BrowserWindow::checkShownDocument()
{
    const quint64 navigations = m_navigations;
    const QPointer<BrowserWindow> self(this);
    m_view->page()->runJavaScript(
        QStringLiteral("location.href"), QWebEngineScript::ApplicationWorld,
        [self, navigations](const QVariant &href) {
            if (!self || !self->m_view || self->m_navigations != navigations)
                return; // closed, or another navigation has begun: its own load decides
            self->decide(QUrl(href.toString()));
        });
}

void BrowserWindow::decide(const QUrl &documentUrl)
{
    const QUrl shown = m_view->page()->url();
    if (documentUrl.isValid() && withoutFragment(documentUrl) == withoutFragment(shown) &&
        mayUseHost(shown))
        grant();
    else
        withdraw();
}

void BrowserWindow::grant()
{
    if (!m_host) {
        m_host = m_makeHost ? m_makeHost(this) : nullptr;
        if (!m_host)
            return;
        m_channel->registerObject(QStringLiteral("editorHost"), m_host);
    }
    QWebEnginePage *page = m_view->page();
    page->setWebChannel(m_channel);
    page->runJavaScript(handOverSource(), QWebEngineScript::MainWorld);
}

void BrowserWindow::withdraw()
{
    if (!m_view)
        return;
    m_view->page()->setWebChannel(nullptr);
    if (m_host) {
        m_channel->deregisterObject(m_host);
        delete m_host.data();
    }
}

} // namespace tovix::shell
