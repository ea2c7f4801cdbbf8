/*
 * Merges a UI log taken from the clipboard into script files. MergeUiLog reads the log's blocks
 * and lets hostlink plan which are refused, which are inserted at the top of a script and which
 * replace a script whole. It queues one entry for each; nextEntry handles one entry per turn of
 * the event loop, adding a report row and a progress step. A script open in the editor is changed
 * in its view as one undo action and saved by the document manager; any other file is written as
 * UTF-8 after a backup. finish opens the scripts the plan names, clears m_running, which blocks a
 * second merge meanwhile, and emits merged.
 */
#include "shell/runtime/UiLogMerge.h"

#include "core/BackupWriter.h"
#include "core/DocumentOpening.h"
#include "core/FilePaths.h"
#include "core/FileReading.h"
#include "core/ScriptFile.h"
#include "core/ScriptFileWriter.h"
#include "core/Settings.h"
#include "core/UiText.h"
#include "hostlink/HostLink.h"
#include "hostlink/UiLog.h"
#include "platform/CodePage.h"
#include "shell/base/Prompts.h"
#include "shell/base/ShellSettings.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ViewColouring.h"
#include "shell/link/EditorLink.h"
#include "shell/runtime/DialogUIlog.h"
#include "shell/runtime/RuntimeCommands.h"
#include "shell/runtime/RuntimeSyntaxList.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QTimer>

