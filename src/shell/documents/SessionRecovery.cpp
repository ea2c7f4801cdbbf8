/*
 * Keeps recovery copies of unsaved scripts and offers them again at start. Each ScriptSession is
 * tracked in m_tracked with its copy id, the stamp of its file and the times of changes not yet
 * copied; text changes start a 250 ms timer whose ticks write copies once the idle or the longest
 * delay is reached. Writes and removals run as tasks on a pool of one thread, so they happen in
 * the order they were asked for, and the destructor and flush wait for them. offerRestore scans
 * the store, asks about each copy and, on Yes, restore opens it in a session and takes over its
 * id.
 */
#include "shell/documents/SessionRecovery.h"

#include "core/DocumentOpening.h"
#include "core/LocalizationManager.h"
#include "core/UiText.h"
#include "hostlink/ActivationStamp.h"
#include "shell/base/Prompts.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>

#include <cstdio>
#include <ctime>
#include <utility>

namespace tovix::shell {

namespace {

// "%s" replaced by each argument in turn.
// A date and time in a question: the format of the activation stamp for the interface
// language, in local time.
QString promptDate(const QDateTime &when)
{
    // The std::tm is filled field by field from the local time: the year counts from 1900, the
    // month and day of year from 0, and tm_isdst is -1 for "unknown".
    const QDateTime local = when.toLocalTime();
    std::tm parts{};
    parts.tm_year = local.date().year() - 1900;
    parts.tm_mon = local.date().month() - 1;
    parts.tm_mday = local.date().day();
    parts.tm_hour = local.time().hour();
    parts.tm_min = local.time().minute();
    parts.tm_sec = local.time().second();
    // Qt numbers weekdays Monday 1 to Sunday 7; the remainder maps Sunday to 0 as std::tm wants
    // and leaves the others as they are.
    parts.tm_wday = local.date().dayOfWeek() % 7;
    parts.tm_yday = local.date().dayOfYear() - 1;
    parts.tm_isdst = -1;
    return QString::fromStdString(
        hostlink::FormatActivationTime(core::LocalizationManager::Instance().language(), parts));
}

// Each argument takes the first "%s" left in the text; arguments past the last placeholder are
// ignored. Example: "Restore %s from %s?" with {"a.tvx", "noon"} gives "Restore a.tvx from noon?".
QString filled(QString text, const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, argument);
    }
    return text;
}

} // namespace

SessionRecovery::SessionRecovery(DocumentManager &documents, core::RecoveryStore store,
                                 ShowDifference showDifference, QObject *parent)
    : QObject(parent), m_showDifference(std::move(showDifference)), m_documents(documents),
      m_store(std::move(store))
{
    m_writer.setMaxThreadCount(1);
    // When the store cannot be opened, m_offReason holds why, and every write and removal below is
    // skipped.
    m_enabled = m_store.Open(&m_offReason);
    m_clock.start();
    // The timer only polls; it runs while some change waits for its copy and stops when none does.
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, &SessionRecovery::tick);
    connect(&documents, &DocumentManager::sessionOpened, this,
            [this](ScriptSession *session) { track(session); });
    connect(&documents, &DocumentManager::sessionClosed, this, &SessionRecovery::onClosed);
    // Sessions already open before this object was made are tracked as well.
    for (ScriptSession *session : documents.sessions())
        track(session);
}

SessionRecovery::~SessionRecovery()
{
    m_writer.waitForDone();
}

void SessionRecovery::setDelays(int idleMs, int maxMs)
{
    m_idleMs = std::max(0, idleMs);
    m_maxMs = std::max(m_idleMs, maxMs);
}

QString SessionRecovery::copyIdOf(ScriptSession *session) const
{
    const auto it = m_tracked.find(session);
    return it == m_tracked.end() ? QString() : it->second.id;
}

