// The language server's answers through its protocol layer (JSON in, JSON out), with the
// diagnostics' quiet time at 0: diagnostics after one change in a 10,000-line script,
// completion, formatting a 100,000-line script, taking in 1,000 changes at once. Also the
// cost of one recovery copy of a 100,000-line script (reading nothing from a control: the
// text and the write only).
#include "ScriptGenerator.h"

#include "core/RecoveryStore.h"
#include "lsp/LspServer.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace tovix;
using lsp::Json;

namespace {

struct Served
{
    int published = 0;
    int answered = 0;
    lsp::LspServer server{[this](const Json &m) {
                              if (m.contains("method"))
                                  ++published;
                              else
                                  ++answered;
                              benchmark::DoNotOptimize(lsp::dumpJson(m));
                          },
                          lsp::ServerSettings{}};

    explicit Served(const QString &text)
    {
        server.setDebounce(std::chrono::milliseconds(0));
        server.handleText(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
        const Json open = {
            {"jsonrpc", "2.0"},
            {"method", "textDocument/didOpen"},
            {"params",
             {{"textDocument",
               {{"uri", "file:///bench.txt"}, {"version", 1}, {"text", text.toStdString()}}}}}};
        server.handleText(open.dump());
        server.runDueChecks();
    }
};

QString script(int lines)
{
    return bench::ScriptGenerator().Generate(lines);
}

// One keystroke's change and the diagnostics that follow it.
void BM_LspDiagnosticsAfterChange(benchmark::State &state)
{
    Served s(script(10000));
    int version = 1;
    for (auto _ : state) {
        const Json change = {
            {"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params",
             {{"textDocument", {{"uri", "file:///bench.txt"}, {"version", ++version}}},
              {"contentChanges", Json::array({{{"range",
                                                {{"start", {{"line", 5000}, {"character", 0}}},
                                                 {"end", {{"line", 5000}, {"character", 0}}}}},
                                               {"text", version % 2 ? "x" : ""}}})}}}};
        s.server.handleText(change.dump());
        s.server.runDueChecks();
    }
    state.counters["published"] = s.published;
}
BENCHMARK(BM_LspDiagnosticsAfterChange)->Unit(benchmark::kMillisecond);

void BM_LspCompletion(benchmark::State &state)
{
    Served s(script(10000));
    const std::string first =
        R"({"jsonrpc":"2.0","id":2,"method":"textDocument/completion","params":{"textDocument":{"uri":"file:///bench.txt"},"position":{"line":4000,"character":0}}})";
    for (auto _ : state)
        s.server.handleText(first);
    state.counters["answered"] = s.answered;
}
BENCHMARK(BM_LspCompletion)->Unit(benchmark::kMillisecond);

void BM_LspFormatting100k(benchmark::State &state)
{
    QString text = script(100000);
    // Flatten the indentation so that every indented line is an edit.
    text.replace(QStringLiteral("\n  "), QStringLiteral("\n"));
    Served s(text);
    const std::string request =
        R"({"jsonrpc":"2.0","id":3,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///bench.txt"},"options":{}}})";
    for (auto _ : state)
        s.server.handleText(request);
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_LspFormatting100k)->Unit(benchmark::kMillisecond);

// What a client sends after applying many edits one by one (Neovim: one change per edit):
// 1,000 one-line changes in one didChange of a 100,000-line script.
void BM_LspManyChanges100k(benchmark::State &state)
{
    Served s(script(100000));
    Json changes = Json::array();
    for (int line = 99000; line >= 0; line -= 99)
        changes.push_back({{"range",
                            {{"start", {{"line", line}, {"character", 0}}},
                             {"end", {{"line", line}, {"character", 0}}}}},
                           {"text", "  "}});
    int version = 1;
    for (auto _ : state) {
        const Json change = {
            {"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params",
             {{"textDocument", {{"uri", "file:///bench.txt"}, {"version", ++version}}},
              {"contentChanges", changes}}}};
        s.server.handleText(change.dump());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(changes.size()));
}
BENCHMARK(BM_LspManyChanges100k)->Unit(benchmark::kMillisecond);

void BM_RecoveryWrite100k(benchmark::State &state)
{
    QTemporaryDir dir;
    const core::RecoveryStore store(dir.path());
    core::RecoveryEntry entry;
    entry.id = core::RecoveryStore::NewId();
    entry.text = script(100000);
    entry.text.replace(u'\n', u'\r');
    entry.written = QDateTime::currentDateTime();
    for (auto _ : state) {
        if (!store.Write(entry))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * entry.text.size() * 2);
}
BENCHMARK(BM_RecoveryWrite100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