namespace tovix::shell {
namespace {

QString q(const std::u16string &s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

// Every line end as CR LF (the file's), from LF, CR or CR LF.
QString withCrLf(QString text)
{
    // Everything goes to LF first so CR LF is not doubled: "a\r\nb\rc" becomes "a\nb\nc" and then
    // "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

QString folderOf(const QString &path)
{
    // Empty when the path has no '/' or only a leading one; makeFolder then reports a failure.
    const qsizetype cut = path.lastIndexOf(u'/');
    return cut > 0 ? path.left(cut) : QString();
}

QString fullPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// ControlCharacter and None both fall through to the control-character text.
QString refusalText(hostlink::UiLogNameFault fault)
{
    switch (fault) {
    case hostlink::UiLogNameFault::Separator:
        return core::UiText(u"uilog_name_separator");
    case hostlink::UiLogNameFault::ParentFolder:
        return core::UiText(u"uilog_name_parent");
    case hostlink::UiLogNameFault::ControlCharacter:
    case hostlink::UiLogNameFault::None:
        break;
    }
    return core::UiText(u"uilog_name_control");
}

bool askDefaultNo(QWidget *parent, const QString &text)
{
    PromptRequest request{parent, {}, text, PromptIcon::Question, PromptButtons::YesNo};
    request.defaultAnswer = PromptAnswer::No;
    return showPrompt(request) == PromptAnswer::Yes;
}

} // namespace

UiLogMerge::UiLogMerge(const FeatureContext &context, RuntimeCommands &runtime)
    : QObject(&context.window), m_context(context), m_runtime(runtime)
{}

DialogUIlog *UiLogMerge::report() const
{
    return m_report;
}

void UiLogMerge::attachLink(EditorLink &link)
{
    // The clipboard is read when the deferred call runs, not when the message arrives; only wParam
    // 1 asks for a merge, and every message is answered 0.
    link.setHandler(link.link().Messages().editorCommand, [this](const platform::WindowMessage &m) {
        // Answered now; the merge follows on the next turn of the event loop. A request
        // during a merge (or one already waiting) is ignored.
        if (m.wParam == 1 && !m_running && !m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                MergeUiLog(QApplication::clipboard()->text());
            });
        }
        return platform::LResult(0);
    });
}

int UiLogMerge::codePage() const
{
    return m_context.settings.ansiCodePage();
}

void UiLogMerge::MergeUiLog(const QString &clipboardText)
{
    if (m_running)
        return;
    m_running = true;
    hostlink::HostLink *link = m_runtime.link();
    hostlink::LinkBlock *block = link ? link->Block() : nullptr;
    // withoutLanguage goes to the planner when the block's merge option is 1; without a link or
    // block there are no directories and directory mode is off.
    const bool withoutLanguage = block && block->uiLogMergeOption() == 1;

    QWidget &frame = m_context.window;
    frame.showNormal();
    frame.raise();
    frame.activateWindow();

    std::vector<std::u16string> dirs;
    bool directoryMode = false;
    if (block) {
        // The block's second-script directories 1 to 4, decoded with the ANSI code page of the
        // settings.
        for (int k = 1; k <= 4; ++k)
            dirs.push_back(platform::decodeAnsi(block->secondScriptDirectory(k), codePage()).text);
        directoryMode = block->directoryMode();
    }
    const auto findTarget = [&](const std::u16string &name) {
        return hostlink::FindUiLogTarget(
            name, dirs, directoryMode,
            [](const std::u16string &p) { return QFileInfo(RuntimePath(q(p))).isFile(); }, u'\\');
    };
    // Blocks are read with the file system's case sensitivity; findTarget checks each candidate as
    // a file through RuntimePath, with '\\' as separator.
    const hostlink::UiLogPlan plan = hostlink::PlanUiLogMerge(
        hostlink::ReadUiLogBlocks(clipboardText.toStdU16String(),
                                  core::fileNameCase() == Qt::CaseSensitive),
        withoutLanguage, findTarget);

    // The header of each inserted block: a localised text followed by the current date and time as
    // yyyy-MM-dd HH:mm.
    const QString header = core::UiText(u"uilog_added") + QDateTime::currentDateTime().toString(
                                                              QStringLiteral("yyyy-MM-dd HH:mm"));
    // Entries run in queue order: all refusals, then inserts, then replaces. An insert carries the
    // log content, used to see whether it is already there, and the block actually written.
    m_entries.clear();
    for (const hostlink::UiLogRefusal &r : plan.refused)
        m_entries.push_back({Entry::Kind::Refused, q(r.fileName), refusalText(r.fault), {}});
    for (const auto &[target, content] : plan.inserts)
        m_entries.push_back({Entry::Kind::Insert, RuntimePath(q(target)), q(content),
                             q(hostlink::UiLogInsertedBlock(header.toStdU16String(), content))});
    for (const auto &[name, content] : plan.replaces)
        m_entries.push_back({Entry::Kind::Replace, RuntimePath(q(name)), q(content), {}});
    m_openNames.clear();
    for (const std::u16string &name : plan.openNames)
        m_openNames.push_back(q(name));

    const int work = int(m_entries.size());
    // With nothing to do no report is made, but finish still opens the named scripts and emits
    // merged.
    if (work == 0) {
        finish();
        return;
    }
    // Each merge with work replaces the report of the previous one.
    delete m_report;
    m_report = new DialogUIlog;
    connect(m_report, &DialogUIlog::openRequested, this,
            [this](const QString &path) { m_context.documents.OpenDocumentFile(path); });
    m_report->show();
    m_report->progress()->setRange(0, work);
    m_report->progress()->setValue(0);
    m_report->progress()->show();
    // The first entry waits for the next turn of the event loop, as every later one does.
    QTimer::singleShot(0, this, &UiLogMerge::nextEntry);
}

void UiLogMerge::nextEntry()
{
    if (m_entries.empty()) {
        if (m_report)
            m_report->progress()->hide();
        finish();
        return;
    }
    const Entry entry = std::move(m_entries.front());
    m_entries.pop_front();
    switch (entry.kind) {
    case Entry::Kind::Refused:
        addRow(entry.target, entry.content);
        break;
    case Entry::Kind::Insert:
        insert(entry.target, entry.content, entry.block);
        break;
    case Entry::Kind::Replace:
        replace(entry.target, entry.content);
        break;
    }
    if (m_report)
        m_report->progress()->setValue(m_report->progress()->value() + 1);
    QTimer::singleShot(0, this, &UiLogMerge::nextEntry); // the event loop turns in between
}

void UiLogMerge::finish()
{
    hostlink::HostLink *link = m_runtime.link();
    // Each name is resolved through the link when there is one, and the name itself is kept when
    // that gives nothing; only paths naming an existing file are opened.
    for (const QString &name : std::as_const(m_openNames)) {
        const std::u16string resolved =
            link ? link->ResolveScriptPath(name.toStdU16String(), false) : std::u16string();
        const QString path = RuntimePath(resolved.empty() ? name : q(resolved));
        if (QFileInfo(path).isFile())
            m_context.documents.OpenDocumentFile(path);
    }
    m_openNames.clear();
    m_running = false;
    emit merged();
}

void UiLogMerge::addRow(const QString &path, const QString &message)
{
    if (m_report) // the user may have closed the report meanwhile; rows then go nowhere
        m_report->AddUiLogRow(path, message);
}

// An exact match by RuntimeNamesFile wins at once. Otherwise a session whose full path differs
// only in case is taken, but only when exactly one does, so two such sessions give none.
ScriptSession *UiLogMerge::openSession(const QString &path) const
{
    ScriptSession *byCase = nullptr;
    int sameButCase = 0;
    const QString full = fullPath(path);
    for (ScriptSession *s : m_context.documents.sessions()) {
        const QString file = s->document().filePath();
        if (RuntimeNamesFile(path, file))
            return s;
        if (!file.isEmpty() && fullPath(file).compare(full, Qt::CaseInsensitive) == 0) {
            byCase = s;
            ++sameButCase;
        }
    }
    return sameButCase == 1 ? byCase : nullptr;
}

// Uses the open session's file, else the path if it exists, else a same-folder file whose name
// matches ignoring case. With no match the path stays, for a new file; with one match that file is
// taken. With several, each is offered with No as default and the first Yes wins; all No gives an
// empty string, which insert reports as not inserted.
QString UiLogMerge::insertTarget(const QString &target)
{
    if (ScriptSession *s = openSession(target))
        return s->document().filePath();
    if (QFileInfo::exists(target))
        return target;
    const QString folder = folderOf(target);
    const QString name = target.mid(folder.size() + 1);
    QStringList matches;
    const QStringList files =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &file : files)
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            matches.push_back(folder + u'/' + file);
    if (matches.isEmpty())
        return target; // a new file
    if (matches.size() == 1)
        return matches.front();
    for (const QString &candidate : std::as_const(matches))
        if (askDefaultNo(&m_context.window,
                         core::formatWithString(core::UiText(u"uilog_case_question"),
                                                QDir::toNativeSeparators(candidate))))
            return candidate;
    return {};
}

