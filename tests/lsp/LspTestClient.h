// A language client for tests: starts tovix-lsp as a real process and speaks the protocol
// to it over its standard input and output. Every wait is bounded.
#pragma once

#include "lsp/LspJson.h"
#include "lsp/MessageFramer.h"

#include <QProcess>

#include <deque>
#include <functional>
#include <optional>

namespace tovix::lsptest {

using lsp::Json;

class LspTestClient
{
public:
    explicit LspTestClient(QStringList arguments = {QStringLiteral("--debounce"),
                                                    QStringLiteral("0")});
    ~LspTestClient();

    void sendRaw(const QByteArray &bytes);
    void send(const Json &message);
    void notify(const std::string &method, Json params);
    // Sends a request and waits for its answer (result or error object).
    Json request(const std::string &method, Json params, int timeoutMs = 10000);
    // The first message from the server that matches, or nullopt after the time-out; the
    // messages before it are dropped.
    std::optional<Json> waitFor(const std::function<bool(const Json &)> &match,
                                int timeoutMs = 10000);
    std::optional<Json> waitForDiagnostics(const std::string &uri, int timeoutMs = 10000);

    // initialize + initialized with these options.
    Json initialize(Json initializationOptions = Json::object(), const std::string &locale = "en");

    QProcess &process() { return m_process; }

private:
    std::optional<Json> nextMessage(int timeoutMs);

    QProcess m_process;
    lsp::MessageFramer m_framer;
    int m_nextId = 1;
};

// A file: URI for a script that exists only in the client.
std::string uriOf(const std::string &name);

} // namespace tovix::lsptest
