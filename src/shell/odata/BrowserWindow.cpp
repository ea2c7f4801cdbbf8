#include "shell/odata/BrowserWindow.h"

#include "core/UiText.h"
#include "odata/EditorHostObject.h"
#include "shell/app/Prompts.h"

#include <QFile>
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
    GuardedPage(BrowserWindow &window) : QWebEnginePage(&window), m_window(window) {}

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

BrowserWindow::BrowserWindow(ShellSettings &settings, ToolWindows &registry, QSize defaultSize,
                             HostFactory makeHost)
    : ToolWindow(settings, registry, {QStringLiteral("Help"), defaultSize}),
      m_makeHost(std::move(makeHost))
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    m_view->setPage(new GuardedPage(*this));
    layout->addWidget(m_view);
    m_channel = new QWebChannel(this);
    connect(m_view->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                showPrompt({this, windowTitle(),
                            core::UiText(u"webview2_failed_to_init")
                                .replace(QStringLiteral("%%08X"), QStringLiteral("%1"))
                                .replace(QStringLiteral("%08X"), QStringLiteral("%1"))
                                .arg(uint(code), 8, 16, QLatin1Char('0'))
                                .toUpper(),
                            PromptIcon::Error});
            });
}

void BrowserWindow::navigate(const QUrl &url)
{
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