void SessionRecovery::track(ScriptSession *session, const QString &id)
{
    // A session tracked already keeps its id and stamp.
    if (m_tracked.count(session))
        return;
    Tracked tracked;
    // A fresh id, unless one is given, as restore does with the id of the copy it adopts.
    tracked.id = id.isEmpty() ? core::RecoveryStore::NewId() : id;
    // A script without a file is stamped with an empty path.
    std::tie(tracked.fileTime, tracked.fileHash) =
        core::FileStamp(session->document().hasFile() ? session->document().filePath() : QString());
    m_tracked.emplace(session, std::move(tracked));
    EditorView *view = session->primaryView();
    // Without a primary view no change signals are connected, so such a session never gets a copy
    // written on a timer.
    if (view) {
        connect(view, &QsciScintilla::textChanged, this, [this, session] { onChanged(session); });
        connect(view, &QsciScintilla::modificationChanged, this,
                [this, session](bool modified) { onModificationChanged(session, modified); });
    }
    // A script that goes away without being closed by the user (the process ends) keeps its
    // copy.
    connect(session, &QObject::destroyed, this, [this, session] { m_tracked.erase(session); });
}

void SessionRecovery::onChanged(ScriptSession *session)
{
    const auto it = m_tracked.find(session);
    // Changes that leave the document unmodified, such as an undo back to the saved text, schedule
    // nothing.
    if (it == m_tracked.end() || !session->document().isModified())
        return;
    const qint64 now = m_clock.elapsed();
    // firstChange is kept from the first change of a burst so that m_maxMs counts from it, while
    // lastChange moves with every change for the idle delay.
    if (it->second.firstChange < 0)
        it->second.firstChange = now;
    it->second.lastChange = now;
    if (!m_timer.isActive())
        m_timer.start();
}

void SessionRecovery::onModificationChanged(ScriptSession *session, bool modified)
{
    const auto it = m_tracked.find(session);
    if (it == m_tracked.end() || modified)
        return;
    // Saved (or undone back to the saved text): the file holds the text, no copy is needed.
    it->second.firstChange = -1;
    std::tie(it->second.fileTime, it->second.fileHash) =
        core::FileStamp(session->document().hasFile() ? session->document().filePath() : QString());
    removeCopy(it->second.id);
}

void SessionRecovery::onClosed(ScriptSession *session)
{
    const auto it = m_tracked.find(session);
    if (it == m_tracked.end())
        return;
    removeCopy(it->second.id);
    m_tracked.erase(it);
}

void SessionRecovery::tick()
{
    const qint64 now = m_clock.elapsed();
    bool waiting = false;
    for (auto &[session, tracked] : m_tracked) {
        if (tracked.firstChange < 0)
            continue;
        // Example with the default 2000 and 30000 ms: typing every 500 ms from 0 never reaches the
        // idle delay, but at 30000 ms the first change is old enough and the copy is written.
        // Ticks come every 250 ms, so a copy can be that much later than its delay.
        if (now - tracked.lastChange >= m_idleMs || now - tracked.firstChange >= m_maxMs)
            writeCopy(session, tracked);
        else
            waiting = true;
    }
    if (!waiting)
        m_timer.stop();
}

void SessionRecovery::writeCopy(ScriptSession *session, Tracked &tracked)
{
    // Cleared first, so the change no longer waits even when recovery is off.
    tracked.firstChange = -1;
    if (!m_enabled)
        return;
    // Text back to its saved state needs no copy, so any copy is removed instead.
    if (!session->document().isModified()) {
        removeCopy(tracked.id);
        return;
    }
    core::RecoveryEntry entry;
    entry.id = tracked.id;
    // The text and state are read here on the GUI thread; the task gets the entry moved into its
    // capture, so the worker does not touch the session.
    entry.text = session->text();
    entry.document = session->document().state();
    entry.fileTime = tracked.fileTime;
    entry.fileHash = tracked.fileHash;
    entry.written = QDateTime::currentDateTime();
    m_writer.start([this, entry = std::move(entry)] {
        QString error;
        if (!m_store.Write(entry, &error) && !m_reportedFailure) {
            m_reportedFailure = true; // once: the editor goes on, only the safety net is down
            std::fprintf(stderr, "tovix-editor: recovery copy not written: %s\n",
                         error.toLocal8Bit().constData());
        }
    });
}

void SessionRecovery::removeCopy(const QString &id)
{
    if (!m_enabled)
        return;
    // Queued behind earlier writes, so a write of the same id still pending cannot bring a copy
    // back after its removal.
    m_writer.start([this, id] { m_store.Remove(id); });
}

void SessionRecovery::writeAllNow()
{
    // writeCopy also clears the waiting change, so the timer has nothing left to write for these.
    for (auto &[session, tracked] : m_tracked) {
        if (session->document().isModified())
            writeCopy(session, tracked);
    }
    flush();
}

