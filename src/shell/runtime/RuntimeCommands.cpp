/*
 * Commands that talk to the running runtime through the editor link. The link's presence and
 * version gate the runtime commands, and activation saves, checks and refreshes. Paths coming from
 * the runtime are normalised and opened, and created when missing. Activation also stamps the
 * document title with the activation time. The untimestamped title is kept as a property on each
 * view so that repeated stamps replace, rather than stack.
 */
#include "shell/runtime/RuntimeCommands.h"

#include "core/CommandIds.h"
#include "core/DocumentOpening.h"
#include "core/FilePaths.h"
#include "core/ScriptFileWriter.h"
#include "core/Settings.h"
#include "core/UiText.h"
#include "hostlink/ActivationStamp.h"
#include "hostlink/HostLink.h"
#include "hostlink/RuntimeErrorList.h"
#include "hostlink/RuntimeVersion.h"
#include "platform/LocalTime.h"
#include "shell/base/Prompts.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/StatusSink.h"
#include "shell/check/SyntaxCheckCommand.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/link/EditorLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace tovix::shell {
namespace {

// Stores the title without its stamp on the view, so each activation rebuilds the stamp from that
// title.
const char *kUnstampedTitle = "tovixUnstampedTitle"; // the view's remembered title

void showBox(QWidget *parent, const QString &text, PromptIcon icon)
{
    showPrompt({parent, {}, text, icon, PromptButtons::Ok});
}

} // namespace

QString RuntimePath(const QString &name)
{
    QString path = name;
#ifndef Q_OS_WIN
    // Runtime paths use backslashes. Elsewhere "C:\a\b.txt" becomes "C:/a/b.txt"; on Windows the
    // path is returned unchanged.
    path.replace(u'\\', u'/');
#endif
    return path;
}

RuntimeCommands::RuntimeCommands(const FeatureContext &context, SyntaxCheckCommand &check,
                                 hostlink::RuntimeErrorList &runtimeErrors)
    : QObject(&context.window), m_context(context), m_check(check), m_runtimeErrors(runtimeErrors)
{
    CommandRegistry &c = m_context.commands;
    c.setHandler(cmd::Activate, [this] { Activate(); });
    c.setHandler(cmd::RefreshRuntime, [this] { PostToRuntime(hostlink::kCommandRefresh); });
    c.setHandler(cmd::EditCurrentScript,
                 [this] { PostToRuntime(hostlink::kCommandOpenScriptOfScreen); });
    c.setHandler(cmd::EditInputScript,
                 [this] { PostToRuntime(hostlink::kCommandOpenInputScript); });
}

RuntimeCommands::~RuntimeCommands() = default;

hostlink::HostLink *RuntimeCommands::link() const
{
    // Null when no editor link exists, which every caller treats as "runtime not running".
    return m_link ? &m_link->link() : nullptr;
}

// With show false this is a silent check. With show true it reports a failure in the caption bar,
// and it clears only the two messages it may have set, leaving others in place.
bool RuntimeCommands::RequireRuntime(const hostlink::RuntimeVersionNumber &minimum, bool show)
{
    hostlink::HostLink *l = link();
    if (!l || !l->RuntimeRunning()) {
        if (show)
            m_context.status.ShowSyntaxMessage(core::UiText(u"error_no_tovix"),
                                               StatusKind::KeywordNotFound);
        return false;
    }
    if (!hostlink::AtLeast(l->RuntimeVersion(), minimum)) {
        if (show)
            m_context.status.ShowSyntaxMessage(core::UiText(u"trace_wrong_version"),
                                               StatusKind::KeywordNotFound);
        return false;
    }
    if (show) {
        // The runtime answers now: an earlier "not running" or "too old" is out of date.
        const QString shown = m_context.status.SyntaxMessage();
        if (!shown.isEmpty() && (shown == core::UiText(u"error_no_tovix") ||
                                 shown == core::UiText(u"trace_wrong_version")))
            m_context.status.ClearSyntaxMessage();
    }
    return true;
}

bool RuntimeCommands::PostToRuntime(int runtimeCommand)
{
    hostlink::HostLink *l = link();
    // False when there is no link or the link refuses the command.
    return l && l->PostRuntimeCommand(runtimeCommand);
}

