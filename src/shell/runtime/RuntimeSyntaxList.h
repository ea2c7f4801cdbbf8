// The runtime's syntax-check conversation with the editor's main window: Init (make the
// hidden error list window when there is none), Do (queries 1, 2, 9 and 14) and Finish
// (open the scripts, hand each open view its entries, list the rows, underline the lines,
// report status 5). While "Tovix Editor.TovixSyntaxCheck" is 0 every query answers 0 and
// the finish does nothing.
//
// The runtime waits for each answer. Init and the queries are answered at once; the
// finish, which opens scripts and may ask the user, is done on the next turn of the event
// loop after its answer has gone back, so no handler waits in a nested loop while the
// runtime waits for it.
#pragma once

#include "platform/WindowMessaging.h"
#include "shell/base/FeatureContext.h"

#include <QObject>
#include <QString>

namespace tovix::hostlink {
class LinkBlock;
class RuntimeErrorList;
} // namespace tovix::hostlink

namespace tovix::shell {

class EditorLink;
class EditorView;
class RuntimeCommands;
class SyntaxCheckCommand;

class RuntimeSyntaxList : public QObject
{
    Q_OBJECT
public:
    RuntimeSyntaxList(const FeatureContext &context, SyntaxCheckCommand &check,
                      RuntimeCommands &commands, hostlink::RuntimeErrorList &errors);

    // Registers the three message handlers on the link's frame window.
    void attachLink(EditorLink &link);

    platform::LResult Init();
    platform::LResult Do(hostlink::LinkBlock &block, platform::WParam query,
                         platform::LParam lParam);
    // Runs the finish now (the message handler schedules it).
    void Finish();

    // The open views whose script is the runtime's path (quotes around it ignored).
    QList<EditorView *> ViewsOf(const QString &runtimePath) const;

signals:
    void finished(); // a finish has run (whether or not it had anything to do)

private:
    bool enabled() const;

    FeatureContext m_context;
    SyntaxCheckCommand &m_check;
    RuntimeCommands &m_commands;
    hostlink::RuntimeErrorList &m_errors;
    bool m_finishPending = false;
};

// The editor's comparison of a runtime path with a document's: quotes around it dropped,
// separators made this platform's, then the editor's file-name rule.
bool RuntimeNamesFile(const QString &runtimePath, const QString &documentPath);

} // namespace tovix::shell
