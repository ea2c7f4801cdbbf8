// The real tovix-lsp process, spoken to as a language client does: the features over the
// protocol, and bad input that must never end it.
#include "LspTestClient.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tovix::lsptest;

namespace {

const std::string kUri = uriOf("order.txt");

void open(LspTestClient &client, const std::string &uri, const QString &text, int version = 1)
{
    client.notify("textDocument/didOpen", {{"textDocument",
                                            {{"uri", uri},
                                             {"languageId", "tovix"},
                                             {"version", version},
                                             {"text", text.toStdString()}}}});
}

Json at(int line, int character)
{
    return {{"line", line}, {"character", character}};
}

Json docAt(const std::string &uri, int line, int character)
{
    return {{"textDocument", {{"uri", uri}}}, {"position", at(line, character)}};
}

bool hasLabel(const Json &items, const std::string &label)
{
    for (const Json &item : items) {
        if (item.value("label", "") == label)
            return true;
    }
    return false;
}

} // namespace

// One session from initialize to exit: diagnostics with UTF-16 ranges on CR LF text, the
// quick fix, an incremental change, formatting, completion, hover, navigation, outline.
TEST(LspProcess, ServesAScriptFromInitializeToExit)
{
    LspTestClient client;
    const Json init = client.initialize();
    ASSERT_TRUE(init.contains("result")) << init.dump();
    EXPECT_EQ(init["result"]["capabilities"]["textDocumentSync"]["change"], 2);

    // Line 1 holds a character outside the basic plane before the misspelled option, so its
    // UTF-16 column is one more than its code-point column.
    const QString line1 =
        QStringLiteral("InputField (2,1) \"\U0001F600\" (2,20) sise=4 name=\"z\"");
    const QString text = QStringLiteral("Screen SAPMF02K.0100\r\n") + line1 +
                         QStringLiteral("\r\ngoto done\r\nlabel done\r\n");
    open(client, kUri, text);
    auto diagnostics = client.waitForDiagnostics(kUri);
    ASSERT_TRUE(diagnostics);
    const Json &list = (*diagnostics)["params"]["diagnostics"];
    ASSERT_EQ(list.size(), 1u) << list.dump();
    const int column = int(line1.indexOf(QStringLiteral("sise=")));
    EXPECT_EQ(list[0]["range"]["start"], at(1, column));
    EXPECT_EQ(list[0]["range"]["end"], at(1, column + 5));
    EXPECT_NE(list[0]["message"].get<std::string>().find("Option not found"), std::string::npos);

    const Json actions =
        client.request("textDocument/codeAction", {{"textDocument", {{"uri", kUri}}},
                                                   {"range", list[0]["range"]},
                                                   {"context", {{"diagnostics", list}}}});
    ASSERT_EQ(actions["result"].size(), 1u) << actions.dump();
    const Json &edit = actions["result"][0]["edit"]["changes"][kUri][0];
    EXPECT_EQ(edit["newText"], "size=");
    EXPECT_EQ(edit["range"], list[0]["range"]);

    // The fix as an incremental change: diagnostics of version 2 are empty.
    client.notify(
        "textDocument/didChange",
        {{"textDocument", {{"uri", kUri}, {"version", 2}}},
         {"contentChanges", Json::array({{{"range", list[0]["range"]}, {"text", "size="}}})}});
    diagnostics = client.waitForDiagnostics(kUri);
    ASSERT_TRUE(diagnostics);
    EXPECT_EQ((*diagnostics)["params"]["version"], 2);
    EXPECT_TRUE((*diagnostics)["params"]["diagnostics"].empty())
        << (*diagnostics)["params"]["diagnostics"].dump();

    // Formatting indents the three lines below Screen: one edit for the run, line ends kept.
    const Json format = client.request(
        "textDocument/formatting",
        {{"textDocument", {{"uri", kUri}}}, {"options", {{"tabSize", 4}, {"insertSpaces", true}}}});
    ASSERT_EQ(format["result"].size(), 1u) << format.dump();
    EXPECT_EQ(format["result"][0]["range"]["start"], at(1, 0));
    EXPECT_EQ(format["result"][0]["range"]["end"], at(3, 10));
    const std::string formatted = format["result"][0]["newText"];
    EXPECT_EQ(formatted.substr(0, 2), "  ");
    EXPECT_NE(formatted.find("size=4"), std::string::npos);
    EXPECT_NE(formatted.find("\r\n  goto done\r\n  label done"), std::string::npos) << formatted;
    const Json ranged = client.request("textDocument/rangeFormatting",
                                       {{"textDocument", {{"uri", kUri}}},
                                        {"range", {{"start", at(2, 0)}, {"end", at(3, 0)}}},
                                        {"options", Json::object()}});
    ASSERT_EQ(ranged["result"].size(), 1u) << ranged.dump();
    EXPECT_EQ(ranged["result"][0]["range"]["start"]["line"], 2);

    const Json keywords = client.request("textDocument/completion", docAt(kUri, 2, 2));
    EXPECT_TRUE(hasLabel(keywords["result"], "InputField"));
    EXPECT_TRUE(hasLabel(keywords["result"], "goto / label")); // a template, as a snippet
    const Json options = client.request("textDocument/completion", docAt(kUri, 1, 11));
    EXPECT_TRUE(hasLabel(options["result"], "size="));
    EXPECT_TRUE(hasLabel(options["result"], "&V[_user]"));
    EXPECT_FALSE(hasLabel(options["result"], "InputField"));

    const Json hover = client.request("textDocument/hover", docAt(kUri, 0, 2));
    const std::string hoverText = hover["result"]["contents"]["value"];
    EXPECT_NE(hoverText.find("**Screen**"), std::string::npos) << hoverText;

    const Json definition = client.request("textDocument/definition", docAt(kUri, 2, 6));
    EXPECT_EQ(definition["result"]["range"]["start"], at(3, 0)) << definition.dump();

    const Json symbols =
        client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
    ASSERT_EQ(symbols["result"].size(), 1u) << symbols.dump();
    EXPECT_EQ(symbols["result"][0]["name"], "Screen SAPMF02K.0100");
    EXPECT_EQ(symbols["result"][0]["children"][0]["name"], "done");

    EXPECT_TRUE(client.request("shutdown", nullptr).contains("result"));
    client.notify("exit", nullptr);
    ASSERT_TRUE(client.process().waitForFinished(10000));
    EXPECT_EQ(client.process().exitCode(), 0);
}

