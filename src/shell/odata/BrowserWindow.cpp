#include "shell/odata/BrowserWindow.h"

#include "odata/EditorHostObject.h"
#include "shell/app/Prompts.h"
#include "shell/odata/BrowserStart.h"

#include <QFile>
#include <QLabel>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace tovix::shell {
namespace {

const QString kHandOverScript = QStringLiteral("tovix-editor-host");

QString handOverSource()
{
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    client.open(QIODevice::ReadOnly);
    return QString::fromUtf8(client.readAll()) + QStringLiteral(R"JS(
(function () {
  if (window.top !== window || typeof qt === "undefined" || !qt.webChannelTransport) return;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    window.editorHost = channel.objects.editorHost;
    window.dispatchEvent(new Event("editorhostready"));
  });
})();
)JS");
}

} // namespace

// Runs the window's decision at the start of every navigation of the main frame.
class GuardedPage : public QWebEnginePage
{
public:
    GuardedPage(QWebEngineProfile *profile, BrowserWindow &window)
        : QWebEnginePage(profile, &window), m_window(window)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame)
            m_window.decide(url);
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
    connect(m_view->page(), &QWebEnginePage::loadFinished, this,
            [this](bool ok) { m_pageShown = m_pageShown || ok; });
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
    delete m_view; // its page goes before the host object and the channel it may use
}

void BrowserWindow::navigate(const QUrl &url)
{
    if (m_view)
        m_view->setUrl(url); // the page decides at the start of the navigation
}

void BrowserWindow::decide(const QUrl &url)
{
    if (mayUseHost(url))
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
    QWebEngineScriptCollection &scripts = page->scripts();
    if (scripts.find(kHandOverScript).isEmpty()) {
        QWebEngineScript script;
        script.setName(kHandOverScript);
        script.setSourceCode(handOverSource());
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        scripts.insert(script);
    }
}

void BrowserWindow::withdraw()
{
    if (!m_view)
        return;
    QWebEnginePage *page = m_view->page();
    for (const QWebEngineScript &script : page->scripts().find(kHandOverScript))
        page->scripts().remove(script);
    page->setWebChannel(nullptr);
    if (m_host) {
        m_channel->deregisterObject(m_host);
        delete m_host.data();
    }
}

} // namespace tovix::shell