// The folder must exist or be made by a single mkdir, which makes no parents. A failure text
// ending in a space gets the folder appended, e.g. "Failed to create directory, " plus
// "/scripts/new".
bool UiLogMerge::makeFolder(const QString &path, const QString &failureRow)
{
    const QString folder = folderOf(path);
    if (!folder.isEmpty() && (QFileInfo(folder).isDir() || QDir().mkdir(folder)))
        return true;
    addRow(path, failureRow.endsWith(u' ') ? failureRow + folder : failureRow);
    return false;
}

void UiLogMerge::backup(const QString &path)
{
    // Only existing files are backed up, by the backup setting; BackupWriter's messages are shown
    // as OK prompts, as warnings when it marks them so.
    if (!QFileInfo(path).isFile())
        return;
    const core::BackupWriter writer([this](const core::BackupMessage &m) {
        showPrompt(
            {&m_context.window, m.title, m.text,
             m.icon == core::BackupMessage::Icon::Warning ? PromptIcon::Warning : PromptIcon::None,
             PromptButtons::Ok});
    });
    writer.BackupBeforeSave(path, m_context.settings.core().backup());
}

// The one place where the merge writes a file.
bool UiLogMerge::writeUtf8(const QString &path, const QString &text)
{
    // Always UTF-8 with signature, whatever encoding the file was loaded from.
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += withCrLf(text).toUtf8();
    return core::writeScriptFileSafely(path, bytes, false).ok;
}

