/*
 * Wires the OData command to one assistant window and builds each page's host object. The fetch
 * engine, store and sealer are made once, on the first host object, and shared by every later one.
 * A host object routes its credential questions to message boxes over its own window, and sends
 * generated code into the active script through the insertion callback. A new line is put in front
 * of a block when the caret is not at a line start. The window's start page gets the host only
 * while the assistant files are unchanged.
 */
#include "shell/odata/ODataAssistant.h"

#include "core/CommandIds.h"
#include "core/Settings.h"
#include "odata/AssistantStore.h"
#include "odata/EditorHostObject.h"
#include "odata/FetchEngine.h"
#include "shell/aids/ScriptInsertion.h"
#include "shell/aids/ViewEditing.h"
#include "shell/base/FeatureContext.h"
#include "shell/base/Prompts.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/ToolWindows.h"
#include "shell/documents/DocumentManager.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/odata/AssistantFiles.h"
#include "shell/odata/SealingKeySource.h"

#include "core/UiText.h"

#include <QWidget>

namespace tovix::shell {
namespace {

const QString kTitle = QStringLiteral("OData Tool for Script Editor Pro");

// The questions of one window's host object, asked over that window.
class PromptQuestions : public QObject, public odata::HostQuestions
{
public:
    // The window is held through a QPointer, so a closed window reads back as null rather than
    // dangling.
    explicit PromptQuestions(QObject *window) : m_window(qobject_cast<QWidget *>(window)) {}

    bool sendCredentialsTo(const QString &user, const QString &savedOrigin,
                           const QString &origin) override
    {
        // An empty saved origin is shown as a fixed phrase instead of a blank in the message.
        const QString saved =
            savedOrigin.isEmpty() ? core::UiText(u"odata_origin_none") : savedOrigin;
        return ask(core::UiText(u"odata_credentials_move")
                       .replace(QStringLiteral("{user}"), user)
                       .replace(QStringLiteral("{saved}"), saved)
                       .replace(QStringLiteral("{origin}"), origin),
                   PromptIcon::Question);
    }
    bool allowPlainHttp(const QString &origin) override
    {
        return ask(core::UiText(u"odata_plain_http").replace(QStringLiteral("{origin}"), origin),
                   PromptIcon::Warning);
    }

private:
    // The answer defaults to No, and only an explicit Yes counts as consent. When the window is
    // gone the box has no parent and takes the assistant title.
    bool ask(const QString &text, PromptIcon icon)
    {
        QWidget *window = m_window.data();
        PromptRequest request{window, window ? window->windowTitle() : kTitle, text, icon,
                              PromptButtons::YesNo};
        request.defaultAnswer = PromptAnswer::No;
        return showPrompt(request) == PromptAnswer::Yes;
    }

