// tovix-lsp: a Language Server Protocol server for Tovix scripts over standard input and
// output. The main thread answers messages and owns the server's state; one thread reads the
// input and one runs the checks. Log lines go to standard error.
#include "CheckThread.h"
#include "EventQueue.h"

#include "core/LocalizationManager.h"
#include "core/ScriptFileWriter.h"
#include "core/Settings.h"
#include "core/UiText.h"
#include "language/CheckerTexts.h"
#include "lsp/LspServer.h"
#include "lsp/MessageFramer.h"
#include "lsp/TextMateGrammar.h"
#include "platform/CodePage.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define readInput(buffer, size) _read(0, buffer, unsigned(size))
#define writeOutput(buffer, size) _write(1, buffer, unsigned(size))
#else
#include <unistd.h>
#define readInput(buffer, size) ::read(0, buffer, size)
#define writeOutput(buffer, size) ::write(1, buffer, size)
#endif

namespace {

using namespace tovix;

const char kUsage[] =
    "usage: tovix-lsp [--debounce MS]\n"
    "A language server for Tovix scripts over standard input and output.\n"
    "  --debounce MS  delay of the diagnostics after the last change (default 200)\n"
    "  --write-grammar FILE  writes the TextMate grammar of the language and ends\n";

int writeGrammar(const char *path)
{
    const QByteArray text = lsp::TextMateGrammar(language::helpcollect()).toUtf8();
    const core::ScriptWriteResult written =
        core::writeFileSafely(QString::fromLocal8Bit(path), text);
    if (!written.ok) {
        std::fprintf(stderr, "tovix-lsp: cannot write %s: %s\n", path,
                     written.reason.toLocal8Bit().constData());
        return 2;
    }
    return 0;
}

// Writes all bytes; false when the client has gone.
bool writeAll(const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto written = writeOutput(bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += std::size_t(written);
    }
    return true;
}

void readInputThread(lspapp::EventQueue &events)
{
    lsp::MessageFramer framer;
    std::string buffer(1 << 16, '\0');
    for (;;) {
        const auto got = readInput(buffer.data(), buffer.size());
        if (got <= 0)
            break;
        framer.append(std::string_view(buffer.data(), std::size_t(got)));
        while (auto frame = framer.next())
            events.push(std::move(*frame));
    }
    events.push(lspapp::EndOfInput{});
}

// The code page the editor would use for a new script: its setting, else the default.
int editorCodePage()
{
    const auto store = platform::openSettingsStore();
    core::Settings settings(store.get());
    settings.LoadSettings();
    return settings.ansiCodePage();
}

} // namespace

int main(int argc, char **argv)
{
    int debounceMs = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--debounce") == 0 && i + 1 < argc) {
            debounceMs = std::max(0, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--write-grammar") == 0 && i + 1 < argc) {
            return writeGrammar(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tovix-lsp %s\n", TOVIX_LSP_VERSION);
            return 0;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(argv[i], "--stdio") != 0) {
            std::fprintf(stderr, "tovix-lsp: unknown argument %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
#ifdef _WIN32
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
#else
    std::signal(SIGPIPE, SIG_IGN); // a client that has gone shows as a failed write
#endif
    QCoreApplication application(argc, argv);

    core::LocalizationManager &texts = core::LocalizationManager::Instance();
    if (!texts.LoadTable(QStringLiteral("ui.csv")))
        core::setUiTextProvider(language::CheckerEnglishText);

    lsp::ServerSettings defaults;
    defaults.codePage = editorCodePage();
    defaults.language = core::defaultLanguageFromEnvironment().appLanguage;

    lspapp::EventQueue events;
    lspapp::CheckThread checks(events);
    bool clientGone = false;
    lsp::LspServer server(
        [&clientGone](const lsp::Json &message) {
            if (!clientGone && !writeAll(lsp::FrameMessage(lsp::dumpJson(message))))
                clientGone = true;
        },
        defaults,
        [&checks](lsp::CheckJob job, std::function<void(lsp::CheckResult)>) {
            checks.add(std::move(job)); // the result comes back through the event queue
        });
    server.setDebounce(std::chrono::milliseconds(debounceMs));

    std::thread reader(readInputThread, std::ref(events));
    reader.detach(); // blocked in read() until the client closes its end; ends with the process

    while (!server.exitRequested() && !clientGone) {
        const auto event = events.wait(server.nextDeadline());
        if (!event) {
            server.runDueChecks();
            continue;
        }
        if (std::holds_alternative<lspapp::EndOfInput>(*event))
            break;
        if (const auto *frame = std::get_if<lsp::Frame>(&*event)) {
            if (!frame->error.empty()) {
                std::fprintf(stderr, "tovix-lsp: %s\n", frame->error.c_str());
                server.handleFramingError(frame->error);
            } else {
                server.handleText(frame->body);
            }
        } else {
            server.checkFinished(std::get<lsp::CheckResult>(*event));
        }
        server.runDueChecks();
    }
    std::fflush(stderr);
    // The input thread may still sit in read(): leave without unwinding it.
    std::_Exit(server.exitCode());
}
