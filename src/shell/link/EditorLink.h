// The editor window's side of the runtime link.
//
// Made once by the application for its main window, before the features that ask the runtime. It
// opens the link (the block is created by whichever side comes first), runs the link's message pump
// on the GUI thread, gives the main frame a link window of its own (the target of the messages the
// runtime sends to the editor) and publishes that window in the block when the frame is
// created and at every activation, for runtimes that read it (2020 Q1 patch 2 on). At the
// end of start-up it switches debugging on, at exit WYSIWYG mode off and debugging off
// again (2024 Q4 patch 1 on). The send time-out and the ANSI code page come from the
// settings before every use of the link.
//
// It also answers the runtime services the application hands to the features: save policy 4
// asks the runtime's ERP-system flag (RuntimeFacts), call descriptions and the names of
// referenced files come from the runtime; runtimeAppeared tells when answers given before
// are stale.
//
// While the link is off (its folder or block belongs to somebody else, the window messaging
// is unavailable) the caption bar says so and why, checked with the runtime every second;
// the text goes away once the link works again. Between the chunks of a list fetch the
// link turns this thread's event loop, so the window stays usable while a runtime is slow
// to hand over a long list.
#pragma once

#include "platform/WindowMessaging.h"
#include "shell/base/RuntimeServices.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>

class QTimer;

namespace tovix::hostlink {
class HostLink;
class QtMessagePump;
} // namespace tovix::hostlink

namespace tovix::language {
class CallDescriber;
class ReferencedFileRuntime;
} // namespace tovix::language

namespace tovix::shell {

class LinkReferencedFiles;
class MainFrame;
class ShellSettings;

class EditorLink : public QObject, public RuntimeFacts
{
    Q_OBJECT
public:
    using Handler = std::function<platform::LResult(const platform::WindowMessage &)>;

    // settings: the send time-out and the code page, read before every use of the link;
    // frame: published to the runtime, its caption bar tells the link's state. Lives as long
    // as the frame; the link outlives it.
    EditorLink(ShellSettings &settings, MainFrame &frame, hostlink::HostLink &link);
    ~EditorLink() override;

    // The link, opened, with the current send time-out and code page.
    hostlink::HostLink &link();
    // Call descriptions and referenced files answered by the runtime through the link.
    language::CallDescriber &callDescriber();
    language::ReferencedFileRuntime &referencedFiles();
    // RuntimeFacts: the running runtime's ERP-system flag.
    std::optional<bool> systemIsNonUnicode() override;
    // The frame's link window (0 when window messaging is unavailable).
    platform::WindowHandle frameWindow() const { return m_frameWindow; }

    // Writes the frame's window to the block (for runtimes new enough to read it).
    void PublishFrame();
    // End of start-up: debugging enabled while a runtime runs.
    void StartUpFinished();
    // Exit: WYSIWYG mode off, debugging flag cleared. Once.
    void ShutDown();

    // What the frame's window answers to a message of the runtime; 0 without a handler.
    void setHandler(std::uint32_t message, Handler handler);

    // Notices a runtime that started (or restarted) since the last look, and shows the
    // link's state on the caption bar; runs every second.
    void CheckRuntime();

signals:
    void runtimeAppeared();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class CallDescriber;
    platform::LResult handle(const platform::WindowMessage &message);

    ShellSettings &m_settings;
    MainFrame &m_frame;
    hostlink::HostLink &m_link;
    std::unique_ptr<hostlink::QtMessagePump> m_pump;
    std::unique_ptr<CallDescriber> m_calls;
    std::unique_ptr<LinkReferencedFiles> m_files;
    std::unordered_map<std::uint32_t, Handler> m_handlers;
    platform::WindowHandle m_frameWindow = 0;
    platform::WindowHandle m_lastRuntime = 0;
    QString m_shownLinkState; // the caption bar's text while it tells the link's state
    QTimer *m_watch = nullptr;
    bool m_shutDown = false;
};

} // namespace tovix::shell
