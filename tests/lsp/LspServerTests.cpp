// The server's state in-process: debouncing and dropping diagnostics of stale versions,
// which a process test cannot time, and the settings a client sends.
#include "lsp/LspServer.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tovix::lsp;
using namespace std::chrono_literals;

namespace {

struct Harness
{
    std::vector<Json> sent;
    std::vector<std::pair<CheckJob, std::function<void(CheckResult)>>> jobs; // held back
    LspServer server{[this](const Json &m) { sent.push_back(m); }, ServerSettings{},
                     [this](CheckJob job, std::function<void(CheckResult)> done) {
                         jobs.emplace_back(std::move(job), std::move(done));
                     }};
    LspServer::Clock::time_point t0 = LspServer::Clock::now();

    explicit Harness(Json capabilities = Json::object())
    {
        server.setDebounce(100ms);
        server.handle({{"jsonrpc", "2.0"},
                       {"id", 1},
                       {"method", "initialize"},
                       {"params", {{"capabilities", std::move(capabilities)}}}},
                      t0);
        sent.clear();
    }
    void open(const std::string &text)
    {
        server.handle(
            {{"jsonrpc", "2.0"},
             {"method", "textDocument/didOpen"},
             {"params",
              {{"textDocument", {{"uri", "file:///a.txt"}, {"version", 1}, {"text", text}}}}}},
            t0);
    }
    void change(int version, const std::string &text, LspServer::Clock::time_point at)
    {
        server.handle({{"jsonrpc", "2.0"},
                       {"method", "textDocument/didChange"},
                       {"params",
                        {{"textDocument", {{"uri", "file:///a.txt"}, {"version", version}}},
                         {"contentChanges", Json::array({{{"text", text}}})}}}},
                      at);
    }
    // Runs the due check of the open document and returns the diagnostics it published.
    Json checkNow(LspServer::Clock::time_point at)
    {
        server.runDueChecks(at);
        if (jobs.empty())
            return nullptr;
        auto [job, done] = std::move(jobs.back());
        jobs.clear();
        done(RunCheckJob(job));
        return sent.back()["params"]["diagnostics"];
    }
    Json request(const std::string &method, Json params)
    {
        server.handle({{"jsonrpc", "2.0"}, {"id", 99}, {"method", method}, {"params", params}});
        return sent.back();
    }
    int published() const
    {
        int n = 0;
        for (const Json &m : sent)
            n += m.value("method", "") == "textDocument/publishDiagnostics";
        return n;
    }
};

} // namespace

// Each change moves the check on; nothing is checked before the quiet time has passed.
TEST(LspServer, ChecksWaitForAQuietMoment)
{
    Harness h;
    h.open("Screnn A\n");
    EXPECT_EQ(h.server.nextDeadline(), h.t0 + 100ms);
    h.change(2, "Screnn B\n", h.t0 + 60ms);
    EXPECT_EQ(h.server.nextDeadline(), h.t0 + 160ms);
    h.server.runDueChecks(h.t0 + 150ms);
    EXPECT_TRUE(h.jobs.empty());
    h.server.runDueChecks(h.t0 + 160ms);
    ASSERT_EQ(h.jobs.size(), 1u);
    EXPECT_EQ(h.jobs[0].first.version, 2);
    EXPECT_FALSE(h.server.nextDeadline());
}

// A check that finishes after its document changed (or closed) publishes nothing; the check
// of the newer version does.
TEST(LspServer, DiagnosticsOfStaleVersionsAreDropped)
{
    Harness h;
    h.open("Screnn A\n");
    h.server.runDueChecks(h.t0 + 100ms);
    ASSERT_EQ(h.jobs.size(), 1u);
    h.change(2, "Screen A\n", h.t0 + 120ms);
    h.jobs[0].second(RunCheckJob(h.jobs[0].first)); // version 1 finishes late
    EXPECT_EQ(h.published(), 0);
    h.server.runDueChecks(h.t0 + 220ms);
    ASSERT_EQ(h.jobs.size(), 2u);
    h.jobs[1].second(RunCheckJob(h.jobs[1].first));
    ASSERT_EQ(h.published(), 1);
    EXPECT_EQ(h.sent.back()["params"]["version"], 2);
    EXPECT_TRUE(h.sent.back()["params"]["diagnostics"].empty());

    h.change(3, "Screnn A\n", h.t0 + 300ms);
    h.server.runDueChecks(h.t0 + 400ms);
    h.server.handle({{"jsonrpc", "2.0"},
                     {"method", "textDocument/didClose"},
                     {"params", {{"textDocument", {{"uri", "file:///a.txt"}}}}}});
    const int afterClose = h.published(); // the close clears the client's list
    h.jobs.back().second(RunCheckJob(h.jobs.back().first));
    EXPECT_EQ(h.published(), afterClose);
}

// initializationOptions and didChangeConfiguration: valid values are taken, others ignored.
TEST(LspServer, SettingsFromTheClient)
{
    Harness h;
    const auto configure = [&h](Json settings) {
        Json params = {{"settings", std::move(settings)}};
        h.server.handle({{"jsonrpc", "2.0"},
                         {"method", "workspace/didChangeConfiguration"},
                         {"params", std::move(params)}});
    };
    configure({{"tovix", {{"prettyPrintMode", 2}, {"codePage", 932}, {"language", "zh-TW"}}}});
    EXPECT_EQ(h.server.settings().prettyPrintMode, tovix::language::PrettyPrintMode::Capitalized);
    EXPECT_EQ(h.server.settings().codePage, 932);
    EXPECT_EQ(h.server.settings().language, 8);
    configure({{"prettyPrintMode", "x"}, {"codePage", 437}, {"language", 11}});
    EXPECT_EQ(h.server.settings().prettyPrintMode, tovix::language::PrettyPrintMode::Capitalized);
    EXPECT_EQ(h.server.settings().codePage, 932);
    EXPECT_EQ(h.server.settings().language, 8);
}

