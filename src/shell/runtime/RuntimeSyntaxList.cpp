/*
 * Answers the runtime's syntax-check messages on the editor's link and turns the errors it reports
 * into editor marks and list rows. The runtime sends Init, then queries through Do, each reading
 * or writing the shared link block, and finally asks for a finish. Errors added by query 14
 * collect in the shared error list, and Finish, run later from the event loop, reads that list to
 * open scripts, mark views and fill the list window.
 */
#include "shell/runtime/RuntimeSyntaxList.h"

#include "core/FilePaths.h"
#include "core/Settings.h"
#include "hostlink/HostLink.h"
#include "hostlink/RuntimeErrorList.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/StatusSink.h"
#include "shell/check/DialogSyntaxcheck.h"
#include "shell/check/SyntaxCheckCommand.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/link/EditorLink.h"
#include "shell/runtime/RuntimeCommands.h"

#include <QTimer>

namespace tovix::shell {
namespace {

QString fromUtf16(const std::u16string &s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

QString unquoted(QString path)
{
    // A path holding a quote anywhere loses its first and last characters, so "a.s" in quotes
    // becomes a.s; then the separators become this platform's.
    if (path.contains(u'"'))
        path = path.mid(1, path.size() - 2);
    return RuntimePath(path);
}

// Trailing white space goes (blank, tab and the other control blanks).
QString withoutTrailingBlanks(const QString &line)
{
    qsizetype end = line.size();
    // Tab to carriage return covers tab, line feed, vertical tab, form feed and carriage return:
    // "abc \t\r" becomes "abc", and a line of blanks becomes empty.
    while (end > 0 && (line[end - 1] == u' ' || (line[end - 1] >= u'\t' && line[end - 1] <= u'\r')))
        --end;
    return line.left(end);
}

enum Query : platform::WParam { kIsOpen = 1, kLineText = 2, kOpenScript = 9, kAddError = 14 };

} // namespace

bool RuntimeNamesFile(const QString &runtimePath, const QString &documentPath)
{
    // An empty document path never matches, whatever the runtime sent.
    return !documentPath.isEmpty() && core::namesSameFile(unquoted(runtimePath), documentPath);
}

RuntimeSyntaxList::RuntimeSyntaxList(const FeatureContext &context, SyntaxCheckCommand &check,
                                     RuntimeCommands &commands, hostlink::RuntimeErrorList &errors)
    : QObject(&context.window), m_context(context), m_check(check), m_commands(commands),
      m_errors(errors)
{}

void RuntimeSyntaxList::attachLink(EditorLink &link)
{
    const hostlink::LinkMessages &m = link.link().Messages();
    link.setHandler(m.syntaxcheckInit, [this](const platform::WindowMessage &) { return Init(); });
    link.setHandler(m.syntaxcheckDo, [this, &link](const platform::WindowMessage &msg) {
        // The block is fetched for each message; without one the query answers 0.
        hostlink::LinkBlock *block = link.link().Block();
        return block ? Do(*block, msg.wParam, msg.lParam) : 0;
    });
    link.setHandler(m.requestFinish, [this](const platform::WindowMessage &) {
        // Several requests before the next event-loop turn give one finish; the flag is cleared
        // before Finish runs, so a request arriving during it schedules another.
        if (!m_finishPending) {
            m_finishPending = true;
            QTimer::singleShot(0, this, [this] {
                m_finishPending = false;
                Finish();
            });
        }
        return platform::LResult(0);
    });
}

bool RuntimeSyntaxList::enabled() const
{
    // Any nonzero value turns the feature on.
    return m_context.settings.number(core::setting::kTovixSyntaxCheck) != 0;
}

platform::LResult RuntimeSyntaxList::Init()
{
    if (!m_check.listWindow())
        m_check.recreateListWindow();
    return 0;
}

QList<EditorView *> RuntimeSyntaxList::ViewsOf(const QString &runtimePath) const
{
    QList<EditorView *> views;
    // All views of each matching session are added, so every window showing the script is found.
    for (ScriptSession *session : m_context.documents.sessions()) {
        if (RuntimeNamesFile(runtimePath, session->document().filePath()))
            views += session->views();
    }
    return views;
}

platform::LResult RuntimeSyntaxList::Do(hostlink::LinkBlock &block, platform::WParam query,
                                        platform::LParam lParam)
{
    if (!enabled())
        return 0;
    switch (query) {
    case kIsOpen:
        // Query 1 is asked about the WYSIWYG script path, the others about the syntax script path;
        // 1 means at least one view is open.
        return ViewsOf(fromUtf16(block.wysiwygScriptPath())).isEmpty() ? 0 : 1;
    case kLineText: {
        const QList<EditorView *> views = ViewsOf(fromUtf16(block.syntaxScriptPath()));
        // lParam is a 1-based line of the first view: 3 reads index 2, while 0 or a number past
        // the last line answers 0.
        if (views.isEmpty() || lParam < 1 || lParam > views.first()->lineCount())
            return 0;
        // The data area holds 7999 code units and its terminator: a longer line is cut.
        const QString text = withoutTrailingBlanks(views.first()->lineText(int(lParam - 1)));
        block.setDataText(text.toStdU16String());
        return 1;
    }
    case kOpenScript:
        return m_commands.OpenScriptFromRuntime(fromUtf16(block.syntaxScriptPath())) ? 1 : 0;
    case kAddError: {
        hostlink::RuntimeError e{block.syntaxScriptPath(), block.syntaxMessage(),
                                 block.syntaxShortText(), block.syntaxLine()};
        // When the list's Add returns true, the block's path field is overwritten with an empty
        // string; the answer is 0 either way.
        if (m_errors.Add(std::move(e)))
            block.setUtf16(hostlink::layout::kSyntaxScriptPath, hostlink::layout::kPathUnits, u"");
        return 0;
    }
    default:
        return 0;
    }
}

void RuntimeSyntaxList::Finish()
{
    if (!enabled() || m_errors.empty()) {
        emit finished();
        return;
    }
    // Scripts are opened only when the setting is exactly 1; other nonzero values leave them
    // closed.
    const bool openFiles = m_context.settings.number(core::setting::kTovixSyntaxCheckOpenfile) == 1;
    // Copies: opening a script may close nothing, but the list must not change under us.
    const std::vector<hostlink::RuntimeError> entries = m_errors.entries();
    std::vector<RuntimeErrorEntry> viewEntries;
    viewEntries.reserve(entries.size());
    // Paths are unquoted and converted once here, so views and list rows see the same form.
    for (const hostlink::RuntimeError &e : entries)
        viewEntries.push_back(
            {unquoted(fromUtf16(e.path)), fromUtf16(e.message), fromUtf16(e.shortText), e.line});

    std::vector<int> lines;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RuntimeErrorEntry &e = viewEntries[i];
        // Opening comes before the views are looked up, so a script just opened receives its
        // entries too.
        if (openFiles)
            m_commands.OpenScriptFromRuntime(fromUtf16(entries[i].path));
        // Each view of the entry's script gets the whole converted list together with that
        // script's path.
        for (EditorView *view : ViewsOf(e.filePath))
            view->errors().AdoptRuntimeErrors(e.filePath, viewEntries);
        if (DialogSyntaxcheck *list = m_check.listWindow())
            list->AddErrorRow({e.message, e.shortText, {}, e.line, -2, {}, {}, e.filePath});
        lines.push_back(e.line);
    }
    const QString last = fromUtf16(m_errors.lastPath());
    if (!last.isEmpty()) {
        for (EditorView *view : ViewsOf(last)) {
            for (int line : lines) {
                if (line >= 1 && line <= view->lineCount())
                    view->RecolourLine(line - 1);
            }
            m_context.documents.UpdateTabColour(view);
        }
    }
    // The status is reported only when the feature is on and the list had entries.
    ReportSyntaxStatus(m_context.status, StatusKind::ActivatedWithErrors);
    emit finished();
}

} // namespace tovix::shell
