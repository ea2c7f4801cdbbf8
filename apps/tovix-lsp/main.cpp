// tovix-lsp: a Language Server Protocol server for Tovix scripts over standard input and
// output. The main thread answers messages and owns the server's state; one thread reads the
// input and one runs the checks. Log lines go to standard error.
#include "CheckThread.h"
#include "EventQueue.h"

#include "core/CommandExit.h"
#include "core/CommandOptions.h"
#include "core/LocalizationManager.h"
#include "core/ScriptFileWriter.h"
#include "core/Settings.h"
#include "core/UiText.h"
#include "language/CheckerTexts.h"
#include "lsp/KateSyntax.h"
#include "lsp/LspServer.h"
#include "lsp/MessageFramer.h"
#include "lsp/TextMateGrammar.h"
#include "platform/CodePage.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
// Raw reads of descriptor 0 and writes of descriptor 1, bypassing stdio buffering; on Windows the
// size is cast to the unsigned count that _read and _write take.
#define readInput(buffer, size) _read(0, buffer, unsigned(size))
#define writeOutput(buffer, size) _write(1, buffer, unsigned(size))
#else
#include <unistd.h>
#define readInput(buffer, size) ::read(0, buffer, size)
#define writeOutput(buffer, size) ::write(1, buffer, size)
#endif

