#include "shell/runtime/UiLogMerge.h"

#include "core/FilePaths.h"
#include "core/FileReading.h"
#include "core/ScriptFile.h"
#include "core/ScriptFileWriter.h"
#include "core/Settings.h"
#include "core/UiText.h"
#include "hostlink/HostLink.h"
#include "hostlink/UiLog.h"
#include "platform/CodePage.h"
#include "shell/app/DocumentManager.h"
#include "shell/app/ScriptSession.h"
#include "shell/app/ShellSettings.h"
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
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

QString folderOf(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(u'/');
    return cut > 0 ? path.left(cut) : QString();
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

void UiLogMerge::MergeUiLog(const QString &clipboardText)
{
    if (m_running)
        return;
    m_running = true;
    hostlink::HostLink *link = m_runtime.link();
    hostlink::LinkBlock *block = link ? link->Block() : nullptr;
    const bool withoutLanguage = block && block->uiLogMergeOption() == 1;

    QWidget &frame = m_context.window;
    frame.showNormal();
    frame.raise();
    frame.activateWindow();

    const int codePage = m_context.settings.number(core::setting::kAnsiCodePage) > 0
                             ? m_context.settings.number(core::setting::kAnsiCodePage)
                             : platform::defaultAnsiCodePage();
    std::vector<std::u16string> dirs;
    bool directoryMode = false;
    if (block) {
        for (int k = 1; k <= 4; ++k)
            dirs.push_back(platform::decodeAnsi(block->secondScriptDirectory(k), codePage).text);
        directoryMode = block->directoryMode();
    }
    const auto findTarget = [&](const std::u16string &name) {
        return hostlink::FindUiLogTarget(
            name, dirs, directoryMode,
            [](const std::u16string &p) { return QFileInfo(RuntimePath(q(p))).isFile(); }, u'\\');
    };
    const hostlink::UiLogPlan plan = hostlink::PlanUiLogMerge(
        hostlink::ReadUiLogBlocks(clipboardText.toStdU16String(),
                                  core::fileNameCase() == Qt::CaseSensitive),
        withoutLanguage, findTarget);

    const int work = int(plan.work());
    if (work > 0) {
        delete m_report;
        m_report = new DialogUIlog;
        connect(m_report, &DialogUIlog::openRequested, this,
                [this](const QString &path) { m_context.documents.OpenDocumentFile(path); });
        m_report->show();
        m_report->progress()->setRange(0, work);
        m_report->progress()->setValue(0);
        m_report->progress()->show();
    }
    const QString header = core::UiText(u"uilog_added") + QDateTime::currentDateTime().toString(
                                                              QStringLiteral("yyyy-MM-dd HH:mm"));
    for (const auto &[target, content] : plan.inserts) {
        insert(RuntimePath(q(target)), q(content),
               q(hostlink::UiLogInsertedBlock(header.toStdU16String(), content)));
        m_report->progress()->setValue(m_report->progress()->value() + 1);
    }
    for (const auto &[name, content] : plan.replaces) {
        replace(RuntimePath(q(name)), q(content));
        m_report->progress()->setValue(m_report->progress()->value() + 1);
    }
    if (work > 0)
        m_report->progress()->hide();
    for (const std::u16string &name : plan.openNames) {
        const std::u16string resolved = link ? link->ResolveScriptPath(name, false) : name;
        const QString path = RuntimePath(q(resolved.empty() ? name : resolved));
        if (QFileInfo(path).isFile())
            m_context.documents.OpenDocumentFile(path);
    }
    m_running = false;
    emit merged();
}

QString UiLogMerge::openScriptText(const QString &path, ScriptSession **session) const
{
    for (ScriptSession *s : m_context.documents.sessions()) {
        if (RuntimeNamesFile(path, s->document().filePath())) {
            *session = s;
            return s->text();
        }
    }
    *session = nullptr;
    return {};
}

bool UiLogMerge::makeFolder(const QString &path, const QString &failureRow)
{
    const QString folder = folderOf(path);
    if (!folder.isEmpty() && (QFileInfo(folder).isDir() || QDir().mkdir(folder)))
        return true;
    m_report->AddUiLogRow(path, failureRow.endsWith(u' ') ? failureRow + folder : failureRow);
    return false;
}

bool UiLogMerge::writeUtf8(const QString &path, const QString &text)
{
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += withCrLf(text).toUtf8();
    return core::writeScriptFileSafely(path, bytes, false).ok;
}

void UiLogMerge::insert(const QString &target, const QString &content, const QString &block)
{
    ScriptSession *session = nullptr;
    openScriptText(target, &session);
    if (session) {
        m_context.documents.OpenDocumentFile(session->document().filePath());
        if (const QString why = m_context.documents.runtimeEditRefusal(session); !why.isEmpty()) {
            m_report->AddUiLogRow(target, why); // changed on disk: not edited, not saved
            return;
        }
        EditorView *view = session->primaryView();
        if (hostlink::UiLogContains(view->text().toStdU16String(), content.toStdU16String())) {
            m_report->AddUiLogRow(target, core::UiText(u"uilog_alreadyadded"));
            return;
        }
        m_report->AddUiLogRow(target, core::UiText(u"uilog_textadded"));
        const long from = view->selectionStart(), to = view->selectionEnd();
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

    if (!makeFolder(target, QStringLiteral("Failed to create directory, ")))
        return;
    if (!QFileInfo::exists(target)) {
        if (!writeUtf8(target, QString()))
            return; // no row: the file could not be made
        m_report->AddUiLogRow(target, core::UiText(u"uilog_newfilecreated"));
    }
    const int codePage = m_context.settings.number(core::setting::kAnsiCodePage) > 0
                             ? m_context.settings.number(core::setting::kAnsiCodePage)
                             : platform::defaultAnsiCodePage();
    const core::ScriptLoad load = core::loadScriptFile(
        target, codePage,
        core::MaxFileBytesFromMegabytes(m_context.settings.number(core::setting::kMaxFileSizeMB)));
    if (load.ok() && load.hadInvalidBytes) {
        m_report->AddUiLogRow(target, QStringLiteral("Not changed: the script cannot be decoded"));
        return;
    }
    if (load.ok()) {
        if (hostlink::UiLogContains(load.text.toStdU16String(), content.toStdU16String())) {
            m_report->AddUiLogRow(target, core::UiText(u"uilog_alreadyadded"));
        } else if (writeUtf8(target, block + load.text)) {
            m_report->AddUiLogRow(target, core::UiText(u"uilog_textadded"));
        }
    }
    m_context.documents.OpenDocumentFile(target);
}

void UiLogMerge::replace(const QString &name, const QString &content)
{
    ScriptSession *session = nullptr;
    openScriptText(name, &session);
    if (session) {
        m_context.documents.OpenDocumentFile(session->document().filePath());
        if (const QString why = m_context.documents.runtimeEditRefusal(session); !why.isEmpty()) {
            m_report->AddUiLogRow(name, why);
            return;
        }
        EditorView *view = session->primaryView();
        view->beginUndoAction();
        view->replacePositions(0, view->textLength(),
                               EditorView::toControlLineEnds(content) + u'\r');
        view->endUndoAction();
        view->colouring().RecolourDocument();
        m_context.documents.save(session);
        m_report->AddUiLogRow(name, core::UiText(u"uilog_textreplaced"));
        return;
    }
    if (!makeFolder(name, QStringLiteral("Failed to create directory")))
        return;
    if (!QFileInfo::exists(name)) {
        if (!writeUtf8(name, QString()))
            return;
        m_report->AddUiLogRow(name, core::UiText(u"uilog_newfilecreated"));
    }
    if (writeUtf8(name, content))
        m_report->AddUiLogRow(name, core::UiText(u"uilog_textreplaced"));
}

} // namespace tovix::shell
