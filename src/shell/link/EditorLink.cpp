/*
 * EditorLink holds the runtime link for the main frame. The constructor makes the message pump and
 * a message window whose messages go to the handler map, builds the call-description and
 * referenced-file services on top of link(), publishes the frame, watches frame activation and
 * starts a one-second runtime check. link() is the single way in: it applies the current send
 * time-out and code page and opens the link before every use. CheckRuntime emits runtimeAppeared
 * for a new runtime window and keeps the caption bar in step with the link's state; ShutDown acts
 * only once.
 */
#include "shell/link/EditorLink.h"

#include "core/Settings.h"
#include "core/SettingsDefaults.h"
#include "core/UiText.h"
#include "hostlink/HostLink.h"
#include "hostlink/HostLinkCallDescriber.h"
#include "hostlink/QtMessagePump.h"
#include "language/CallDescriber.h"
#include "shell/base/ShellSettings.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/MainFrame.h"
#include "shell/link/LinkReferencedFiles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace tovix::shell {
namespace {

constexpr const char *kFrameWindowClass = "TovixEditorFrame";
constexpr const char *kFrameWindowTitle = "Tovix Script Editor Pro";
constexpr int kRuntimeCheckMs = 1000;

} // namespace

// Call descriptions through the link, with the settings applied before each question.
class EditorLink::CallDescriber final : public language::CallDescriber
{
public:
    explicit CallDescriber(EditorLink &owner) : m_owner(owner) {}
    language::CallDescription DescribeCall(const QString &callText) override
    {
        // A describer is built for each question over link(), so every description uses the
        // current settings.
        return hostlink::HostLinkCallDescriber(m_owner.link()).DescribeCall(callText);
    }

private:
    EditorLink &m_owner;
};

EditorLink::EditorLink(ShellSettings &settings, MainFrame &frame, hostlink::HostLink &link)
    : m_settings(settings), m_frame(frame), m_link(link)
{
    m_pump = std::make_unique<hostlink::QtMessagePump>();
    m_frameWindow = platform::CreateMessageWindow(
        kFrameWindowClass, kFrameWindowTitle,
        [this](const platform::WindowMessage &m) { return handle(m); });

    m_calls = std::make_unique<CallDescriber>(*this);
    // The lambda goes through link() rather than the raw link, so settings are applied again on
    // each use.
    m_files = std::make_unique<LinkReferencedFiles>(
        [this]() -> hostlink::HostLink & { return this->link(); });

    PublishFrame();
    m_frame.installEventFilter(this);
    // The yield only turns the event loop; the destructor resets it to empty.
    m_link.SetFetchYield([] { QCoreApplication::processEvents(); });
    // One check right away, so the caption bar shows the link's state before the first tick.
    CheckRuntime();
    m_watch = new QTimer(this);
    m_watch->setInterval(kRuntimeCheckMs);
    connect(m_watch, &QTimer::timeout, this, &EditorLink::CheckRuntime);
    m_watch->start();
}

EditorLink::~EditorLink()
{
    m_link.SetFetchYield({});
    if (m_frameWindow)
        platform::DestroyMessageWindow(m_frameWindow);
}

hostlink::HostLink &EditorLink::link()
{
    const int timeout = m_settings.number(core::setting::kLinkSendTimeout);
    // A setting of zero or less falls back to the default time-out.
    m_link.SetSendTimeout(timeout > 0 ? timeout : core::setting_default::kLinkSendTimeoutMs);
    m_link.SetCodePage(m_settings.ansiCodePage());
    m_link.Open();
    return m_link;
}

language::CallDescriber &EditorLink::callDescriber()
{
    return *m_calls;
}

language::ReferencedFileRuntime &EditorLink::referencedFiles()
{
    return *m_files;
}

std::optional<bool> EditorLink::systemIsNonUnicode()
{
    hostlink::HostLink &l = link();
    if (!l.RuntimeRunning())
        return std::nullopt;
    return l.RuntimeWantsAnsiFiles();
}

void EditorLink::PublishFrame()
{
    if (m_frameWindow)
        link().PublishEditorWindow(m_frameWindow);
}

void EditorLink::StartUpFinished()
{
    link().EnableDebuggingAtStart();
}

void EditorLink::ShutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // Stopping the timer keeps CheckRuntime from opening the link again after the shutdown.
    m_watch->stop();
    link().ShutDown();
}

void EditorLink::setHandler(std::uint32_t message, Handler handler)
{
    m_handlers[message] = std::move(handler);
}

void EditorLink::CheckRuntime()
{
    hostlink::HostLink &l = link();
    // A window handle of 0 stands for "no runtime".
    const platform::WindowHandle runtime = l.RuntimeRunning() ? l.RuntimeWindow() : 0;
    // From 0 to H counts as appeared; H to H does not; H to 0 does not, but is remembered, so a
    // later H counts again.
    const bool appeared = runtime != 0 && runtime != m_lastRuntime;
    m_lastRuntime = runtime;
    if (appeared) {
        // Answers given while no runtime (or another one) was there are stale.
        emit runtimeAppeared();
    }

    const hostlink::LinkStatus status = l.Status();
    CaptionBar *bar = m_frame.captionBar();
    const QString text =
        status.state == hostlink::LinkState::Off
            ? core::UiText(u"runtimelink_off") + QString::fromStdString(status.reason)
            : QString();
    // An unchanged text does nothing; without a bar m_shownLinkState stays as it was, so the next
    // check tries again.
    if (text == m_shownLinkState || !bar)
        return;
    if (!text.isEmpty())
        bar->showMessage(text, StatusKind::KeywordNotFound);
    else if (bar->text() == m_shownLinkState)
        bar->clearMessage(); // only our own text: a later check's outcome stays
    m_shownLinkState = text;
}

bool EditorLink::eventFilter(QObject *watched, QEvent *event)
{
    // Publishing again at every activation keeps the block pointing at this frame's window.
    if (watched == &m_frame && event->type() == QEvent::WindowActivate)
        PublishFrame();
    // The base result is returned, so the activation still reaches the frame.
    return QObject::eventFilter(watched, event);
}

platform::LResult EditorLink::handle(const platform::WindowMessage &message)
{
    const auto it = m_handlers.find(message.message);
    // A message without a handler, or with an empty one, is answered with 0.
    return it != m_handlers.end() && it->second ? it->second(message) : 0;
}

} // namespace tovix::shell
