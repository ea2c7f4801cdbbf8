// MergeUiLog: the runtime's "MsgGuideEditorCommand" 1 asks the editor to merge the UI log
// on the clipboard into the scripts it names (hostlink/UiLog.h reads it). Inserting and
// replacing work in the open script when it is open, else in the file; a report window
// lists every file and what happened to it.
//
// The message is answered at once and the merge runs on the next turn of the event loop,
// one entry per turn (a zero timer between entries, never a nested event loop), so the
// user and the runtime are served while a long log is merged; a request that arrives
// while a merge runs is ignored.
//
// The log comes from another program, so where it may write is limited. An insert target
// is made of program, language and screen inside its "// path" folder or a script
// directory of the runtime (names that could point elsewhere are refused in the plan); a
// file there that differs only in letter case is taken when it is the only one, and the
// user chooses when there are several. A replace target that is not open in the editor is
// written only after the user agreed to a question naming its full path (default No).
// A file changed on disk gets a backup first, as a save would; files are written through
// the editor's safe writer (a failed write leaves the old file whole). A script that is
// not open is read with the editor's loader in its own encoding (UTF-8 or the ANSI code
// page); one that does not decode cleanly is left alone with a row saying so. Paths from
// the runtime accept "\" and "/".
#pragma once

#include "shell/base/FeatureContext.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>

namespace tovix::shell {

class DialogUIlog;
class EditorLink;
class RuntimeCommands;
class ScriptSession;

class UiLogMerge : public QObject
{
    Q_OBJECT
public:
    UiLogMerge(const FeatureContext &context, RuntimeCommands &runtime);

    void attachLink(EditorLink &link);
    // Starts the merge of text (the clipboard's, when called by the message). A log with
    // nothing to insert or replace is done before this returns; otherwise the entries
    // follow on later turns of the event loop and merged() tells the end.
    void MergeUiLog(const QString &text);
    DialogUIlog *report() const;
    bool running() const { return m_running; }

signals:
    void merged(); // a merge has ended (whether or not it had work)

private:
    struct Entry
    {
        enum class Kind { Insert, Replace, Refused } kind = Kind::Insert;
        QString target;  // path (insert), "// filename" value (replace), file name (refused)
        QString content; // refused: the row's text
        QString block;   // insert: the block put at the top
    };

    void nextEntry();
    void finish();
    void addRow(const QString &path, const QString &message);
    void insert(const QString &target, const QString &content, const QString &block);
    void replace(const QString &name, const QString &content);
    // The file an insert into target goes to, after the letter-case search; empty when the
    // user chose none of several.
    QString insertTarget(const QString &target);
    // The open script of path: the same file, else the one open script whose path differs
    // only in letter case.
    ScriptSession *openSession(const QString &path) const;
    bool makeFolder(const QString &path, const QString &failureRow);
    void backup(const QString &path);
    bool writeUtf8(const QString &path, const QString &text);
    int codePage() const;

    FeatureContext m_context;
    RuntimeCommands &m_runtime;
    QPointer<DialogUIlog> m_report;
    std::deque<Entry> m_entries;
    QStringList m_openNames;
    bool m_running = false;
    bool m_pending = false;
};

} // namespace tovix::shell
