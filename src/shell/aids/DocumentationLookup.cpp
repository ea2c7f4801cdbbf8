/*
 * Turns the caret statement's keyword, or the start page, into an address under the configured
 * base and shows it in the help window or the default browser, as the display setting says. base()
 * is read at each call, so a changed address setting takes effect at once. showDocu and
 * showDocumentationStart both hand their address to open, which falls back to the help window and
 * a caption-bar message when no browser starts.
 */
#include "shell/aids/DocumentationLookup.h"

#include "core/Settings.h"
#include "core/UiText.h"
#include "language/KeywordOptions.h"
#include "shell/aids/AidContext.h"
#include "shell/aids/HelpPageWindow.h"
#include "shell/aids/ViewEditing.h"
#include "shell/base/FeatureContext.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/StatusSink.h"
#include "shell/base/ToolWindows.h"
#include "shell/documents/DocumentManager.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/help/HelpWindow.h"

namespace tovix::shell {
namespace {

constexpr int kDocuTipMs = 3000; // balloon of the documentation lookup

} // namespace

DocumentationLookup::DocumentationLookup(const FeatureContext &context, const AidContext &aids,
                                         QObject *parent)
    : QObject(parent), m_context(context), m_aids(aids)
{
    // The documentation command is claimed only when no other feature has a handler for it yet.
    if (!context.commands.hasHandler(cmd::HelpDocumentation))
        context.commands.setHandler(cmd::HelpDocumentation, [this] { showDocumentationStart(); });
}

QString DocumentationLookup::base() const
{
    const QString address = m_context.settings.text(core::setting::kDocumentationAddress);
    return address.isEmpty() ? language::DefaultDocumentationBase() : address;
}

void DocumentationLookup::showDocu()
{
    EditorView *v = m_context.documents.activeView();
    if (!v)
        return;
    const language::DocuLookup lookup = language::LookUpDocumentation(
        CaretStatement(*v), ViewAidState::of(*v).catalogue(), base(),
        language::HelpLanguageFromSetting(m_context.settings.number(core::setting::kHelpLanguage)));
    // An empty address means the keyword was not resolved; the lookup's message then appears in a
    // balloon at the caret.
    if (lookup.address.isEmpty()) {
        v->ShowViewTip(lookup.message, v->caretGlobalPos(), kDocuTipMs);
        return;
    }
    open(lookup.address);
}

void DocumentationLookup::showDocumentationStart()
{
    const QString page = language::DocumentationStartPage(
        base(), m_context.settings.number(core::setting::kHelpLanguage));
    // An empty start page opens nothing.
    if (!page.isEmpty())
        open(page);
}

void DocumentationLookup::open(const QString &address)
{
    const QUrl url(address);
    // With the help-window setting the browser is never tried.
    if (language::HelpDisplayFromSetting(m_context.settings.number(
            core::setting::kOptionShowBrowserHelp)) == language::HelpDisplay::HelpWindow) {
        showInHelpWindow(url);
        return;
    }
    if (m_aids.openUrl(url))
        return;
    // No browser started: the page is shown here, and the caption bar says why.
    showInHelpWindow(url);
    // The message follows the page, so it is shown once the window is up.
    m_context.status.ShowSyntaxMessage(core::UiText(u"help_no_browser_started"),
                                       StatusKind::KeywordNotFound);
}

void DocumentationLookup::showInHelpWindow(const QUrl &url)
{
    // The editor's help window; the plain page window where there is none.
    if (shell::ShowHelpPage(url))
        return;
    // A local page opens in a fresh page window, registered with the tool windows; a web address
    // goes to openUrl and yields null, so nothing is registered.
    if (HelpPageWindow *window = ShowHelpPage(url, [this](const QUrl &u) { m_aids.openUrl(u); }))
        m_context.toolWindows.add(window);
}

} // namespace tovix::shell
