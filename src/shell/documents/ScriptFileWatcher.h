// Notices when another program changes, replaces or deletes the file of an open script.
//
// The files of the open scripts and their folders are watched (a folder catches a file
// replaced by a rename, a swapped link and a deletion, after which a file's own watch is
// gone; the watches are set again after every check). Events settle for a moment, then each
// script is compared with its file by its stamp (ScriptDocument::checkDisk), so a file
// rewritten with the same bytes, the editor's own saves and unrelated files in the folder
// change nothing:
// - changed, no edits in the editor: one question whether to reload it (Yes reloads as one
//   undo step); No marks the tab and is not asked again until the script is saved or
//   reloaded. Further changes while a question is open give no second question.
// - changed, with edits: the tab is marked and the caption bar says that saving will ask.
// - deleted: the text stays, the script counts as modified (closing asks to save it), and
//   the caption bar says so once.
#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QTimer>

namespace tovix::shell {

class DocumentManager;
class MainFrame;
class ScriptSession;

class ScriptFileWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSettleMs = 250;    // quiet time after the last event before a check
    static constexpr int kMaxDelayMs = 2000; // a file written without pause is checked anyway

    ScriptFileWatcher(DocumentManager &documents, MainFrame &frame);

    // Watches the files and folders of the open scripts (call after opening, saving,
    // closing).
    void rearm();
    // Compares every open script with its file now.
    void checkAll();
    // Checks once events (and this call) have settled.
    void scheduleCheck() { m_settle.start(); }
    void forget(ScriptSession *session);
    // Whether the script's tab carries the "changed on disk" mark.
    bool isMarked(ScriptSession *session) const;

private:
    struct State
    {
        bool asked = false;       // the reload question was asked for this change
        bool marked = false;      // the tab is marked as changed on disk
        bool toldMissing = false; // the deletion was reported
    };
    void check(ScriptSession *session);
    void setMark(ScriptSession *session, bool marked);

    DocumentManager &m_documents;
    MainFrame &m_frame;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QElapsedTimer m_pendingSince; // since the first event not yet checked
    QHash<ScriptSession *, State> m_states;
    bool m_checking = false;
    bool m_checkAgain = false;
};

} // namespace tovix::shell
