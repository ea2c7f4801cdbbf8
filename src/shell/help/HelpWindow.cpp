/*
 * Provides the help commands and the help window. HelpCommands registers its handlers with the
 * command registry when it is built and records itself as the instance that the free ShowHelpPage
 * reaches. Its ShowHelpPage deletes the window opened before and tracks the new one through a
 * guarded pointer. HelpWindow::mayUseHost decides which pages receive the host object: the
 * assistant's start page while its files are unchanged, or pages under one of the https origins
 * taken from the settings. Without the embedded browser, the manual goes to the system browser
 * instead.
 */
#include "shell/help/HelpWindow.h"

#include "core/CommandIds.h"
#include "core/Resources.h"
#include "core/Settings.h"
#include "core/UiText.h"
#include "language/KeywordOptions.h"
#include "shell/base/FeatureContext.h"
#include "shell/base/Prompts.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/StatusSink.h"
#include "shell/base/ToolWindows.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/odata/AssistantFiles.h"
#include "shell/odata/ODataAssistant.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tovix::shell {
namespace {

const QString kHelpTitle = QStringLiteral("Help for Tovix Script Editor Pro");
const QString kAssistantTitle = QStringLiteral("OData Tool for Script Editor Pro");
const QString kProductName = QStringLiteral("Tovix Script Editor Pro");
const QString kHomePage = QStringLiteral("https://www.tovix-editor.org");

#if TOVIX_WEB_ENGINE
// Guarded: it reads null once a window that deleted itself on close is gone, so current() and the
// next delete never touch a freed window.
QPointer<HelpWindow> &openWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}
#endif

// Set by the constructor and cleared by the destructor only while it still names that object, so
// destroying an older instance leaves a newer one registered.
HelpCommands *&theInstance()
{
    static HelpCommands *instance = nullptr;
    return instance;
}

} // namespace

QStringList AllowedHelpOrigins(const QString &settingText)
{
    QStringList origins;
    // A word with a path, query, fragment, user info, no host or a scheme other than https is
    // dropped. A kept word is stored exactly as written, so pages must match that spelling.
    for (const QString &word : settingText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QUrl url(word, QUrl::StrictMode);
        if (url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty() &&
            url.path().isEmpty() && !url.hasQuery() && !url.hasFragment() &&
            url.userInfo().isEmpty())
            origins << word;
    }
    return origins;
}

bool IsAllowedHelpPage(const QString &url, const QStringList &origins)
{
    for (const QString &origin : origins) {
        // Requiring "/" after the origin keeps it from matching a longer host that merely starts
        // with the same characters.
        if (url == origin || url.startsWith(origin + QLatin1Char('/')))
            return true;
    }
    return false;
}

#if TOVIX_WEB_ENGINE
HelpWindow::HelpWindow(ShellSettings &settings, ToolWindows &registry, HostFactory makeHost)
    : BrowserWindow(settings, registry, kHelpTitle, QSize(1040, 550), std::move(makeHost))
{
    // The window deletes itself when closed, and the guarded pointer that tracks it then reads
    // null.
    setAttribute(Qt::WA_DeleteOnClose);
}

HelpWindow *HelpWindow::current()
{
    return openWindow().data();
}

bool HelpWindow::mayUseHost(const QUrl &url)
{
    // An empty start page matches nothing, so only the origin rule applies.
    const QUrl start = AssistantStartPage();
    if (!start.isEmpty() && url == start) {
        setWindowTitle(kAssistantTitle);
        // A changed assistant file denies the host and shows an error; the title has already been
        // switched.
        if (const auto changed = FirstChangedAssistantFile(AssistantFolder())) {
            showPrompt(
                {this, kAssistantTitle, AssistantFileChangedMessage(*changed), PromptIcon::Error});
            return false;
        }
        return true;
    }
    // The page is compared in its fully encoded form. The setting is read again on every check, so
    // a change to it applies to the next page.
    return IsAllowedHelpPage(
        url.toString(QUrl::FullyEncoded),
        AllowedHelpOrigins(settings().text(core::setting::kHelpAllowedOrigins)));
}
#endif

