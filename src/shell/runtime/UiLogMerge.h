// MergeUiLog: the runtime's "MsgGuideEditorCommand" 1 asks the editor to merge the UI log
// on the clipboard into the scripts it names (hostlink/UiLog.h reads it). Inserting and
// replacing work in the open script when it is open, else in the file; a report window
// lists every file and what happened to it.
//
// The message is answered at once and the merge runs on the next turn of the event loop;
// a request that arrives while a merge runs is ignored. Files are written through the
// editor's safe writer (a failed write leaves the old file whole). A script that is not
// open is read with the editor's loader in its own encoding (UTF-8 or the ANSI code page);
// one that does not decode cleanly is left alone with a row saying so. Paths from the
// runtime accept "\" and "/".
#pragma once

#include "shell/base/FeatureContext.h"

#include <QObject>
#include <QPointer>

namespace tovix::shell {

class DialogUIlog;
class EditorLink;
class RuntimeCommands;

class UiLogMerge : public QObject
{
    Q_OBJECT
public:
    UiLogMerge(const FeatureContext &context, RuntimeCommands &runtime);

    void attachLink(EditorLink &link);
    // The whole merge of text (the clipboard's, when called by the message).
    void MergeUiLog(const QString &text);
    DialogUIlog *report() const;
    bool running() const { return m_running; }

signals:
    void merged(); // a merge has ended (whether or not it had work)

private:
    void insert(const QString &target, const QString &content, const QString &block);
    void replace(const QString &name, const QString &content);
    bool makeFolder(const QString &path, const QString &failureRow);
    bool writeUtf8(const QString &path, const QString &text);
    QString openScriptText(const QString &path, class ScriptSession **session) const;

    FeatureContext m_context;
    RuntimeCommands &m_runtime;
    QPointer<DialogUIlog> m_report;
    bool m_running = false;
    bool m_pending = false;
};

} // namespace tovix::shell
