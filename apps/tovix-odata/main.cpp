// tovix-odata: the assistant's fetch engine and code generators on the command line.
//
//   tovix-odata generate table|function|entity|structured PAYLOAD.json|-
//       prints the generated script text exactly (CR LF line ends, nothing added);
//       exit 0, 1 when the generator gives nothing, 2 for bad usage or an unreadable file.
//   tovix-odata fetch URL [--options JSON] [--settings FILE]
//       runs one request as the page would and prints its result text and a line end;
//       exit 0 when the request completed (whatever its HTTP status), 1 when it failed.
//       The assistant settings come from FILE (plain JSON, as the page stores them); its
//       "tlsIgnore" applies to the URL's own origin only. Stored Basic credentials are read
//       only through the key file, never the keyring, and go only to the origin they were
//       saved for, as the editor allowed it (its per-origin rules).
#include "odata/AssistantStore.h"
#include "odata/FetchEngine.h"
#include "odata/ScriptGenerators.h"
#include "platform/BoundedRead.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

using namespace tovix::odata;
namespace platform = tovix::platform;

namespace {

int usage()
{
    std::fputs("usage: tovix-odata generate table|function|entity|structured PAYLOAD.json|-\n"
               "       tovix-odata fetch URL [--options JSON] [--settings FILE]\n",
               stderr);
    return 2;
}

// The input file ("-": standard input), under the same size cap as every reader; a file that
// is not a regular one (a named pipe, a device) is refused at once. The reason goes to stderr.
std::optional<std::string> readInput(const std::string &name)
{
    std::string bytes;
    const platform::FileRead read =
        name == "-" ? platform::ReadStandardInput(platform::kDefaultMaxFileBytes, bytes)
                    : platform::ReadRegularFile(name, platform::kDefaultMaxFileBytes, bytes);
    if (!read.ok()) {
        std::fprintf(stderr, "tovix-odata: %s: %s\n", name.c_str(),
                     platform::DescribeFileRead(read).c_str());
        return std::nullopt;
    }
    return bytes;
}

int generate(const std::string &kind, const std::string &input)
{
    std::optional<std::string> (*generator)(std::string_view) = nullptr;
    if (kind == "table")
        generator = &GenerateTable;
    else if (kind == "function")
        generator = &GenerateFunction;
    else if (kind == "entity")
        generator = &GenerateEntityOp;
    else if (kind == "structured")
        generator = &InsertCreateStructured;
    else
        return usage();
    const std::optional<std::string> payload = readInput(input);
    if (!payload)
        return 2;
    const std::optional<std::string> text = generator(*payload);
    if (!text)
        return 1;
    std::fwrite(text->data(), 1, text->size(), stdout);
    return 0;
}

int fetch(int argc, char **argv)
{
    const std::string url = argv[2];
    std::string options;
    std::string settings = "{}";
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--options" && i + 1 < argc) {
            options = argv[++i];
        } else if (arg == "--settings" && i + 1 < argc) {
            const std::optional<std::string> text = readInput(argv[++i]);
            if (!text)
                return 2;
            settings = *text;
        } else {
            return usage();
        }
    }
    const StoreFolders folders = DefaultStoreFolders();
    auto key = LoadKeyFile(folders.local + QStringLiteral("/odata_key"), KeyFileMode::ReadOnly);
    auto sealer = std::make_shared<const SecretSealer>(key.value_or(QByteArray()));
    AssistantStore store(folders, ScrambleKeyFromText(QString()), sealer);
    // The switch given on the command line is for this request's origin, besides what the
    // user allowed in the editor.
    nlohmann::json rules = nlohmann::json::parse(store.originRulesText(), nullptr, false);
    if (!rules.is_object())
        rules = nlohmann::json::object();
    const nlohmann::json given = nlohmann::json::parse(settings, nullptr, false);
    const std::string origin = OriginOf(url);
    if (given.is_object() && given.value("tlsIgnore", nlohmann::json()) == true && !origin.empty())
        rules[origin]["tlsIgnore"] = true;
    FetchInputs inputs{[settings] { return settings; },
                       [&store] { return store.credentialsText(); },
                       [text = rules.dump()] { return text; }};
    FetchEngine engine(FetchLimits{}, inputs);
    const std::optional<QString> id =
        engine.FetchStart(QString::fromLocal8Bit(url.c_str()), QString::fromUtf8(options.c_str()));
    if (!id)
        return 1;
    engine.waitFinished(*id, std::chrono::hours(1));
    const std::string result = engine.FetchPoll(*id).toStdString();
    std::fwrite(result.data(), 1, result.size(), stdout);
    std::fputc('\n', stdout);
    return result.find("\"error\":\"HTTP host error") == std::string::npos ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "generate")
        return generate(argv[2], argv[3]);
    if (argc >= 3 && std::string(argv[1]) == "fetch")
        return fetch(argc, argv);
    return usage();
}
