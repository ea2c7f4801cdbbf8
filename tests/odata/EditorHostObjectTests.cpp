// The host object as the page calls it: generated text goes to the insert function, bad
// input from the page gives a clear answer (false or null) and inserts nothing; stored
// credentials move only by the user's answer; a failure to store reaches the page.
#include "TestServer.h"
#include "TextTable.h"

#include "odata/AssistantStore.h"
#include "odata/EditorHostObject.h"
#include "odata/FetchEngine.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovix::odata;

TEST(EditorHostObject, InsertsGeneratedTextAndRefusesHostileInput)
{
    QTemporaryDir dir;
    AssistantStore store({dir.path() + "/l", dir.path() + "/r"}, ScrambleKeyFromText({}),
                         std::make_shared<SecretSealer>(SecretSealer::RandomKey()));
    FetchEngine engine({}, {});
    QStringList inserted;
    std::vector<InsertAs> kinds;
    EditorHostObject host(engine, store, [&](const QString &text, InsertAs as) {
        inserted << text;
        kinds.push_back(as);
    });

    EXPECT_TRUE(host.InsertCreateStructured(R"({"type":"table","name":"t","columns":["A"]})"));
    EXPECT_TRUE(host.InsertCodeSnippet("Set V[x] \"1\""));
    EXPECT_EQ(inserted, QStringList({"CreateTable V[t] A\r\n", "Set V[x] \"1\""}));
    EXPECT_EQ(kinds, std::vector<InsertAs>({InsertAs::Block, InsertAs::Snippet}))
        << "generated text is a block, the page's snippet goes in as it stands";

    const QString huge(kMaxPageText + 1, QLatin1Char('a'));
    const QString deep = QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']'));
    for (const QString &bad : {huge, deep, QStringLiteral("{\"service\":5}"), QString()}) {
        EXPECT_FALSE(host.GenerateTable(bad));
        EXPECT_FALSE(host.GenerateFunction(bad));
        EXPECT_FALSE(host.GenerateEntityOp(bad));
        EXPECT_FALSE(host.InsertCreateStructured(bad));
        EXPECT_TRUE(host.FetchStartMany(bad).isNull());
    }
    for (const QString &bad : {huge, deep, QString()})
        EXPECT_FALSE(host.UpdateCache("k", bad));
    EXPECT_FALSE(host.SetSettings(huge));
    EXPECT_FALSE(host.SetCredentials(huge));
    EXPECT_TRUE(host.FetchStart(huge, {}).isNull());
    EXPECT_EQ(inserted.size(), 2) << "nothing more was inserted";
    EXPECT_EQ(host.GetCredentials(), "{}");
}

namespace {

// Answers the host object's questions from a queue (no when it is empty) and keeps them.
class QueuedAnswers : public HostQuestions
{
public:
    bool sendCredentialsTo(const QString &user, const QString &saved,
                           const QString &origin) override
    {
        asked << "send " + user + " " + (saved.isEmpty() ? "-" : saved) + " " + origin;
        return next();
    }
    bool allowPlainHttp(const QString &origin) override
    {
        asked << "http " + origin;
        return next();
    }
    bool next() { return answers.isEmpty() ? false : answers.takeFirst(); }
    QStringList asked;
    QList<bool> answers;
};

} // namespace

