/*
 * Runs the tovix-odata command line. RunOdataCommand parses the arguments against one option
 * table, answers help and version, then dispatches to generate or fetch. generate reads a payload
 * file or standard input, requires a JSON object, and writes what the chosen generator returns
 * byte for byte. fetch reads optional settings, adds a command-line tlsIgnore to the stored
 * per-origin rules for the URL's origin only, runs one request through the fetch engine and prints
 * its result. Every problem goes to err with the program name in front.
 */
#include "OdataCommand.h"

#include "core/CommandOptions.h"
#include "core/FileReading.h"
#include "odata/AssistantStore.h"
#include "odata/FetchEngine.h"
#include "odata/JsonText.h"
#include "odata/ScriptGenerators.h"
#include "platform/BoundedRead.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tovix::odataapp {
namespace {

using namespace tovix::odata;
using core::OptionKind;

// Prefix of every message written to err, and the program name passed to the shared usage and
// option helpers.
const QString kProgram = QStringLiteral("tovix-odata");

// Built anew for each use. The parse in RunOdataCommand and the option list in UsageText read the
// same table, so an option added here is both accepted and documented.
core::OptionTable options()
{
    return {
        {QStringLiteral("--options"),
         {},
         QStringLiteral("JSON"),
         QStringLiteral("fetch: the request's options, as the page passes them"),
         OptionKind::Value},
        {QStringLiteral("--settings"),
         {},
         QStringLiteral("FILE"),
         QStringLiteral("fetch: the assistant settings (plain JSON, as the page stores\n"
                        "them); its \"tlsIgnore\" applies to the URL's own origin only"),
         OptionKind::Value},
        core::HelpOption(),
        core::VersionOption(),
    };
}

// Why text is not JSON: the parser's message without the text it read (which may hold
// anything). Walks the text without building a value, so no depth is too deep for it.
class JsonProblem final : public nlohmann::json_sax<nlohmann::json>
{
public:
    // Every value event is accepted without storing anything, so the walk keeps no state per
    // level. Only parse_error records a result.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t &) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // Keeps the library's message and returns false, so the walk stops at the first error.
    bool parse_error(std::size_t, const std::string &,
                     const nlohmann::detail::exception &error) override
    {
        m_message = error.what();
        return false;
    }

