/*
 * Keeps the editor's open script sessions and their tabs in the main frame: each session owns one
 * document and one or more editor views, and each view is one tab. New, open, save, save as, save
 * all, new window and close are installed as frame commands and run here, keeping m_sessions, tab
 * titles and paths, the ribbon's recent files and the file watcher in step. Every session gets its
 * own document services from makeServices, through which the core document asks for dialogs and
 * prompts. sessionOpened and sessionClosed tell listeners when a session comes and goes.
 */
#include "shell/documents/DocumentManager.h"

#include "core/BackupWriter.h"
#include "core/DocumentOpening.h"
#include "core/FilePaths.h"
#include "core/FileReading.h"
#include "core/Settings.h"
#include "core/UiText.h"
#include "platform/CodePage.h"
#include "shell/base/Prompts.h"
#include "shell/base/RuntimeServices.h"
#include "shell/base/ShellSettings.h"
#include "shell/documents/RecentFiles.h"
#include "shell/documents/ScriptFileWatcher.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/DocumentTabs.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/RibbonBar.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace tovix::shell {

DocumentManager::DocumentManager(MainFrame &frame, ShellSettings &settings, CallDescriptions &calls,
                                 RuntimeFacts &runtime)
    : QObject(&frame), m_frame(frame), m_settings(settings), m_calls(calls), m_runtime(runtime),
      m_lastEncoding([&settings](const QString &name, quint32 value) {
          // The encoding recorded as last used is written at once as a number setting under its
          // name.
          settings.writeNumber(name, int(value));
      }),
      m_recent(std::make_unique<RecentFiles>(settings)),
      m_watcher(new ScriptFileWatcher(*this, frame))
{
    // Each new session rearms the watcher, so its file is watched as well.
    connect(this, &DocumentManager::sessionOpened, m_watcher, &ScriptFileWatcher::rearm);
    m_frame.ribbon()->setRecentFiles(m_recent->menuPaths());
    connect(m_frame.ribbon(), &RibbonBar::recentFileChosen, this,
            [this](const QString &path) { OpenDocumentFile(path); });
    connect(m_frame.documents(), &QTabWidget::currentChanged, this,
            &DocumentManager::onCurrentChanged);
    // Only tabs that hold an EditorView are closed here, and closeView can still keep the tab if
    // the user cancels the save question.
    connect(m_frame.documents(), &QTabWidget::tabCloseRequested, this, [this](int index) {
        if (auto *view = qobject_cast<EditorView *>(m_frame.documents()->widget(index)))
            closeView(view);
    });
    connect(&m_frame, &MainFrame::filesDropped, this, [this](const QStringList &paths) {
        // Dropped files open one at a time, in the order given, through the same open rules as the
        // Open command.
        for (const QString &path : paths)
            OpenDocumentFile(path);
    });
    installCommands();
}

DocumentManager::~DocumentManager() = default;

void DocumentManager::installCommands()
{
    CommandRegistry &c = m_frame.commands();
    c.setHandler(cmd::FileNew, [this] { newDocument(); });
    c.setHandler(cmd::FileOpen, [this] {
        const QString path = QFileDialog::getOpenFileName(
            &m_frame, core::UiText(u"ribbon_open"), QString(),
            QStringLiteral("Tovix Script Files (*.txt *.vbs);;All files (*)"));
        // A cancelled dialog gives an empty path, which opens nothing.
        if (!path.isEmpty())
            OpenDocumentFile(path);
    });
    c.setHandler(cmd::FileSave, [this] {
        if (ScriptSession *s = activeSession())
            save(s);
    });
    c.setHandler(cmd::FileSaveAs, [this] {
        if (ScriptSession *s = activeSession())
            saveAs(s);
    });
    c.setHandler(cmd::FileSaveAll, [this] { saveAll(); });
    c.setHandler(cmd::FileClose, [this] {
        if (EditorView *v = activeView())
            closeView(v);
    });
    c.setHandler(cmd::WindowNew, [this] { newWindow(); });
}

