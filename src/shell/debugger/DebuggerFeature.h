// The InputScript debugger in the editor window: opening and closing it (command 40123, the
// runtime's request to the main window, the pane's close button), the debugger window the
// runtime sends its events to, the commands of the ribbon, F5/F6/F7 and the view's debugger
// menu, and everything the debugger model shows (pane, script views, ribbon image).
//
// The model (hostlink/Debugger.h) holds the state machine; this class is its display and
// its way to the runtime. Each debugger command acts only while the debugger is open.
// While the runtime is held at a stop, the runtime's liveness is watched: a runtime that
// ends there clears the stop and shows "error_no_tovix"; the pane stays open.
#pragma once

#include "hostlink/Debugger.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QDockWidget;
class QTimer;

namespace tovix::shell {

struct FeatureContext;
class ContextMenus;
class DebuggerPane;
class DockPanes;
class EditModes;
class EditorLink;
class EditorView;
class RuntimeCommands;

class DebuggerFeature : public QObject,
                        private hostlink::DebuggerDisplay,
                        private hostlink::DebuggerRuntime
{
    Q_OBJECT
public:
    // modes: the debugger says there whether it is open; menus: their "watch" entry adds a
    // watch while it is open.
    DebuggerFeature(const FeatureContext &context, EditorLink &link, DockPanes &panes,
                    EditModes &modes, ContextMenus &menus, RuntimeCommands &runtime);
    ~DebuggerFeature() override;

    // The shell's "open" of a file (the "..." of a watch).
    std::function<void(const QString &path)> systemOpen;

    bool Open();
    bool Close();
    bool isOpen() const { return m_open; }

    hostlink::Debugger &model() { return *m_model; }
    DebuggerPane *pane() const;
    platform::WindowHandle debuggerWindow() const { return m_window; }

    // Start-up: fields left by an editor that ended without closing its debugger are reset.
    void StartUp();

private:
    // DebuggerDisplay
    void ShowRuntimeText(const std::u16string &text) override;
    void HideStopInfo() override;
    void SetCaption(const std::u16string &text) override;
    void ShowStop(const hostlink::DebugStop &stop, bool lineKnown) override;
    void ShowScriptAt(const hostlink::DebugStop &where) override;
    void ClearDebugLines() override;
    void UpdateDebugMarks() override {}
    bool HasBreakpoint(const hostlink::DebugStop &where) override;
    void MarkLineText(const hostlink::DebugStop &where, const std::u16string &text) override;
    void BringMainWindowToFront() override;
    void SetDebugImage(hostlink::DebugImage image) override;
    void WatchChanged(int slot) override;
    void BeginVariableRefresh() override;
    platform::WindowHandle VariableList() override;
    void EndVariableRefresh() override;
    bool ActiveCaret(hostlink::DebugStop &caret) override;
    bool SameScript(const std::u16string &runtimePath, const std::u16string &viewPath) override;
    void SystemOpen(const std::u16string &path) override;
    std::int64_t NowMs() override;
    // DebuggerRuntime
    hostlink::LinkBlock *Block() override;
    hostlink::RuntimeVersionNumber Version() override;
    std::optional<platform::LResult> Send(hostlink::DebugRequest request,
                                          platform::LParam arg) override;

    void installCommands();
    // A command that acts only while the debugger is open.
    void whileOpen(int id, std::function<void()> action);
    void watchVariableAtCaret();
    void checkRuntimeWhileHeld();
    QList<EditorView *> allViews() const;
    EditorView *viewOf(const std::u16string &path) const;
    EditorView *showScript(const std::u16string &path);

    const FeatureContext &m_context;
    EditorLink &m_link;
    DockPanes &m_panes;
    EditModes &m_modes;
    RuntimeCommands &m_runtime;
    std::unique_ptr<hostlink::Debugger> m_model;
    QPointer<DebuggerPane> m_pane; // lives in the dock, goes with this feature
    QDockWidget *m_dock = nullptr;
    platform::WindowHandle m_window = 0;
    QTimer *m_heldWatch = nullptr;
    bool m_open = false;
};

} // namespace tovix::shell