// The client's locale chooses the language of the messages.
TEST(LspProcess, MessagesFollowTheClientsLocale)
{
    LspTestClient client;
    client.initialize(Json::object(), "de-DE");
    open(client, kUri, QStringLiteral("Screnn SAPMF02K.0100\n"));
    const auto diagnostics = client.waitForDiagnostics(kUri);
    ASSERT_TRUE(diagnostics);
    const Json &list = (*diagnostics)["params"]["diagnostics"];
    ASSERT_FALSE(list.empty());
    EXPECT_NE(list[0]["message"].get<std::string>().find("Schlüsselwort nicht gefunden"),
              std::string::npos)
        << list[0]["message"];
}

// Wrong framing, text that is not JSON, unknown methods, positions past the end and a request
// before initialize all get an answer, and the server goes on serving.
TEST(LspProcess, BadInputIsAnsweredAndTheServerGoesOn)
{
    LspTestClient client;
    const Json early = client.request("textDocument/hover", docAt(kUri, 0, 0));
    EXPECT_EQ(early["error"]["code"], -32002);
    client.initialize();

    client.sendRaw("Content-Length: 9\r\n\r\n{\"jsonrp\"");
    auto answer = client.waitFor([](const Json &m) { return m.contains("error"); });
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["error"]["code"], -32700);
    EXPECT_TRUE((*answer)["id"].is_null());

    client.sendRaw("Content-Length: many\r\n\r\n");
    answer = client.waitFor([](const Json &m) { return m.contains("error"); });
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["error"]["code"], -32700);

    EXPECT_EQ(client.request("workspace/frobnicate", Json::object())["error"]["code"], -32601);
    client.notify("workspace/somethingElse", Json::object()); // ignored, no answer

    open(client, kUri, QStringLiteral("Screen A\rSet V[x] \"1\"\r"));
    for (const Json &position : {at(99, 0), at(0, 999)}) {
        const Json params = {{"textDocument", {{"uri", kUri}}}, {"position", position}};
        EXPECT_TRUE(client.request("textDocument/completion", params).contains("result"));
        EXPECT_TRUE(client.request("textDocument/hover", params).contains("result"));
    }
    const Json negative = {{"textDocument", {{"uri", kUri}}}, {"position", at(-5, -5)}};
    EXPECT_EQ(client.request("textDocument/completion", negative)["error"]["code"], -32602);
    client.notify(
        "textDocument/didChange",
        {{"textDocument", {{"uri", kUri}, {"version", 2}}},
         {"contentChanges",
          Json::array({{{"range", {{"start", at(50, 3)}, {"end", at(60, 0)}}}, {"text", "X"}}})}});
    const Json symbols =
        client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
    EXPECT_EQ(symbols["result"].size(), 1u) << symbols.dump();
    EXPECT_EQ(client.request("textDocument/hover",
                             docAt(uriOf("never-opened.txt"), 0, 0))["error"]["code"],
              -32602);
}

