// The Check Syntax command: checks the active script, lists the errors in a fresh error
// list window, marks the faulty lines (margin marker, wavy underline), colours the tab light
// red while the view has errors, and reports the outcome in the caption bar.
#pragma once

#include "shell/base/FeatureContext.h"

#include <QObject>
#include <QPointer>

namespace tovix::shell {

class DialogSyntaxcheck;
class EditorView;
class StatusSink;

class SyntaxCheckCommand : public QObject
{
    Q_OBJECT
public:
    explicit SyntaxCheckCommand(const FeatureContext &context);
    ~SyntaxCheckCommand() override;

    // Checks the view; true when errors were found.
    bool checkView(EditorView &view);
    DialogSyntaxcheck *listWindow() const;
    // Replaces the list window by a new, hidden one (storing the old one's placement when
    // it is shown).
    DialogSyntaxcheck *recreateListWindow();

signals:
    // A check of a view begins (the runtime's earlier reports become stale).
    void checkStarting();

private:
    void jumpTo(const QString &path, int line);

    FeatureContext m_context;
    QPointer<DialogSyntaxcheck> m_list;
};

} // namespace tovix::shell
