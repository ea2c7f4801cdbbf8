// The debugger's marks in one script view: the breakpoints of the view (a red dot in the
// marker margin on each line of an active entry), the current debug line (an arrow and the
// whole line highlighted) and the texts the runtime reported for a line (the debugger's
// margin button and the text shown below the line).
//
// The breakpoint entries live here with the view; the marks show only while the debugger
// is open (setShown). Lines are 1-based.
#pragma once

#include "hostlink/DebuggerBreakpoints.h"

#include <QObject>
#include <QString>

namespace tovix::shell {

class EditorView;

class DebugMarks : public QObject
{
    Q_OBJECT
public:
    explicit DebugMarks(EditorView &view);

    // Defines the markers (after the margin was set up).
    void setupMarkers();

    // The view's script path, as the breakpoint entries record it.
    QString scriptPath() const;

    void ToggleBreakpoint(int line1);
    void DeleteBreakpoints(); // entries and marks of this view
    bool hasActiveBreakpoint(int line1) const { return m_breakpoints.HasActive(line1); }
    const hostlink::BreakpointList &breakpoints() const { return m_breakpoints; }

    // The current debug line: marked, highlighted and the caret at its start when
    // highlight is set; 0 removes it.
    void setDebugLine(int line1, bool highlight = true);
    int debugLine() const { return m_debugLine; }
    void addRuntimeText(int line1, const QString &text);
    // Debug line and runtime texts go.
    void clearDebugLine();

    // Breakpoints shown or hidden with the debugger; the entries stay.
    void setShown(bool shown);
    bool shown() const { return m_shown; }

private:
    void redrawBreakpoints();

    EditorView &m_view;
    hostlink::BreakpointList m_breakpoints;
    int m_debugLine = 0;
    bool m_shown = false;
};

} // namespace tovix::shell