    QPointer<QWidget> m_window;
};

// Whether text inserted at the selection start of view begins a line: nothing but blanks
// stands before it on its line.
bool AtLineStart(const EditorView &view)
{
    const QString text = view.text();
    // Scans backwards from the selection start, clamped to the text length. For the text "ab\n  "
    // with the start at 5, it reads ' ', then ' ', then '\n', and returns true. A start of 0 runs
    // no loop and also counts as a line start.
    for (qsizetype i = std::min(SelectionOf(view).start, text.size()) - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

} // namespace

ODataWindow::ODataWindow(ShellSettings &settings, ToolWindows &registry, HostFactory makeHost)
    : BrowserWindow(settings, registry, kTitle, QSize(1040, 550), std::move(makeHost))
{
    // Deleted on close, so the assistant's QPointer to it becomes null and the next command builds
    // a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
}

bool ODataWindow::mayUseHost(const QUrl &url)
{
    // Runs at every finished load: the title is reset, and the assistant files are checked again
    // before the host may be handed over.
    setWindowTitle(kTitle);
    const QString folder = AssistantFolder();
    if (const auto changed = FirstChangedAssistantFile(folder)) {
        showPrompt({this, kTitle, AssistantFileChangedMessage(*changed), PromptIcon::Error});
        return false;
    }
    // Only the start page itself: a page the assistant navigates to elsewhere (a link in
    // a service's data) gets no access to the credentials or the script.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == AssistantStartPage();
}

ODataAssistant::ODataAssistant(const FeatureContext &context, ScriptInsertion &insertion,
                               QObject *parent)
    : QObject(parent), m_context(context), m_insertion(insertion)
{
    // The handler captures this, so the assistant must outlive the command registry's use of it.
    context.commands.setHandler(cmd::OData, [this] { showWindow(); });
}

ODataAssistant::~ODataAssistant()
{
    // Deletes the window if it is still open, so it does not outlive the services its host object
    // refers to.
    delete m_window.data();
}

void ODataAssistant::ensureServices()
{
    // Services are built once; the first host object pays for reading the settings and fetching
    // the sealing key.
    if (m_engine)
        return;
    using namespace core::setting;
    ShellSettings &s = m_context.settings;
    const odata::StoreFolders folders = odata::DefaultStoreFolders();
    m_sealer = std::make_shared<odata::SecretSealer>(FetchSealingKey(s, folders.local));
    m_store = std::make_unique<odata::AssistantStore>(
        folders, odata::ScrambleKeyFromText(s.text(kODataScrambleKey)), m_sealer);
    odata::FetchLimits limits;
    limits.resolveTimeoutMs = s.number(kODataResolveTimeout);
    limits.connectTimeoutMs = s.number(kODataConnectTimeout);
    limits.sendTimeoutMs = s.number(kODataSendTimeout);
    limits.receiveTimeoutMs = s.number(kODataReceiveTimeout);
    limits.maxResponseBytes = s.number(kODataMaxResponseBytes);
    limits.maxWorkers = s.number(kODataFetchWorkers);
    limits.keepUnpolledSeconds = s.number(kODataKeepUnpolled);
    limits.clientCertificateFile = s.text(kODataClientCertificate).toStdString();
    // The readers capture the raw store pointer and read the store's text at every call, so the
    // engine sees later edits. m_engine is declared after m_store, so it is destroyed first and
    // never reads a destroyed store.
    odata::AssistantStore *store = m_store.get();
    m_engine = std::make_unique<odata::FetchEngine>(
        limits, odata::FetchInputs{[store] { return store->settingsText(); },
                                   [store] { return store->credentialsText(); },
                                   [store] { return store->originRulesText(); }});
}

odata::EditorHostObject *ODataAssistant::makeHost(QObject *parent)
{
    ensureServices();
    // The questions object is made under parent first because the host needs it at construction.
    // It is then reparented to the host.
    auto *questions = new PromptQuestions(parent);
    auto *host = new odata::EditorHostObject(
        *m_engine, *m_store,
        [this](const QString &text, odata::InsertAs as) {
            // A block goes on a line of its own; the rest of the caret's line follows it.
            const EditorView *view = m_context.documents.activeView();
            // A block inserted at "x = 1|" (caret mid-line) becomes "\r\n" followed by the block.
            // Inline text, or a block at a line start, goes in unchanged.
            const bool newLine = as == odata::InsertAs::Block && view && !AtLineStart(*view);
            m_insertion.InsertIntoActiveScript(newLine ? QStringLiteral("\r\n") + text : text,
                                               true);
        },
        parent, questions);
    questions->setParent(host); // lives as long as the host object
    return host;
}

ODataWindow *ODataAssistant::showWindow()
{
    if (m_window) {
        m_window->showAndRaise();
        return m_window;
    }
    // An empty start page means the page files are not usable. The error names index.html, and the
    // window is still made and navigated.
    const QUrl start = AssistantStartPage();
    if (start.isEmpty())
        showPrompt({nullptr, kTitle, AssistantFileChangedMessage(QStringLiteral("index.html")),
                    PromptIcon::Error});
    m_window = new ODataWindow(m_context.settings, m_context.toolWindows,
                               [this](QObject *parent) { return makeHost(parent); });
    m_window->navigate(start);
    m_window->showAndRaise();
    return m_window;
}

} // namespace tovix::shell