// The page points the credentials nowhere: a request to another origin asks first, a
// password over plain http is refused until the user allows it for that origin.
TEST(EditorHostObject, StoredCredentialsMoveOnlyWhenTheUserSaysSo)
{
    const auto &server = tovix::odata::test::TestServer::instance();
    ASSERT_TRUE(server.running());
    QTemporaryDir dir;
    AssistantStore store({dir.path() + "/l", dir.path() + "/r"}, ScrambleKeyFromText({}),
                         std::make_shared<SecretSealer>(SecretSealer::RandomKey()));
    FetchEngine engine({}, {[&] { return store.settingsText(); },
                            [&] { return store.credentialsText(); },
                            [&] { return store.originRulesText(); }});
    QueuedAnswers questions;
    EditorHostObject host(engine, store, {}, nullptr, &questions);
    const QString target = QString::fromStdString(server.http());
    const QString origin = QString::fromStdString(OriginOf(server.http()));
    const auto authorizationSent = [&]() -> std::string {
        const QVariant id = host.FetchStart(target + "/echo", R"({"authmode":"basic"})");
        if (!engine.waitFinished(id.toString(), std::chrono::seconds(30)))
            return "<running>";
        const auto result =
            nlohmann::json::parse(host.FetchPoll(id.toString()).toString().toStdString());
        if (!result["body"].is_string())
            return "<" + result.value("error", std::string()) + ">";
        return nlohmann::json::parse(result["body"].get<std::string>())["headers"].value(
            "Authorization", "");
    };

    ASSERT_TRUE(host.SetCredentials(
        R"({"authmode":"basic","username":"anna","password":"pw","origin":"https://sap.example.com"})"));
    // another origin, no: sent without them, still bound where they were
    EXPECT_EQ(authorizationSent(), "");
    EXPECT_EQ(questions.asked, QStringList({"send anna https://sap.example.com:443 " + origin}));
    EXPECT_EQ(store.credentialsInfo().origin, "https://sap.example.com:443");
    // yes moves them; plain http then asks again, no refuses the request
    questions.asked.clear();
    questions.answers = {true, false};
    EXPECT_EQ(authorizationSent(), "<HTTP host error 0x80070005 at phase 'open'>");
    EXPECT_EQ(questions.asked,
              QStringList({"send anna https://sap.example.com:443 " + origin, "http " + origin}));
    EXPECT_EQ(store.credentialsInfo().origin, origin.toStdString());
    // allowed for this origin: sent, and never asked again
    questions.asked.clear();
    questions.answers = {true};
    EXPECT_EQ(authorizationSent(), "Basic " + Base64("anna:pw"));
    EXPECT_EQ(authorizationSent(), "Basic " + Base64("anna:pw"));
    EXPECT_EQ(questions.asked, QStringList({"http " + origin}));
    // without a password there is nothing to ask about
    ASSERT_TRUE(host.SetCredentials(R"({"authmode":"basic","username":"anna"})"));
    questions.asked.clear();
    authorizationSent();
    EXPECT_TRUE(questions.asked.isEmpty());
}

TEST(EditorHostObject, EveryFailureToStoreReachesThePage)
{
    tovix::odata::test::RealTextTable texts;
    QTemporaryDir dir;
    AssistantStore store({dir.path() + "/l", dir.path() + "/r"}, ScrambleKeyFromText({}),
                         std::make_shared<SecretSealer>(SecretSealer::RandomKey()));
    FetchEngine engine({}, {});
    EditorHostObject host(engine, store, {});
    QStringList messages;
    QObject::connect(&host, &EditorHostObject::storeFailed,
                     [&](const QString &message) { messages << message; });
    EXPECT_TRUE(host.SetCredentials(R"({"authmode":"basic","username":"a","password":"b"})"));
    EXPECT_TRUE(messages.isEmpty());
    // the files' places taken by folders that are not empty
    ASSERT_TRUE(QFile::remove(store.credentialsPath()));
    ASSERT_TRUE(QDir().mkpath(store.credentialsPath() + "/taken"));
    ASSERT_TRUE(QDir().mkpath(store.cachePath() + "/taken"));
    EXPECT_FALSE(host.SetCredentials(R"({"authmode":"basic","username":"a","password":"c"})"));
    EXPECT_FALSE(host.UpdateCache("k", "1"));
    EXPECT_FALSE(host.ClearCredentials());
    ASSERT_EQ(messages.size(), 3);
    for (const QString &m : messages.mid(0, 1) + messages.mid(2))
        EXPECT_TRUE(m.contains(store.credentialsPath())) << m.toStdString();
    EXPECT_TRUE(messages[1].contains(store.cachePath())) << messages[1].toStdString();
}