// The quick fix for a misspelled keyword replaces that word only: indent, positions and
// options stay. It reaches clients that keep a diagnostic's data and those that do not (the
// fix is found again), and is not offered once the word has changed.
TEST(LspServer, KeywordFixReplacesTheWordOnly)
{
    for (const bool dataSupport : {true, false}) {
        SCOPED_TRACE(dataSupport);
        Harness h(Json{{"textDocument", {{"publishDiagnostics", {{"dataSupport", dataSupport}}}}}});
        h.open("Screen SAPMF02K.0100\n  inputfeld (1,1) \"Label\" -numerical\n");
        const Json diagnostics = h.checkNow(h.t0 + 100ms);
        ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
        EXPECT_EQ(diagnostics[0]["range"],
                  Json::parse(R"({"start":{"line":1,"character":2},"end":{"line":1,"character":11}})"));
        EXPECT_EQ(diagnostics[0].contains("data"), dataSupport);

        const Json params = {{"textDocument", {{"uri", "file:///a.txt"}}},
                             {"range", diagnostics[0]["range"]},
                             {"context", {{"diagnostics", diagnostics}}}};
        const Json actions = h.request("textDocument/codeAction", params)["result"];
        ASSERT_EQ(actions.size(), 1u) << actions.dump();
        const Json &edit = actions[0]["edit"]["changes"]["file:///a.txt"][0];
        EXPECT_EQ(edit["range"], diagnostics[0]["range"]);
        EXPECT_EQ(edit["newText"], "InputField");

        h.server.handle({{"jsonrpc", "2.0"},
                         {"method", "textDocument/didChange"},
                         {"params",
                          {{"textDocument", {{"uri", "file:///a.txt"}, {"version", 2}}},
                           {"contentChanges", Json::array({{{"range", edit["range"]},
                                                            {"text", edit["newText"]}}})}}}},
                        h.t0 + 200ms);
        EXPECT_EQ(h.server.document("file:///a.txt")->text(),
                  QStringLiteral("Screen SAPMF02K.0100\n  InputField (1,1) \"Label\" -numerical\n"));
        EXPECT_TRUE(h.checkNow(h.t0 + 300ms).empty());
        // The old diagnostic (the client has not seen the new list yet) offers nothing.
        EXPECT_TRUE(h.request("textDocument/codeAction", params)["result"].empty());
    }
}

// Each protocol error answers with its code, and the server goes on.
TEST(LspServer, ProtocolErrorsAnswerWithTheirCodes)
{
    const auto hoverAt = [](Json position) {
        return Json{{"jsonrpc", "2.0"},
                    {"id", 5},
                    {"method", "textDocument/hover"},
                    {"params", {{"textDocument", {{"uri", "file:///a.txt"}}},
                                {"position", std::move(position)}}}};
    };
    struct Case
    {
        const char *name;
        std::string text;
        int code;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{\"jsonrpc\":", -32700},
        {"not an object", "[1,2]", -32600},
        {"no method", R"({"jsonrpc":"2.0","id":3})", -32600},
        {"second initialize", R"({"jsonrpc":"2.0","id":3,"method":"initialize","params":{}})",
         -32600},
        {"unknown method", R"({"jsonrpc":"2.0","id":3,"method":"x/y","params":{}})", -32601},
        {"negative line", hoverAt({{"line", -1}, {"character", 0}}).dump(), -32602},
        {"negative character", hoverAt({{"line", 0}, {"character", -3}}).dump(), -32602},
        {"line above 2^31-1", hoverAt({{"line", 2147483648LL}, {"character", 0}}).dump(), -32602},
        {"line as text", hoverAt({{"line", "0"}, {"character", 0}}).dump(), -32602},
        {"no position", hoverAt(nullptr).dump(), -32602},
    };
    Harness h;
    h.open("Screen SAPMF02K.0100\n");
    for (const Case &c : cases) {
        h.sent.clear();
        h.server.handleText(c.text);
        ASSERT_EQ(h.sent.size(), 1u) << c.name;
        EXPECT_EQ(h.sent[0]["error"]["code"], c.code) << c.name << ": " << h.sent[0].dump();
    }
    // A change at a negative position is not applied at line 0: it is refused and logged.
    h.sent.clear();
    h.server.handle({{"jsonrpc", "2.0"},
                     {"method", "textDocument/didChange"},
                     {"params",
                      {{"textDocument", {{"uri", "file:///a.txt"}, {"version", 2}}},
                       {"contentChanges",
                        Json::array({{{"range", Json::parse(R"({"start":{"line":-1,"character":0},
                                                               "end":{"line":0,"character":6}})")},
                                      {"text", "X"}}})}}}});
    EXPECT_EQ(h.server.document("file:///a.txt")->text(), QStringLiteral("Screen SAPMF02K.0100\n"));
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.sent[0]["method"], "window/logMessage");
    // A position past the end of the text is the protocol's way to say "the end": answered.
    h.sent.clear();
    h.server.handle(hoverAt({{"line", 2147483647}, {"character", 2147483647}}));
    EXPECT_TRUE(h.sent.at(0).contains("result")) << h.sent[0].dump();

    LspServer fresh([&h](const Json &m) { h.sent.push_back(m); }, ServerSettings{});
    h.sent.clear();
    fresh.handle(hoverAt({{"line", 0}, {"character", 0}}));
    EXPECT_EQ(h.sent.at(0)["error"]["code"], -32002);
}
