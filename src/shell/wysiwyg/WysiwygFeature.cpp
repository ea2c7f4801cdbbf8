#include "shell/wysiwyg/WysiwygFeature.h"

#include "core/Settings.h"
#include "core/SettingsDefaults.h"
#include "core/UiText.h"
#include "hostlink/HostLink.h"
#include "hostlink/LinkBlock.h"
#include "hostlink/WysiwygWindow.h"
#include "shell/base/EditModes.h"
#include "shell/base/IconChooser.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/StatusSink.h"
#include "shell/check/DialogSyntaxcheck.h" // completes SyntaxCheckCommand.h
#include "shell/check/SyntaxCheckCommand.h"
#include "shell/documents/DocumentManager.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/MainFrame.h"
#include "shell/wysiwyg/WysiwygGuiSide.h"
#include "shell/wysiwyg/WysiwygOverlay.h"

#include <QThread>

namespace tovix::shell {
namespace {

// "MsgGuideWysiwygRequest" codes (lParam) of the editor's commands to the runtime.
constexpr qint64 kModeOnOff = 1;
constexpr qint64 kInsertMode = 11;

constexpr unsigned long kPauseAfterOffMs = 200;

} // namespace

WysiwygFeature::WysiwygFeature(const FeatureContext &context, RuntimeCommands &runtime,
                               SyntaxCheckCommand &check, EditModes &modes, IconChooser &icons)
    : QObject(&context.window), m_context(context), m_runtime(runtime), m_check(check),
      m_modes(modes), m_views(context.documents)
{
    m_context.commands.setHandler(cmd::Wysiwyg, [this] { ToggleCommand(); });
    // The syntax check is refused while the runtime's edits own the views.
    m_context.commands.setHandler(cmd::CheckSyntax, [this] {
        if (m_on) {
            ReportSyntaxStatus(m_context.status, StatusKind::RefusedInWysiwyg);
            return;
        }
        if (EditorView *v = m_context.documents.activeView())
            m_check.checkView(*v);
    });
    m_context.commands.setHandler(cmd::WysiwygDebugMode, [this] {
        m_context.commands.setChecked(cmd::WysiwygDebugMode, m_log.toggle());
        if (WysiwygDiagnostics *w = m_log.window()) {
            connect(w, &QObject::destroyed, this,
                    [this] { m_context.commands.setChecked(cmd::WysiwygDebugMode, false); });
        }
    });
    m_runtime.setWysiwygSwitch(this);
    if (WysiwygOverlay::available())
        m_overlay = std::make_unique<WysiwygOverlay>();
    WysiwygGuiSide::Parts parts{m_views, m_context.status, m_log};
    parts.overlay = m_overlay.get();
    parts.openScript = [this](const QString &path) {
        return m_runtime.OpenScriptFromRuntime(path);
    };
    // Request 11: the picker opens in its choose mode on this (the GUI) thread.
    parts.chooseIcon = [&icons](platform::WindowHandle target) { icons.ChooseIcon(target); };
    parts.runtimeEndedMode = [this] { EndedByRuntime(); };
    parts.clientArea = [this] { return runtimeClientArea(); };
    m_guiSide = std::make_unique<WysiwygGuiSide>(std::move(parts));
    connect(&m_context.documents, &DocumentManager::activeViewChanged, this,
            &WysiwygFeature::onViewShown);
}

// Both go with the main window, the runtime commands first. The message window's thread
// ends before the GUI side it calls goes.
WysiwygFeature::~WysiwygFeature()
{
    m_messageWindow.reset();
    // The command table may be gone already: the closing window must not reach it.
    if (WysiwygDiagnostics *w = m_log.window())
        w->disconnect(this);
    m_log.close();
}

bool WysiwygFeature::ensureMessageWindow()
{
    if (!m_messageWindow)
        m_messageWindow = std::make_unique<hostlink::WysiwygWindow>(*m_guiSide);
    const int timeout = int(m_context.settings.number(core::setting::kLinkSendTimeout));
    m_messageWindow->SetRuntimeTimeout(timeout > 0 ? timeout
                                                   : core::setting_default::kLinkSendTimeoutMs);
    return m_messageWindow->EnsureRunning();
}

QRect WysiwygFeature::runtimeClientArea() const
{
    hostlink::HostLink *link = m_runtime.link();
    hostlink::LinkBlock *block = link ? link->Block() : nullptr;
    if (!block)
        return {};
    const hostlink::BlockRect r = block->clientRect();
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

qint64 WysiwygFeature::sendToRuntime(qint64 wParam, qint64 lParam)
{
    hostlink::HostLink *link = m_runtime.link();
    return link ? link->SendWysiwyg(platform::WParam(wParam), lParam) : 0;
}

void WysiwygFeature::setFlag(bool on)
{
    m_on = on;
    m_modes.setWysiwyg(on);
    m_context.commands.setChecked(cmd::Wysiwyg, on);
    if (auto *frame = qobject_cast<MainFrame *>(&m_context.window))
        frame->keepSyntaxMessageOnEdits(on);
}

void WysiwygFeature::leaveMode()
{
    m_views.setAllReadOnly(false);
    m_log.close();
    if (m_overlay)
        m_overlay->clear();
    setFlag(false);
    emit switched(false);
}

void WysiwygFeature::onViewShown(EditorView *view)
{
    // A script opened (or a window added) while the mode is on is read-only too.
    if (view && m_on && !view->isReadOnly())
        WysiwygViews::setReadOnlyLook(*view, true);
}

bool WysiwygFeature::SetWysiwygMode(bool on)
{
    if (!on) {
        sendToRuntime(0, kModeOnOff);
        leaveMode();
        return true;
    }
    if (!m_runtime.link() || !ensureMessageWindow())
        return false;
    if (sendToRuntime(1, kModeOnOff) != 1)
        return false;
    sendToRuntime(m_context.settings.number(core::setting::kWysiwygInsertMode), kInsertMode);
    m_views.setAllReadOnly(true);
    m_messageWindow->Reset(); // fresh undo groups, a new snapshot due
    setFlag(true);
    emit switched(true);
    return true;
}

void WysiwygFeature::ToggleCommand()
{
    if (m_on) {
        m_context.status.ShowSyntaxMessage(core::UiText(u"wysiwyg_deactivated"),
                                           StatusKind::WysiwygMode);
        SetWysiwygMode(false);
        return;
    }
    if (SetWysiwygMode(true)) {
        m_context.status.ShowSyntaxMessage(core::UiText(u"wysiwyg_activated"),
                                           StatusKind::WysiwygMode);
    } else {
        m_context.status.ShowSyntaxMessage(core::UiText(u"wysiwyg_activated_error"),
                                           StatusKind::KeywordNotFound);
        setFlag(false); // the ribbon's check button flipped with the click
    }
}

void WysiwygFeature::EndedByRuntime()
{
    leaveMode(); // the request handling told the runtime already
    // The runtime's own text, not from the table.
    m_context.status.ShowSyntaxMessage(QStringLiteral("Wysiwig mode deactivated"),
                                       StatusKind::WysiwygMode);
}

void WysiwygFeature::switchOff()
{
    SetWysiwygMode(false);
    QThread::msleep(kPauseAfterOffMs); // the runtime redraws its screen without the mode
}

} // namespace tovix::shell
