/*
 * Registers a handler for each of the six tool commands and opens the matching tool window when
 * one runs. Each window is held in a QPointer slot, so a window destroyed elsewhere reads as null.
 * The search window is built once and raised again, while the other windows are built anew each
 * time they open, and replace deletes the old one. services() bundles the callbacks every window
 * receives: the active script's path, opening a file at a line, and showing text in a new tab.
 */
#include "shell/tools/ToolCommands.h"

#include "core/CommandIds.h"
#include "core/ScriptDocument.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/ToolWindows.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/tools/DialogComparefiles.h"
#include "shell/tools/DialogMultiSyntaxcheck.h"
#include "shell/tools/DialogSearching.h"
#include "shell/tools/DialogVariables.h"
#include "shell/tools/DialogVarIncludes.h"
#include "shell/tools/TreeOfElementsDialog.h"

#include <QMessageBox>

namespace tovix::shell {

// Each handler captures this. The object is a child of the main window, so Qt deletes it together
// with that window.
ToolCommands::ToolCommands(const FeatureContext &context)
    : QObject(&context.window), m_context(context)
{
    m_context.commands.setHandler(cmd::Searching, [this] { showSearch(); });
    m_context.commands.setHandler(cmd::MultiSyntaxCheck, [this] { showFolderCheck(); });
    m_context.commands.setHandler(cmd::CompareFiles, [this] { showCompare(); });
    m_context.commands.setHandler(cmd::IncludedScripts, [this] { showIncludes(); });
    m_context.commands.setHandler(cmd::UsedVariables, [this] { showVariables(); });
    m_context.commands.setHandler(cmd::TreeOfElements, [this] { showTreeOfElements(); });
}

// A slot whose window was already destroyed holds null, and deleting null does nothing, so only
// windows that still exist are deleted here.
ToolCommands::~ToolCommands()
{
    delete m_search;
    delete m_folderCheck;
    delete m_compare;
    delete m_includes;
    delete m_variables;
    delete m_tree;
}

// The callbacks capture the document manager and the main window by pointer rather than capturing
// this.
ToolWindowServices ToolCommands::services() const
{
    ToolWindowServices s;
    DocumentManager *documents = &m_context.documents;
    // Empty when there is no active view, or when the view has no script document.
    s.activeScriptPath = [documents] {
        EditorView *view = documents->activeView();
        return view && view->scriptDocument() ? view->scriptDocument()->filePath() : QString();
    };
    QWidget *frame = &m_context.window;
    s.openAt = [documents, frame](const QString &path, int line, int column, int length) {
        if (!documents->OpenDocumentFile(path))
            return;
        EditorView *view = documents->activeView();
        if (!view)
            return;
        if (line > 0) {
            view->GotoLine(line);
            if (length > 0)
                view->setSelection(line - 1, column - 1, line - 1, column - 1 + length);
        }
        // The main window is raised and activated before focusing the editor, so it comes in front
        // of the tool window that made the call.
        frame->raise();
        frame->activateWindow();
        view->setFocus();
    };
    // The title is ignored. If no new session or view is created, nothing is shown.
    s.openText = [documents, frame](const QString &, const QString &text) {
        ScriptSession *session = documents->newDocument();
        EditorView *view = session ? session->primaryView() : nullptr;
        if (!view)
            return;
        view->setText(text);
        frame->raise();
        frame->activateWindow();
        view->setFocus();
    };
    return s;
}

// Only checks that an editor view is active, not that it has a file on disk.
bool ToolCommands::requireScript()
{
    if (m_context.documents.activeView())
        return true;
    QMessageBox::warning(&m_context.window, u"Problem:"_qs, u"Please open a script first!"_qs);
    return false;
}

// A visible old window stores its placement before it is deleted; a hidden one is deleted without
// storing it. The slot then points at the new window.
template <class W> void ToolCommands::replace(QPointer<W> &slot, W *window)
{
    if (slot) {
        if (slot->isVisible())
            slot->storePlacementIfWanted();
        delete slot.data();
    }
    slot = window;
}

DialogSearching *ToolCommands::showSearch()
{
    if (!m_search)
        m_search = new DialogSearching(m_context.settings, m_context.toolWindows, services());
    m_search->showAndRaise();
    return m_search;
}

// Modality is set before the window is shown, because Qt applies a modality change to a window
// that is already visible only after it is hidden and shown again.
DialogMultiSyntaxcheck *ToolCommands::showFolderCheck()
{
    replace(m_folderCheck,
            new DialogMultiSyntaxcheck(m_context.settings, m_context.toolWindows, services()));
    m_folderCheck->setWindowModality(Qt::ApplicationModal);
    m_folderCheck->showAndRaise();
    return m_folderCheck;
}

DialogComparefiles *ToolCommands::showCompare()
{
    replace(m_compare,
            new DialogComparefiles(m_context.settings, m_context.toolWindows, services()));
    m_compare->showAndRaise();
    return m_compare;
}

ToolWindow *ToolCommands::showIncludes()
{
    if (!requireScript())
        return nullptr;
    EditorView *view = m_context.documents.activeView();
    const QString path = view->scriptDocument() ? view->scriptDocument()->filePath() : QString();
    QString text = view->text();
    // "\r\n" is replaced before the lone "\r". So "a\r\nb\rc" becomes "a\nb\nc" and splits into
    // three lines; in the other order, "\r\n" would become "\n\n" and add empty lines.
    text.replace(u"\r\n"_qs, u"\n"_qs);
    text.replace(u'\r', u'\n');
    auto *window = new DialogVarIncludes(m_context.settings, m_context.toolWindows, services(),
                                         path, text.split(u'\n'));
    // The cast makes both arguments of the template ToolWindow, to match the QPointer<ToolWindow>
    // slot.
    replace(m_includes, static_cast<ToolWindow *>(window));
    // The window is shown before the scan starts.
    window->showAndRaise();
    window->scan();
    return window;
}

ToolWindow *ToolCommands::showVariables()
{
    if (!requireScript())
        return nullptr;
    EditorView *view = m_context.documents.activeView();
    const QString path = view->scriptDocument() ? view->scriptDocument()->filePath() : QString();
    auto *window = new DialogVariables(m_context.settings, m_context.toolWindows, services(), path);
    replace(m_variables, static_cast<ToolWindow *>(window));
    window->showAndRaise();
    window->scanActive(false);
    return window;
}

// Unlike the includes and variables windows, this one opens without an active script; the file
// field is then empty. It starts searching at once.
ToolWindow *ToolCommands::showTreeOfElements()
{
    auto *window = new TreeOfElementsDialog(m_context.settings, m_context.toolWindows, services(),
                                            services().activeScriptPath());
    replace(m_tree, static_cast<ToolWindow *>(window));
    window->showAndRaise();
    window->search();
    return window;
}

} // namespace tovix::shell
