/*
 * Checks the active view and shows the results. Each check replaces the error list window, fills
 * it and the view's error marks from the same records, recolours the view and reports the outcome
 * through the status sink. A double-click in the list reaches jumpTo through the jumpRequested
 * connection made for each new window.
 */
#include "shell/check/SyntaxCheckCommand.h"

#include "core/Settings.h"
#include "core/UiText.h"
#include "language/DocumentCheck.h"
#include "platform/CodePage.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/StatusSink.h"
#include "shell/check/DialogSyntaxcheck.h"
#include "shell/documents/DocumentManager.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"

#include <QWidget>

namespace tovix::shell {

SyntaxCheckCommand::SyntaxCheckCommand(const FeatureContext &context)
    : QObject(&context.window), m_context(context)
{
    // Without an active view the command does nothing; Show Syntax Errors likewise does nothing
    // until the first check has made a list.
    m_context.commands.setHandler(cmd::CheckSyntax, [this] {
        if (EditorView *v = m_context.documents.activeView())
            checkView(*v);
    });
    m_context.commands.setHandler(cmd::ShowSyntaxErrors, [this] {
        if (m_list)
            m_list->showAndRaise();
    });
}

SyntaxCheckCommand::~SyntaxCheckCommand()
{
    delete m_list;
}

DialogSyntaxcheck *SyntaxCheckCommand::listWindow() const
{
    return m_list;
}

DialogSyntaxcheck *SyntaxCheckCommand::recreateListWindow()
{
    if (m_list) {
        // Only a shown window is stored here, because a hidden one stored its placement when it
        // was closed. Storing before the new window is built lets its constructor restore the
        // fresh placement.
        if (m_list->isVisible())
            m_list->storePlacementIfWanted();
        delete m_list;
    }
    m_list = new DialogSyntaxcheck(m_context.settings, m_context.toolWindows);
    connect(m_list, &DialogSyntaxcheck::jumpRequested, this, &SyntaxCheckCommand::jumpTo);
    return m_list;
}

bool SyntaxCheckCommand::checkView(EditorView &view)
{
    emit checkStarting();
    DialogSyntaxcheck *list = recreateListWindow();
    core::ScriptDocument *doc = view.scriptDocument();
    // The modified flag is saved so that the check leaves it as it was; it is restored below.
    const bool wasModified = doc ? doc->isModified() : false;
    view.errors().clear();

    const QString path = doc ? doc->filePath() : QString();
    const QList<language::SyntaxErrorRecord> records =
        language::CheckDocument(view.text(), path, m_context.settings.ansiCodePage());
    for (const language::SyntaxErrorRecord &r : records) {
        list->AddErrorRow(
            {r.detail, r.message, r.code, r.line, r.startPos, r.found, r.suggestion, r.filePath});
        view.errors().addCheckError({r.filePath, r.message, r.found, r.line});
    }
    view.colouring().RecolourDocument();
    if (!records.isEmpty()) {
        ReportSyntaxStatus(m_context.status, StatusKind::ErrorsFound);
    } else {
        ReportSyntaxStatus(m_context.status, StatusKind::SyntaxCorrect);
        // Focus moves back to the script only when no error was found.
        view.setFocus();
    }
    if (doc)
        doc->setModified(wasModified);
    return !records.isEmpty();
}

void SyntaxCheckCommand::jumpTo(const QString &path, int line)
{
    // A script without a file (never saved) is the active one.
    if (!path.isEmpty() && !m_context.documents.OpenDocumentFile(path))
        return;
    EditorView *view = m_context.documents.activeView();
    // A line of 0 (a row without a line) opens the script without moving the caret.
    if (view && line > 0)
        view->GotoLine(line);
    if (view)
        view->setFocus();
}

} // namespace tovix::shell
