// A language client's session: the input is the byte stream of its messages, framed as the
// server frames it and answered by a server that has been initialized (with or without the
// client keeping diagnostics' data). Checks run at once, after every message.
#include "FuzzSupport.h"

#include "core/UiText.h"
#include "language/CheckerTexts.h"
#include "lsp/LspServer.h"
#include "lsp/MessageFramer.h"

using namespace tovix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    static const bool ready = [] {
        fuzz::silenceQtMessages();
        core::setUiTextProvider(language::CheckerEnglishText);
        return true;
    }();
    (void)ready;
    std::size_t answers = 0;
    lsp::LspServer server([&answers](const lsp::Json &message) {
        answers += lsp::dumpJson(message).size() > 0;
    }, lsp::ServerSettings{});
    server.setDebounce(std::chrono::milliseconds(0));
    const bool dataSupport = size % 2 == 0;
    server.handle({{"jsonrpc", "2.0"},
                   {"id", 0},
                   {"method", "initialize"},
                   {"params",
                    {{"capabilities",
                      {{"textDocument", {{"publishDiagnostics", {{"dataSupport", dataSupport}}}}}}}}}});
    lsp::MessageFramer framer(64 * 1024);
    framer.append(fuzz::bytesOf(data, size));
    while (auto frame = framer.next()) {
        if (!frame->error.empty())
            server.handleFramingError(frame->error);
        else
            server.handleText(frame->body);
        server.runDueChecks(lsp::LspServer::Clock::now() + std::chrono::hours(1));
        if (server.exitRequested())
            break;
    }
    return 0;
}
