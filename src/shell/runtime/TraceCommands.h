// The two trace panes (runtime trace, command 35712; InputScript trace, 35711): each
// command toggles its pane, needs a runtime of 2024 Q3 patch 2 or later, and hands the
// pane's list to the runtime through the block (open flag and list handle) or takes it
// back. The pane's close button goes through the same command; when the main window
// closes both traces are taken back. Saving asks for a file (proposed in the user's
// documents folder) and writes the trace in the ANSI code page setting.
#pragma once

#include "shell/base/FeatureContext.h"

#include <QObject>

#include <array>

class QDockWidget;

namespace tovix::hostlink {
enum class TraceKind;
}

namespace tovix::shell {

class RuntimeCommands;
class TraceView;

class TraceCommands : public QObject
{
    Q_OBJECT
public:
    TraceCommands(const FeatureContext &context, RuntimeCommands &runtime);

    void Toggle(hostlink::TraceKind kind);
    bool isShown(hostlink::TraceKind kind) const { return m_shown[index(kind)]; }
    // Null until the pane was first shown.
    TraceView *view(hostlink::TraceKind kind) const { return m_views[index(kind)]; }
    // Clears both traces' offsets in the block (the main window closes).
    void Withdraw();
    // Saves a trace; false (after the message box) when the file cannot be written.
    bool Save(hostlink::TraceKind kind, const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static int index(hostlink::TraceKind kind);
    void writeBlock(hostlink::TraceKind kind, bool open);

    FeatureContext m_context;
    RuntimeCommands &m_runtime;
    std::array<bool, 2> m_shown{};
    std::array<TraceView *, 2> m_views{};
    std::array<QDockWidget *, 2> m_panes{};
};

} // namespace tovix::shell
