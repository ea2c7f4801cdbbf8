// What the editor remembers of the scripts it had open: the scripts closed in this run (for
// "Reopen last closed"), the scripts open when it last ended (opened again at the next start
// while "Tovix Editor.RestoreSession" is on), and the pin command of Open Recent.
//
// The open scripts are kept in the profile section "Last Session" ("File1", ...) after every
// open and close, except the closes of ending the editor, so the list is the one of the
// moment the editor ended, also after a signal or a crash. Only scripts with a file count.
// The list is taken when the history is made, before anything opens: scripts opened first
// (recovered copies) rewrite the stored list, and must not take the place of the others.
#pragma once

#include "shell/frame/CloseGuard.h"

#include <QObject>
#include <QStringList>

namespace tovix::shell {

class DocumentManager;
class MainFrame;
class ScriptSession;
class ShellSettings;

// A close guard asked before the documents': ending the editor closes every script, and
// those closes must not empty the stored list.
class SessionHistory : public QObject, public CloseGuard
{
    Q_OBJECT
public:
    static constexpr int kMaxClosed = 20;

    SessionHistory(MainFrame &frame, DocumentManager &documents, ShellSettings &settings);

    // Opens the scripts of the last session (as stored when the history was made) that still
    // exist, when the setting is on; returns how many were opened (those open already count
    // as opened).
    int restoreLastSession();
    // Opens the most recently closed script that is not open; false when there is none.
    bool reopenLastClosed();
    // Pins or unpins the active script in Open Recent.
    void togglePinActive();

    const QStringList &closedPaths() const { return m_closed; } // newest last
    QStringList lastSession() const;

    // CloseGuard: the list is stored as the editor ends, and again when it stays open.
    bool mayClose() override;
    void closeDecided(bool closes) override;

private:
    void storeOpenScripts();

    MainFrame &m_frame;
    DocumentManager &m_documents;
    ShellSettings &m_settings;
    QStringList m_closed;
    QStringList m_startSession; // "Last Session" as the previous run left it
    bool m_ending = false;
};

} // namespace tovix::shell
