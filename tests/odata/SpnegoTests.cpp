// Single sign-on for real: a Kerberos realm of its own in a temporary folder (its own
// krb5.conf, a KDC on a free port of 127.0.0.1, a service principal HTTP/localhost with a
// keytab, a user with a random password and a ticket in a private cache), and the test
// service doing real SPNEGO with that keytab. The fetch engine must authenticate with the
// user's ticket, and without one must end with the server's 401.
#include "odata/FetchEngine.h"

#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <sstream>
#include <thread>

using namespace tovix::odata;
using nlohmann::json;

namespace {

const char kRealm[] = "TOVIX.TEST";

// Sixteen random bytes from the system generator, filled as four 32-bit words and returned as 32
// hex characters; used for the database master password and the user's password.
std::string randomSecret()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / 4);
    return bytes.toHex().toStdString();
}

// A port of 127.0.0.1 that was free a moment ago.
int freePort()
{
    // Binding to port 0 lets the kernel choose a free port, read back with getsockname; 0 is
    // returned when either call fails, and another process may take the port once the socket is
    // closed.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

bool accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

QString program(const char *name)
{
    // With explicit paths only these folders are searched, so tools in sbin are found even when
    // PATH lacks them; an empty string means not found.
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
}

class KerberosRealm
{
public:
    // Why the realm cannot be set up on this machine (packages missing), or empty.
    static std::string missingPackages()
    {
        // Tools are checked in order and the first missing one is reported; the python gssapi
        // check runs only after all four are found.
        for (const char *name : {"krb5kdc", "kdb5_util", "kadmin.local", "kinit"})
            if (program(name).isEmpty())
                return std::string(name) + " is not installed (krb5-kdc, krb5-admin-server, "
                                           "krb5-user)";
        if (QProcess::execute("/usr/bin/python3", {"-c", "import gssapi"}) != 0)
            return "the test service needs python3-gssapi";
        return {};
    }

    // Sets the realm up and starts its KDC; the reason when a step failed.
    std::string start()
    {
        if (!m_dir.isValid())
            return "no temporary folder";
        // The one port serves the KDC's UDP and TCP listeners and the clients' kdc entry.
        m_port = freePort();
        const std::string kdcPort = std::to_string(m_port);
        // Client configuration: DNS and reverse lookups are off, so localhost stays the host of
        // HTTP/localhost, and a udp_preference_limit of 1 sends every request over TCP.
        write("krb5.conf", "[libdefaults]\n default_realm = " + std::string(kRealm) +
                               "\n dns_lookup_realm = false\n dns_lookup_kdc = false\n"
                               " dns_canonicalize_hostname = false\n rdns = false\n"
                               " udp_preference_limit = 1\n[realms]\n " +
                               kRealm + " = {\n  kdc = 127.0.0.1:" + kdcPort +
                               "\n }\n[domain_realm]\n localhost = " + kRealm + "\n");
        // KDC configuration: database, stash, ACL and log are all kept in the temporary folder.
        write("kdc.conf", "[kdcdefaults]\n kdc_listen = 127.0.0.1:" + kdcPort +
                              "\n kdc_tcp_listen = 127.0.0.1:" + kdcPort + "\n[realms]\n " +
                              kRealm + " = {\n  database_name = " + path("principal") +
                              "\n  key_stash_file = " + path("stash") +
                              "\n  acl_file = " + path("kadm5.acl") + "\n }\n[logging]\n kdc = FILE:" +
                              path("kdc.log") + "\n");
        m_password = randomSecret();
        // Order matters: the database must exist before principals are added, and the service
        // principal before its key is exported to the keytab the test service reads.
        const struct
        {
            const char *program;
            QStringList args;
        } steps[] = {
            {"kdb5_util", {"create", "-s", "-r", kRealm, "-P", randomSecret().c_str()}},
            {"kadmin.local", {"-r", kRealm, "-q", "addprinc -randkey HTTP/localhost"}},
            {"kadmin.local",
             {"-r", kRealm, "-q",
              QString::fromStdString("ktadd -k " + keytab() + " HTTP/localhost")}},
            {"kadmin.local",
             {"-r", kRealm, "-q", QString::fromStdString("addprinc -pw " + m_password + " alice")}},
        };
        for (const auto &step : steps)
            if (!run(step.program, step.args))
                return std::string(step.program) + " failed: " + m_lastOutput;
        // -n keeps krb5kdc in the foreground as a child, so stop can signal it; it gets the same
        // environment as the setup tools.
        m_kdc = std::make_unique<tovix::testing::ChildProcess>(
            program("krb5kdc").toStdString(), std::vector<std::string>{"-n", "-r", kRealm},
            environment());
        // Polls up to 200 times at 50 ms, about 10 seconds, for the TCP listener.
        for (int i = 0; i < 200 && !accepts(m_port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!accepts(m_port))
            return "the KDC did not start";
        // kinit reads the password from standard input and stores alice's ticket in the cache
        // named by KRB5CCNAME.
        if (!run("kinit", {QString::fromStdString("alice@" + std::string(kRealm))},
                 m_password + "\n"))
            return "kinit failed: " + m_lastOutput;
        return {};
    }

    // Does nothing when no KDC was started; otherwise sends SIGTERM and waits up to 5 seconds
    // before releasing the child.
    void stop()
    {
        if (!m_kdc)
            return;
        m_kdc->signal(SIGTERM);
        m_kdc->exitCode(std::chrono::seconds(5));
        m_kdc.reset();
    }

    std::string path(const std::string &name) const
    {
        return m_dir.path().toStdString() + "/" + name;
    }
    std::string keytab() const { return path("http.keytab"); }
    // The FILE: prefix names a file-based cache inside the temporary folder.
    std::string ticketCache() const { return "FILE:" + path("ccache"); }
    // Points every child tool and the test service at this realm's files instead of the machine's
    // own Kerberos setup.
    std::map<std::string, std::string> environment() const
    {
        return {{"KRB5_CONFIG", path("krb5.conf")},
                {"KRB5_KDC_PROFILE", path("kdc.conf")},
                {"KRB5CCNAME", ticketCache()},
                {"KRB5_KTNAME", "FILE:" + keytab()}};
    }

private:
    // A file that cannot be opened is skipped without report.
    void write(const std::string &name, const std::string &text)
    {
        QFile file(QString::fromStdString(path(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.data(), qint64(text.size()));
    }
    // The child gets the system environment plus the realm variables, and standard error is merged
    // into the output kept in m_lastOutput for error messages.
    bool run(const char *name, const QStringList &args, const std::string &input = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto &[key, value] : environment())
            env.insert(QString::fromStdString(key), QString::fromStdString(value));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program(name), args);
        process.write(input.data(), qint64(input.size()));
        // Closing the write channel gives the child end of input, so kinit stops reading after the
        // password.
        process.closeWriteChannel();
        const bool finished = process.waitForFinished(30000);
        m_lastOutput = process.readAll().toStdString();
        // Success needs a finish within 30 seconds, a normal exit and exit code 0.
        return finished && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    // Removed with its contents when the realm is destroyed.
    QTemporaryDir m_dir;
    int m_port = 0;
    std::string m_password;
    std::string m_lastOutput;
    std::unique_ptr<tovix::testing::ChildProcess> m_kdc;
};

class SpnegoTest : public ::testing::Test
{
protected:
    // Runs once for all tests: a missing package sets s_skip so each test skips, while a failed
    // setup step sets s_setupError so each test fails.
    static void SetUpTestSuite()
    {
        s_skip = KerberosRealm::missingPackages();
        if (!s_skip.empty())
            return;
        s_realm = new KerberosRealm;
        s_setupError = s_realm->start();
        if (!s_setupError.empty())
            return;
        // The test service with the realm's configuration and the service's keytab.
        s_service = new tovix::testing::ChildProcess(
            "/usr/bin/python3", std::vector<std::string>{TOVIX_ODATA_TEST_SERVER},
            s_realm->environment());
        // The service's first output line must be the word PORTS followed by a port; only the
        // first port is read.
        std::istringstream line(s_service->line(std::chrono::seconds(30)));
        std::string word;
        line >> word >> s_port;
        if (word != "PORTS")
            s_setupError = "the test service did not start";
    }
    // The test service is stopped before the KDC.
    static void TearDownTestSuite()
    {
        delete s_service;
        s_service = nullptr;
        if (s_realm)
            s_realm->stop();
        delete s_realm;
        s_realm = nullptr;
    }
    // These checks run before any test reaches s_realm, which stays null when packages are
    // missing.
    void SetUp() override
    {
        if (!s_skip.empty())
            GTEST_SKIP() << "no Kerberos realm can be made here: " << s_skip;
        ASSERT_TRUE(s_setupError.empty()) << s_setupError;
    }

    // A single sign-on request with the ticket cache named, polled when done.
    json fetchSso(const std::string &path, const std::string &ticketCache)
    {
        // The engine runs in this process, so the Kerberos library finds the realm's configuration
        // and the chosen ticket cache through these variables set by env for this request.
        tovix::testing::ScopedEnvironment env{
            {"KRB5_CONFIG", s_realm->path("krb5.conf")}, {"KRB5CCNAME", ticketCache}};
        FetchEngine engine({}, {});
        // The host is localhost so that it matches the service principal HTTP/localhost and the
        // realm's domain_realm entry.
        const std::string url = "http://localhost:" + std::to_string(s_port) + path;
        const auto id = engine.FetchStart(QString::fromStdString(url), R"({"authmode":"sso"})");
        EXPECT_TRUE(id.has_value());
        if (!id)
            return {};
        EXPECT_TRUE(engine.waitFinished(*id, std::chrono::seconds(30)));
        // Parsing without exceptions gives a discarded value on bad text, which the callers'
        // is_object checks catch; an unfinished wait still leads to a poll.
        return json::parse(engine.FetchPoll(*id).toStdString(), nullptr, false);
    }
    int requestsTo(const std::string &path)
    {
        // Asks the test service how many requests the path has seen, using the valid ticket; -1
        // when the answer has no body.
        const json count = fetchSso("/count?path=" + path, s_realm->ticketCache());
        return count.contains("body") ? std::stoi(count["body"].get<std::string>()) : -1;
    }

    static inline std::string s_skip;
    static inline std::string s_setupError;
    static inline KerberosRealm *s_realm = nullptr;
    static inline tovix::testing::ChildProcess *s_service = nullptr;
    static inline int s_port = 0;
};

TEST_F(SpnegoTest, TheUsersTicketAuthenticates)
{
    const json result = fetchSso("/spnego", s_realm->ticketCache());
    ASSERT_TRUE(result.is_object()) << result.dump();
    ASSERT_EQ(result.value("status", 0), 200) << result.dump();
    // The body is itself JSON from the service naming the principal it authenticated.
    EXPECT_EQ(json::parse(result["body"].get<std::string>())["principal"],
              std::string("alice@") + kRealm);
}

TEST_F(SpnegoTest, WithoutATicketTheServersRefusalIsTheResult)
{
    // Counting before and after isolates this test's requests from those of earlier tests.
    const int before = requestsTo("/spnego");
    const json result = fetchSso("/spnego", "FILE:" + s_realm->path("no-such-cache"));
    ASSERT_TRUE(result.is_object()) << result.dump();
    EXPECT_EQ(result.value("status", 0), 401) << "completed with the server's answer";
    // With no ticket the engine must try exactly five times before returning the 401.
    EXPECT_EQ(requestsTo("/spnego") - before, 5) << "the attempts of our own loop";
}

} // namespace