    // "parse error at line 1, column 2: syntax error while parsing value - invalid literal"
    static std::string of(const std::string &text)
    {
        // The message stays empty when the text is well-formed JSON; readJsonObject relies on that
        // to tell a depth failure from a syntax error.
        JsonProblem problem;
        nlohmann::json::sax_parse(text, &problem);
        std::string message = problem.m_message;
        // Drops everything up to the bracketed exception id that the library's messages begin
        // with.
        if (const auto start = message.find("] "); start != std::string::npos)
            message.erase(0, start + 2);
        // Cuts the "; last read" tail, which quotes the bytes the parser read, so no input text
        // reaches the message.
        if (const auto read = message.find("; last read"); read != std::string::npos)
            message.erase(read);
        return message;
    }

private:
    // Empty until parse_error runs.
    std::string m_message;
};

// An input as messages name it: "-" is "<stdin>".
QString shownName(const QString &input)
{
    return input == u"-" ? QStringLiteral("<stdin>") : input;
}

// Writes "tovix-odata: TEXT" and a line end, e.g. "tovix-odata: <stdin>: not a JSON object".
void writeError(std::FILE *err, const QString &text)
{
    core::WriteText(err, kProgram + QStringLiteral(": ") + text + u'\n');
}

// The input file ("-": standard input), under the same size cap as every reader; a file that
// is not a regular one (a named pipe, a device) is refused at once. The reason goes to err.
std::optional<std::string> readInput(const QString &name, std::FILE *err)
{
    std::string bytes;
    // Both readers stop at kDefaultMaxFileBytes. The FileRead result says whether the read
    // succeeded, and DescribeFileRead turns a failure into the reason.
    const platform::FileRead read =
        name == u"-" ? platform::ReadStandardInput(platform::kDefaultMaxFileBytes, bytes)
                     : platform::ReadRegularFile(core::NativePath(name),
                                                 platform::kDefaultMaxFileBytes, bytes);
    if (!read.ok()) {
        writeError(err, shownName(name) + QStringLiteral(": ") +
                            QString::fromStdString(platform::DescribeFileRead(read)));
        return std::nullopt;
    }
    return bytes;
}

// The input, when it is a JSON object; otherwise nullopt after saying why on err.
std::optional<std::string> readJsonObject(const QString &input, std::FILE *err)
{
    // A read failure has already been reported by readInput.
    std::optional<std::string> text = readInput(input, err);
    if (!text)
        return std::nullopt;
    const QString name = shownName(input);
    // The bounded parse gives a discarded value on failure, and an object is the only accepted
    // result.
    const nlohmann::json value = ParseJsonBounded(*text);
    if (value.is_object())
        return text;
    // Three cases pick the message. A parsed non-object such as [1] is "not a JSON object". A
    // discarded value whose SAX walk finds no error can only have failed on depth. Otherwise the
    // walk's cleaned message follows "not valid JSON: ".
    const std::string problem = JsonProblem::of(*text);
    writeError(
        err, name + QStringLiteral(": ") +
                 (!value.is_discarded() ? QStringLiteral("not a JSON object")
                  : problem.empty()
                      ? QStringLiteral("not read: nested deeper than %1 levels").arg(kMaxJsonDepth)
                      : QStringLiteral("not valid JSON: ") + QString::fromStdString(problem)));
    return std::nullopt;
}

int generate(const QString &kind, const QString &input, std::FILE *out, std::FILE *err)
{
    // The four kinds share one signature: a JSON text in, and the script text out or nullopt.
    std::optional<std::string> (*generator)(std::string_view) = nullptr;
    if (kind == u"table")
        generator = &GenerateTable;
    else if (kind == u"function")
        generator = &GenerateFunction;
    else if (kind == u"entity")
        generator = &GenerateEntityOp;
    else if (kind == u"structured")
        generator = &InsertCreateStructured;
    else
        return core::UsageError(
            err, kProgram,
            QStringLiteral("unknown kind: %1 (use table, function, entity or structured)")
                .arg(kind));
    // Read only after the kind is accepted, so a wrong kind never consumes standard input.
    const std::optional<std::string> payload = readJsonObject(input, err);
    if (!payload)
        return 2;
    const std::optional<std::string> text = generator(*payload);
    if (!text) {
        writeError(err, shownName(input) +
                            QStringLiteral(": nothing to generate (a required member is missing "
                                           "or of the wrong kind)"));
        return 1;
    }
    // Written as returned, with no line end added, so the output equals the text the generator
    // produced.
    std::fwrite(text->data(), 1, text->size(), out);
    return 0;
}

int fetch(const QString &url, const core::ParsedCommandLine &parsed, std::FILE *out, std::FILE *err)
{
    // Without --settings the engine sees an empty settings object.
    std::string settings = "{}";
    if (parsed.has(QStringLiteral("--settings"))) {
        const std::optional<std::string> text =
            readJsonObject(parsed.value(QStringLiteral("--settings")), err);
        if (!text)
            return 2;
        settings = *text;
    }
    const StoreFolders folders = DefaultStoreFolders();
    // The key comes from the odata_key file in the local store folder, opened read-only; the
    // sealer and the store are built around it.
    auto key = LoadKeyFile(folders.local + QStringLiteral("/odata_key"), KeyFileMode::ReadOnly);
    auto sealer = std::make_shared<const SecretSealer>(key.value_or(QByteArray()));
    AssistantStore store(folders, ScrambleKeyFromText(QString()), sealer);
    // The switch given on the command line is for this request's origin, besides what the
    // user allowed in the editor.
    nlohmann::json rules = nlohmann::json::parse(store.originRulesText(), nullptr, false);
    if (!rules.is_object())
        rules = nlohmann::json::object();
    const nlohmann::json given = ParseJsonBounded(settings);
    const std::string origin = OriginOf(url.toStdString());
    // Only a JSON true counts: a string "true" or the number 1 leaves the rules as stored. The
    // rule goes under the URL's own origin, and nothing is added when OriginOf yields no origin.
    if (given.value("tlsIgnore", nlohmann::json()) == true && !origin.empty())
        rules[origin]["tlsIgnore"] = true;
    // The settings are copied into the first callable and the rules are serialized once here, so
    // both are fixed for this engine. Credentials are read from the store on each call, so store
    // must outlive engine.
    FetchInputs inputs{[settings] { return settings; },
                       [&store] { return store.credentialsText(); },
                       [text = rules.dump()] { return text; }};
    FetchEngine engine(FetchLimits{}, inputs);
    const std::optional<QString> id =
        engine.FetchStart(url, parsed.value(QStringLiteral("--options")));
    if (!id) {
        writeError(err, url + QStringLiteral(": the request could not be started"));
        return 1;
    }
    // Blocks for up to one hour; the result is polled afterwards either way.
    engine.waitFinished(*id, std::chrono::hours(1));
    const std::string result = engine.FetchPoll(*id).toStdString();
    std::fwrite(result.data(), 1, result.size(), out);
    std::fputc('\n', out);
    // Only this error marker in the result text makes the exit status 1. A request that got an
    // HTTP error status still counts as completed.
    return result.find("\"error\":\"HTTP host error") == std::string::npos ? 0 : 1;
}

} // namespace

