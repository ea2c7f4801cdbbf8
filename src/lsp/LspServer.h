// The language server's protocol state: open documents, settings, and the answer to each
// message. Transport-free: messages come in as JSON texts and go out through a callback,
// so the program (apps/tovix-lsp) owns the input thread and the clock.
//
// Diagnostics are debounced: a change schedules a check of its document `debounce` after it;
// later changes move the time on. Checks run through a CheckRunner (the program runs them on
// a worker thread); a finished check whose document has changed since it started is
// dropped, as is one for a closed document, so a client never sees diagnostics of a stale
// version. Requests before initialize answer ServerNotInitialized, a second initialize and a
// message that is no request InvalidRequest, unknown requests MethodNotFound, parameters the
// protocol does not allow (a negative position) InvalidParams, and a message that is not JSON
// ParseError; unknown notifications are ignored, a bad one is logged to the client. Nothing a
// client sends ends the server except "exit" and the end of input.
//
// Diagnostics carry their quick fix's data only to a client that says it keeps it
// (publishDiagnostics.dataSupport); for the others a code action finds the fix again.
#pragma once

#include "lsp/LspDocument.h"
#include "lsp/LspJson.h"

#include "language/helpcollect.h"
#include "language/PrettyPrinter.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tovix::lsp {

struct ServerSettings
{
    language::PrettyPrintMode prettyPrintMode = language::PrettyPrintMode::IndentOnly;
    int codePage = 1252; // the ANSI code page the checks see
    int language = 1;    // 1 to 10, as "Tovix Editor.AppLanguage"
};

// One check to run: the text of one version of a document.
struct CheckJob
{
    std::string uri;
    int version = 0;
    std::uint64_t generation = 0; // the document's change count when the job was made
    std::shared_ptr<const LspDocument> document;
    QString path;
    int codePage = 1252;
};
struct CheckResult
{
    std::string uri;
    std::uint64_t generation = 0;
    int version = 0;
    Json diagnostics;
};
// Runs a job and hands the result back with `done`, now or later from the server's thread.
using CheckRunner = std::function<void(CheckJob job, std::function<void(CheckResult)> done)>;

// Runs the check in the calling thread.
CheckResult RunCheckJob(const CheckJob &job);

class LspServer
{
public:
    using Clock = std::chrono::steady_clock;
    using Sender = std::function<void(const Json &message)>;

    // defaults: settings until the client sends its own (codePage: the editor's default).
    LspServer(Sender send, ServerSettings defaults, CheckRunner runner = {});

    void setDebounce(std::chrono::milliseconds delay) { m_debounce = delay; }

    // One message body as the framer delivered it.
    void handleText(const std::string &body, Clock::time_point now = Clock::now());
    void handleFramingError(const std::string &error);
    void handle(const Json &message, Clock::time_point now = Clock::now());

    // The earliest scheduled check, if any.
    std::optional<Clock::time_point> nextDeadline() const;
    // Starts the checks that are due.
    void runDueChecks(Clock::time_point now = Clock::now());
    // A check finished (on the server's thread).
    void checkFinished(CheckResult result);

    bool exitRequested() const { return m_exit; }
    int exitCode() const { return m_shutdown ? 0 : 1; }
    const ServerSettings &settings() const { return m_settings; }
    const LspDocument *document(const std::string &uri) const;

private:
    struct OpenDocument
    {
        LspDocument document;
        QString path;
        std::uint64_t generation = 0;
        std::optional<Clock::time_point> due;
        Json checked;                                 // the last check's diagnostics, with data
        std::optional<std::uint64_t> checkedGeneration; // the generation they are of
    };

    void request(const Json &id, const std::string &method, const Json &params,
                 Clock::time_point now);
    void notification(const std::string &method, const Json &params, Clock::time_point now);
    Json initialize(const Json &params);
    void applySettings(const Json &options);
    void didOpen(const Json &params, Clock::time_point now);
    void didChange(const Json &params, Clock::time_point now);
    void didClose(const Json &params);
    void schedule(OpenDocument &open, Clock::time_point when);
    OpenDocument *find(const Json &params);

    void respond(const Json &id, Json result);
    void respondError(const Json &id, int code, const std::string &message);
    void logMessage(const std::string &message);
    const Json &checkedDiagnostics(OpenDocument &open);

    Sender m_send;
    CheckRunner m_runner;
    ServerSettings m_settings;
    language::helpcollect m_catalogue;
    std::map<std::string, OpenDocument> m_documents;
    std::chrono::milliseconds m_debounce{200};
    bool m_initialized = false;
    bool m_dataSupport = false; // the client keeps a diagnostic's data for its code actions
    bool m_shutdown = false;
    bool m_exit = false;
};

// Protocol error codes.
namespace error {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
} // namespace error

} // namespace tovix::lsp
