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

    Harness()
    {
        server.setDebounce(100ms);
        server.handle(
            {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", Json::object()}},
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