void SessionRecovery::flush()
{
    m_writer.waitForDone();
}

int SessionRecovery::offerRestore()
{
    if (!m_enabled) {
        // std::exchange returns the old value, so the message about recovery being off is shown
        // once.
        if (!std::exchange(m_toldOff, true))
            showPrompt({nullptr,
                        {},
                        filled(core::UiText(u"recovery_off"), {m_store.folder(), m_offReason}),
                        PromptIcon::Warning,
                        PromptButtons::Ok});
        return 0;
    }
    // Scan gives the readable entries and the names of the copies that could not be read.
    const core::RecoveryStore::ScanResult found = m_store.Scan();
    if (!found.damaged.isEmpty()) {
        showPrompt({nullptr,
                    {},
                    filled(core::UiText(u"recovery_damaged"),
                           {m_store.folder(), found.damaged.join(QStringLiteral(", "))}),
                    PromptIcon::Warning,
                    PromptButtons::Ok});
    }
    int restored = 0;
    for (const core::RecoveryEntry &entry : found.entries) {
        if (m_store.IsLiveCopyOfAnother(entry))
            continue; // that editor still has the script open
        const core::DiskState disk = core::CompareWithDisk(entry);
        const QString name =
            entry.document.hasFile ? entry.document.filePath : core::UiText(u"titlenewscript");
        QString text = filled(core::UiText(u"recovery_offer"), {name, promptDate(entry.written)});
        if (disk == core::DiskState::Changed)
            text += u' ' + core::UiText(u"recovery_file_changed");
        else if (disk == core::DiskState::Missing)
            text += u' ' + core::UiText(u"recovery_file_missing");
        QPointer<QWidget> difference;
        // The comparison is only shown when the file exists on disk (Changed or Unchanged).
        if ((disk == core::DiskState::Changed || disk == core::DiskState::Unchanged) &&
            m_showDifference)
            difference =
                m_showDifference(entry.document.filePath, entry.text, QFileInfo(name).fileName());
        const PromptAnswer answer =
            showPrompt({nullptr, {}, text, PromptIcon::Question, PromptButtons::YesNoCancel});
        // The QPointer is null when the window was closed while the question was up.
        if (difference)
            difference->close(); // it served the question
        switch (answer) {
        case PromptAnswer::Yes:
            restore(entry);
            ++restored;
            break;
        case PromptAnswer::No:
            // No removes the copy right away on this thread, not through the writer.
            m_store.Remove(entry.id);
            break;
        default:
            break; // kept for the next start
        }
    }
    m_store.RemoveStaleLocks();
    return restored;
}

void SessionRecovery::restore(const core::RecoveryEntry &entry)
{
    ScriptSession *session = nullptr;
    const core::DiskState disk = core::CompareWithDisk(entry);
    // The file is opened only while it exists; otherwise, or when opening fails, the text goes
    // into a new script.
    if (disk == core::DiskState::Changed || disk == core::DiskState::Unchanged)
        session = m_documents.OpenDocumentFile(entry.document.filePath);
    if (!session)
        session = m_documents.newDocument();
    EditorView *view = session->primaryView();
    // Without a view nothing is adopted or written.
    if (!view)
        return;
    // The copy takes the place of the script's fresh tracking, so that its file stays the
    // one copy of this script.
    const auto it = m_tracked.find(session);
    // The session may be tracked already, through sessionOpened or because it was open before; its
    // own copy is removed when its id differs, and the entry takes the copy's id and file stamp.
    if (it != m_tracked.end()) {
        if (it->second.id != entry.id)
            removeCopy(it->second.id);
        it->second.id = entry.id;
        it->second.fileTime = entry.fileTime;
        it->second.fileHash = entry.fileHash;
    } else {
        track(session, entry.id);
    }
    session->document().restoreState(entry.document);
    if (view->text() != entry.text)
        view->replacePositions(0, view->textLength(), entry.text); // one undo step, modified
    // The copy is this editor's now: written again at once under its name, so that no other
    // editor offers it while this one runs.
    const auto adopted = m_tracked.find(session);
    if (adopted != m_tracked.end())
        writeCopy(session, adopted->second);
}

} // namespace tovix::shell
