/*
 * Implements the server's message handling: handleText parses a body, handle sorts it into
 * request, notification or stray response and turns thrown exceptions into error responses or log
 * messages, and request and notification route each method to the editing and navigation
 * functions. Open documents live in m_documents keyed by URI; every change bumps a document's
 * generation and sets a due time, runDueChecks hands due documents to the CheckRunner as
 * snapshots, and checkFinished publishes a result only while its generation still matches.
 * checkedDiagnostics keeps diagnostics per generation so code actions reuse a finished check or
 * run one at once.
 */
#include "lsp/LspServer.h"

#include "lsp/LspDiagnostics.h"
#include "lsp/LspEditing.h"
#include "lsp/LspNavigation.h"

#include "core/LocalizationManager.h"
#include "platform/CodePage.h"

namespace tovix::lsp {

namespace {

// Incremental sync, so didChange receives ranged edits.
constexpr int kSyncIncremental = 2;

// A language given as an interface language code ("de", "zh_cn", "zh-TW", "pt-BR") or as
// the number of "Tovix Editor.AppLanguage"; nullopt when it is neither.
std::optional<int> languageOf(const Json &value)
{
    if (value.is_number_integer()) {
        const auto id = value.get<long long>();
        // A number counts only as a language from 1 to kLanguageCount.
        if (id >= 1 && id <= core::kLanguageCount)
            return int(id);
        return std::nullopt;
    }
    if (!value.is_string())
        return std::nullopt;
    QString code = fromJsonString(value).trimmed();
    if (code.isEmpty())
        return std::nullopt;
    // Hyphens become underscores so "pt-BR" and "pt_BR" are looked up alike; any non-empty string
    // gives whatever language defaultLanguageForLocale picks.
    code.replace(u'-', u'_');
    return core::defaultLanguageForLocale(code).appLanguage;
}

} // namespace

CheckResult RunCheckJob(const CheckJob &job)
{
    // The uri, generation and version are copied so checkFinished can match the result to the
    // document state it came from.
    CheckResult result;
    result.uri = job.uri;
    result.generation = job.generation;
    result.version = job.version;
    result.diagnostics = DocumentDiagnostics(*job.document, job.path, job.codePage);
    return result;
}

LspServer::LspServer(Sender send, ServerSettings defaults, CheckRunner runner)
    : m_send(std::move(send)), m_runner(std::move(runner)), m_settings(defaults)
{
    if (!m_runner) {
        // Without a runner each check runs synchronously, so done is called from inside
        // runDueChecks.
        m_runner = [](CheckJob job, std::function<void(CheckResult)> done) {
            done(RunCheckJob(job));
        };
    }
}

const LspDocument *LspServer::document(const std::string &uri) const
{
    const auto it = m_documents.find(uri);
    return it == m_documents.end() ? nullptr : &it->second.document;
}

void LspServer::respond(const Json &id, Json result)
{
    m_send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void LspServer::respondError(const Json &id, int code, const std::string &message)
{
    m_send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void LspServer::logMessage(const std::string &message)
{
    // Message type 1 is the protocol's Error level.
    constexpr int kError = 1;
    m_send(Json{{"jsonrpc", "2.0"},
                {"method", "window/logMessage"},
                {"params", {{"type", kError}, {"message", message}}}});
}

void LspServer::handleFramingError(const std::string &error)
{
    // A framing error has no readable id, so the error response carries a null id.
    respondError(nullptr, error::kParseError, error);
}

void LspServer::handleText(const std::string &body, Clock::time_point now)
{
    Json message;
    try {
        message = Json::parse(body);
    } catch (const Json::exception &e) {
        respondError(nullptr, error::kParseError, e.what());
        return;
    }
    handle(message, now);
}

void LspServer::handle(const Json &message, Clock::time_point now)
{
    if (!message.is_object()) {
        respondError(nullptr, error::kInvalidRequest, "a message must be a JSON object");
        return;
    }
    const Json &id = field(message, "id");
    const Json &method = field(message, "method");
    // Only an integer or string id makes a request; a null or fractional id is answered with
    // InvalidRequest below.
    const bool hasId = message.contains("id") && (id.is_number_integer() || id.is_string());
    if (!method.is_string()) {
        // A response to a request of ours (none are sent) or garbage.
        if (!message.contains("result") && !message.contains("error"))
            respondError(hasId ? id : Json(nullptr), error::kInvalidRequest, "no method");
        return;
    }
    const std::string name = method.get<std::string>();
    const Json &params = field(message, "params");
    // Notifications cannot be answered, so their failures go to the client's log instead.
    const auto fail = [&](int code, const char *what) {
        if (hasId)
            respondError(id, code, what);
        else
            logMessage(name + ": " + what);
    };
    try {
        if (hasId)
            request(id, name, params, now);
        else if (!message.contains("id"))
            notification(name, params, now);
        else
            respondError(nullptr, error::kInvalidRequest, "invalid id");
    } catch (const InvalidParams &e) {
        fail(error::kInvalidParams, e.what());
    } catch (const Json::exception &e) {
        // JSON type errors from reading parameters count as invalid parameters; any other
        // exception is an internal error.
        fail(error::kInvalidParams, e.what());
    } catch (const std::exception &e) {
        fail(error::kInternalError, e.what());
    }
}

void LspServer::request(const Json &id, const std::string &method, const Json &params,
                        Clock::time_point now)
{
    (void)now;
    // Initialize is checked before the initialized state so it is the only request accepted first,
    // and only once.
    if (method == "initialize") {
        if (m_initialized)
            respondError(id, error::kInvalidRequest, "the server is initialized already");
        else
            respond(id, initialize(params));
        return;
    }
    if (!m_initialized) {
        respondError(id, error::kServerNotInitialized, "initialize first");
        return;
    }
    // After shutdown every request is refused, a second shutdown included.
    if (m_shutdown) {
        respondError(id, error::kInvalidRequest, "the server is shutting down");
        return;
    }
    if (method == "shutdown") {
        m_shutdown = true;
        respond(id, nullptr);
        return;
    }
    const bool known =
        method == "textDocument/codeAction" || method == "textDocument/formatting" || method == "textDocument/rangeFormatting" ||
        method == "textDocument/completion" || method == "textDocument/hover" ||
        method == "textDocument/definition" || method == "textDocument/documentSymbol";
    // Unknown methods are rejected before the document lookup, so they get MethodNotFound even
    // without a document.
    if (!known) {
        respondError(id, error::kMethodNotFound, "unknown method " + method);
        return;
    }
    OpenDocument *open = find(params);
    if (!open) {
        respondError(id, error::kInvalidParams, "the document is not open");
        return;
    }
    const LspDocument &document = open->document;
    if (method == "textDocument/codeAction") {
        // QuickFixes gets the diagnostics through a callback, so they are only computed when it
        // asks for them.
        respond(id, QuickFixes(params, document,
                               [this, open]() -> const Json & { return checkedDiagnostics(*open); }));
        return;
    }
    const bool positioned = method == "textDocument/completion" ||
                            method == "textDocument/hover" || method == "textDocument/definition";
    // Only the positioned methods read a position, so formatting and documentSymbol do not throw
    // on a missing one.
    const Position position = positioned ? positionFromJson(field(params, "position")) : Position{};
    if (method == "textDocument/formatting") {
        respond(id, FormattingEdits(document, m_settings.prettyPrintMode, m_catalogue));
    } else if (method == "textDocument/rangeFormatting") {
        const Range range = rangeFromJson(field(params, "range"));
        int last = range.end.line;
        if (range.end.character == 0 && last > range.start.line)
            --last;
        respond(id, FormattingEdits(document, m_settings.prettyPrintMode, m_catalogue,
                                    std::make_pair(range.start.line, last)));
    } else if (method == "textDocument/completion") {
        respond(id, CompletionItems(document, position, m_catalogue));
    } else if (method == "textDocument/hover") {
        respond(id, HoverAt(document, position, m_catalogue));
    } else if (method == "textDocument/definition") {
        const std::string uri =
            fromJsonString(field(field(params, "textDocument"), "uri")).toStdString();
        // The client's own URI is passed on so a goto's Location names the document as the client
        // does.
        respond(id, DefinitionAt(document, position, open->path, QString::fromStdString(uri)));
    } else {
        respond(id, DocumentSymbols(document, m_catalogue));
    }
}

void LspServer::notification(const std::string &method, const Json &params, Clock::time_point now)
{
    // Exit is honoured at any time, even before initialize.
    if (method == "exit") {
        m_exit = true;
        return;
    }
    // Other notifications are ignored before initialize and after shutdown.
    if (!m_initialized || m_shutdown)
        return;
    if (method == "textDocument/didOpen")
        didOpen(params, now);
    else if (method == "textDocument/didChange")
        didChange(params, now);
    else if (method == "textDocument/didClose")
        didClose(params);
    else if (method == "workspace/didChangeConfiguration") {
        const Json &settings = field(params, "settings");
        // Settings may come nested under "tovix" or flat.
        applySettings(field(settings, "tovix").is_object() ? field(settings, "tovix") : settings);
        for (auto &[uri, open] : m_documents) {
            ++open.generation; // a check under the old settings is not published
            schedule(open, now);
        }
    }
}

const Json &LspServer::checkedDiagnostics(OpenDocument &open)
{
    // checkedGeneration starts empty and so never matches; when the last check is of an older
    // generation, the diagnostics are recomputed in this thread.
    if (open.checkedGeneration != open.generation) {
        open.checked = DocumentDiagnostics(open.document, open.path, m_settings.codePage);
        open.checkedGeneration = open.generation;
    }
    return open.checked;
}

Json LspServer::initialize(const Json &params)
{
    m_initialized = true;
    m_dataSupport =
        field(field(field(field(params, "capabilities"), "textDocument"), "publishDiagnostics"),
              "dataSupport") == true;
    // The locale is applied before initializationOptions, so an explicit language option wins.
    if (const auto language = languageOf(field(params, "locale")))
        m_settings.language = *language;
    applySettings(field(params, "initializationOptions"));
    return {{"capabilities",
             {{"textDocumentSync", {{"openClose", true}, {"change", kSyncIncremental}}},
              {"documentFormattingProvider", true},
              {"documentRangeFormattingProvider", true},
              {"completionProvider", {{"triggerCharacters", Json::array({"-", "&"})}}},
              {"hoverProvider", true},
              {"definitionProvider", true},
              {"documentSymbolProvider", true},
              {"codeActionProvider", {{"codeActionKinds", Json::array({"quickfix"})}}}}},
            {"serverInfo", {{"name", "tovix-lsp"}}}};
}

void LspServer::applySettings(const Json &options)
{
    if (options.is_object()) {
        if (field(options, "prettyPrintMode").is_number_integer())
            m_settings.prettyPrintMode =
                language::PrettyPrintModeFromSetting(intField(options, "prettyPrintMode", 0));
        // The code page changes only to a value isSupportedCodePage accepts; the 0 fallback of a
        // missing field goes through the same test.
        const int codePage = intField(options, "codePage", 0);
        if (platform::isSupportedCodePage(codePage))
            m_settings.codePage = codePage;
        if (const auto language = languageOf(field(options, "language")))
            m_settings.language = *language;
    }
    // The interface language is set on every call, even when options is not an object.
    core::LocalizationManager::Instance().SetLanguage(m_settings.language);
}

LspServer::OpenDocument *LspServer::find(const Json &params)
{
    const Json &uri = field(field(params, "textDocument"), "uri");
    if (!uri.is_string())
        return nullptr;
    const auto it = m_documents.find(uri.get<std::string>());
    return it == m_documents.end() ? nullptr : &it->second;
}

void LspServer::didOpen(const Json &params, Clock::time_point now)
{
    const Json &item = field(params, "textDocument");
    const Json &uri = field(item, "uri");
    if (!uri.is_string())
        return;
    // Reopening a URI replaces the entry's text but keeps its generation count, so a check of the
    // old text still running is dropped.
    OpenDocument &open = m_documents[uri.get<std::string>()];
    // A missing version reads as 0.
    open.document = LspDocument(fromJsonString(field(item, "text")), intField(item, "version", 0));
    open.path = pathOfUri(fromJsonString(uri));
    ++open.generation;
    schedule(open, now);
}

void LspServer::didChange(const Json &params, Clock::time_point now)
{
    OpenDocument *open = find(params);
    const Json &changes = field(params, "contentChanges");
    if (!open || !changes.is_array())
        return;
    // Every range is validated first, so a bad one throws InvalidParams before any edit, and the
    // document never holds half of a change set.
    for (const Json &change : changes) {
        if (field(change, "range").is_object())
            rangeFromJson(field(change, "range")); // throws before any change is applied
    }
    // Changes apply in order, each to the text left by the previous one; one without a range
    // replaces the whole text.
    for (const Json &change : changes) {
        const QString text = fromJsonString(field(change, "text"));
        if (field(change, "range").is_object())
            open->document.replace(rangeFromJson(field(change, "range")), text);
        else
            open->document.setText(text);
    }
    open->document.setVersion(
        intField(field(params, "textDocument"), "version", open->document.version() + 1));
    ++open->generation;
    schedule(*open, now);
}

void LspServer::didClose(const Json &params)
{
    const Json &uri = field(field(params, "textDocument"), "uri");
    // Diagnostics are cleared only for a document that was open.
    if (!uri.is_string() || !m_documents.erase(uri.get<std::string>()))
        return;
    // Publishing an empty list removes the closed document's diagnostics from the client.
    m_send(Json{{"jsonrpc", "2.0"},
                {"method", "textDocument/publishDiagnostics"},
                {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
}

void LspServer::schedule(OpenDocument &open, Clock::time_point when)
{
    // Each new change overwrites the due time, so a burst of edits leads to one check after the
    // last.
    open.due = when + m_debounce;
}

std::optional<LspServer::Clock::time_point> LspServer::nextDeadline() const
{
    std::optional<Clock::time_point> earliest;
    for (const auto &[uri, open] : m_documents) {
        if (open.due && (!earliest || *open.due < *earliest))
            earliest = open.due;
    }
    // nullopt when no document has a check pending.
    return earliest;
}

void LspServer::runDueChecks(Clock::time_point now)
{
    for (auto &[uri, open] : m_documents) {
        if (!open.due || *open.due > now)
            continue;
        // The due time is cleared before the job starts, so a document is not checked twice for
        // one change.
        open.due.reset();
        CheckJob job;
        job.uri = uri;
        job.version = open.document.version();
        job.generation = open.generation;
        // The job gets its own copy of the text, so edits arriving during the check do not touch
        // what it reads.
        job.document = std::make_shared<const LspDocument>(open.document);
        job.path = open.path;
        job.codePage = m_settings.codePage;
        // checkFinished only updates an existing entry, so a synchronous runner calling it inside
        // this loop does not disturb the iteration.
        m_runner(std::move(job), [this](CheckResult result) { checkFinished(std::move(result)); });
    }
}

void LspServer::checkFinished(CheckResult result)
{
    const auto it = m_documents.find(result.uri);
    // A closed document or a newer generation means the result is stale.
    if (it == m_documents.end() || it->second.generation != result.generation)
        return; // closed or changed since: a newer check follows
    OpenDocument &open = it->second;
    // The full diagnostics are kept with their data for later code actions; clients without data
    // support receive a copy stripped of it.
    open.checked = std::move(result.diagnostics);
    open.checkedGeneration = result.generation;
    m_send(Json{{"jsonrpc", "2.0"},
                {"method", "textDocument/publishDiagnostics"},
                {"params",
                 {{"uri", result.uri},
                  {"version", result.version},
                  {"diagnostics", m_dataSupport ? open.checked : WithoutData(open.checked)}}}});
}

} // namespace tovix::lsp
