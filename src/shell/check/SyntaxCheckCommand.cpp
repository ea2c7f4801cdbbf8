#include "shell/check/SyntaxCheckCommand.h"

#include "core/Settings.h"
#include "core/UiText.h"
#include "language/DocumentCheck.h"
#include "platform/CodePage.h"
#include "shell/app/DocumentManager.h"
#include "shell/app/ScriptSession.h"
#include "shell/app/ShellSettings.h"
#include "shell/check/DialogSyntaxcheck.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/MainFrame.h"

namespace tovix::shell {

void ReportSyntaxStatus(MainFrame &frame, int kind, int number)
{
    const QString key = (kind >= 31 && kind <= 34 ? QStringLiteral("statustext_%1")
                                                  : QStringLiteral("syntaxerror_%1"))
                            .arg(kind);
    QString text = core::UiText(key);
    if (number >= 0)
        text += u' ' + QString::number(number);
    frame.ShowSyntaxMessage(text, kind);
}

SyntaxCheckCommand::SyntaxCheckCommand(MainFrame &frame, DocumentManager &documents)
    : QObject(&frame), m_frame(frame), m_documents(documents)
{
    frame.commands().setHandler(cmd::CheckSyntax, [this] {
        if (EditorView *v = m_documents.activeView())
            checkView(*v);
    });
    // At the end the list window stores its placement once more, while that is wanted.
    connect(&frame, &MainFrame::closing, this, [this] {
        if (m_list && m_frame.settings().number(core::setting::kSaveWindowStates))
            m_list->storePlacement();
    });
    frame.commands().setHandler(cmd::ShowSyntaxErrors, [this] {
        if (m_list) {
            m_list->showNormal();
            m_list->raise();
        }
    });
}

SyntaxCheckCommand::~SyntaxCheckCommand()
{
    delete m_list;
}

DialogSyntaxcheck *SyntaxCheckCommand::recreateListWindow()
{
    if (m_list) {
        if (m_list->isVisible())
            m_list->storePlacement();
        delete m_list;
    }
    m_list = new DialogSyntaxcheck(m_frame.settings());
    m_list->jumpTo = [this](const QString &path, int line) { jumpTo(path, line); };
    m_frame.registerToolWindow(m_list);
    return m_list;
}

bool SyntaxCheckCommand::checkView(EditorView &view)
{
    DialogSyntaxcheck *list = recreateListWindow();
    core::ScriptDocument *doc = view.scriptDocument();
    const bool wasModified = doc ? doc->isModified() : false;
    view.errors().clear();

    const QString path = doc ? doc->filePath() : QString();
    const int codePage = m_frame.settings().number(core::setting::kAnsiCodePage);
    const QList<language::SyntaxErrorRecord> records = language::CheckDocument(
        view.text(), path, codePage > 0 ? codePage : platform::defaultAnsiCodePage());
    for (const language::SyntaxErrorRecord &r : records) {
        list->AddErrorRow(
            {r.detail, r.message, r.code, r.line, r.startPos, r.found, r.suggestion, r.filePath});
        view.errors().addCheckError({r.filePath, r.message, r.found, r.line});
    }
    view.colouring().RecolourDocument();
    if (!records.isEmpty()) {
        ReportSyntaxStatus(m_frame, 99);
    } else {
        ReportSyntaxStatus(m_frame, 0);
        view.setFocus();
    }
    if (doc)
        doc->setModified(wasModified);
    return !records.isEmpty();
}

void SyntaxCheckCommand::jumpTo(const QString &path, int line)
{
    // A script without a file (never saved) is the active one.
    if (!path.isEmpty() && !m_documents.OpenDocumentFile(path))
        return;
    EditorView *view = m_documents.activeView();
    if (view && line > 0)
        view->GotoLine(line);
    if (view)
        view->setFocus();
}

} // namespace tovix::shell
