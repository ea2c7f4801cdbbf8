/*
 * Connects the debugger model to the editor. The feature serves as the model's runtime side (link
 * block, version, debug requests) and its display side (pane, caption, stop line, breakpoints,
 * icon), both by casting *this. Open and Close switch the pane, the message window that receives
 * the runtime's events, the link block's debugger windows and every view's debug marks together,
 * and m_open gates the debugger commands. While the model holds at a stop, a timer checks whether
 * the runtime still runs.
 */
#include "shell/debugger/DebuggerFeature.h"

#include "core/FilePaths.h"
#include "core/UiText.h"
#include "hostlink/HostLink.h"
#include "shell/aids/ContextMenus.h"
#include "shell/base/EditModes.h"
#include "shell/base/FeatureContext.h"
#include "shell/base/StatusSink.h"
#include "shell/debugger/DebuggerPane.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/DebugMarks.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/DockPanes.h"
#include "shell/frame/IconFactory.h"
#include "shell/link/EditorLink.h"
#include "shell/runtime/RuntimeCommands.h"

#include <QAction>
#include <QDesktopServices>
#include <QDockWidget>
#include <QEvent>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>

#include <chrono>

namespace tovix::shell {
namespace {

// Interval, in milliseconds, between checks of checkRuntimeWhileHeld while the model holds at a
// stop.
constexpr int kHeldWatchMs = 250;

QString qs(const std::u16string &s)
{
    return QString::fromStdU16String(s);
}

// A localized format with "%d" and "%s" (in this order) filled in.
QString formatted(QString format, int number, const QString &text)
{
    // Each placeholder is searched for separately and only its first occurrence is replaced: "%d
    // of %s" with 12 and "a.txt" gives "12 of a.txt"; a placeholder the format lacks is skipped.
    const qsizetype d = format.indexOf(QStringLiteral("%d"));
    if (d >= 0)
        format.replace(d, 2, QString::number(number));
    const qsizetype s = format.indexOf(QStringLiteral("%s"));
    if (s >= 0)
        format.replace(s, 2, text);
    return format;
}

// The pane's close button asks first: a close the debugger refuses keeps the pane.
class CloseFilter : public QObject
{
public:
    CloseFilter(QObject *parent, std::function<bool()> close) : QObject(parent), m_close(close) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true keeps the close from reaching the dock; when the debugger agrees, the
        // event passes on unchanged.
        if (event->type() == QEvent::Close && !m_close()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_close;
};

} // namespace

DebuggerFeature::DebuggerFeature(const FeatureContext &context, EditorLink &link, DockPanes &panes,
                                 EditModes &modes, ContextMenus &menus, RuntimeCommands &runtime)
    : QObject(&context.window), m_context(context), m_link(link), m_panes(panes), m_modes(modes),
      m_runtime(runtime)
{
    // The feature is both interfaces of the model, so the model calls back into the methods below.
    m_model = std::make_unique<hostlink::Debugger>(static_cast<hostlink::DebuggerRuntime &>(*this),
                                                   static_cast<hostlink::DebuggerDisplay &>(*this));
    // Opens a file with the desktop's associated application; SystemOpen forwards to this
    // callable.
    systemOpen = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    connect(&menus, &ContextMenus::watchWanted, this,
            [this](const QString &kind, const QString &name) {
                // Watches asked for from the context menu are taken only while the debugger is
                // open.
                if (m_open)
                    m_model->AddWatchFromVariable(kind.toStdU16String(), name.toStdU16String());
            });
    m_link.setHandler(m_link.link().Messages().editorDebug,
                      [this](const platform::WindowMessage &m) -> platform::LResult {
                          // The runtime asks the main window to open the debugger.
                          if (m.wParam != 0 || m.lParam != 0)
                              return 0;
                          // Any non-zero parameter answers 0. Otherwise the answer is 1 when the
                          // debugger is open or was opened now, and 0 when the runtime check
                          // refused it.
                          return Open() ? 1 : 0;
                      });
    // Views opened while the debugger is open show their marks.
    connect(&m_context.documents, &DocumentManager::activeViewChanged, this,
            [this](EditorView *view) {
                // Only a view whose marks disagree with the open state is changed.
                if (view && view->debugMarks().shown() != m_open)
                    view->debugMarks().setShown(m_open);
            });
    m_heldWatch = new QTimer(this);
    m_heldWatch->setInterval(kHeldWatchMs);
    connect(m_heldWatch, &QTimer::timeout, this, &DebuggerFeature::checkRuntimeWhileHeld);
    installCommands();
    SetDebugImage(hostlink::DebugImage::Closed);
}

DebuggerFeature::~DebuggerFeature()
{
    m_modes.setDebugging(false);
    // The handler captures this, so it is removed before anything else is torn down.
    m_link.setHandler(m_link.link().Messages().editorDebug, nullptr);
    // The window goes: the runtime is told, and one held at a stop is let go.
    if (hostlink::LinkBlock *b = m_open ? Block() : nullptr) {
        b->setDebuggerWindows(0, 0);
        if (m_model->Holding())
            b->setDebugHold(false);
    }
    delete m_pane; // it points at the model
    if (m_window)
        platform::DestroyMessageWindow(m_window);
}

DebuggerPane *DebuggerFeature::pane() const
{
    return m_pane;
}

void DebuggerFeature::StartUp()
{
    if (hostlink::LinkBlock *b = Block())
        hostlink::ClearStaleDebuggerState(*b);
}

void DebuggerFeature::whileOpen(int id, std::function<void()> action)
{
    // The wrapper checks m_open and m_pane at each call, so these commands do nothing while the
    // debugger is closed.
    m_context.commands.setHandler(id, [this, action] {
        if (m_open && m_pane)
            action();
    });
}

void DebuggerFeature::installCommands()
{
    CommandRegistry &c = m_context.commands;
    c.setHandler(cmd::Debug, [this] {
        if (m_open)
            Close();
        else
            Open();
        // The check mark follows m_open after the attempt, so a refused Open or Close leaves it
        // showing the real state.
        m_context.commands.setChecked(cmd::Debug, m_open);
    });
    whileOpen(cmd::StepInto, [this] { m_model->StepInto(); });
    whileOpen(cmd::Step, [this] { m_model->StepOver(); });
    whileOpen(cmd::Continue, [this] { m_model->Continue(); });
    whileOpen(cmd::Break, [this] { m_model->Interrupt(); });
    whileOpen(cmd::Stop, [this] { m_model->StopScript(); });
    whileOpen(cmd::RunFromHere, [this] { m_model->SetNextStatement(); });
    whileOpen(cmd::SetBreakpoint, [this] {
        // The marks get the caret line plus one, the same numbering ActiveCaret reports to the
        // model.
        if (EditorView *v = m_context.documents.activeView())
            v->debugMarks().ToggleBreakpoint(v->caretLine() + 1);
    });
    whileOpen(cmd::DeleteBreakpoints, [this] {
        if (EditorView *v = m_context.documents.activeView())
            v->debugMarks().DeleteBreakpoints();
    });
    whileOpen(cmd::ResetBreakpoints, [this] {
        // Delete Breakpoints clears only the active view; this clears every view of every session.
        for (EditorView *v : allViews())
            v->debugMarks().DeleteBreakpoints();
    });
    whileOpen(cmd::WatchVariable, [this] { watchVariableAtCaret(); });
}

void DebuggerFeature::watchVariableAtCaret()
{
    EditorView *v = m_context.documents.activeView();
    if (!v)
        return;
    int line = 0, index = 0;
    // index is the caret's place within the line; VariableAt looks for a variable at that place in
    // the line's text.
    v->getCursorPosition(&line, &index);
    const QString text = v->lineText(line);
    const auto variable = hostlink::VariableAt(text.toStdU16String(), std::size_t(index));
    if (variable)
        m_model->AddWatchFromVariable(variable->kind, variable->name);
}

bool DebuggerFeature::Open()
{
    // A second Open only shows the pane again, without asking the runtime.
    if (m_open) {
        m_panes.open(PaneKind::Debugger);
        return true;
    }
    // When the runtime check refuses, everything stays closed and the caller gets false.
    if (!m_runtime.RequireRuntime(hostlink::kDebuggerSince, true))
        return false;
    m_dock = m_panes.open(PaneKind::Debugger);
    // The pane is made on the first Open and reused after that; m_dock is taken afresh at every
    // Open.
    if (!m_pane) {
        // The pane keeps its controls at their places; in a narrow or low dock it scrolls,
        // so that every control can still be reached.
        auto *scroll = new QScrollArea(m_dock);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        m_pane = new DebuggerPane(*m_model, scroll);
        scroll->setWidget(m_pane);
        m_dock->setWidget(scroll);
        // The dock's close button goes through Close(), which may refuse.
        m_dock->installEventFilter(new CloseFilter(this, [this] { return Close(); }));
        connect(m_pane, &DebuggerPane::stepInto, this, [this] { m_model->StepInto(); });
        connect(m_pane, &DebuggerPane::stepOver, this, [this] { m_model->StepOver(); });
        connect(m_pane, &DebuggerPane::continueRun, this, [this] { m_model->Continue(); });
        connect(m_pane, &DebuggerPane::interrupt, this, [this] { m_model->Interrupt(); });
        connect(m_pane, &DebuggerPane::stop, this, [this] { m_model->StopScript(); });
    }
    // The message window is also made only once. It passes each runtime event to the model and
    // starts the held-runtime timer whenever the model is left holding.
    if (!m_window)
        m_window = platform::CreateMessageWindow(
            "TovixDebugger", "Debugger", [this](const platform::WindowMessage &m) {
                const platform::LResult r = m_model->OnEvent(m.wParam, m.lParam);
                if (m_model->Holding())
                    m_heldWatch->start();
                return r;
            });
    if (hostlink::LinkBlock *b = Block()) {
        // The pane exists at this point, because it was made above on the first Open.
        b->setDebuggerWindows(m_window, m_pane->variableListWindow());
        b->setDebuggingEnabled(true);
    }
    m_open = true;
    m_modes.setDebugging(true);
    SetDebugImage(hostlink::DebugImage::Open);
    if (QAction *a = m_context.commands.action(cmd::Debug))
        a->setText(core::UiText(u"ribbon_debug"));
    m_context.commands.setChecked(cmd::Debug, true);
    // Every view of every session shows its marks now; views made later follow through
    // activeViewChanged.
    for (EditorView *v : allViews())
        v->debugMarks().setShown(true);
    return true;
}

bool DebuggerFeature::Close()
{
    if (!m_open)
        return true;
    // A refusal keeps the debugger open, and through CloseFilter it also keeps the pane.
    if (!m_runtime.RequireRuntime(hostlink::kDebuggerSince, true))
        return false;
    m_open = false; // before hiding: the pane's own close comes back here
    m_modes.setDebugging(false);
    if (m_dock)
        m_dock->hide();
    // A runtime held at a stop waits for a command that no pane can give any more: let it go.
    if (m_model->Holding())
        m_model->Continue();
    if (hostlink::LinkBlock *b = Block()) {
        b->setDebuggerWindows(0, 0);
        b->setDebuggingEnabled(false);
    }
    // The timer stops with the debugger; it starts again only when a runtime event leaves the
    // model holding.
    m_heldWatch->stop();
    for (EditorView *v : allViews())
        v->debugMarks().setShown(false);
    SetDebugImage(hostlink::DebugImage::Closed);
    m_context.commands.setChecked(cmd::Debug, false);
    return true;
}

void DebuggerFeature::checkRuntimeWhileHeld()
{
    if (!m_model->Holding()) {
        m_heldWatch->stop();
        return;
    }
    // While the runtime still runs, the timer keeps going; only the runtime's loss ends the hold
    // here.
    if (m_link.link().RuntimeRunning())
        return;
    m_heldWatch->stop();
    // The model is told the runtime is gone before the message appears in the caption bar.
    m_model->RuntimeLost();
    m_context.status.ShowSyntaxMessage(core::UiText(u"error_no_tovix"),
                                       StatusKind::KeywordNotFound);
}

QList<EditorView *> DebuggerFeature::allViews() const
{
    QList<EditorView *> views;
    // Views are gathered in session order, and a session with several views adds all of them.
    for (ScriptSession *s : m_context.documents.sessions())
        views.append(s->views());
    return views;
}

EditorView *DebuggerFeature::viewOf(const std::u16string &path) const
{
    // The runtime's path goes through RuntimePath before comparing. Views without a script path
    // never match, and the first matching view is returned.
    const QString wanted = RuntimePath(qs(path));
    for (EditorView *v : allViews()) {
        const QString own = v->debugMarks().scriptPath();
        if (!own.isEmpty() && core::namesSameFile(own, wanted))
            return v;
    }
    return nullptr;
}

EditorView *DebuggerFeature::showScript(const std::u16string &path)
{
    // An empty path, or one the runtime commands fail to open, gives null.
    if (path.empty() || !m_runtime.OpenScriptFromRuntime(qs(path)))
        return nullptr;
    EditorView *view = viewOf(path);
    // Opening the view's own script path again brings that earlier view to the front.
    if (view && view != m_context.documents.activeView()) // opened earlier: shown now
        m_context.documents.OpenDocumentFile(view->debugMarks().scriptPath());
    if (view)
        view->debugMarks().setShown(m_open);
    return view;
}

// --- what the model shows -------------------------------------------------------------

void DebuggerFeature::ShowRuntimeText(const std::u16string &text)
{
    if (m_pane)
        m_pane->ShowRuntimeText(qs(text));
}

void DebuggerFeature::HideStopInfo()
{
    if (m_pane)
        m_pane->ShowStopInfo(QString());
}

void DebuggerFeature::SetCaption(const std::u16string &text)
{
    if (m_dock)
        m_dock->setWindowTitle(qs(text));
}

void DebuggerFeature::ShowStop(const hostlink::DebugStop &stop, bool lineKnown)
{
    const QString path = qs(stop.path);
    if (m_pane)
        m_pane->ShowStopInfo(core::UiText(u"line") + QStringLiteral(" %1: ").arg(stop.line) + path);
    if (EditorView *view = showScript(stop.path))
        view->debugMarks().setDebugLine(lineKnown ? stop.line : 0, lineKnown);
    SetCaption(formatted(core::UiText(u"debug_progressinfo"), stop.line, path).toStdU16String());
}

void DebuggerFeature::ShowScriptAt(const hostlink::DebugStop &where)
{
    // A line of 0 or below only shows the script.
    if (EditorView *view = showScript(where.path); view && where.line > 0)
        view->GotoLine(where.line);
}

void DebuggerFeature::ClearDebugLines()
{
    for (EditorView *v : allViews())
        v->debugMarks().clearDebugLine();
}

bool DebuggerFeature::HasBreakpoint(const hostlink::DebugStop &where)
{
    const QString wanted = RuntimePath(qs(where.path));
    for (EditorView *v : allViews()) {
        DebugMarks &marks = v->debugMarks();
        // Any view of the same file with an active breakpoint on that line counts, not only the
        // active view.
        if (marks.hasActiveBreakpoint(where.line) &&
            core::namesSameFile(marks.scriptPath(), wanted))
            return true;
    }
    return false;
}

void DebuggerFeature::MarkLineText(const hostlink::DebugStop &where, const std::u16string &text)
{
    if (EditorView *view = viewOf(where.path))
        view->debugMarks().addRuntimeText(where.line, qs(text));
}

void DebuggerFeature::BringMainWindowToFront()
{
    QWidget &frame = m_context.window;
    // A minimized main window is restored before it is raised and activated.
    if (frame.isMinimized())
        frame.showNormal();
    frame.raise();
    frame.activateWindow();
}

void DebuggerFeature::SetDebugImage(hostlink::DebugImage image)
{
    QAction *a = m_context.commands.action(cmd::Debug);
    if (!a)
        return;
    // Running and Open have icons of their own; every other image, Closed included, uses the plain
    // debug icon.
    const char *icon = image == hostlink::DebugImage::Open      ? "debugopen"
                       : image == hostlink::DebugImage::Running ? "debugrunning"
                                                                : "debug";
    a->setIcon(commandIcon(icon));
    // The current image is also kept, as an int, in the action's "debugImage" property.
    a->setProperty("debugImage", int(image));
}

void DebuggerFeature::WatchChanged(int slot)
{
    if (m_pane)
        m_pane->ShowWatch(slot);
}

void DebuggerFeature::BeginVariableRefresh()
{
    if (m_pane)
        m_pane->BeginVariableRefresh();
}

platform::WindowHandle DebuggerFeature::VariableList()
{
    // 0 stands for no window while the pane has not been made.
    return m_pane ? m_pane->variableListWindow() : 0;
}

void DebuggerFeature::EndVariableRefresh()
{
    if (m_pane)
        m_pane->EndVariableRefresh();
}

bool DebuggerFeature::ActiveCaret(hostlink::DebugStop &caret)
{
    EditorView *v = m_context.documents.activeView();
    if (!v)
        return false;
    // The path is the script path as the view's marks hold it, and the line is caretLine() plus
    // one, matching Set Breakpoint.
    caret.path = v->debugMarks().scriptPath().toStdU16String();
    caret.line = v->caretLine() + 1;
    return true;
}

bool DebuggerFeature::SameScript(const std::u16string &runtimePath, const std::u16string &viewPath)
{
    // An empty view path never matches any runtime path.
    return !viewPath.empty() && core::namesSameFile(qs(viewPath), RuntimePath(qs(runtimePath)));
}

void DebuggerFeature::SystemOpen(const std::u16string &path)
{
    systemOpen(qs(path));
}

std::int64_t DebuggerFeature::NowMs()
{
    // The steady clock never goes backwards, so the difference of two values is an interval; a
    // single value is no time of day.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// --- the runtime ----------------------------------------------------------------------

hostlink::LinkBlock *DebuggerFeature::Block()
{
    return m_link.link().Block();
}

hostlink::RuntimeVersionNumber DebuggerFeature::Version()
{
    return m_link.link().RuntimeVersion();
}

std::optional<platform::LResult> DebuggerFeature::Send(hostlink::DebugRequest request,
                                                       platform::LParam arg)
{
    hostlink::HostLink &l = m_link.link();
    // A request to a runtime that is not running is not sent. nullopt also covers a send whose
    // status is not Ok, so any value returned is a real answer.
    if (!l.RuntimeRunning())
        return std::nullopt;
    // The request's number goes as the wParam and arg as the lParam.
    const platform::LResult r = l.SendDebug(platform::WParam(int(request)), arg);
    if (l.LastSendStatus() != platform::SendStatus::Ok)
        return std::nullopt;
    return r;
}

} // namespace tovix::shell
