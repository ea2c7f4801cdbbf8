/*
 * Runs tovix-lsp as a child process and talks to it over its standard streams. Outgoing messages
 * are framed and written synchronously, and each request gets the next integer id. Incoming stdout
 * bytes go into one MessageFramer, and nextMessage takes decoded frames from it one at a time.
 * waitFor and request read messages until one matches, dropping the rest, so a message skipped
 * while waiting for one answer is gone for any later wait.
 */
#include "LspTestClient.h"

#include <QDeadlineTimer>

namespace tovix::lsptest {

LspTestClient::LspTestClient(QStringList arguments)
{
    m_process.setProgram(QStringLiteral(TOVIX_LSP));
    m_process.setArguments(arguments);
    // Only stdout is read as protocol; the server's stderr goes straight to the test's stderr and
    // can never corrupt framing.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    m_process.waitForStarted(10000);
}

LspTestClient::~LspTestClient()
{
    if (m_process.state() != QProcess::NotRunning) {
        // A test that already ended the server with exit skips the kill.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void LspTestClient::sendRaw(const QByteArray &bytes)
{
    m_process.write(bytes);
    m_process.waitForBytesWritten(10000);
}

void LspTestClient::send(const Json &message)
{
    const std::string framed = lsp::FrameMessage(lsp::dumpJson(message));
    sendRaw(QByteArray(framed.data(), qsizetype(framed.size())));
}

void LspTestClient::notify(const std::string &method, Json params)
{
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

Json LspTestClient::request(const std::string &method, Json params, int timeoutMs)
{
    const int id = m_nextId++;
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
    const auto answer =
        waitFor([id](const Json &m) { return m.contains("id") && m["id"] == id; }, timeoutMs);
    // A time-out gives an error object with no code, so a test checking the code fails instead of
    // passing.
    return answer ? *answer : Json{{"error", {{"message", "no answer"}}}};
}

std::optional<Json> LspTestClient::nextMessage(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Frames already buffered are returned before any read, so one read holding several
        // messages serves several calls.
        if (auto frame = m_framer.next()) {
            // This object has neither id nor method, so request and waitForDiagnostics skip it.
            if (!frame->error.empty())
                return Json{{"framingError", frame->error}};
            return Json::parse(frame->body);
        }
        if (deadline.hasExpired())
            return std::nullopt;
        // The minimum of 1 ms keeps an expired deadline from becoming waitForReadyRead's -1, which
        // waits forever.
        if (m_process.bytesAvailable() == 0 &&
            !m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return std::nullopt;
        const QByteArray bytes = m_process.readAllStandardOutput();
        m_framer.append(std::string_view(bytes.constData(), size_t(bytes.size())));
    }
}

std::optional<Json> LspTestClient::waitFor(const std::function<bool(const Json &)> &match,
                                           int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const auto message = nextMessage(int(std::max<qint64>(1, deadline.remainingTime())));
        if (!message)
            return std::nullopt;
        if (match(*message))
            return message;
    }
    return std::nullopt;
}

std::optional<Json> LspTestClient::waitForDiagnostics(const std::string &uri, int timeoutMs)
{
    return waitFor(
        [&uri](const Json &m) {
            return m.value("method", "") == "textDocument/publishDiagnostics" &&
                   m["params"].value("uri", "") == uri;
        },
        timeoutMs);
}

Json LspTestClient::initialize(Json initializationOptions, const std::string &locale)
{
    Json answer = request("initialize", {{"processId", nullptr},
                                         {"rootUri", nullptr},
                                         {"locale", locale},
                                         {"capabilities", Json::object()},
                                         {"initializationOptions", initializationOptions}});
    // Sent even when the answer is an error, so the test sees how the server treats it.
    notify("initialized", Json::object());
    return answer;
}

std::string uriOf(const std::string &name)
{
    return "file:///tmp/tovix-lsp-test/" + name;
}

} // namespace tovix::lsptest
