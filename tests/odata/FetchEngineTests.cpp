// The fetch engine against the real test service on 127.0.0.1: ids and the table, the
// result texts, Basic credentials and their origin, single sign-on's attempts, failures
// with their phases and codes, and the engine's bounds (deadline, cancel, per origin).
#include "TestServer.h"

#include "odata/FetchEngine.h"
#include "odata/HttpErrors.h"

#include <nlohmann/json.hpp>
#include <thread>

#include <gtest/gtest.h>

using namespace tovix::odata;
using nlohmann::json;
using tovix::odata::test::TestServer;

namespace {

// A request that fails, with the phase and the code it must report.
struct FailureCase
{
    // `phase` and `code` are what the engine's result must report for `url` requested with
    // `options`.
    std::string url, options, phase;
    std::uint32_t code;
};

// Builds the expected error text. For example, code 1 with phase "open" gives "HTTP host error
// 0x00000001 at phase 'open'". The code is upper-case hex padded to eight digits, which with "0x"
// and the terminator fits the 16-byte buffer.
std::string failureText(const FailureCase &c)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", c.code);
    return "HTTP host error " + std::string(code) + " at phase '" + c.phase + "'";
}

// Fixture whose engine reads settings, credentials and rules through lambdas at request time.
// Tests can therefore change those fields between fetches without rebuilding it. `limits` are read
// only when the engine is built.
class FetchEngineTest : public ::testing::Test
{
protected:
    // Every test here needs the shared test service.
    void SetUp() override { ASSERT_TRUE(server().running()) << "the test service did not start"; }
    static TestServer &server() { return TestServer::instance(); }

    // Built on first use so a test can set `limits` beforehand.
    // DestroyingTheEngineStopsRunningRequests resets it directly.
    FetchEngine &engine()
    {
        if (!m_engine)
            m_engine = std::make_unique<FetchEngine>(
                limits, FetchInputs{[this] { return settings; }, [this] { return credentials; },
                                    [this] { return rules; }});
        return *m_engine;
    }

    // Starts one request, waits for it and polls it.
    std::string fetch(const std::string &url, const std::string &options = "")
    {
        // An empty optional means the engine refused the request.
        const auto id =
            engine().FetchStart(QString::fromStdString(url), QString::fromStdString(options));
        // This text is not JSON, so fetchJson throws on a refused start instead of returning a
        // result.
        if (!id)
            return "<not started>";
        // On a timeout the poll still runs and would return the pending text.
        EXPECT_TRUE(engine().waitFinished(*id, std::chrono::seconds(60)));
        // The poll collects the result, so the id is unknown afterwards.
        return engine().FetchPoll(*id).toStdString();
    }
    json fetchJson(const std::string &url, const std::string &options = "")
    {
        return json::parse(fetch(url, options));
    }
    // Asks the service how many requests it has received for `path`. The count is cumulative for
    // the whole run, so tests compare before and after values. The query itself goes through the
    // engine.
    int requestsTo(const std::string &path)
    {
        return std::stoi(
            json::parse(fetch(server().http("/count?path=" + path)))["body"].get<std::string>());
    }

    // Default limits unless a test sets them before the first engine() call.
    FetchLimits limits;
    std::string settings = "{}";
    std::string credentials = "{}";
    std::string rules = "{}";
    std::unique_ptr<FetchEngine> m_engine;
};

