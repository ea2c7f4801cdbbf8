/*
 * Finds the open script that a runtime path names, reads its lines and edits it through its first
 * view. Each check comes before any change: the line must lie in 1 … line count, and the file must
 * not have changed on disk. Only then does edit lift the read-only state for that one change and
 * scroll the line into view in every window of the script. The runtime's 1-based lines become
 * 0-based just before the view is called. Undo and redo skip both the line check and the disk
 * check and do not scroll.
 */
#include "shell/wysiwyg/WysiwygViews.h"

#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/runtime/RuntimeSyntaxList.h"

namespace tovix::shell {
namespace {

// Lifts the read-only state of a script's text for one programmatic change (the views of
// a script share one text, and the state belongs to the text).
class WritableForChange
{
public:
    // The state is read before anything changes, so the destructor restores exactly what was
    // there.
    explicit WritableForChange(EditorView &view) : m_view(view), m_was(view.isReadOnly())
    {
        if (m_was)
            m_view.setReadOnly(false);
    }
    // Read-only comes back even when the change throws, because the destructor runs on any exit
    // from the scope.
    ~WritableForChange()
    {
        if (m_was)
            m_view.setReadOnly(true);
    }
    // Copying is deleted so that only one object restores the read-only state.
    WritableForChange(const WritableForChange &) = delete;
    WritableForChange &operator=(const WritableForChange &) = delete;

private:
    EditorView &m_view;
    bool m_was;
};

} // namespace

ScriptSession *WysiwygViews::scriptOf(const QString &runtimePath) const
{
    // An empty path names no script; a closed script's number leads here with an empty path.
    if (runtimePath.isEmpty())
        return nullptr;
    // Only sessions with a primary view count, and the first session whose file the path names
    // wins.
    for (ScriptSession *session : m_documents.sessions()) {
        if (session->primaryView() && RuntimeNamesFile(runtimePath, session->document().filePath()))
            return session;
    }
    return nullptr;
}

std::optional<int> WysiwygViews::lineCount(const QString &runtimePath) const
{
    ScriptSession *script = scriptOf(runtimePath);
    if (!script)
        return std::nullopt;
    return script->primaryView()->lineCount();
}

ScriptSession *WysiwygViews::scriptWithLine(const QString &runtimePath, qint64 line1) const
{
    ScriptSession *script = scriptOf(runtimePath);
    // With a 3-line script, line1 of 0 or 4 gives null, while 1 to 3 give the script.
    if (!script || line1 < 1 || line1 > script->primaryView()->lineCount())
        return nullptr;
    return script;
}

std::optional<QString> WysiwygViews::line(const QString &runtimePath, qint64 line1) const
{
    ScriptSession *script = scriptWithLine(runtimePath, line1);
    if (!script)
        return std::nullopt;
    return script->primaryView()->lineText(int(line1 - 1));
}

void WysiwygViews::edit(ScriptSession &script, int line0,
                        const std::function<void(EditorView &)> &change)
{
    EditorView &view = *script.primaryView();
    {
        // The inner block restores read-only before the scrolling below, which needs no write
        // access.
        const WritableForChange writable(view);
        change(view);
    }
    if (line0 < 0)
        return; // undo and redo put the caret at the change themselves
    // Into view without moving the caret or the selection.
    const int shown = std::clamp(line0, 0, std::max(0, view.lineCount() - 1));
    for (EditorView *v : script.views()) {
        const long at = v->lineStart(shown);
        // Scrolling a range that starts and ends at the same position brings that position into
        // view without touching the caret or the selection.
        v->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, at, at);
    }
}

bool WysiwygViews::refusedByDisk(ScriptSession &script) const
{
    // No question may interrupt the runtime's request: an edit of a script whose file
    // another program changed is refused, and the caption bar says why.
    return !m_documents.runtimeEditRefusal(&script).isEmpty();
}

bool WysiwygViews::replaceLine(const QString &runtimePath, qint64 line1, const QString &text)
{
    ScriptSession *script = scriptWithLine(runtimePath, line1);
    // The disk check comes after the line check; either failure returns false before any change is
    // made.
    if (!script || refusedByDisk(*script))
        return false;
    const int line0 = int(line1 - 1);
    edit(*script, line0, [&](EditorView &v) { v.ReplaceLine(line0, text); });
    return true;
}

bool WysiwygViews::insertLine(const QString &runtimePath, qint64 line1, const QString &text)
{
    ScriptSession *script = scriptWithLine(runtimePath, line1);
    if (!script || refusedByDisk(*script))
        return false;
    const int line0 = int(line1 - 1);
    edit(*script, line0, [&](EditorView &v) { v.InsertLineAt(line0, text); });
    return true;
}

bool WysiwygViews::removeLine(const QString &runtimePath, qint64 line1)
{
    ScriptSession *script = scriptWithLine(runtimePath, line1);
    if (!script || refusedByDisk(*script))
        return false;
    const int line0 = int(line1 - 1);
    edit(*script, line0, [&](EditorView &v) { v.DeleteLine(line0); });
    return true;
}

bool WysiwygViews::appendText(const QString &runtimePath, const QString &text)
{
    // No line bounds apply, since the text goes at the end; only whether the script is open and
    // the disk check matter.
    ScriptSession *script = scriptOf(runtimePath);
    if (!script || refusedByDisk(*script))
        return false;
    edit(*script, script->primaryView()->lineCount() + 1,
         [&](EditorView &v) { v.AppendText(text); });
    return true;
}

bool WysiwygViews::undo(const QString &runtimePath)
{
    ScriptSession *script = scriptOf(runtimePath);
    if (!script)
        return false;
    // -1 tells edit not to scroll after the undo step.
    edit(*script, -1, [](EditorView &v) { v.undoStep(); });
    return true;
}

bool WysiwygViews::redo(const QString &runtimePath)
{
    ScriptSession *script = scriptOf(runtimePath);
    if (!script)
        return false;
    edit(*script, -1, [](EditorView &v) { v.redoStep(); });
    return true;
}

void WysiwygViews::setReadOnlyLook(EditorView &view, bool readOnly)
{
    view.setReadOnly(readOnly);
    view.setPaperColour(readOnly ? kReadOnlyPaper : kWritablePaper);
    view.setCaretLineVisible(!readOnly); // its light band would break the grey
}

void WysiwygViews::setAllReadOnly(bool readOnly)
{
    // Every view of every session is changed, not only the primary ones, because each window has
    // its own paper colour and caret line.
    for (ScriptSession *session : m_documents.sessions()) {
        for (EditorView *view : session->views())
            setReadOnlyLook(*view, readOnly);
    }
}

} // namespace tovix::shell
