// The debugger's marks in one script view: the breakpoints of the view (a red dot in the
// marker margin on each line of an active entry), the current debug line (an arrow and the
// whole line highlighted) and the texts the runtime reported for a line (the debugger's
// margin button and the text shown below the line).
//
// The breakpoint entries live here with the view; the marks show only while the debugger
// is open (setShown). While the script is open its marks are the truth: every entry has an
// invisible mark of its own that moves with the text, and after each change of the text the
// entries and the current debug line take the lines their marks stand on (entries that meet
// on one line become one). A reload of the whole text puts the marks back on the entries'
// lines. Lines are 1-based.
#pragma once

#include "hostlink/DebuggerBreakpoints.h"

#include <QObject>
#include <QString>

#include <vector>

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

    // The text changed: entries and debug line follow their marks.
    void followMarks();
    // The whole text was loaded anew: the marks go back onto the remembered lines.
    void textReloaded();

private:
    void redrawBreakpoints();
    void placeTrackingMarks();

    EditorView &m_view;
    hostlink::BreakpointList m_breakpoints;
    std::vector<int> m_trackHandles; // the mark of each entry, in the entries' order; -1: none
    int m_debugLine = 0;
    int m_debugHandle = -1; // the arrow's mark while there is a debug line
    bool m_debugHighlighted = false;
    bool m_shown = false;
};

} // namespace tovix::shell
