// tovix-odata as a process: generated text on standard output exactly, fetch results and
// the exit codes.
#include "TestServer.h"

#include "support/ChildProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using tovix::odata::test::TestServer;
using tovix::testing::ChildProcess;

namespace {

// Captured standard output and exit code of one run of the program.
struct Outcome
{
    std::string out;
    int code;
};

// Reads the child's whole output before asking for its exit code, each wait bounded to 60 seconds.
Outcome run(std::vector<std::string> args)
{
    ChildProcess child(TOVIX_ODATA_PROGRAM, std::move(args));
    std::string out = child.rest(std::chrono::seconds(60));
    return {out, child.exitCode(std::chrono::seconds(60))};
}

TEST(OdataCommand, GeneratePrintsTheTextExactly)
{
    // The payload file lives in a temporary folder that is removed when dir goes out of scope.
    QTemporaryDir dir;
    const std::string payload = (dir.path() + "/p.json").toStdString();
    QFile f(QString::fromStdString(payload));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"op":"delete","service":"S","keys":["ID"]})");
    f.close();
    const Outcome entity = run({"generate", "entity", payload});
    EXPECT_EQ(entity.code, 0);
    // The command's output must equal the generator's text byte for byte, CRLF line ends included,
    // with nothing added around it.
    EXPECT_EQ(entity.out,
              "CreateStructure V[entity_key] ID\r\nSet V[entity_key.ID] \"\"\r\n"
              "CallVB mirelo.odata.delete _\r\n  service:=\"S\" _\r\n  key:=\"entity_key\"\r\n");
    // The path - makes the program read the payload from standard input, fed here through a shell
    // pipe.
    ChildProcess piped(
        "/bin/sh",
        {"-c", "printf '%s' '{\"type\":\"table\",\"name\":\"t\",\"columns\":[\"A\"]}' | " +
                   std::string(TOVIX_ODATA_PROGRAM) + " generate structured -"});
    EXPECT_EQ(piped.rest(std::chrono::seconds(60)), "CreateTable V[t] A\r\n");
    EXPECT_EQ(piped.exitCode(), 0);
    // The delete payload has no columns, so asking for a table generates nothing: exit code 1 and
    // empty output.
    const Outcome nothing = run({"generate", "table", payload});
    EXPECT_EQ(nothing.code, 1) << "no columns: the generator gives nothing";
    EXPECT_EQ(nothing.out, "");
    // Usage errors all exit with 2: an unknown kind, a missing path or URL, no arguments, an
    // unreadable payload file and an unknown flag.
    for (const auto &bad :
         std::vector<std::vector<std::string>>{{"generate", "tables", payload},
                                               {"generate", "table"},
                                               {"fetch"},
                                               {},
                                               {"generate", "table", payload + ".missing"},
                                               {"fetch", "http://x", "--bogus"}})
        EXPECT_EQ(run(bad).code, 2);
}

TEST(OdataCommand, FetchExitsByCompletionNotByStatus)
{
    const TestServer &server = TestServer::instance();
    ASSERT_TRUE(server.running());
    // An HTTP 404 still counts as a completed fetch, so the exit code is 0 and the result is
    // printed as one JSON line.
    const Outcome notFound = run({"fetch", server.http("/notfound")});
    EXPECT_EQ(notFound.code, 0);
    EXPECT_EQ(notFound.out,
              "{\"status\":404,\"statusText\":\"Not Found\",\"body\":\"Resource not found\"}\n");
    // Port 1 on the loopback address refuses the connection, so the fetch fails in phase send and
    // the program exits with 1 while still printing the result.
    const Outcome refused = run({"fetch", "http://127.0.0.1:1/"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out,
              "{\"status\":0,\"statusText\":\"\",\"error\":\"HTTP host error 0x80072EFD at phase "
              "'send'\",\"phase\":\"send\",\"body\":null}\n");
    QTemporaryDir dir;
    QFile settings(dir.path() + "/settings.json");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // tlsIgnore in the settings file is what lets the fetch to the test server's https address
    // complete.
    settings.write(R"({"tlsIgnore":true})");
    settings.close();
    const Outcome tls =
        run({"fetch", server.https("/echo"), "--options", R"({"headers":{"X-A":"1"}})",
             "--settings", settings.fileName().toStdString()});
    EXPECT_EQ(tls.code, 0);
    // The echoed headers are JSON text inside the body string, so their quotes appear escaped in
    // the printed result.
    EXPECT_NE(tls.out.find(R"(\"X-A\": \"1\")"), std::string::npos) << tls.out;
}

} // namespace
