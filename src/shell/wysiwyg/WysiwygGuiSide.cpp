/*
 * Carries out the request handling's calls on the GUI thread by turning their UTF-16 text into
 * QString and handing each call to the part that does the work: the views for reading and editing,
 * the status sink, the log, the callbacks for opening scripts, choosing icons and ending the mode,
 * and the overlay for drag feedback. Scripts are named by numbers kept in a hash of guarded
 * session pointers, so a closed session reads back as null. Its path then resolves to empty, and
 * the views find no script for an empty path, so that script's requests fail.
 */
#include "shell/wysiwyg/WysiwygGuiSide.h"

#include "shell/base/StatusSink.h"
#include "shell/documents/ScriptSession.h"
#include "shell/wysiwyg/WysiwygDiagnostics.h"
#include "shell/wysiwyg/WysiwygOverlay.h"
#include "shell/wysiwyg/WysiwygViews.h"

namespace tovix::shell {
namespace {

QString qs(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

} // namespace

hostlink::ScriptRef WysiwygGuiSide::FindOpenScript(std::u16string_view path)
{
    // No open script matches: 0 is returned, which no script ever gets because numbers start at 1.
    ScriptSession *session = m_parts.views.scriptOf(qs(path));
    if (!session)
        return 0;
    // Entries whose session was destroyed are erased as the search passes them; an open script
    // found again keeps the number it already had.
    for (auto it = m_scripts.begin(); it != m_scripts.end();) {
        if (!it.value())
            it = m_scripts.erase(it); // closed since
        else if (it.value() == session)
            return it.key();
        else
            ++it;
    }
    // Numbers only grow, so a closed script's number is never reused: the first script is 1, the
    // next 2, and so on.
    const hostlink::ScriptRef ref = m_next++;
    m_scripts.insert(ref, session);
    return ref;
}

QString WysiwygGuiSide::pathOf(hostlink::ScriptRef script) const
{
    // A number that was never handed out gives a null pointer from value(), so its path is empty
    // as for a closed script.
    const QPointer<ScriptSession> session = m_scripts.value(script);
    return session ? session->document().filePath() : QString();
}

int WysiwygGuiSide::LineCount(hostlink::ScriptRef script)
{
    // A script that is not open reads as 0 lines.
    return m_parts.views.lineCount(pathOf(script)).value_or(0);
}

std::u16string WysiwygGuiSide::ReadLine(hostlink::ScriptRef script, int line, std::size_t maxUnits)
{
    const std::optional<QString> text = m_parts.views.line(pathOf(script), line);
    // Cut to maxUnits UTF-16 units, so "abcdef" with a limit of 4 gives "abcd"; a missing line
    // gives an empty string, the same as an empty line.
    return text ? text->left(qsizetype(maxUnits)).toStdU16String() : std::u16string();
}

bool WysiwygGuiSide::ReplaceLine(hostlink::ScriptRef script, int line, std::u16string_view text)
{
    return m_parts.views.replaceLine(pathOf(script), line, qs(text));
}

bool WysiwygGuiSide::InsertLine(hostlink::ScriptRef script, int line, std::u16string_view text)
{
    return m_parts.views.insertLine(pathOf(script), line, qs(text));
}

bool WysiwygGuiSide::AppendText(hostlink::ScriptRef script, std::u16string_view text)
{
    return m_parts.views.appendText(pathOf(script), qs(text));
}

bool WysiwygGuiSide::RemoveLine(hostlink::ScriptRef script, int line)
{
    return m_parts.views.removeLine(pathOf(script), line);
}

void WysiwygGuiSide::Undo(hostlink::ScriptRef script)
{
    m_parts.views.undo(pathOf(script));
}

void WysiwygGuiSide::Redo(hostlink::ScriptRef script)
{
    m_parts.views.redo(pathOf(script));
}

void WysiwygGuiSide::ReportStatus(int kind, int number)
{
    ReportSyntaxStatus(m_parts.status, StatusKind(kind), number);
}

bool WysiwygGuiSide::DiagnosticOpen()
{
    return m_parts.log.isOpen();
}

void WysiwygGuiSide::Log(std::u16string_view line)
{
    m_parts.log.log(qs(line));
}

void WysiwygGuiSide::ShowDragInfo(int scrollX, int scrollY, int selectedCount)
{
    // Both go to the log, which drops them while the diagnostic window is closed.
    m_parts.log.setScrollPosition(scrollX, scrollY);
    m_parts.log.setSelectedCount(selectedCount);
}

bool WysiwygGuiSide::OpenScriptFromRuntime(std::u16string_view path)
{
    // Without an openScript callback the request answers false.
    return m_parts.openScript && m_parts.openScript(qs(path));
}

void WysiwygGuiSide::ChooseIcon(platform::WindowHandle target)
{
    if (m_parts.chooseIcon)
        m_parts.chooseIcon(target);
}

void WysiwygGuiSide::RuntimeEndedMode()
{
    if (m_parts.runtimeEndedMode)
        m_parts.runtimeEndedMode();
}

void WysiwygGuiSide::GestureBegins()
{
    if (m_parts.overlay)
        m_parts.overlay->clear();
}

void WysiwygGuiSide::ShowFeedback(const hostlink::WysiwygFeedback &feedback)
{
    if (!m_parts.overlay)
        return;
    QVector<OverlayStroke> strokes;
    strokes.reserve(qsizetype(feedback.outlines.size()));
    for (const hostlink::Outline &outline : feedback.outlines) {
        // The outline's kind picks its colour and whether it is dotted.
        const hostlink::OutlineStyle style = hostlink::WysiwygOutlineStyle(outline.kind);
        OverlayStroke stroke;
        stroke.colour = QColor(style.red, style.green, style.blue);
        stroke.dotted = style.dotted;
        for (const hostlink::WysiwygPoint &p : outline.points)
            stroke.outline << QPoint(p.x, p.y);
        strokes << stroke;
    }
    // Without a clientArea callback the area is empty, and the overlay then hides instead of
    // drawing.
    const QRect area = m_parts.clientArea ? m_parts.clientArea() : QRect();
    m_parts.overlay->showStrokes(area, strokes);
    // Raised only at a button-down, so it goes back above the runtime's window when a press brings
    // that window forward.
    if (feedback.buttonDown)
        m_parts.overlay->raiseAbove();
}

} // namespace tovix::shell