// A wrong Content-Length costs only its own message: the request sent after it is answered at
// once, whether the length was too long (the server must not wait for bytes that never come)
// or too short (the rest of that body is skipped).
TEST(LspProcess, WrongContentLengthCostsOnlyItsOwnMessage)
{
    LspTestClient client;
    client.initialize();
    const std::string body = R"({"jsonrpc":"2.0","id":"lost","method":"workspace/unknown"})";
    for (const int wrongBy : {+40, -10}) {
        client.sendRaw(QByteArray::fromStdString(
            "Content-Length: " + std::to_string(int(body.size()) + wrongBy) + "\r\n\r\n" + body));
        const Json answer = client.request("workspace/frobnicate", Json::object(), 5000);
        EXPECT_EQ(answer["error"]["code"], -32601) << wrongBy << ": " << answer.dump();
    }
}

// A client that goes away without shutdown and exit ends the server (exit code 1).
TEST(LspProcess, ServerEndsWhenTheClientDisappears)
{
    LspTestClient client;
    client.initialize();
    client.process().closeWriteChannel();
    ASSERT_TRUE(client.process().waitForFinished(10000));
    EXPECT_EQ(client.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.process().exitCode(), 1);
}

// A 100 MB document: opened, checked and served like any other.
TEST(LspProcess, ServesAHundredMegabyteDocument)
{
    LspTestClient client;
    client.initialize();
    QString text;
    const QString block =
        QStringLiteral("Screen SAPMF02K.0100\r\n  Set V[x] \"12345678901234567890\"\r\n");
    text.reserve(100 * 1024 * 1024 + block.size());
    while (text.size() < 100 * 1024 * 1024)
        text += block;
    text += QStringLiteral("Screnn X\r\n");
    const int lastLine = int(text.count(u'\n')) - 1;
    open(client, kUri, text);
    text.clear();
    const auto diagnostics = client.waitForDiagnostics(kUri, 120000);
    ASSERT_TRUE(diagnostics);
    const Json &list = (*diagnostics)["params"]["diagnostics"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["range"]["start"]["line"], lastLine);
    const Json hover = client.request("textDocument/hover", docAt(kUri, lastLine - 2, 1), 60000);
    EXPECT_TRUE(hover["result"].is_object()) << hover.dump().substr(0, 200);
}
