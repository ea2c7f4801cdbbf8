// The open scripts of the main window and the file commands: New, Open, Save, Save As,
// Save All, Close, the recent-file list, New Window, and OpenDocumentFile, the one way every
// script is opened (command line, hand-over, dropped files, recent files, the runtime).
//
// It fills the document model's services with the windows: the save dialog, message
// boxes, the status bar's encoding field, the recent-file list and the backup before save.
#pragma once

#include "core/DocumentOpening.h"
#include "core/ScriptDocument.h"
#include "shell/frame/CloseGuard.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tovix::shell {

class CallDescriptions;
class EditorView;
class MainFrame;
class RecentFiles;
class ScriptFileWatcher;
class ScriptSession;
class RuntimeFacts;
class ShellSettings;

// The frame asks it before closing: every script is closed, a modified one asks first.
class DocumentManager : public QObject, public CloseGuard, private core::DocumentOpeningUi
{
    Q_OBJECT
public:
    // calls: the call descriptions the views' colouring shares; runtime: what the running
    // runtime says about its system (save policy 4).
    DocumentManager(MainFrame &frame, ShellSettings &settings, CallDescriptions &calls,
                    RuntimeFacts &runtime);
    ~DocumentManager() override;

    ScriptSession *newDocument();
    // nullopt: the caller had no readable text. A relative path is taken in workingFolder
    // (empty: this process's). Returns the session shown, or null.
    ScriptSession *OpenDocumentFile(const std::optional<QString> &path,
                                    const QString &workingFolder = QString());
    ScriptSession *activeSession() const;
    EditorView *activeView() const;
    ScriptSession *sessionOf(const EditorView *view) const;
    const QList<ScriptSession *> &sessions() const { return m_sessions; }
    RecentFiles &recentFiles() { return *m_recent; }
    ScriptFileWatcher &fileWatcher() { return *m_watcher; }

    // For an edit the runtime asks for (WYSIWYG, UI-log merge), where no question may be
    // asked: when the script's file changed on disk since it was read or saved, the
    // caption bar says so and the reason is returned (the caller refuses the edit); empty
    // when the edit may go ahead.
    QString runtimeEditRefusal(ScriptSession *session);

    core::SaveOutcome save(ScriptSession *session);
    core::SaveOutcome saveAs(ScriptSession *session);
    bool saveAll();
    EditorView *newWindow();
    // Closes one window; the last window of a modified script asks to save it first.
    bool closeView(EditorView *view);
    bool closeAll();
    // CloseGuard: closes every script.
    bool mayClose() override { return closeAll(); }

    // Colours the view's tab light red while it has error entries.
    void UpdateTabColour(EditorView *view);

    // Replaces the save dialog (tests).
    std::function<std::optional<core::SaveAsChoice>(const core::SaveAsRequest &)> saveAsDialog;

signals:
    void activeViewChanged(EditorView *view);
    // A script came in (new, opened) and one went out (its last window closed; a modified
    // one only after the user chose not to save it).
    void sessionOpened(ScriptSession *session);
    void sessionClosed(ScriptSession *session);
    void contextMenuWanted(const QPoint &globalPos);

private:
    void showMessage(const QString &text, Icon icon) override;
    bool askYesNo(const QString &text) override;

    core::DocumentServices makeServices();
    core::LossySaveAnswer askLossySave(const core::LossySaveQuestion &question);
    core::SaveSettings saveSettings() const;
    int codePage() const;
    EditorView *show(ScriptSession *session, EditorView *view);
    void refreshTabs(ScriptSession *session);
    void onCurrentChanged();
    void installCommands();

    MainFrame &m_frame;
    ShellSettings &m_settings;
    CallDescriptions &m_calls;
    RuntimeFacts &m_runtime;
    core::LastEncodingState m_lastEncoding;
    std::unique_ptr<RecentFiles> m_recent;
    ScriptFileWatcher *m_watcher = nullptr;
    QList<ScriptSession *> m_sessions;
};

} // namespace tovix::shell