// Runs in a child process with a fresh id counter. The first start gets "f1". In FetchStartMany
// the empty url yields null without using an id, so the next valid item gets "f2".
TEST_F(FetchEngineTest, FirstIdOfAProcessIsF1AndStartManySharesTheCounter)
{
    // The threadsafe style re-runs the test binary for the child, so ids handed out by earlier
    // tests in this process do not count.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string url = server().http("/empty");
    // The child exits with 0 only when both ids matched. The inner scope destroys the engine
    // before exit.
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

// Result texts must match exactly: tab, quote and control byte escaped, é left as UTF-8, "/"
// unescaped, an empty body as null, and the server's own reason phrase as statusText.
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

// A running request polls as pending. Once finished, its result comes back exactly once, and after
// that the id reads like one never issued. FetchPollAll then finds nothing.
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

// The expected order comes from sorting the id strings, so the test holds whatever numbers the ids
// carry.
TEST_F(FetchEngineTest, PollAllReturnsFinishedInIdTextOrderAndLeavesRunningOnes)
{
    std::vector<QString> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(*engine().FetchStart(QString::fromStdString(server().http("/empty")), {}));
    const auto slow =
        engine().FetchStart(QString::fromStdString(server().http("/slow?ms=3000")), {});
    for (const QString &id : ids)
        ASSERT_TRUE(engine().waitFinished(id, std::chrono::seconds(30)));
    // ordered_json keeps key order, so the check that "id" is the first key is meaningful.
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
    // Collecting everything finished leaves only the slow request in the table.
    EXPECT_EQ(engine().tableSize(), 1u) << "the running request stays";
    EXPECT_EQ(engine().FetchPoll(*slow), QStringLiteral(R"({"pending":true})"));
}

// Each item is checked on its own: an empty url, a bare number, a numeric url and array options
// each give null, and only the valid item gets an id. A non-array, non-JSON text or 300 unmatched
// brackets refuse the whole call.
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

// Basic credentials go only to the exact origin they were saved for. A plainBasic rule for that
// origin is set, because without it plain http refuses the request.
TEST_F(FetchEngineTest, BasicCredentialsGoOnlyToTheOriginTheyWereSavedFor)
{
    const std::string port = std::to_string(server().httpPort());
    const std::string saved = "http://127.0.0.1:" + port;
    // The JSON escape decodes to é, so the expected header encodes its UTF-8 bytes.
    credentials = R"({"authmode":"basic","username":"anna","password":"s3cr\u00e9t","origin":")" +
                  saved + R"("})";
    rules = R"({")" + saved + R"(":{"plainBasic":true}})";
    const std::string expected = "Basic " + Base64("anna:s3cr\xc3\xa9t");
    const std::string basic = R"({"authmode":"basic"})";
    // Returns the Authorization header the echo endpoint saw, "" when none was sent, or the whole
    // result in angle brackets when there is no body, so a failure shows in the test output.
    const auto seen = [&](const std::string &url, const std::string &options = "") {
        const json result = fetchJson(url, options.empty() ? basic : options);
        if (!result.contains("body") || !result["body"].is_string())
            return std::string("<") + result.dump() + ">";
        const json echo = json::parse(result["body"].get<std::string>());
        return echo["headers"].value("Authorization", std::string());
    };
    EXPECT_EQ(seen(server().http("/echo")), expected);
    EXPECT_EQ(seen(server().http("/echo"), "{}"), "") << "no Basic mode in the options";
    // The page's settings name another origin (the service it loads): that moves nothing.
    settings = R"({"origin":"http://localhost:)" + port + R"("})";
    EXPECT_EQ(seen("http://localhost:" + port + "/echo"), "") << "another host";
    EXPECT_EQ(seen(server().http("/echo")), expected);
    settings = "{}";
    // a redirect that stays on the origin keeps the header; one that leaves drops it
    EXPECT_EQ(seen(server().http("/redirect?to=/echo")), expected);
    EXPECT_EQ(seen(server().http("/redirect?to=http://localhost:" + port + "/echo")), "");
    EXPECT_EQ(seen(server().http("/redirect?to=http://localhost:" + port +
                                 "/redirect%3Fto%3Dhttp://127.0.0.1:" + port + "/echo")),
              "")
        << "once it has left the origin, the header never comes back";
    // saved for another port, or without an origin
    credentials =
        R"({"authmode":"basic","username":"anna","password":"x","origin":"http://127.0.0.1:1"})";
    // Each of these sends no header: another port, no saved origin, sso mode in the saved
    // credentials, and text that is not JSON.
    EXPECT_EQ(seen(server().http("/echo")), "");
    credentials = R"({"authmode":"basic","username":"anna","password":"x"})";
    EXPECT_EQ(seen(server().http("/echo")), "");
    credentials =
        R"({"authmode":"sso","username":"anna","password":"x","origin":")" + saved + R"("})";
    EXPECT_EQ(seen(server().http("/echo")), "");
    credentials = "damaged";
    EXPECT_EQ(seen(server().http("/echo")), "");
}

// Basic over plain http without a rule fails at the open phase. The unchanged request count shows
// nothing reached the service.
TEST_F(FetchEngineTest, BasicOverPlainHttpOnlyWhereTheUserAllowedIt)
{
    const std::string saved = "http://127.0.0.1:" + std::to_string(server().httpPort());
    credentials =
        R"({"authmode":"basic","username":"anna","password":"pw","origin":")" + saved + R"("})";
    const int before = requestsTo("/echo");
    const json refused = fetchJson(server().http("/echo"), R"({"authmode":"basic"})");
    EXPECT_EQ(refused.value("error", ""), failureText({"", "", "open", hr::kPlainBasicRefused}));
    EXPECT_EQ(requestsTo("/echo"), before) << "nothing went out";
    // allowed for another origin only: still refused
    rules = R"({"http://127.0.0.1:1":{"plainBasic":true},")" + saved + R"(":{"tlsIgnore":true}})";
    EXPECT_EQ(fetchJson(server().http("/echo"), R"({"authmode":"basic"})").value("phase", ""),
              "open");
    rules = R"({")" + saved + R"(":{"plainBasic":true}})";
    const json sent = fetchJson(server().http("/echo"), R"({"authmode":"basic"})");
    ASSERT_TRUE(sent["body"].is_string()) << sent.dump();
    EXPECT_EQ(json::parse(sent["body"].get<std::string>())["headers"].value("Authorization", ""),
              "Basic " + Base64("anna:pw"));
}

