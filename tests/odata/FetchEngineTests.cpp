// The fetch engine against the real test service on 127.0.0.1: ids and the table, the
// result texts, Basic credentials and their origin, single sign-on's attempts, failures
// with their phases and codes, and the engine's bounds.
#include "TestServer.h"

#include "odata/FetchEngine.h"

#include <thread>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace tovix::odata;
using nlohmann::json;
using tovix::odata::test::TestServer;

namespace {

// A request that fails, with the phase and the code it must report.
struct FailureCase
{
    std::string url, options, phase;
    std::uint32_t code;
};

std::string failureText(const FailureCase &c)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", c.code);
    return "HTTP host error " + std::string(code) + " at phase '" + c.phase + "'";
}

class FetchEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server().running()) << "the test service did not start"; }
    static TestServer &server() { return TestServer::instance(); }

    FetchEngine &engine()
    {
        if (!m_engine)
            m_engine = std::make_unique<FetchEngine>(
                limits, FetchInputs{[this] { return settings; }, [this] { return credentials; }});
        return *m_engine;
    }

    // Starts one request, waits for it and polls it.
    std::string fetch(const std::string &url, const std::string &options = "")
    {
        const auto id =
            engine().FetchStart(QString::fromStdString(url), QString::fromStdString(options));
        if (!id)
            return "<not started>";
        EXPECT_TRUE(engine().waitFinished(*id, std::chrono::seconds(60)));
        return engine().FetchPoll(*id).toStdString();
    }
    json fetchJson(const std::string &url, const std::string &options = "")
    {
        return json::parse(fetch(url, options));
    }
    int requestsTo(const std::string &path)
    {
        return std::stoi(
            json::parse(fetch(server().http("/count?path=" + path)))["body"].get<std::string>());
    }

    FetchLimits limits;
    std::string settings = "{}";
    std::string credentials = "{}";
    std::unique_ptr<FetchEngine> m_engine;
};