HelpCommands::HelpCommands(const FeatureContext &context, ODataAssistant &assistant,
                           QObject *parent)
    : QObject(parent), m_context(context), m_assistant(assistant)
{
    theInstance() = this;
    context.commands.setHandler(cmd::AppAbout, [this] { showAbout(); });
    context.commands.setHandler(cmd::ShowVersion, [this] { showVersion(); });
    // Both ids share one handler.
    for (int id : {cmd::ShowHelp, cmd::ShowHelpOverview})
        context.commands.setHandler(id, [this] {
            const QUrl home(kHomePage);
            // If the system browser accepts the page, nothing else happens; only when it refuses
            // does the help window show it, with the status message.
            if (QDesktopServices::openUrl(home))
                return;
            // No browser started: the help window shows the page, the caption bar says why.
            ShowHelpPage(home);
            m_context.status.ShowSyntaxMessage(core::UiText(u"help_no_browser_started"),
                                               StatusKind::KeywordNotFound);
        });
    context.commands.setHandler(cmd::EditorManual, [this] { showManual(); });
}

HelpCommands::~HelpCommands()
{
    if (theInstance() == this)
        theInstance() = nullptr;
#if TOVIX_WEB_ENGINE
    // Deletes any open help window; deleting null does nothing.
    delete openWindow().data();
#endif
}

HelpCommands *HelpCommands::instance()
{
    return theInstance();
}

#if TOVIX_WEB_ENGINE
HelpWindow *HelpCommands::ShowHelpPage(const QUrl &url)
{
    // The earlier window goes before the new one is made, so only the newest window is tracked.
    delete openWindow().data();
    auto *window = new HelpWindow(m_context.settings, m_context.toolWindows,
                                  [this](QObject *parent) { return m_assistant.makeHost(parent); });
    openWindow() = window;
    if (!url.isEmpty())
        window->navigate(url);
    window->showAndRaise();
    return window;
}
#endif

void HelpCommands::showManual()
{
    // The manual's table of contents in the help language; English for the other languages.
    int helpLanguage = m_context.settings.number(core::setting::kHelpLanguage);
    // Values outside 1 to 3 become 1.
    if (helpLanguage < 1 || helpLanguage > 3)
        helpLanguage = 1;
    const QString page =
        language::DocumentationStartPage(language::DefaultDocumentationBase(), helpLanguage);
    // An empty page means no table of contents was found: nothing opens and no message is shown.
    if (page.isEmpty())
        return;
#if TOVIX_WEB_ENGINE
    ShowHelpPage(QUrl(page));
#else
    m_context.status.showStatusText(core::UiText(u"help_system_browser"));
    QDesktopServices::openUrl(QUrl(page));
#endif
}

void HelpCommands::showAbout()
{
    // A modal dialog on the stack; every widget below is parented to it and is destroyed with it
    // when exec returns.
    QDialog box(&m_context.window);
    box.setWindowTitle(core::UiText(u"about_caption"));
    auto *layout = new QVBoxLayout(&box);
    auto *group = new QGroupBox(&box);
    auto *inner = new QVBoxLayout(group);
    auto *icon = new QLabel(group);
    icon->setPixmap(m_context.window.windowIcon().pixmap(32, 32));
    inner->addWidget(icon);
    inner->addWidget(new QLabel(kProductName, group));
    auto *text = new QLabel(core::UiText(u"about_text"), group);
    text->setObjectName(QStringLiteral("aboutText"));
    text->setWordWrap(true);
    inner->addWidget(text);
    auto *site = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(kHomePage), group);
    site->setOpenExternalLinks(true);
    inner->addWidget(site);
#if TOVIX_WEB_ENGINE
    const QString builtWith = QStringLiteral("Qt, QScintilla, libcurl and libsodium");
#else
    const QString builtWith = QStringLiteral("Qt, QScintilla and libcurl");
#endif
    inner->addWidget(new QLabel(
        QStringLiteral("Version %1. Built with %2.").arg(EditorVersion(), builtWith), group));
    layout->addWidget(group);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    box.exec();
}

void HelpCommands::showVersion()
{
    // No parent window is passed.
    showPrompt({nullptr, kProductName, QStringLiteral("Version\n") + EditorVersion(),
                PromptIcon::Information});
}

HelpWindow *ShowHelpPage(const QUrl &url)
{
#if TOVIX_WEB_ENGINE
    HelpCommands *commands = HelpCommands::instance();
    // Null when no HelpCommands is registered, before the first one is built or after it is
    // destroyed.
    return commands ? commands->ShowHelpPage(url) : nullptr;
#else
    (void)url;
    // Without the embedded browser there is never a help window to return.
    return nullptr;
#endif
}

} // namespace tovix::shell