// Page-supplied headers survive a same-origin redirect but not one that leaves the origin, even if
// it later returns.
TEST_F(FetchEngineTest, PageHeadersAreDroppedOnARedirectToAnotherOrigin)
{
    const std::string port = std::to_string(server().httpPort());
    const std::string options =
        R"({"headers":{"Authorization":"Bearer tok","X-CSRF-Token":"abc","Accept":"text/xml"}})";
    // A result without a body gives an empty object, so every header then counts as not kept.
    const auto headersAt = [&](const std::string &url) {
        const json result = fetchJson(url, options);
        if (!result["body"].is_string())
            return json::object();
        return json::parse(result["body"].get<std::string>())["headers"];
    };
    const struct
    {
        std::string url;
        bool kept;
    } cases[] = {
        {server().http("/echo"), true},
        {server().http("/redirect?to=/echo"), true},
        {server().http("/redirect?to=http://localhost:" + port + "/echo"), false},
        {server().http("/redirect?to=http://localhost:" + port +
                       "/redirect%3Fto%3Dhttp://127.0.0.1:" + port + "/echo"),
         false},
    };
    for (const auto &c : cases) {
        const json headers = headersAt(c.url);
        for (const char *name : {"Authorization", "X-CSRF-Token", "Accept"})
            EXPECT_EQ(headers.value(name, "") != "" && headers.value(name, "") != "*/*", c.kept)
                << c.url << " " << name << " " << headers.dump();
    }
}

// The service sends a byte every 300 ms, so the 60 s silence limit never fires. Only the 2 s
// deadline from the settings can end the request, on both the default and the sso paths.
TEST_F(FetchEngineTest, DeadlineEndsADrippingServer)
{
    settings = R"({"requestDeadlineSeconds":2})";
    limits.receiveTimeoutMs = 60000; // the silence limit never fires: a byte every 300 ms
    for (const char *options : {"", R"({"authmode":"sso"})"}) {
        const auto id =
            engine().FetchStart(QString::fromStdString(server().http("/drip?ms=300")), options);
        ASSERT_TRUE(id);
        ASSERT_TRUE(engine().waitFinished(*id, std::chrono::seconds(60)))
            << "the request is still running";
        const json result = json::parse(engine().FetchPoll(*id).toStdString());
        EXPECT_EQ(result["status"], 0) << options;
        EXPECT_NE(result.value("error", "").find("0x80072EE2"), std::string::npos) << result.dump();
    }
}

// With one worker, the second request waits in the queue. Cancelling it and the running one gives
// the same result. An unknown id or a finished request cannot be cancelled, and the finished
// result stays intact.
TEST_F(FetchEngineTest, FetchCancelEndsRunningAndWaitingRequests)
{
    limits.maxWorkers = 1;
    const auto running = engine().FetchStart(QString::fromStdString(server().http("/stall")), {});
    const auto waiting = engine().FetchStart(QString::fromStdString(server().http("/empty")), {});
    ASSERT_TRUE(running && waiting);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits, for at most 20 s, until the stalled request holds the worker, so `waiting` is truly
    // queued when cancelled.
    while (engine().runningCount() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    EXPECT_TRUE(engine().FetchCancel(*waiting));
    EXPECT_TRUE(engine().FetchCancel(*running));
    EXPECT_FALSE(engine().FetchCancel(QStringLiteral("f0"))) << "unknown id";
    for (const QString &id : {*waiting, *running}) {
        ASSERT_TRUE(engine().waitFinished(id, std::chrono::seconds(20)));
        EXPECT_EQ(engine().FetchPoll(id).toStdString(),
                  R"({"status":0,"statusText":"","error":"HTTP host error 0x80004004 at phase )"
                  R"('send'","phase":"send","body":null})");
    }
    const auto done = engine().FetchStart(QString::fromStdString(server().http("/empty")), {});
    ASSERT_TRUE(engine().waitFinished(*done, std::chrono::seconds(20)));
    EXPECT_FALSE(engine().FetchCancel(*done)) << "finished already";
    EXPECT_EQ(json::parse(engine().FetchPoll(*done).toStdString())["status"], 200);
}

