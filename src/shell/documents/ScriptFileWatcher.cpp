/*
 * Watches the files of the open scripts, and their folders, through QFileSystemWatcher. Bursts of
 * events are held back by a single-shot timer before checkAll compares each session with its disk
 * stamp. Depending on the result, it asks whether to reload, marks the tab, or reports a deletion.
 * Per-session State in m_states records what was already asked, marked or reported, so each change
 * is handled once. checkAll refuses to run twice at once because the reload prompt runs while a
 * check is in progress; after the checks, rearm rebuilds the watch set from DocumentManager's
 * sessions.
 */
#include "shell/documents/ScriptFileWatcher.h"

#include "core/DocumentOpening.h"
#include "core/UiText.h"
#include "shell/base/Prompts.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/DocumentTabs.h"
#include "shell/frame/MainFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QStyle>

namespace tovix::shell {
namespace {

QString shownName(const core::ScriptDocument &document)
{
    return QDir::toNativeSeparators(document.filePath());
}

} // namespace

ScriptFileWatcher::ScriptFileWatcher(DocumentManager &documents, MainFrame &frame)
    : QObject(&documents), m_documents(documents), m_frame(frame)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &ScriptFileWatcher::checkAll);
    // The first event of a burst starts m_pendingSince, and each later event restarts the 250 ms
    // timer while less than 2000 ms have passed. With events every 100 ms, the restarts stop at
    // about 2000 ms and the check runs about 250 ms later.
    const auto settle = [this] {
        if (!m_settle.isActive())
            m_pendingSince.start();
        if (m_pendingSince.elapsed() < kMaxDelayMs)
            m_settle.start(); // wait for a quiet moment, but not for ever
    };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, settle);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, settle);
}

void ScriptFileWatcher::rearm()
{
    // The folder is wanted next to the file because the folder's watch survives the file being
    // deleted or renamed over.
    QSet<QString> wanted;
    for (ScriptSession *s : m_documents.sessions()) {
        const core::ScriptDocument &doc = s->document();
        if (!doc.hasFile())
            continue;
        wanted.insert(doc.filePath());
        wanted.insert(QFileInfo(doc.filePath()).absolutePath());
    }
    QStringList gone;
    // Watches no longer wanted are dropped, for example those of a closed script or a renamed
    // file.
    for (const QString &path : m_watcher.files() + m_watcher.directories()) {
        if (!wanted.contains(path))
            gone.append(path);
    }
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList added;
    // Paths that do not exist now are not added; the next rearm tries them again.
    for (const QString &path : std::as_const(wanted)) {
        if (!watched.contains(path) && QFileInfo::exists(path))
            added.append(path);
    }
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

void ScriptFileWatcher::checkAll()
{
    if (m_checking) { // a question is open: look again once it is answered
        m_checkAgain = true;
        return;
    }
    m_checking = true;
    do {
        m_checkAgain = false;
        // Sessions are held in QPointers because a reload prompt can let a session close during
        // the loop. Each one is also looked up again in the current list before it is checked.
        QList<QPointer<ScriptSession>> sessions;
        for (ScriptSession *s : m_documents.sessions())
            sessions.append(s);
        for (const QPointer<ScriptSession> &s : std::as_const(sessions)) {
            if (s && m_documents.sessions().contains(s.data()))
                check(s.data());
        }
    } while (m_checkAgain);
    m_checking = false;
    // Rearming follows every check because a deleted or replaced file has lost its own watch.
    rearm();
}

void ScriptFileWatcher::check(ScriptSession *session)
{
    core::ScriptDocument &doc = session->document();
    if (!doc.hasFile())
        return;
    // A session seen for the first time gets a default State here.
    State &state = m_states[session];
    const core::DiskCheck disk = doc.checkDisk();
    switch (disk.change) {
    case core::DiskChange::Unchanged:
        // The modified flag is cleared only when the view itself has no unsaved edits, so the flag
        // came from the reported deletion alone.
        if (state.toldMissing && session->primaryView() && !session->primaryView()->isModified()) {
            // The file is back as it was: only its absence made the script modified.
            doc.setModified(false);
            doc.setTitle(QString(doc.title()).remove(u'*'));
        }
        setMark(session, false);
        // Resetting the state lets the next change be reported again.
        state = {};
        return;
    case core::DiskChange::Missing:
        if (state.toldMissing)
            return;
        state.toldMissing = true;
        doc.setModified(true); // closing the script now asks to save its text
        doc.onTextChanged();
        setMark(session, true);
        m_frame.ShowSyntaxMessage(
            core::formatWithString(core::UiText(u"file_deleted_on_disk"), shownName(doc)),
            StatusKind::KeywordNotFound);
        return;
    case core::DiskChange::Changed:
    case core::DiskChange::Replaced:
        break;
    }
    state.toldMissing = false;
    // After a question or a mark, nothing more is reported until the file matches its stamp again
    // and the state is reset.
    if (state.asked || state.marked)
        return; // one question per change; the save asks again before writing
    if (doc.isModified()) {
        setMark(session, true);
        m_frame.ShowSyntaxMessage(
            core::formatWithString(core::UiText(u"file_changed_on_disk_marked"), shownName(doc)),
            StatusKind::KeywordNotFound);
        return;
    }
    // The question counts as asked before the prompt opens, for the whole time it is open.
    state.asked = true;
    QPointer<ScriptSession> alive(session);
    const PromptAnswer answer = showPrompt(
        {&m_frame,
         {},
         core::formatWithString(core::UiText(u"file_changed_on_disk_reload"), shownName(doc)),
         PromptIcon::Question,
         PromptButtons::YesNo});
    // The session may have been destroyed while the prompt was open.
    if (!alive)
        return;
    // When the answer is No, or the reload fails, the tab stays marked.
    if (answer == PromptAnswer::Yes && doc.reloadFromDisk()) {
        setMark(session, false);
        m_states[session] = {};
        return;
    }
    setMark(session, true);
}

void ScriptFileWatcher::setMark(ScriptSession *session, bool marked)
{
    // The flag is stored only for a session that already has a State. The icon is set on the tab
    // of each of the session's views that are in the tab bar.
    auto it = m_states.find(session);
    if (it != m_states.end())
        it->marked = marked;
    DocumentTabs *tabs = m_frame.documents();
    const QIcon icon = marked ? tabs->style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon();
    for (EditorView *view : session->views()) {
        const int index = tabs->indexOf(view);
        if (index >= 0)
            tabs->setTabIcon(index, icon);
    }
}

void ScriptFileWatcher::forget(ScriptSession *session)
{
    // Dropping the State means a later session at the same address starts clean.
    m_states.remove(session);
}

bool ScriptFileWatcher::isMarked(ScriptSession *session) const
{
    // An unknown session gives a default State, so false.
    return m_states.value(session).marked;
}

} // namespace tovix::shell
