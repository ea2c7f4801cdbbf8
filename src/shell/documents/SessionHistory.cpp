/*
 * Remembers the editor's scripts between and within runs: the paths of scripts closed in this run,
 * kept in memory, and the paths of the scripts now open, kept in the profile section "Last
 * Session" as "File1" to "File50". The constructor reads the stored list before anything opens,
 * then rewrites it on every open and close reported by the DocumentManager. As a CloseGuard,
 * mayClose stores the list and stops further stores until closeDecided, so the closes of ending
 * cannot shrink it. It also handles the commands to reopen the last closed script and to pin the
 * active one.
 */
#include "shell/documents/SessionHistory.h"

#include "core/FilePaths.h"
#include "core/Settings.h"
#include "shell/base/ShellSettings.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/RecentFiles.h"
#include "shell/documents/ScriptSession.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/RibbonBar.h"

#include <QFileInfo>

namespace tovix::shell {
namespace {

const QString kSection = QStringLiteral("Last Session");
constexpr int kMaxSessionFiles = 50;

} // namespace

SessionHistory::SessionHistory(MainFrame &frame, DocumentManager &documents,
                               ShellSettings &settings)
    : QObject(&documents), m_frame(frame), m_documents(documents), m_settings(settings)
{
    // Read before any script opens, because each open after this rewrites the stored list.
    m_startSession = lastSession();
    connect(&documents, &DocumentManager::sessionOpened, this, [this] { storeOpenScripts(); });
    connect(&documents, &DocumentManager::sessionClosed, this, [this](ScriptSession *session) {
        if (session->document().hasFile()) {
            const QString path = session->document().filePath();
            // A path appears once: an earlier entry for the same file is dropped and the path goes
            // to the end as the newest, so closing a, b, then a again gives [b, a].
            m_closed.removeIf([&](const QString &p) { return core::namesSameFile(p, path); });
            m_closed.append(path);
            // At most kMaxClosed (20) are kept, dropping the oldest from the front.
            while (m_closed.size() > kMaxClosed)
                m_closed.removeFirst();
        }
        // While the editor ends, the closes are not stored, so the list made in mayClose stays.
        if (!m_ending)
            storeOpenScripts();
    });
    frame.commands().setHandler(cmd::ReopenLastClosed, [this] { reopenLastClosed(); });
    frame.commands().setHandler(cmd::PinRecentFile, [this] { togglePinActive(); });
}

bool SessionHistory::mayClose()
{
    // Stored before m_ending is set, while every script is still open.
    storeOpenScripts();
    m_ending = true;
    return true;
}

void SessionHistory::closeDecided(bool closes)
{
    m_ending = false;
    // Closes made while m_ending was set were not stored, so the list is brought back to the
    // scripts still open.
    if (!closes)
        storeOpenScripts(); // the user kept the editor open
}

void SessionHistory::storeOpenScripts()
{
    QStringList paths;
    for (ScriptSession *session : m_documents.sessions()) {
        if (session->document().hasFile())
            paths.append(session->document().filePath());
    }
    // All 50 slots are visited; a slot is only written when it gets a path or held one before.
    // Example: 3 paths and 5 stored give File1 to File3 the paths, File4 and File5 an empty value,
    // and leave File6 to File50 untouched. Paths past the 50th are not stored.
    for (int i = 1; i <= kMaxSessionFiles; ++i) {
        const QString entry = QStringLiteral("File%1").arg(i);
        const QString value = i <= paths.size() ? paths[i - 1] : QString();
        if (!value.isEmpty() ||
            !m_settings.profile(kSection, entry, QString()).toString().isEmpty())
            m_settings.writeProfile(kSection, entry, value);
    }
}

QStringList SessionHistory::lastSession() const
{
    QStringList paths;
    for (int i = 1; i <= kMaxSessionFiles; ++i) {
        const QString path =
            m_settings.profile(kSection, QStringLiteral("File%1").arg(i), QString()).toString();
        // Empty slots are skipped, so cleared entries never give an empty path.
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

int SessionHistory::restoreLastSession()
{
    // A setting of 0 opens nothing.
    if (m_settings.number(core::setting::kRestoreSession) == 0)
        return 0;
    int opened = 0;
    // A script that has gone since is left out quietly: opening would create it.
    for (const QString &path : std::as_const(m_startSession)) {
        if (QFileInfo(path).isFile() && m_documents.OpenDocumentFile(path))
            ++opened;
    }
    return opened;
}

bool SessionHistory::reopenLastClosed()
{
    // Takes the newest first; a path that is open already or no longer a file is dropped and the
    // next older one is tried, so each attempt removes the path from the list.
    while (!m_closed.isEmpty()) {
        const QString path = m_closed.takeLast();
        bool open = false;
        for (ScriptSession *session : m_documents.sessions())
            open = open || core::namesSameFile(session->document().filePath(), path);
        if (!open && QFileInfo(path).isFile() && m_documents.OpenDocumentFile(path))
            return true;
    }
    return false;
}

void SessionHistory::togglePinActive()
{
    ScriptSession *session = m_documents.activeSession();
    if (!session || !session->document().hasFile())
        return;
    RecentFiles &recent = m_documents.recentFiles();
    const QString path = session->document().filePath();
    // After the pin changes, the ribbon's Open Recent menu is rebuilt from the recent list.
    recent.setPinned(path, !recent.isPinned(path));
    m_frame.ribbon()->setRecentFiles(recent.menuPaths());
}

} // namespace tovix::shell
