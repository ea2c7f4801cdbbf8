#include "shell/editor/ErrorMarks.h"

#include "core/FilePaths.h"
#include "shell/editor/BalloonTip.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/IconFactory.h"

#include <QSet>

#include <algorithm>

namespace tovix::shell {

ErrorMarks::ErrorMarks(EditorView &view) : QObject(&view), m_view(view)
{
    // The line passed by marginClicked is 0-based, which is what showBalloon takes; both margins
    // were made click-sensitive in setupMargin.
    connect(&view, &QsciScintilla::marginClicked, this,
            [this](int margin, int line, Qt::KeyboardModifiers) {
                if (margin == kMarkerMargin || margin == 0)
                    showBalloon(line);
            });
}

void ErrorMarks::setupMargin()
{
    m_view.setMarginType(kMarkerMargin, QsciScintilla::SymbolMargin);
    m_view.setMarginWidth(kMarkerMargin, 18);
    m_view.setMarginSensitivity(kMarkerMargin, true);
    m_view.setMarginSensitivity(0, true);
    // Only the error, debug, breakpoint and debug-line markers are drawn in this margin; the other
    // marker numbers are not in the mask and stay invisible here.
    m_view.setMarginMarkerMask(kMarkerMargin, (1 << kErrorMarker) | (1 << kDebugMarker) |
                                                  (1 << kBreakpointMarker) |
                                                  (1 << kDebugLineMarker));
    // A zero mask keeps every marker out of the line-number margin, so it shows only numbers.
    m_view.setMarginMarkerMask(0, 0);
    // Only the error and debug markers get their icons here, scaled to 14 by 14 to fit the
    // 18-pixel margin.
    m_view.markerDefine(statusIcon("error").pixmap(14, 14), kErrorMarker);
    m_view.markerDefine(statusIcon("info").pixmap(14, 14), kDebugMarker);
}

void ErrorMarks::addCheckError(const ViewErrorEntry &entry)
{
    // Entries are appended as given, with no check for an entry already on the same line.
    m_check.push_back(entry);
    if (entry.line >= 1)
        m_view.markerAdd(entry.line - 1, kErrorMarker);
    emit entriesChanged();
}

void ErrorMarks::addRuntimeError(const RuntimeErrorEntry &entry)
{
    m_runtime.push_back(entry);
    if (entry.line >= 1)
        m_view.markerAdd(entry.line - 1, kErrorMarker);
    emit entriesChanged();
}

void ErrorMarks::AdoptRuntimeErrors(const QString &path,
                                    const std::vector<RuntimeErrorEntry> &frameList)
{
    // Only the runtime list is replaced; the check entries stay, and refreshMarkers puts their
    // markers back along with the adopted ones.
    m_runtime.clear();
    for (const RuntimeErrorEntry &e : frameList) {
        if (core::namesSameFile(e.filePath, path))
            m_runtime.push_back(e);
    }
    refreshMarkers();
    emit entriesChanged();
}

void ErrorMarks::clear()
{
    m_check.clear();
    m_runtime.clear();
    // Clearing the underline from position 0 removes it over the whole text.
    m_view.markerDeleteAll(kErrorMarker);
    m_view.colouring().clearUnderlineFrom(0);
    emit entriesChanged();
}

void ErrorMarks::dropLine(int line1)
{
    // The summed size before and after the erasures tells whether anything matched; if nothing
    // did, no marker work is done and no signal is sent.
    const auto before = m_check.size() + m_runtime.size();
    bool runtimeDropped = false;
    QString runtimePath;
    std::erase_if(m_check, [line1](const ViewErrorEntry &e) { return e.line == line1; });
    std::erase_if(m_runtime, [&](const RuntimeErrorEntry &e) {
        if (e.line != line1)
            return false;
        runtimeDropped = true;
        // If several runtime entries sit on the line, the path of the last one erased is the one
        // reported, and the signal is sent once.
        runtimePath = e.filePath;
        return true;
    });
    if (before == m_check.size() + m_runtime.size())
        return;
    refreshMarkers();
    if (runtimeDropped)
        emit runtimeEntriesDropped(runtimePath, line1);
    emit entriesChanged();
}

void ErrorMarks::dropFromLine(int line1)
{
    const auto before = m_check.size() + m_runtime.size();
    // A set, so each distinct file path gets one runtimeEntriesDropped signal, all carrying the
    // same line1.
    QSet<QString> runtimePaths;
    std::erase_if(m_check, [line1](const ViewErrorEntry &e) { return e.line >= line1; });
    std::erase_if(m_runtime, [&](const RuntimeErrorEntry &e) {
        if (e.line < line1)
            return false;
        runtimePaths.insert(e.filePath);
        return true;
    });
    if (before == m_check.size() + m_runtime.size())
        return;
    refreshMarkers();
    for (const QString &path : std::as_const(runtimePaths))
        emit runtimeEntriesDropped(path, line1);
    emit entriesChanged();
}

void ErrorMarks::refreshMarkers()
{
    // Rebuilds from scratch: all error markers are removed, then one is added for each entry of
    // both lists, so a line with two entries gets two markers.
    m_view.markerDeleteAll(kErrorMarker);
    for (const ViewErrorEntry &e : m_check) {
        if (e.line >= 1)
            m_view.markerAdd(e.line - 1, kErrorMarker);
    }
    for (const RuntimeErrorEntry &e : m_runtime) {
        if (e.line >= 1)
            m_view.markerAdd(e.line - 1, kErrorMarker);
    }
}

QString ErrorMarks::messagesOfLine(int line1) const
{
    QStringList messages;
    for (const ViewErrorEntry &e : m_check) {
        if (e.line == line1)
            messages.append(e.message);
    }
    for (const RuntimeErrorEntry &e : m_runtime) {
        if (e.line == line1)
            messages.append(e.message);
    }
    // With no entry on the line this is an empty string, which showBalloon takes as the sign to
    // show nothing.
    return messages.join(u'\n');
}

std::vector<language::ErrorMark> ErrorMarks::marksForColouring() const
{
    std::vector<language::ErrorMark> marks;
    marks.reserve(m_check.size() + m_runtime.size());
    // Check entries give their found text and runtime entries their short text; the line stays
    // 1-based here.
    for (const ViewErrorEntry &e : m_check)
        marks.push_back({e.line, e.found});
    for (const RuntimeErrorEntry &e : m_runtime)
        marks.push_back({e.line, e.shortText});
    return marks;
}

void ErrorMarks::showBalloon(int line0)
{
    // The balloon's text is looked up by 1-based line, hence the +1.
    const QString text = messagesOfLine(line0 + 1);
    if (text.isEmpty())
        return;
    // The balloon points at the centre of the marker.
    const int y = m_view.pointOfPosition(m_view.lineStart(line0)).y();
    const int lineHeight = m_view.lineHeight(line0);
    // Example: a line-number margin 30 wide and the 18-wide marker margin give x = 30 + 9 = 39,
    // the middle of the marker column.
    const int x = m_view.marginWidth(0) + m_view.marginWidth(kMarkerMargin) / 2;
    // With the line's top at y 40 and a height of 16, the anchor is at y 48, then mapped from
    // viewport to screen coordinates.
    const QPoint anchor = m_view.viewport()->mapToGlobal(QPoint(x, y + lineHeight / 2));
    BalloonTip::showBalloon({}, text, anchor, &m_view);
}

} // namespace tovix::shell