int DocumentManager::codePage() const
{
    return m_settings.ansiCodePage();
}

core::SaveSettings DocumentManager::saveSettings() const
{
    core::SaveSettings s;
    // Both values are read from settings on every save, so a changed setting takes effect with the
    // next save.
    s.savePolicy = core::SavePolicyFromSetting(m_settings.number(core::setting::kFilesaveEncoding));
    s.deleteBeforeUpdate = m_settings.number(core::setting::kDeleteBeforeUpdate) != 0;
    return s;
}

core::DocumentServices DocumentManager::makeServices()
{
    core::DocumentServices services;
    services.saveAsDialog =
        [this](const core::SaveAsRequest &request) -> std::optional<core::SaveAsChoice> {
        // A set saveAsDialog member replaces the file dialog entirely, and its answer is returned
        // unchanged.
        if (saveAsDialog)
            return saveAsDialog(request);
        const QStringList filters = core::saveAsFilterEntries(request.filterList);
        QFileDialog dialog(&m_frame, core::UiText(u"ribbon_save_as"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(filters);
        dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.initialPath.isEmpty())
            dialog.selectFile(request.initialPath);
        if (!request.overwritePrompt)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // The filter number is 1-based: the second filter gives 2, and a selected filter not found
        // in the list gives -1 + 1 = 0.
        return core::SaveAsChoice{dialog.selectedFiles().first(),
                                  int(filters.indexOf(dialog.selectedNameFilter())) + 1};
    };
    services.showMessage = [this](const core::DocumentMessage &m) {
        // Error messages show the error icon; every other kind shows a warning.
        showPrompt(
            {&m_frame, m.title, m.text,
             m.icon == core::DocumentMessage::Icon::Error ? PromptIcon::Error : PromptIcon::Warning,
             PromptButtons::Ok});
    };
    services.addToRecentFiles = [this](const QString &path) {
        m_recent->add(path);
        m_frame.ribbon()->setRecentFiles(m_recent->menuPaths());
    };
    services.showEncodingName = [this](const QString &name) { m_frame.ShowEncodingName(name); };
    services.runtimeSystemIsNonUnicode = [this] { return m_runtime.systemIsNonUnicode(); };
    core::BackupWriter writer([this](const core::BackupMessage &m) {
        // Backup messages keep a Warning icon; every other kind shows no icon.
        showPrompt(
            {&m_frame, m.title, m.text,
             m.icon == core::BackupMessage::Icon::Warning ? PromptIcon::Warning : PromptIcon::None,
             PromptButtons::Ok});
    });
    services.backupBeforeSave =
        core::makeBackupHook(writer, [this] { return m_settings.core().backup(); });
    services.confirmSaveWithReplacedBytes = [this](const core::ScriptDocument &) {
        // Only Yes lets the save go on with replaced bytes; No or closing the prompt stops it.
        return showPrompt({&m_frame,
                           {},
                           core::UiText(u"warning_invalid_utf8_save"),
                           PromptIcon::Warning,
                           PromptButtons::YesNo}) == PromptAnswer::Yes;
    };
    services.askAboutDiskChange = [this](const core::ScriptDocument &document,
                                         core::DiskChange change) {
        PromptRequest request{
            &m_frame,
            {},
            core::formatWithString(core::UiText(change == core::DiskChange::Replaced
                                                    ? u"file_replaced_on_disk_save"
                                                    : u"file_changed_on_disk_save"),
                                   QDir::toNativeSeparators(document.filePath())),
            PromptIcon::Warning,
            PromptButtons::YesNoCancel};
        request.yesText = core::UiText(u"button_overwrite");
        request.noText = core::UiText(u"button_reload");
        // Cancel is the prompt's default, and any answer besides Yes or No, closing the prompt
        // included, also cancels.
        request.defaultAnswer = PromptAnswer::Cancel;
        switch (showPrompt(request)) {
        case PromptAnswer::Yes:
            return core::DiskChangeChoice::Overwrite;
        case PromptAnswer::No:
            return core::DiskChangeChoice::Reload;
        default:
            return core::DiskChangeChoice::Cancel;
        }
    };
    services.isOpenElsewhere = [this](const core::ScriptDocument &document, const QString &path) {
        const platform::FileIdentity chosen = core::FileIdentityOf(path);
        for (ScriptSession *s : std::as_const(m_sessions)) {
            const core::ScriptDocument &other = s->document();
            // The document itself and untitled sessions are skipped, so saving a document under
            // its own name never counts as open elsewhere.
            if (&other == &document || !other.hasFile())
                continue;
            // The same name, or another name (a link) of the same file.
            if (core::namesSameFile(path, other.filePath()) ||
                chosen.sameFile(core::FileIdentityOf(other.filePath())))
                return true;
        }
        return false;
    };
    services.askLossySave = [this](const core::ScriptDocument &,
                                   const core::LossySaveQuestion &question) {
        return askLossySave(question);
    };
    return services;
}

QString DocumentManager::runtimeEditRefusal(ScriptSession *session)
{
    // An empty string means no refusal: no session, an untitled document, or a file not changed or
    // replaced on disk.
    if (!session || !session->document().hasFile())
        return {};
    // The disk is checked anew on each call rather than relying on the watcher's last result.
    const core::DiskChange change = session->document().checkDisk().change;
    if (change != core::DiskChange::Changed && change != core::DiskChange::Replaced)
        return {};
    const QString why =
        core::formatWithString(core::UiText(u"runtime_edit_refused_changed_on_disk"),
                               QDir::toNativeSeparators(session->document().filePath()));
    m_frame.ShowSyntaxMessage(why, StatusKind::KeywordNotFound);
    // A watcher check is scheduled so the change found here is also handled by the watcher.
    m_watcher->scheduleCheck();
    return why;
}

core::LossySaveAnswer DocumentManager::askLossySave(const core::LossySaveQuestion &question)
{
    // Yes saves as UTF-8, No saves in the ANSI code page, and any other answer cancels the save.
    switch (shell::askLossySave(&m_frame, u"lossy_save_question", question.codePage, question.count,
                                question.first, question.ansiIsDefault)) {
    case PromptAnswer::Yes:
        return core::LossySaveAnswer::SaveUtf8;
    case PromptAnswer::No:
        return core::LossySaveAnswer::SaveAnsi;
    default:
        return core::LossySaveAnswer::Cancel;
    }
}

EditorView *DocumentManager::show(ScriptSession *session, EditorView *view)
{
    // The tab title comes from the session for this particular view; the tab path is the
    // document's file path.
    m_frame.documents()->addDocument(view, session->captionOf(view),
                                     session->document().filePath());
    // The tab colour follows the view's error marks each time their entries change.
    connect(&view->errors(), &ErrorMarks::entriesChanged, this,
            [this, view] { UpdateTabColour(view); });
    connect(view, &EditorView::textEdited, this, [this] { m_frame.ClearSyntaxMessageAfterEdit(); });
    connect(view, &EditorView::openReferencedFile, this,
            [this](const QString &path) { OpenDocumentFile(path); });
    connect(view, &EditorView::contextMenuWanted, this,
            [this](const QPoint &at) { emit contextMenuWanted(at); });
    view->setFocus();
    return view;
}

void DocumentManager::refreshTabs(ScriptSession *session)
{
    // Every view of the session is retitled, since a save, rename or new view can change the
    // captions of all of them.
    for (EditorView *view : session->views()) {
        m_frame.documents()->setTitle(view, session->captionOf(view));
        m_frame.documents()->setPath(view, session->document().filePath());
    }
}

ScriptSession *DocumentManager::newDocument()
{
    auto *session = new ScriptSession(m_settings, m_calls, m_lastEncoding, makeServices(), this);
    // A new document starts in the configured ANSI code page and is not added to the recent files.
    session->document().OnNewDocument(codePage());
    connect(session, &ScriptSession::titleChanged, this, [this, session] { refreshTabs(session); });
    m_sessions.append(session);
    show(session, session->primaryView());
    emit sessionOpened(session);
    return session;
}

ScriptSession *DocumentManager::OpenDocumentFile(const std::optional<QString> &path,
                                                 const QString &workingFolder)
{
    // Paths are gathered in m_sessions order, so the decision's openIndex indexes m_sessions
    // directly.
    QStringList openPaths;
    for (ScriptSession *s : std::as_const(m_sessions))
        openPaths.append(s->document().filePath());
    const core::OpenDecision decision =
        core::resolveOpenDocumentFile(path, openPaths, *this, workingFolder);
    switch (decision.action) {
    case core::OpenDecision::Action::Refused:
        return nullptr;
    case core::OpenDecision::Action::Activate: {
        // value() gives nullptr for an index out of range, and that null is returned as it is.
        ScriptSession *session = m_sessions.value(decision.openIndex);
        if (session && session->primaryView()) {
            m_frame.documents()->setCurrentWidget(session->primaryView());
            session->primaryView()->setFocus();
        }
        return session;
    }
    case core::OpenDecision::Action::Open:
        break;
    }
    auto *session = new ScriptSession(m_settings, m_calls, m_lastEncoding, makeServices(), this);
    // The size limit is the megabyte setting converted to bytes.
    if (!session->document().OnOpenDocument(
            decision.path, codePage(),
            core::MaxFileBytesFromMegabytes(m_settings.number(core::setting::kMaxFileSizeMB)))) {
        // On failure the session is not yet in m_sessions or the tabs, so deleting it and its view
        // undoes everything done so far.
        delete session->primaryView();
        delete session;
        return nullptr;
    }
    connect(session, &ScriptSession::titleChanged, this, [this, session] { refreshTabs(session); });
    m_sessions.append(session);
    show(session, session->primaryView());
    m_recent->add(session->document().filePath());
    m_frame.ribbon()->setRecentFiles(m_recent->menuPaths());
    m_frame.ShowEncodingName(session->document().encodingName());
    emit sessionOpened(session);
    // The invalid-bytes warning comes only after the tab is shown, the recent list updated and
    // sessionOpened sent.
    if (session->document().hadInvalidBytes()) {
        showPrompt({&m_frame,
                    {},
                    core::UiText(u"warning_invalid_utf8_open"),
                    PromptIcon::Warning,
                    PromptButtons::Ok});
    }
    return session;
}

ScriptSession *DocumentManager::sessionOf(const EditorView *view) const
{
    for (ScriptSession *s : m_sessions) {
        // The const_cast only matches the type that contains() takes; the view is not changed.
        if (s->views().contains(const_cast<EditorView *>(view)))
            return s;
    }
    return nullptr;
}

EditorView *DocumentManager::activeView() const
{
    // Null when no tab is current or the current tab is not an EditorView, which also makes
    // activeSession null.
    return qobject_cast<EditorView *>(m_frame.documents()->currentWidget());
}

ScriptSession *DocumentManager::activeSession() const
{
    return sessionOf(activeView());
}

core::SaveOutcome DocumentManager::save(ScriptSession *session)
{
    const core::SaveOutcome outcome = session->document().Save(saveSettings());
    // Views are marked unmodified only after a real save; tabs are refreshed whatever the outcome.
    if (outcome == core::SaveOutcome::Saved) {
        for (EditorView *v : session->views())
            v->setModified(false);
    }
    refreshTabs(session);
    m_watcher->rearm();
    m_watcher->scheduleCheck(); // drops the tab's "changed on disk" mark once it is saved
    return outcome;
}

core::SaveOutcome DocumentManager::saveAs(ScriptSession *session)
{
    const core::SaveOutcome outcome = session->document().SaveAs(saveSettings());
    if (outcome == core::SaveOutcome::Saved) {
        for (EditorView *v : session->views())
            v->setModified(false);
        // After a successful save as the ribbon rereads the recent list, which can now hold the
        // new name.
        m_frame.ribbon()->setRecentFiles(m_recent->menuPaths());
    }
    refreshTabs(session);
    m_watcher->rearm();
    m_watcher->scheduleCheck();
    return outcome;
}

bool DocumentManager::saveAll()
{
    bool ok = true;
    for (ScriptSession *s : std::as_const(m_sessions))
        ok = save(s) != core::SaveOutcome::Failed && ok;
    return ok;
}

EditorView *DocumentManager::newWindow()
{
    ScriptSession *session = activeSession();
    if (!session)
        return nullptr;
    // Adds a further view of the active document; refreshTabs then retitles all of the session's
    // views, since each caption depends on the view.
    EditorView *view = session->addView();
    show(session, view);
    refreshTabs(session);
    return view;
}

bool DocumentManager::closeView(EditorView *view)
{
    ScriptSession *session = sessionOf(view);
    // A view that belongs to no session counts as closed.
    if (!session)
        return true;
    // Only closing the last view of a modified document asks; closing one of several views loses
    // nothing.
    if (session->views().size() == 1 && session->document().isModified()) {
        const QString text =
            core::formatWithString(core::UiText(u"save_changes_question"),
                                   QString(session->document().title()).remove(u'*'));
        switch (
            showPrompt({&m_frame, {}, text, PromptIcon::Question, PromptButtons::YesNoCancel})) {
        case PromptAnswer::Cancel:
            return false;
        case PromptAnswer::Yes:
            // Yes closes only after a real save, so a failed or cancelled save keeps the view
            // open; No closes without saving.
            if (save(session) != core::SaveOutcome::Saved)
                return false;
            break;
        default:
            break;
        }
    }
    // The tab goes before the view leaves the session, and the view itself is deleted later by the
    // event loop.
    const int index = m_frame.documents()->indexOf(view);
    if (index >= 0)
        m_frame.documents()->removeTab(index);
    const bool last = session->removeView(view);
    view->deleteLater();
    if (last) {
        // sessionClosed is sent while the session is still in m_sessions and not yet scheduled for
        // deletion.
        emit sessionClosed(session);
        m_sessions.removeOne(session);
        m_watcher->forget(session);
        m_watcher->rearm();
        session->deleteLater();
    }
    return true;
}

bool DocumentManager::closeAll()
{
    // Each closed view removes its tab and makes another current; the loop stops at the first view
    // whose close is cancelled.
    while (EditorView *view = activeView()) {
        if (!closeView(view))
            return false;
    }
    return true;
}

void DocumentManager::UpdateTabColour(EditorView *view)
{
    // Views with errors get the error colour; otherwise an empty QColor is passed.
    m_frame.documents()->setTabColour(view, view->errors().hasErrors() ? DocumentTabs::errorColour()
                                                                       : QColor());
}

void DocumentManager::onCurrentChanged()
{
    EditorView *view = activeView();
    // The encoding is shown only for a view that belongs to a session, but activeViewChanged is
    // sent even for a null view.
    if (ScriptSession *s = sessionOf(view))
        m_frame.ShowEncodingName(s->document().encodingName());
    emit activeViewChanged(view);
}

void DocumentManager::showMessage(const QString &text, Icon icon)
{
    // Error and Information keep their icons; any other icon shows none.
    showPrompt({&m_frame,
                {},
                text,
                icon == Icon::Error         ? PromptIcon::Error
                : icon == Icon::Information ? PromptIcon::Information
                                            : PromptIcon::None,
                PromptButtons::Ok});
}

bool DocumentManager::askYesNo(const QString &text)
{
    // Only Yes gives true; No or closing the prompt gives false.
    return showPrompt({&m_frame, {}, text, PromptIcon::Question, PromptButtons::YesNo}) ==
           PromptAnswer::Yes;
}

} // namespace tovix::shell