// Counts are queried through localhost, a different origin, so they pass while the stalled
// origin's fifth request stays pending.
TEST_F(FetchEngineTest, AStalledOriginTakesAtMostFourWorkers)
{
    // Five requests to a server that never finishes; the count comes from another origin
    // (localhost), whose requests must pass while the fifth stalled one waits.
    const std::string other = "http://localhost:" + std::to_string(server().httpPort());
    const auto stalledSoFar = [&] {
        const json r = fetchJson(other + "/count?path=/stall");
        return r["body"].is_string() ? std::stoi(r["body"].get<std::string>()) : -1;
    };
    const int before = stalledSoFar();
    std::vector<QString> stalled;
    for (int i = 0; i < 5; ++i)
        stalled.push_back(
            *engine().FetchStart(QString::fromStdString(server().http("/stall")), {}));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls until the service has seen four stalled requests or 20 s pass.
    while (stalledSoFar() - before < 4 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fetchJson(other + "/empty")["status"], 200) << "another origin still passes";
    EXPECT_EQ(stalledSoFar() - before, 4) << "the fifth request to the stalled origin waits";
    EXPECT_EQ(engine().FetchPoll(stalled.back()), QStringLiteral(R"({"pending":true})"));
}

// With sso, a service that keeps answering with a Negotiate challenge gets five requests in all.
// The cumulative count then reaches 6 after the one-request variant with a blank before the colon.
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
    // A Basic challenge gets one request only.
    EXPECT_EQ(requestsTo("/basic401"), 1);
}

// Short resolve and connect timeouts keep unreachable hosts quick. The sso path reports its phases
// with a "winhttp-" prefix. Every failure has status 0 and a null body.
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
    // The 300-character host on the default path is checked only for status 0.
    const json longBasic = fetchJson(longHost, "");
    EXPECT_EQ(longBasic["status"], 0) << "a 300-character host fails cleanly";
}

// Certificate errors are ignored only through a rule with a boolean true for the exact https
// origin and port. A switch in the settings, a rule for another port or a non-boolean value still
// fails at send. So does a redirect to localhost.
TEST_F(FetchEngineTest, CertificateErrorsIgnoredPerOrigin)
{
    const std::string port = std::to_string(server().httpsPort());
    rules = R"({"https://127.0.0.1:)" + port + R"(":{"tlsIgnore":true}})";
    EXPECT_EQ(fetchJson(server().https("/empty"))["status"], 200);
    EXPECT_EQ(fetchJson(server().https("/empty"), R"({"authmode":"sso"})")["status"], 200);
    // a redirect to another origin checks its certificate again
    EXPECT_EQ(fetchJson(server().https("/redirect?to=https://localhost:" + port + "/empty"))
                  .value("phase", ""),
              "send");
    settings = R"({"tlsIgnore":true})"; // the page's switch alone no longer reaches the engine
    rules = R"({"https://127.0.0.1:1":{"tlsIgnore":true}})";
    EXPECT_EQ(fetchJson(server().https("/empty"))["phase"], "send");
    rules = R"({"https://127.0.0.1:)" + port + R"(":{"tlsIgnore":"yes"}})"; // not a boolean
    EXPECT_EQ(fetchJson(server().https("/empty"))["phase"], "send");
}

// Half-second send and receive limits and a 1 MiB body cap. A body of exactly 1048576 bytes is
// still accepted.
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

// A header value carrying CR LF is dropped whole, with no X-Injected line and no X-Evil header.
// X-Client still goes out on both paths.
TEST_F(FetchEngineTest, OptionHeadersAreSentAndInjectionIsNot)
{
    const std::string options =
        "{\"headers\":{\"X-Client\":\"100\",\"X-Evil\":\"v\r\nX-Injected: 1\"}}";
    for (const char *mode : {"", R"(,"authmode":"sso")"}) {
        std::string o = options;
        // Inserts the mode before the closing brace, so the text ends with the headers object
        // followed by ,"authmode":"sso"}.
        o.insert(o.size() - 1, mode);
        const json echo =
            json::parse(fetchJson(server().http("/echo"), o)["body"].get<std::string>());
        EXPECT_EQ(echo["headers"].value("X-Client", ""), "100");
        EXPECT_FALSE(echo["headers"].contains("X-Injected"));
        EXPECT_FALSE(echo["headers"].contains("X-Evil"));
    }
}

// With zero keep time, the finished result stays in the table until the next FetchStart, which
// drops it, so the later poll reads as an unknown id.
TEST_F(FetchEngineTest, UnpolledRequestsAreDroppedAfterTheirTime)
{
    limits.keepUnpolledSeconds = 0;
    const auto first = engine().FetchStart(QString::fromStdString(server().http("/empty")), {});
    ASSERT_TRUE(engine().waitFinished(*first, std::chrono::seconds(30)));
    EXPECT_EQ(engine().tableSize(), 1u);
    engine().FetchStart(QString::fromStdString(server().http("/empty")), {});
    EXPECT_EQ(engine().FetchPoll(*first).toStdString(), kUnknownIdResult);
}

// Three workers and a queue of four. Of nine further starts, four are queued and five are refused.
// A batch start while the queue is full gets null.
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

// Resetting the engine must stop its running requests. The 15 s bound sits below the 20 s the slow
// request would otherwise take.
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