namespace {

using namespace tovix;

const QString kProgram = QStringLiteral("tovix-lsp");

// Writes a grammar generated from the catalogue (for other editors) and ends.
int writeGenerated(const QString &path, const QString &text)
{
    // The text is written as UTF-8; a failed write is reported with its reason and gives status 2.
    const core::ScriptWriteResult written = core::writeFileSafely(path, text.toUtf8());
    if (!written.ok) {
        core::WriteText(
            stderr,
            QStringLiteral("%1: cannot write %2: %3\n").arg(kProgram, path, written.reason));
        return 2;
    }
    return 0;
}

core::OptionTable options()
{
    using core::OptionKind;
    return {
        {QStringLiteral("--debounce"),
         {},
         QStringLiteral("MS"),
         QStringLiteral("delay of the diagnostics after the last change (default 200)"),
         OptionKind::Value},
        {QStringLiteral("--write-grammar"),
         {},
         QStringLiteral("FILE"),
         QStringLiteral("write the TextMate grammar of the language to FILE and end"),
         OptionKind::Value},
        {QStringLiteral("--write-kate-syntax"),
         {},
         QStringLiteral("FILE"),
         QStringLiteral("write the Kate syntax definition of the language to FILE and end"),
         OptionKind::Value},
        {QStringLiteral("--stdio"),
         {},
         {},
         QStringLiteral("accepted for clients that pass it: the server always speaks over\n"
                        "standard input and output")},
        core::HelpOption(),
        core::VersionOption(),
    };
}

QString usageText()
{
    return QStringLiteral(
               "Usage: tovix-lsp [options]\n"
               "A language server for Tovix scripts over standard input and output: diagnostics,\n"
               "formatting, completion, hover, go to definition and the outline, from the\n"
               "editor's own checker, pretty printer and keyword catalogue. Log lines go to\n"
               "standard error.\n"
               "\n"
               "Options:\n") +
           core::FormatOptionTable(options()) +
           QStringLiteral("A value is given as --name VALUE or --name=VALUE.\n"
                          "\n"
                          "Exit status:\n"
                          "  0  the client asked for shutdown before exit, or the grammar or\n"
                          "     syntax definition was written\n"
                          "  1  the input ended or exit came without shutdown\n"
                          "  2  bad usage, or the grammar or syntax definition could not be\n"
                          "     written\n");
}

// What the command line asks for: a run of the server (with its debounce), or a status to end
// with at once (after --help, --version, --write-grammar, --write-kate-syntax or a usage
// error).
struct Invocation
{
    // Set means end at once with that status; unset means run the server.
    std::optional<int> status;
    int debounceMs = 200;
};

// The checks go in a fixed order (a parse error, --help, --version, stray operands, the two
// generators, then --debounce), and the first that applies decides: with --help and
// --write-grammar both given, only the help is written.
Invocation parseArguments(const QStringList &arguments)
{
    const core::ParsedCommandLine parsed = core::ParseCommandLine(options(), arguments);
    if (!parsed.error.isEmpty())
        return {core::UsageError(stderr, kProgram, parsed.error)};
    if (parsed.has(QStringLiteral("--help"))) {
        core::WriteText(stdout, usageText());
        return {0};
    }
    if (parsed.has(QStringLiteral("--version"))) {
        core::WriteText(stdout, core::VersionText(kProgram));
        return {0};
    }
    if (!parsed.operands.isEmpty())
        return {core::UsageError(
            stderr, kProgram, QStringLiteral("unexpected argument: %1").arg(parsed.operands[0]))};
    if (parsed.has(QStringLiteral("--write-grammar")))
        return {writeGenerated(parsed.value(QStringLiteral("--write-grammar")),
                               lsp::TextMateGrammar(language::helpcollect()))};
    if (parsed.has(QStringLiteral("--write-kate-syntax")))
        return {writeGenerated(parsed.value(QStringLiteral("--write-kate-syntax")),
                               lsp::KateSyntax(language::helpcollect()))};
    Invocation run;
    if (parsed.has(QStringLiteral("--debounce"))) {
        bool ok = false;
        // toInt must succeed and the value must not be negative: "abc" and "-5" are refused, while
        // "0" is accepted.
        run.debounceMs = parsed.value(QStringLiteral("--debounce")).toInt(&ok);
        if (!ok || run.debounceMs < 0)
            return {core::UsageError(
                stderr, kProgram,
                QStringLiteral("--debounce needs a number of milliseconds (0 or more): %1")
                    .arg(parsed.value(QStringLiteral("--debounce"))))};
    }
    return run;
}

// Writes all bytes; false when the client has gone.
bool writeAll(const std::string &bytes)
{
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped; a result
    // of 0 or less, including a closed pipe once SIGPIPE is ignored, ends it with false.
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
    // Reads take at most 64 KiB at a time. A read may hold part of a message, one message or
    // several, and the framer hands out every complete frame before the next read.
    std::string buffer(1 << 16, '\0');
    for (;;) {
        const auto got = readInput(buffer.data(), buffer.size());
        // End of file and a read error both end the loop; EndOfInput then tells the main thread.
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
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Invocation invocation = parseArguments(arguments);
    // Help, version, the generators and usage errors end here, before any thread or Qt object
    // exists.
    if (invocation.status)
        return core::FinishOutput(stdout, stderr, "tovix-lsp", *invocation.status);
    const int debounceMs = invocation.debounceMs;
#ifdef _WIN32
    // Binary mode keeps Windows from translating line ends, which would change the byte counts the
    // Content-Length headers rely on.
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
#else
    std::signal(SIGPIPE, SIG_IGN); // a client that has gone shows as a failed write
#endif
    QCoreApplication application(argc, argv);

    core::LocalizationManager &texts = core::LocalizationManager::Instance();
    // Without a readable text table, the checker's built-in English texts are used.
    if (!texts.LoadTable(QStringLiteral("ui.csv")))
        core::setUiTextProvider(language::CheckerEnglishText);

    // The server's defaults are the editor's code page and the language taken from the
    // environment.
    lsp::ServerSettings defaults;
    defaults.codePage = editorCodePage();
    defaults.language = core::defaultLanguageFromEnvironment().appLanguage;

    lspapp::EventQueue events;
    // Made before the server because the server's check callback holds a reference to it.
    lspapp::CheckThread checks(events);
    bool clientGone = false;
    // Every outgoing message is framed and written; after the first failed write, later messages
    // are dropped and the main loop ends.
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

    // Each turn waits for one event or for the next debounce deadline; checks that have become due
    // are started after every event as well as on a timeout.
    while (!server.exitRequested() && !clientGone) {
        const auto event = events.wait(server.nextDeadline());
        if (!event) {
            server.runDueChecks();
            continue;
        }
        // End of input leaves the loop even without an exit request, and the server's exitCode
        // then gives the status.
        if (std::holds_alternative<lspapp::EndOfInput>(*event))
            break;
        if (const auto *frame = std::get_if<lsp::Frame>(&*event)) {
            if (!frame->error.empty()) {
                // A framing problem is logged on standard error and also handed to the server.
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
    // _Exit neither flushes stdio nor runs destructors, so standard error is flushed here and a
    // check still running is not waited for; standard output is written by descriptor and has no
    // buffer to flush.
    std::fflush(stderr);
    // The input thread may still sit in read(): leave without unwinding it.
    std::_Exit(server.exitCode());
}