bool RuntimeCommands::OpenScriptFromRuntime(const QString &name)
{
    // An empty name counts as success, and nothing is opened.
    if (name.isEmpty())
        return true;
    QString compared = name;
    // A name with any quote is taken to be wrapped in one quote at each end, and those two
    // characters are cut.
    if (compared.contains(u'"'))
        compared = compared.mid(1, compared.size() - 2);
    compared = RuntimePath(compared);
    for (ScriptSession *session : m_context.documents.sessions()) {
        const QString open = session->document().filePath();
        // A script that is already open keeps its tab and is not brought to the front.
        if (!open.isEmpty() && core::namesSameFile(open, compared))
            return true; // left as it is, not activated
    }

    QString path = name;
    path.remove(u'"');
    path = RuntimePath(path);
    if (!QFileInfo::exists(path)) {
        const qsizetype cut = path.lastIndexOf(u'/');
        // The folder is the text before the last '/'. A path with no '/' or only a leading '/'
        // gives no folder, so no folder prompt appears.
        const QString folder = cut > 0 ? path.left(cut) : QString();
        if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
            const PromptAnswer answer = showPrompt(
                {&m_context.window,
                 {},
                 core::formatWithString(core::UiText(u"string_directory_missing"), folder),
                 PromptIcon::Question,
                 PromptButtons::YesNo});
            if (answer != PromptAnswer::Yes) {
                showBox(&m_context.window,
                        core::formatWithString(core::UiText(u"string_file_not_created"), folder),
                        PromptIcon::Information);
                return false;
            }
            // mkdir creates only the last level, so a folder whose parent is also missing fails
            // here and is reported.
            if (!QDir().mkdir(folder)) {
                showBox(&m_context.window,
                        core::formatWithString(core::UiText(u"string_directory_creation_failed"),
                                               folder),
                        PromptIcon::Error);
                return false;
            }
            showBox(&m_context.window,
                    core::formatWithString(core::UiText(u"string_directory_created"), folder),
                    PromptIcon::Information);
        }
        // A new script holds the UTF-8 byte-order mark only.
        platform::FileWriteOptions createOnly;
        // Create-only makes the write fail rather than replace a file that appeared after the
        // existence check.
        createOnly.createOnly = true;
        const core::ScriptWriteResult created =
            core::writeFileSafely(path, QByteArrayLiteral("\xEF\xBB\xBF"), createOnly);
        if (!created.ok) {
            showBox(&m_context.window,
                    QStringLiteral("Error creating file: %1. Error code: %2 (%3)")
                        .arg(path)
                        .arg(created.error)
                        .arg(created.reason),
                    PromptIcon::Error);
            return false;
        }
    }
    m_context.documents.OpenDocumentFile(path);
    return true;
}

void RuntimeCommands::Activate()
{
    if (EditorView *view = m_context.documents.activeView())
        activateView(*view);
}

void RuntimeCommands::activateView(EditorView &view)
{
    // The order matters: WYSIWYG is switched off and pretty print applied before the save, so the
    // saved text is what the runtime reads.
    if (m_wysiwyg && m_wysiwyg->isOn())
        m_wysiwyg->switchOff();
    m_context.commands.trigger(cmd::PrettyPrint);
    ScriptSession *session = m_context.documents.sessionOf(&view);
    // A view with no session skips the save and is still activated.
    if (session && m_context.documents.save(session) != core::SaveOutcome::Saved) {
        // The runtime would show the file as it was: nothing is activated, and the caption
        // bar says so (the failed save has told why).
        m_context.status.ShowSyntaxMessage(core::UiText(u"error_activate_not_saved"),
                                           StatusKind::KeywordNotFound);
        return;
    }
    if (m_link)
        m_link->PublishFrame();

    m_runtimeErrors.Clear();
    view.errors().clear();
    // View errors and runtime errors are cleared first, so the check's result alone decides the
    // status and the tab colour.
    const bool errors = m_check.checkView(view); // a fresh, hidden list window; recolours
    m_context.documents.UpdateTabColour(&view);
    PostToRuntime(hostlink::kCommandRefresh);
    ReportSyntaxStatus(m_context.status,
                       errors ? StatusKind::ActivatedWithErrors : StatusKind::ActivatedCorrect);

    // A stamp is added only for a saved file with a path and with the setting on.
    if (!session || session->document().filePath().isEmpty() ||
        !m_context.settings.number(core::setting::kShowLastActivatedTitle))
        return;
    core::ScriptDocument &doc = session->document();
    QString unstamped = view.property(kUnstampedTitle).toString();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    platform::localTime(now, local);
    doc.setTitle(StampedTitle(doc.title(), unstamped,
                              m_context.settings.number(core::setting::kAppLanguage), local));
    view.setProperty(kUnstampedTitle, unstamped);
}

QString RuntimeCommands::StampedTitle(const QString &title, QString &unstamped, int languageId,
                                      const std::tm &localTime)
{
    const QString label = core::UiText(u"last_activation");
    // A label found at position 1 or later, together with a remembered title, means the title is
    // already stamped. Otherwise the current title becomes the base. With base "Main", the second
    // activation turns "Main  (L t1)" into "Main  (L t2)", where L is the label.
    if (title.indexOf(label, 1) <= 0 || unstamped.isEmpty())
        unstamped = title;
    return unstamped + QStringLiteral("  (") + label + u' ' +
           QString::fromStdString(hostlink::FormatActivationTime(languageId, localTime)) + u')';
}

} // namespace tovix::shell
