/*
 * Shows breakpoints and the current debug line in an EditorView's margin and keeps them on their
 * text while it is edited. The breakpoint entries, with 1-based lines, live in m_breakpoints; for
 * each one an invisible tracking marker is placed, which the editor moves as lines are inserted or
 * removed. On each edit, followMarks reads the tracking markers back, relocates the entries to
 * their lines and redraws the visible breakpoint markers from the entries. The debug line follows
 * its own marker handle the same way, and setShown hides or shows all of it.
 */
#include "shell/editor/DebugMarks.h"

#include "language/ContinuedLine.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"

#include <QPainter>
#include <QPixmap>

namespace tovix::shell {
namespace {

const QColor kBreakpointColour(200, 30, 30);
const QColor kDebugLineColour(255, 238, 140);

// A 14 by 14 pixel image of a red circle with a darker border, used as the breakpoint marker.
QPixmap breakpointImage()
{
    QPixmap image(14, 14);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(kBreakpointColour.darker(130));
    p.setBrush(kBreakpointColour);
    p.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return image;
}

} // namespace

DebugMarks::DebugMarks(EditorView &view) : QObject(&view), m_view(view)
{
    connect(&view, &EditorView::textEdited, this, &DebugMarks::followMarks);
}

void DebugMarks::setupMarkers()
{
    m_view.markerDefine(breakpointImage(), kBreakpointMarker);
    m_view.markerDefine(QsciScintilla::RightArrow, kDebugLineMarker);
    m_view.setMarkerBackgroundColor(QColor(230, 160, 0), kDebugLineMarker);
    m_view.setMarkerForegroundColor(QColor(120, 80, 0), kDebugLineMarker);
    m_view.markerDefine(QsciScintilla::Background, kDebugLineBackground);
    m_view.setMarkerBackgroundColor(kDebugLineColour, kDebugLineBackground);
    // Invisible: it only follows its line through edits and is never drawn.
    m_view.markerDefine(QsciScintilla::Invisible, kBreakpointTrackMarker);
}

QString DebugMarks::scriptPath() const
{
    // Without a document the path is empty.
    const core::ScriptDocument *document = m_view.scriptDocument();
    return document ? document->filePath() : QString();
}

void DebugMarks::ToggleBreakpoint(int line1)
{
    // Positions are brought up to date first, so the toggle works on the lines as they are now.
    followMarks();
    // The callback is given a 1-based line and reads the 0-based line of the view to tell whether
    // it is a continued line.
    m_breakpoints.Toggle(
        scriptPath().toStdU16String(), line1, m_view.lineCount(),
        [this](int line) { return language::IsContinuedLine(m_view.lineText(line - 1)); });
    placeTrackingMarks();
    redrawBreakpoints();
}

void DebugMarks::DeleteBreakpoints()
{
    m_breakpoints.Clear();
    placeTrackingMarks();
    redrawBreakpoints();
}

void DebugMarks::placeTrackingMarks()
{
    m_view.markerDeleteAll(kBreakpointTrackMarker);
    m_trackHandles.clear();
    for (const hostlink::BreakpointEntry &e : m_breakpoints.Entries()) {
        // Entries outside the text get -1, so m_trackHandles stays index for index with Entries().
        const bool onText = e.line >= 1 && e.line <= m_view.lineCount();
        m_trackHandles.push_back(onText ? m_view.markerAdd(e.line - 1, kBreakpointTrackMarker)
                                        : -1);
    }
}

void DebugMarks::followMarks()
{
    if (m_debugLine) {
        // The debug line moves to where its marker is now; a lost marker leaves it as it was.
        const int line = m_debugHandle >= 0 ? m_view.markerLine(m_debugHandle) : -1;
        if (line >= 0)
            m_debugLine = line + 1;
    }
    const auto &entries = m_breakpoints.Entries();
    std::vector<int> lines;
    lines.reserve(m_trackHandles.size());
    bool moved = false;
    for (std::size_t i = 0; i < m_trackHandles.size() && i < entries.size(); ++i) {
        const int line = m_trackHandles[i] >= 0 ? m_view.markerLine(m_trackHandles[i]) : -1;
        lines.push_back(line >= 0 ? line + 1 : 0);
        // Only a marker found on another line than its entry counts as a move; lost markers alone
        // change nothing.
        moved = moved || (line >= 0 && line + 1 != entries[i].line);
    }
    if (!moved)
        return;
    const std::size_t before = entries.size();
    m_breakpoints.Relocate(lines);
    if (m_breakpoints.Entries().size() != before)
        placeTrackingMarks(); // entries met on one line: one mark each again
    redrawBreakpoints();
}

void DebugMarks::textReloaded()
{
    placeTrackingMarks();
    redrawBreakpoints();
    // The debug line is set again with the highlight it had, since the reloaded text dropped its
    // markers.
    if (m_debugLine)
        setDebugLine(m_debugLine, m_debugHighlighted);
}

void DebugMarks::redrawBreakpoints()
{
    // The visible marks are always deleted first; when hidden, none are drawn again.
    m_view.markerDeleteAll(kBreakpointMarker);
    if (!m_shown)
        return;
    for (const hostlink::BreakpointEntry &e : m_breakpoints.Entries()) {
        // Inactive entries and entries off the text are still tracked but not drawn.
        if (e.active && e.line >= 1 && e.line <= m_view.lineCount())
            m_view.markerAdd(e.line - 1, kBreakpointMarker);
    }
}

void DebugMarks::setDebugLine(int line1, bool highlight)
{
    m_view.markerDeleteAll(kDebugLineMarker);
    m_view.markerDeleteAll(kDebugLineBackground);
    // A line outside the text gives 0, which clears the debug line.
    m_debugLine = line1 >= 1 && line1 <= m_view.lineCount() ? line1 : 0;
    m_debugHandle = -1;
    m_debugHighlighted = highlight;
    if (!m_debugLine)
        return;
    m_debugHandle = m_view.markerAdd(m_debugLine - 1, kDebugLineMarker);
    if (highlight) {
        m_view.markerAdd(m_debugLine - 1, kDebugLineBackground);
        // Only a highlighted debug line moves the view to it.
        m_view.GotoLine(m_debugLine);
    }
}

void DebugMarks::addRuntimeText(int line1, const QString &text)
{
    if (line1 < 1 || line1 > m_view.lineCount())
        return;
    m_view.markerAdd(line1 - 1, kDebugMarker);
    // The text is shown as a boxed annotation under the line, with style 0.
    m_view.annotate(line1 - 1, text, 0);
    m_view.setAnnotationDisplay(QsciScintilla::AnnotationBoxed);
}

void DebugMarks::clearDebugLine()
{
    setDebugLine(0);
    m_view.markerDeleteAll(kDebugMarker);
    m_view.clearAnnotations();
}

void DebugMarks::setShown(bool shown)
{
    m_shown = shown;
    // Hiding also clears the debug line, its markers and the annotations; showing again brings
    // back only the breakpoints.
    if (!shown)
        clearDebugLine();
    redrawBreakpoints();
}

} // namespace tovix::shell