TEST_F(FetchEngineTest, FirstIdOfAProcessIsF1AndStartManySharesTheCounter)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string url = server().http("/empty");
    EXPECT_EXIT(
        {
            bool counted = false;
            {
                FetchEngine e({}, {});
                const auto first = e.FetchStart(QString::fromStdString(url), {});
                const auto many = e.FetchStartMany(
                    QString::fromStdString(R"([{"url":""},{"url":")" + url + R"("}])"));
                counted = first == QStringLiteral("f1") && many == QStringLiteral(R"([null,"f2"])");
            } // the engine ends its fetches before the process does
            std::exit(counted ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FetchEngineTest, CompletedResultsByteForByte)
{
    const struct
    {
        const char *path, *result;
    } cases[] = {
        {"/bytes",
         "{\"status\":200,\"statusText\":\"OK\",\"body\":\"a\\tb\\\"c\\u0001d\xc3\xa9/\"}"},
        {"/empty", R"({"status":200,"statusText":"OK","body":null})"},
        {"/notfound", R"({"status":404,"statusText":"Not Found","body":"Resource not found"})"},
        {"/reason", R"({"status":299,"statusText":"Custom Reason","body":"ok"})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fetch(server().http(c.path)), c.result) << c.path;
}

TEST_F(FetchEngineTest, PollingCollectsOnce)
{
    const auto id = engine().FetchStart(QString::fromStdString(server().http("/slow?ms=300")), {});
    ASSERT_TRUE(id);
    EXPECT_EQ(engine().FetchPoll(*id), QStringLiteral(R"({"pending":true})"));
    ASSERT_TRUE(engine().waitFinished(*id, std::chrono::seconds(30)));
    EXPECT_EQ(engine().FetchPoll(*id),
              QStringLiteral(R"({"status":200,"statusText":"OK","body":"late"})"));
    EXPECT_EQ(engine().FetchPoll(*id).toStdString(), kUnknownIdResult);
    EXPECT_EQ(engine().FetchPoll(QStringLiteral("nope")).toStdString(), kUnknownIdResult);
    EXPECT_EQ(engine().FetchPollAll(), QStringLiteral("[]"));
}

TEST_F(FetchEngineTest, PollAllReturnsFinishedInIdTextOrderAndLeavesRunningOnes)
{
    std::vector<QString> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(*engine().FetchStart(QString::fromStdString(server().http("/empty")), {}));
    const auto slow =
        engine().FetchStart(QString::fromStdString(server().http("/slow?ms=3000")), {});
    for (const QString &id : ids)
        ASSERT_TRUE(engine().waitFinished(id, std::chrono::seconds(30)));
    const auto all = nlohmann::ordered_json::parse(engine().FetchPollAll().toStdString());
    ASSERT_EQ(all.size(), ids.size());
    std::vector<std::string> got, sorted;
    for (const auto &element : all) {
        EXPECT_EQ(element.begin().key(), "id") << "the id comes first";
        got.push_back(element["id"]);
    }
    for (const QString &id : ids)
        sorted.push_back(id.toStdString());
    std::sort(sorted.begin(), sorted.end()); // plain text order: "f10" before "f2"
    EXPECT_EQ(got, sorted);
    EXPECT_EQ(engine().tableSize(), 1u) << "the running request stays";
    EXPECT_EQ(engine().FetchPoll(*slow), QStringLiteral(R"({"pending":true})"));
}

TEST_F(FetchEngineTest, StartManyChecksItsItems)
{
    const std::string url = server().http("/empty");
    const json ids =
        json::parse(engine()
                        .FetchStartMany(QString::fromStdString(R"([{"url":""},{"url":")" + url +
                                                               R"("},7,{"url":1},{"url":")" + url +
                                                               R"(","options":[]}])"))
                        ->toStdString());
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_TRUE(ids[0].is_null());
    EXPECT_TRUE(ids[1].is_string());
    EXPECT_TRUE(ids[2].is_null());
    EXPECT_TRUE(ids[3].is_null());
    EXPECT_TRUE(ids[4].is_null());
    EXPECT_FALSE(engine().FetchStartMany(QStringLiteral(R"({"url":"x"})")));
    EXPECT_FALSE(engine().FetchStartMany(QStringLiteral("not json")));
    EXPECT_FALSE(engine().FetchStartMany(QString(300, QLatin1Char('['))));
}

TEST_F(FetchEngineTest, BasicCredentialsGoOnlyToTheSettingsOrigin)
{
    credentials = R"({"authmode":"basic","username":"anna","password":"s3cr\u00e9t"})";
    const std::string expected = "Basic " + Base64("anna:s3cr\xc3\xa9t");
    const std::string basic = R"({"authmode":"basic"})";
    const auto authorizationSeen = [&](const std::string &url, const std::string &options) {
        const json result = fetchJson(url, options);
        if (!result.contains("body") || !result["body"].is_string())
            return std::string("<") + result.dump() + ">";
        const json echo = json::parse(result["body"].get<std::string>());
        return echo["headers"].value("Authorization", std::string());
    };
    const std::string port = std::to_string(server().httpPort());
    settings = R"({"origin":"HTTP://127.0.0.1:)" + port + R"(/ignored/path"})";
    EXPECT_EQ(authorizationSeen(server().http("/echo"), basic), expected);
    EXPECT_EQ(authorizationSeen(server().http("/echo"), ""), "") << "no Basic mode in the options";
    // a redirect that stays on the origin keeps the header; one that leaves drops it
    EXPECT_EQ(authorizationSeen(server().http("/redirect?to=/echo"), basic), expected);
    EXPECT_EQ(
        authorizationSeen(server().http("/redirect?to=http://localhost:" + port + "/echo"), basic),
        "");
    EXPECT_EQ(
        authorizationSeen(server().http("/redirect?to=http://localhost:" + port +
                                        "/redirect%3Fto%3Dhttp://127.0.0.1:" + port + "/echo"),
                          basic),
        "")
        << "once it has left the origin, the header never comes back";
    // another host, another port
    EXPECT_EQ(authorizationSeen("http://localhost:" + port + "/echo", basic), "");
    settings = R"({"origin":"http://127.0.0.1:1"})";
    EXPECT_EQ(authorizationSeen(server().http("/echo"), basic), "");
    settings = "not json";
    EXPECT_EQ(authorizationSeen(server().http("/echo"), basic), "");
    settings = R"({"origin":"http://127.0.0.1:)" + port + R"("})";
    credentials = R"({"authmode":"sso","username":"anna","password":"x"})";
    EXPECT_EQ(authorizationSeen(server().http("/echo"), basic), "");
    credentials = "damaged";
    EXPECT_EQ(authorizationSeen(server().http("/echo"), basic), "");
}

TEST_F(FetchEngineTest, SingleSignOnRepeatsWhileTheServerAsksForNegotiate)
{
    const json result = fetchJson(server().http("/negotiate401"), R"({"authmode": "sso"})");
    EXPECT_EQ(result["status"], 401);
    EXPECT_EQ(result["statusText"], "Unauthorized");
    EXPECT_EQ(requestsTo("/negotiate401"), 5);
    // a blank before the colon is not the single sign-on mode: one request only
    fetch(server().http("/negotiate401"), R"({"authmode" : "sso"})");
    EXPECT_EQ(requestsTo("/negotiate401"), 6);
    // a Basic challenge is not answered by single sign-on
    EXPECT_EQ(fetchJson(server().http("/basic401"), R"({"authmode":"sso"})")["status"], 401);
    EXPECT_EQ(requestsTo("/basic401"), 1);
}

TEST_F(FetchEngineTest, FailuresReportTheirPhaseAndCode)
{
    limits.resolveTimeoutMs = limits.connectTimeoutMs = 2000;
    const std::string longHost = "http://" + std::string(300, 'a') + ".example/x";
    const FailureCase cases[] = {
        {"http://127.0.0.1:1/x", "", "send", 0x80072EFD},
        {"http://127.0.0.1:1/x", R"({"authmode":"sso"})", "winhttp-send", 0x80072EFD},
        {server().https("/echo"), "", "send", 0x80072F8F},
        {server().https("/echo"), R"({"authmode":"sso"})", "winhttp-send", 0x80072F8F},
        {longHost, R"({"authmode":"sso"})", "winhttp-crackurl", 0x8007007A},
        {"nonsense", R"({"authmode":"sso"})", "winhttp-crackurl", 0x80072EE5},
        {"nonsense", "", "open", 0x80072EE5},
        {"ftp://127.0.0.1/x", "", "open", 0x80072EE6},
        {server().http("/loop/0"), "", "send", 0x80072F7C},
    };
    for (const auto &c : cases) {
        const json result = fetchJson(c.url, c.options);
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", c.code);
        EXPECT_EQ(result["phase"], c.phase) << c.url;
        EXPECT_EQ(result["error"],
                  "HTTP host error " + std::string(code) + " at phase '" + c.phase + "'")
            << c.url;
        EXPECT_EQ(result["status"], 0);
        EXPECT_TRUE(result["body"].is_null());
    }
    const json longBasic = fetchJson(longHost, "");
    EXPECT_EQ(longBasic["status"], 0) << "a 300-character host fails cleanly";
}

TEST_F(FetchEngineTest, TlsSwitchFromTheSettings)
{
    settings = R"({"tlsIgnore":true})";
    EXPECT_EQ(fetchJson(server().https("/empty"))["status"], 200);
    EXPECT_EQ(fetchJson(server().https("/empty"), R"({"authmode":"sso"})")["status"], 200);
    settings = R"({"tlsIgnore":"yes"})"; // not a boolean: ignored
    EXPECT_EQ(fetchJson(server().https("/empty"))["phase"], "send");
}

TEST_F(FetchEngineTest, LimitsEndRequestsCleanly)
{
    limits.receiveTimeoutMs = 500;
    limits.sendTimeoutMs = 500;
    limits.maxResponseBytes = 1024 * 1024;
    const FailureCase cases[] = {
        {server().http("/stall"), "", "send", 0x80072EE2},
        {server().http("/stall"), R"({"authmode":"sso"})", "winhttp-receive", 0x80072EE2},
        {server().http("/huge?bytes=5000000"), "", "send", 0x80072F98},
        {server().http("/huge?bytes=5000000"), R"({"authmode":"sso"})", "winhttp-receive",
         0x80072F98},
        {server().http("/headers-forever"), "", "send", 0x80072F97},
    };
    for (const auto &c : cases) {
        const json result = fetchJson(c.url, c.options);
        EXPECT_EQ(result.value("error", ""), failureText(c)) << c.url << " " << c.options;
    }
    const json fits = fetchJson(server().http("/huge?bytes=1048576"));
    EXPECT_EQ(fits["body"].get<std::string>().size(), 1048576u);
}

TEST_F(FetchEngineTest, OptionHeadersAreSentAndInjectionIsNot)
{
    const std::string options =
        "{\"headers\":{\"X-Client\":\"100\",\"X-Evil\":\"v\r\nX-Injected: 1\"}}";
    for (const char *mode : {"", R"(,"authmode":"sso")"}) {
        std::string o = options;
        o.insert(o.size() - 1, mode);
        const json echo =
            json::parse(fetchJson(server().http("/echo"), o)["body"].get<std::string>());
        EXPECT_EQ(echo["headers"].value("X-Client", ""), "100");
        EXPECT_FALSE(echo["headers"].contains("X-Injected"));
        EXPECT_FALSE(echo["headers"].contains("X-Evil"));
    }
}

TEST_F(FetchEngineTest, UnpolledRequestsAreDroppedAfterTheirTime)
{
    limits.keepUnpolledSeconds = 0;
    const auto first = engine().FetchStart(QString::fromStdString(server().http("/empty")), {});
    ASSERT_TRUE(engine().waitFinished(*first, std::chrono::seconds(30)));
    EXPECT_EQ(engine().tableSize(), 1u);
    engine().FetchStart(QString::fromStdString(server().http("/empty")), {});
    EXPECT_EQ(engine().FetchPoll(*first).toStdString(), kUnknownIdResult);
}

TEST_F(FetchEngineTest, BoundedPoolAndQueue)
{
    limits.maxWorkers = 3;
    limits.maxQueued = 4;
    const QString slow = QString::fromStdString(server().http("/slow?ms=5000"));
    // Three requests occupy the three workers; the workers take them off the queue on
    // their own threads, so wait for that before filling the queue.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(engine().FetchStart(slow, {}).has_value());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (engine().queuedCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(engine().queuedCount(), 0);
    std::vector<std::optional<QString>> ids;
    for (int i = 0; i < 9; ++i)
        ids.push_back(engine().FetchStart(slow, {}));
    EXPECT_EQ(engine().peakWorkers(), 3);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), std::nullopt), 9 - 4)
        << "requests beyond the workers and the queue are refused";
    const json many = json::parse(engine()
                                      .FetchStartMany(QString::fromStdString(
                                          R"([{"url":")" + server().http("/empty") + R"("}])"))
                                      ->toStdString());
    EXPECT_TRUE(many[0].is_null()) << "a full queue yields null in FetchStartMany";
}

TEST_F(FetchEngineTest, DestroyingTheEngineStopsRunningRequests)
{
    engine().FetchStart(QString::fromStdString(server().http("/stall")), {});
    engine().FetchStart(QString::fromStdString(server().http("/slow?ms=20000")), {});
    const auto start = std::chrono::steady_clock::now();
    m_engine.reset();
    // Without the stop the workers would run on for 20 s (and the stall for 30 s).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

} // namespace