QString UsageText()
{
    return QStringLiteral(
               "Usage: tovix-odata generate table|function|entity|structured PAYLOAD\n"
               "  or:  tovix-odata fetch URL [--options JSON] [--settings FILE]\n"
               "The OData assistant's code generators and fetch engine on the command line.\n"
               "\n"
               "generate prints the script text the assistant inserts for the JSON object\n"
               "PAYLOAD (a file, or - for standard input) exactly: CR LF line ends, nothing\n"
               "added. fetch runs one request as the assistant's page does and prints its\n"
               "result (a JSON object) and a line end. Stored Basic credentials are read only\n"
               "through the key file, never the keyring, and go only to the origin they were\n"
               "saved for.\n"
               "\n"
               "Options:\n") +
           core::FormatOptionTable(options()) +
           QStringLiteral("A value is given as --name VALUE or --name=VALUE.\n"
                          "\n"
                          "Exit status:\n"
                          "  0  the text was generated, or the request completed (whatever its\n"
                          "     HTTP status)\n"
                          "  1  the generator gave nothing, or the request failed\n"
                          "  2  bad usage, or a payload or settings file that cannot be read or\n"
                          "     is no JSON object\n");
}

int RunOdataCommand(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    // When AnswerStandardOptions returns a status (help or version), that becomes the exit status
    // and no subcommand is looked at.
    const core::ParsedCommandLine parsed = core::ParseCommandLine(options(), arguments);
    if (const auto status =
            core::AnswerStandardOptions(parsed, out, err, kProgram, UsageText()))
        return *status;
    const QStringList &operands = parsed.operands;
    if (operands.isEmpty())
        return core::UsageError(err, kProgram, QStringLiteral("no subcommand given"));
    const QString &command = operands[0];
    if (command == u"generate") {
        // Exactly three operands: the word generate, the kind and the payload name.
        if (operands.size() != 3)
            return core::UsageError(err, kProgram,
                                    QStringLiteral("generate needs a KIND and a PAYLOAD"));
        // The fetch-only options are refused here rather than ignored.
        if (parsed.has(QStringLiteral("--options")) || parsed.has(QStringLiteral("--settings")))
            return core::UsageError(err, kProgram,
                                    QStringLiteral("--options and --settings are for fetch"));
        return generate(operands[1], operands[2], out, err);
    }
    if (command == u"fetch") {
        // The word fetch and exactly one URL.
        if (operands.size() != 2)
            return core::UsageError(err, kProgram, QStringLiteral("fetch needs one URL"));
        return fetch(operands[1], parsed, out, err);
    }
    return core::UsageError(err, kProgram, QStringLiteral("unknown subcommand: %1").arg(command));
}

} // namespace tovix::odataapp