void UiLogMerge::insert(const QString &requested, const QString &content, const QString &block)
{
    const QString target = insertTarget(requested);
    if (target.isEmpty()) {
        addRow(requested, core::UiText(u"uilog_notinserted"));
        return;
    }
    // An open script is edited in its editor, not on disk: runtimeEditRefusal may refuse it, and
    // log content already in the text is not added again.
    if (ScriptSession *session = openSession(target)) {
        m_context.documents.OpenDocumentFile(session->document().filePath());
        if (const QString why = m_context.documents.runtimeEditRefusal(session); !why.isEmpty()) {
            addRow(target, why); // changed on disk: not edited, not saved
            return;
        }
        EditorView *view = session->primaryView();
        if (hostlink::UiLogContains(view->text().toStdU16String(), content.toStdU16String())) {
            addRow(target, core::UiText(u"uilog_alreadyadded"));
            return;
        }
        addRow(target, core::UiText(u"uilog_textadded"));
        // The selection moves by the UTF-8 byte size of the inserted text, the unit of the view's
        // positions: a block of 120 ASCII characters plus CR moves it by 121.
        const long from = view->selectionStart(), to = view->selectionEnd();
        // The CR after the block keeps the old first line on a line of its own.
        const QString inserted = EditorView::toControlLineEnds(block) + u'\r';
        view->beginUndoAction();
        view->replacePositions(0, 0, inserted);
        view->endUndoAction();
        const long shift = long(inserted.toUtf8().size());
        view->selectPositions(from + shift, to + shift);
        view->colouring().RecolourDocument();
        m_context.documents.save(session);
        return;
    }

    // A file that is not open: its folder is made if need be and an empty file created, then it is
    // loaded with the code page and the size limit of the settings.
    if (!makeFolder(target, QStringLiteral("Failed to create directory, ")))
        return;
    if (!QFileInfo::exists(target)) {
        if (!writeUtf8(target, QString()))
            return; // no row: the file could not be made
        addRow(target, core::UiText(u"uilog_newfilecreated"));
    }
    const core::ScriptLoad load = core::loadScriptFile(
        target, codePage(),
        core::MaxFileBytesFromMegabytes(m_context.settings.number(core::setting::kMaxFileSizeMB)));
    // A script with undecodable bytes is left unchanged and not opened.
    if (load.ok() && load.hadInvalidBytes) {
        addRow(target, QStringLiteral("Not changed: the script cannot be decoded"));
        return;
    }
    if (load.ok()) {
        if (hostlink::UiLogContains(load.text.toStdU16String(), content.toStdU16String())) {
            addRow(target, core::UiText(u"uilog_alreadyadded"));
        } else {
            // An empty file gets no backup; the block goes before the old text.
            if (!load.text.isEmpty())
                backup(target);
            if (writeUtf8(target, block + load.text))
                addRow(target, core::UiText(u"uilog_textadded"));
        }
    }
    // Opened whether or not it loaded or changed.
    m_context.documents.OpenDocumentFile(target);
}

void UiLogMerge::replace(const QString &name, const QString &content)
{
    // An open script has its whole text replaced, followed by a CR, as one undo action, then is
    // recoloured and saved.
    if (ScriptSession *session = openSession(name)) {
        m_context.documents.OpenDocumentFile(session->document().filePath());
        if (const QString why = m_context.documents.runtimeEditRefusal(session); !why.isEmpty()) {
            addRow(name, why);
            return;
        }
        EditorView *view = session->primaryView();
        view->beginUndoAction();
        view->replacePositions(0, view->textLength(),
                               EditorView::toControlLineEnds(content) + u'\r');
        view->endUndoAction();
        view->colouring().RecolourDocument();
        m_context.documents.save(session);
        addRow(name, core::UiText(u"uilog_textreplaced"));
        return;
    }
    // Not open: the log may name any file, so the user decides, seeing the real path.
    const QString path = fullPath(name);
    if (!askDefaultNo(&m_context.window,
                      core::formatWithString(core::UiText(u"uilog_replace_question"),
                                             QDir::toNativeSeparators(path)))) {
        addRow(path, core::UiText(u"uilog_notreplaced"));
        return;
    }
    // After Yes, the folder is made if need be; a missing file is first created empty, an existing
    // one is backed up, and then the content is written.
    if (!makeFolder(path, QStringLiteral("Failed to create directory")))
        return;
    if (!QFileInfo::exists(path)) {
        if (!writeUtf8(path, QString()))
            return;
        addRow(path, core::UiText(u"uilog_newfilecreated"));
    } else {
        backup(path);
    }
    if (writeUtf8(path, content))
        addRow(path, core::UiText(u"uilog_textreplaced"));
}

} // namespace tovix::shell
