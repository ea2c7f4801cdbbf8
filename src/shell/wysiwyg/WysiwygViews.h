// The open scripts as the WYSIWYG requests see them: found by the path the runtime names,
// read line by line, and edited in their views.
//
// Every edit is one undo step in the script's editor control; the user's selection stays
// on its text and the caret does not move, and the edited line is scrolled into view in
// every window of the script. While the WYSIWYG mode is on the views are read-only for
// the user (grey paper, RGB 200, 200, 200); the edits and the gestures' undo and redo lift
// that for their own change only. The view's own change handling runs as for any command's
// edit, so the title gets its "*", the document counts as modified and stale error marks
// drop.
//
// Lines are 1-based here, as the runtime counts them. Runs on the GUI thread only.
#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace tovix::shell {

class DocumentManager;
class EditorView;
class ScriptSession;

inline const QColor kReadOnlyPaper(200, 200, 200);
inline const QColor kWritablePaper(255, 255, 255);

class WysiwygViews
{
public:
    explicit WysiwygViews(DocumentManager &documents) : m_documents(documents) {}

    // The open script the runtime's path names (quotes around it ignored), or null.
    ScriptSession *scriptOf(const QString &runtimePath) const;
    bool isOpen(const QString &runtimePath) const { return scriptOf(runtimePath) != nullptr; }
    // Line count of the script; nullopt when it is not open.
    std::optional<int> lineCount(const QString &runtimePath) const;
    // The text of a line, without its line break; nullopt when the script is not open or
    // the line is outside 1 ... line count.
    std::optional<QString> line(const QString &runtimePath, qint64 line1) const;

    // The edits: false (and nothing changed) when the script is not open, the line is
    // outside 1 ... line count, or the script's file changed on disk since it was read or
    // saved (no question is asked inside the runtime's request).
    bool replaceLine(const QString &runtimePath, qint64 line1, const QString &text);
    bool insertLine(const QString &runtimePath, qint64 line1, const QString &text);
    bool removeLine(const QString &runtimePath, qint64 line1);
    // Adds text as a new last line (as the whole text when the script is empty).
    bool appendText(const QString &runtimePath, const QString &text);
    // One step of the script's undo or redo history; false when the script is not open.
    bool undo(const QString &runtimePath);
    bool redo(const QString &runtimePath);

    // Every open view read-only on grey paper, or writable on white.
    void setAllReadOnly(bool readOnly);
    static void setReadOnlyLook(EditorView &view, bool readOnly);

private:
    // The script and its 0-based line when line1 lies in 1 ... line count.
    ScriptSession *scriptWithLine(const QString &runtimePath, qint64 line1) const;
    // True (with the caption bar's reason) when the script's file changed on disk.
    bool refusedByDisk(ScriptSession &script) const;
    // Runs change on the script's first view with the read-only state lifted, then scrolls
    // line0 (unless negative) into view in each window of the script.
    static void edit(ScriptSession &script, int line0,
                     const std::function<void(EditorView &)> &change);

    DocumentManager &m_documents;
};

} // namespace tovix::shell
