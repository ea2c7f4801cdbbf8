// The error marks of one editor view: the entries of the last syntax check and those the
// runtime reported for this script, the marker in the margin of each faulty line (a click
// shows the line's messages in a balloon), and the rules that drop stale entries when the
// text changes.
#pragma once

#include "language/Colouring.h"

#include <QObject>
#include <QString>

#include <vector>

namespace tovix::shell {

class EditorView;

struct ViewErrorEntry
{
    QString filePath;
    QString message;
    QString found; // underlined on the line
    int line = 0;  // 1-based
};

struct RuntimeErrorEntry
{
    QString filePath;
    QString message;
    QString shortText;
    int line = 0; // 1-based
};

inline constexpr int kErrorMarker = 1;
inline constexpr int kDebugMarker = 2;
// The debugger's marks (DebugMarks.h).
inline constexpr int kBreakpointMarker = 3;
inline constexpr int kDebugLineMarker = 4;
inline constexpr int kDebugLineBackground = 5;
inline constexpr int kBreakpointTrackMarker = 6; // invisible: where each breakpoint entry is
inline constexpr int kMarkerMargin = 1;

class ErrorMarks : public QObject
{
    Q_OBJECT
public:
    explicit ErrorMarks(EditorView &view);

    void setupMargin();
    void addCheckError(const ViewErrorEntry &entry);
    void addRuntimeError(const RuntimeErrorEntry &entry);
    // Takes the runtime's entries for path (the editor's file-name rule) from the main
    // frame's list in place of the ones held so far, and marks their lines.
    void AdoptRuntimeErrors(const QString &path, const std::vector<RuntimeErrorEntry> &frameList);
    // Removes every entry, the margin markers and the wavy underline (the modified flag and
    // the selection stay).
    void clear();
    void dropLine(int line1);
    void dropFromLine(int line1);

    bool hasErrors() const { return !m_check.empty() || !m_runtime.empty(); }
    const std::vector<ViewErrorEntry> &checkErrors() const { return m_check; }
    const std::vector<RuntimeErrorEntry> &runtimeErrors() const { return m_runtime; }
    // The messages of a line, one per line, as the balloon shows them.
    QString messagesOfLine(int line1) const;
    std::vector<language::ErrorMark> marksForColouring() const;
    // Puts the markers on the lines that have entries.
    void refreshMarkers();

signals:
    void entriesChanged();
    // Runtime entries of path from line1 on were dropped (the frame's list follows).
    void runtimeEntriesDropped(const QString &path, int line1);

private:
    void showBalloon(int line0);

    EditorView &m_view;
    std::vector<ViewErrorEntry> m_check;
    std::vector<RuntimeErrorEntry> m_runtime;
};

} // namespace tovix::shell
