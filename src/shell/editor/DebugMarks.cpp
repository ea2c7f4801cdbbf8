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

DebugMarks::DebugMarks(EditorView &view) : QObject(&view), m_view(view) {}

void DebugMarks::setupMarkers()
{
    m_view.markerDefine(breakpointImage(), kBreakpointMarker);
    m_view.markerDefine(QsciScintilla::RightArrow, kDebugLineMarker);
    m_view.setMarkerBackgroundColor(QColor(230, 160, 0), kDebugLineMarker);
    m_view.setMarkerForegroundColor(QColor(120, 80, 0), kDebugLineMarker);
    m_view.markerDefine(QsciScintilla::Background, kDebugLineBackground);
    m_view.setMarkerBackgroundColor(kDebugLineColour, kDebugLineBackground);
}

QString DebugMarks::scriptPath() const
{
    const core::ScriptDocument *document = m_view.scriptDocument();
    return document ? document->filePath() : QString();
}

void DebugMarks::ToggleBreakpoint(int line1)
{
    m_breakpoints.Toggle(
        scriptPath().toStdU16String(), line1, m_view.lineCount(),
        [this](int line) { return language::IsContinuedLine(m_view.lineText(line - 1)); });
    redrawBreakpoints();
}

void DebugMarks::DeleteBreakpoints()
{
    m_breakpoints.Clear();
    redrawBreakpoints();
}

void DebugMarks::redrawBreakpoints()
{
    m_view.markerDeleteAll(kBreakpointMarker);
    if (!m_shown)
        return;
    for (const hostlink::BreakpointEntry &e : m_breakpoints.Entries()) {
        if (e.active && e.line >= 1 && e.line <= m_view.lineCount())
            m_view.markerAdd(e.line - 1, kBreakpointMarker);
    }
}

void DebugMarks::setDebugLine(int line1, bool highlight)
{
    m_view.markerDeleteAll(kDebugLineMarker);
    m_view.markerDeleteAll(kDebugLineBackground);
    m_debugLine = line1 >= 1 && line1 <= m_view.lineCount() ? line1 : 0;
    if (!m_debugLine)
        return;
    m_view.markerAdd(m_debugLine - 1, kDebugLineMarker);
    if (highlight) {
        m_view.markerAdd(m_debugLine - 1, kDebugLineBackground);
        m_view.GotoLine(m_debugLine);
    }
}

void DebugMarks::addRuntimeText(int line1, const QString &text)
{
    if (line1 < 1 || line1 > m_view.lineCount())
        return;
    m_view.markerAdd(line1 - 1, kDebugMarker);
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
    if (!shown)
        clearDebugLine();
    redrawBreakpoints();
}

} // namespace tovix::shell
