// Keeps a recovery copy of every script with unsaved changes, and offers the copies left by
// an editor that did not end normally when the next one starts.
//
// A copy is written a moment after typing stops (idle delay, default 2 s) and at least every
// 30 s while typing goes on; the text is read from the control on the GUI thread and
// written by one worker thread in order, so writing a large script does not stall typing.
// A copy is removed after a save, and after the user closed a script choosing not to save
// it; a script closed in any other way (the process ends) keeps its copy. A signal exit
// writes final copies first (writeAllNow). At start, offerRestore asks about each copy,
// showing first how it differs from the file on disk: Yes restores it into a window (the
// change from the file's text is one undo step), No discards it, Cancel keeps it for the
// next start. Copies that cannot be read are named in one message and left in the folder.
// Copies of another editor that is running now are left to it. When the folder cannot be
// trusted (a link, another user's) recovery is off and the start says so once.
#pragma once

#include "core/RecoveryStore.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <map>

namespace tovix::shell {

class DocumentManager;
class ScriptSession;

class SessionRecovery : public QObject
{
    Q_OBJECT
public:
    // Shows how a recovered text differs from the file on disk (the compare window) while
    // the user is asked about it; returns that window, which is closed once answered (null:
    // nothing shown).
    using ShowDifference = std::function<QWidget *(
        const QString &diskPath, const QString &recoveredText, const QString &title)>;

    SessionRecovery(DocumentManager &documents, core::RecoveryStore store,
                    ShowDifference showDifference, QObject *parent = nullptr);
    ~SessionRecovery() override; // waits for the writes under way

    // Milliseconds: quiet time before a copy, and the longest a change waits while typing
    // goes on.
    void setDelays(int idleMs, int maxMs);

    // Writes a copy of every modified script now and waits until they are on disk.
    void writeAllNow();
    // Waits until the copies asked for so far are written or removed.
    void flush();

    // Asks about each copy found in the folder (see above); returns the scripts restored.
    int offerRestore();

    // False when the folder could not be trusted; `offReason` says why.
    bool enabled() const { return m_enabled; }
    const QString &offReason() const { return m_offReason; }

    const core::RecoveryStore &store() const { return m_store; }
    // The id of a tracked script's copy (empty when the script is not tracked).
    QString copyIdOf(ScriptSession *session) const;

private:
    ShowDifference m_showDifference;

    struct Tracked
    {
        QString id;
        QDateTime fileTime; // of the file when opened or last saved
        QByteArray fileHash;
        qint64 firstChange = -1; // ms on m_clock of the first change not yet copied; -1 none
        qint64 lastChange = -1;
    };

    void track(ScriptSession *session, const QString &id = {});
    void onChanged(ScriptSession *session);
    void onModificationChanged(ScriptSession *session, bool modified);
    void onClosed(ScriptSession *session);
    void tick();
    void writeCopy(ScriptSession *session, Tracked &tracked);
    void removeCopy(const QString &id);
    void restore(const core::RecoveryEntry &entry);

    DocumentManager &m_documents;
    core::RecoveryStore m_store;
    std::map<ScriptSession *, Tracked> m_tracked;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QThreadPool m_writer; // one thread: writes and removals stay in order
    int m_idleMs = 2000;
    int m_maxMs = 30000;
    bool m_reportedFailure = false;
    bool m_enabled = false;
    bool m_toldOff = false;
    QString m_offReason;
};

} // namespace tovix::shell
