#include "platform/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tovix::platform;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A helper process with its standard output read line by line and its standard input
// written by the test.
class Helper
{
public:
    Helper(std::vector<std::string> args, std::map<std::string, std::string> env = {},
           std::string cwd = {})
    {
        // Everything the child needs is prepared before fork: it only redirects and execs.
        const std::string program = TOVIX_BIN_DIR "/single_instance_helper";
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment;
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!env.count(entry.substr(0, entry.find('='))))
                environment.push_back(entry);
        }
        for (const auto &[name, value] : env)
            environment.push_back(name + "=" + value);
        std::vector<char *> envp;
        for (std::string &e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int out[2];
        int in[2];
        if (::pipe(out) != 0 || ::pipe(in) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::dup2(in[0], 0);
            ::close(out[0]);
            ::close(out[1]);
            ::close(in[0]);
            ::close(in[1]);
            if (!cwd.empty() && ::chdir(cwd.c_str()) != 0)
                ::_exit(99);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(98);
        }
        ::close(out[1]);
        ::close(in[0]);
        m_out = out[0];
        m_in = in[1];
    }
    ~Helper()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
        if (m_in >= 0)
            ::close(m_in);
    }

    void send(const std::string &line)
    {
        const std::string bytes = line + "\n";
        ASSERT_EQ(::write(m_in, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The next line, or "<timeout>" / "<eof>".
    std::string line(std::chrono::milliseconds timeout = 5s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (const auto nl = m_buffer.find('\n'); nl != std::string::npos) {
                std::string l = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return l;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{m_out, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return "<timeout>";
            char chunk[512];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n <= 0)
                return "<eof>";
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    // Exit code, or -1 when it did not end within the time.
    int exitCode(std::chrono::milliseconds timeout = 5s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(5ms);
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_in = -1;
    bool m_reaped = false;
    std::string m_buffer;
};

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tovix-si-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        runtime = pattern;
        env = {{"XDG_RUNTIME_DIR", runtime}, {"DISPLAY", ":7"}, {"TOVIX_LINK_NAMESPACE", "si"}};
        for (const auto &[name, value] : env)
            scoped.set(name, value);
    }
    void TearDown() override { fs::remove_all(runtime); }

    std::string runtime;
    std::map<std::string, std::string> env;
    tovix::testing::ScopedEnvironment scoped;
};

} // namespace

// The arguments travel as the command line had them (quotes, relative names and bytes that
// are not UTF-8 untouched) with the later start's working folder: the primary applies its
// own rules to them.
TEST_F(SingleInstanceTest, SecondStartHandsOverItsArgumentsAndWorkingFolder)
{
    Helper first({"primary", "now", "2"}, env);
    ASSERT_EQ(first.line(), "PRIMARY");
    ASSERT_EQ(first.line(), "READY");

    fs::create_directories(runtime + "/work");
    Helper second({"start", "a b.txt", "\"/abs/c.txt\"", "l\xe4t1.txt"}, env, runtime + "/work");
    EXPECT_EQ(second.line(), "HANDEDOVER");
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.line(),
              "HANDOVER 3 a b.txt|\"/abs/c.txt\"|l\xe4t1.txt @" + runtime + "/work");

    // Without arguments: only "come to the front".
    Helper third({"start"}, env, runtime);
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(first.line(), "HANDOVER 0  @" + runtime);
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(SingleInstanceTest, HandOverBeforeTheWindowExistsIsKeptUntilReady)
{
    Helper first({"primary", "stdin", "2"}, env, "/");
    ASSERT_EQ(first.line(), "PRIMARY");
    Helper second({"start", "/early/one.txt"}, env, "/");
    EXPECT_EQ(second.exitCode(), 0); // taken at once, before the primary is ready
    Helper third({"start", "/early/two.txt"}, env, "/");
    EXPECT_EQ(third.exitCode(), 0);
    first.send("ready");
    EXPECT_EQ(first.line(), "READY");
    EXPECT_EQ(first.line(), "HANDOVER 1 /early/one.txt @/");
    EXPECT_EQ(first.line(), "HANDOVER 1 /early/two.txt @/");
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(SingleInstanceTest, CrashedEditorNeverBlocksTheNextStart)
{
    Helper crashed({"crash"}, env);
    ASSERT_EQ(crashed.line(), "PRIMARY");
    EXPECT_EQ(crashed.exitCode(), 128 + SIGKILL);
    const std::string endpoint = createSingleInstance()->endpointPath();
    EXPECT_TRUE(fs::exists(endpoint)); // its socket file is still there

    Helper next({"start", "/x.txt"}, env);
    EXPECT_EQ(next.line(), "PRIMARY");
    EXPECT_EQ(next.exitCode(), 3);
}

// One editor per user and namespace, as the runtime link's block is: a start on another
// display hands over and learns the display the file went to; another namespace is
// another editor.
TEST_F(SingleInstanceTest, NamespaceSeparatesTheEditorsButTheDisplayDoesNot)
{
    Helper first({"primary", "now", "2"}, env);
    ASSERT_EQ(first.line(), "PRIMARY");
    ASSERT_EQ(first.line(), "READY");

    auto otherNamespace = env;
    otherNamespace["TOVIX_LINK_NAMESPACE"] = "other";
    Helper other({"start", "/y.txt"}, otherNamespace);
    EXPECT_EQ(other.line(), "PRIMARY");
    EXPECT_EQ(other.exitCode(), 3);

    auto otherDisplay = env;
    otherDisplay["DISPLAY"] = ":8";
    Helper elsewhere({"start", "/z.txt"}, otherDisplay, "/");
    EXPECT_EQ(elsewhere.line(), "HANDEDOVER");
    EXPECT_EQ(elsewhere.line(), "DISPLAY :7");
    EXPECT_EQ(elsewhere.exitCode(), 0);
    EXPECT_EQ(first.line(), "HANDOVER 1 /z.txt @/");

    Helper same({"start"}, env);
    EXPECT_EQ(same.exitCode(), 0);
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(SingleInstanceTest, EndpointFolderMustBeTheUsersOwnPrivateFolder)
{
    auto probe = createSingleInstance();
    const fs::path folder = fs::path(probe->endpointPath()).parent_path();
    EXPECT_EQ(folder.parent_path(), fs::path(runtime));
    probe.reset();

    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(createSingleInstance()->acquire({}), SingleInstance::Role::Unguarded);

    fs::remove(folder);
    fs::create_directories(runtime + "/elsewhere");
    fs::create_directory_symlink(runtime + "/elsewhere", folder);
    ::chmod((runtime + "/elsewhere").c_str(), 0700);
    EXPECT_EQ(createSingleInstance()->acquire({}), SingleInstance::Role::Unguarded);

    fs::remove(folder);
    EXPECT_EQ(createSingleInstance()->acquire({}), SingleInstance::Role::Primary);
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Bad frames from a peer are dropped and the editor goes on taking good ones.
TEST_F(SingleInstanceTest, MalformedHandOversAreDropped)
{
    auto primary = createSingleInstance();
    ASSERT_EQ(primary->acquire({}), SingleInstance::Role::Primary);
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<HandOver> received;
    primary->setReady([&](const HandOver &h) {
        std::lock_guard lock(mutex);
        received.push_back(h);
        arrived.notify_all();
    });

    auto sendRaw = [&](const std::string &bytes) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, primary->endpointPath().c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        [[maybe_unused]] ssize_t n = ::write(fd, bytes.data(), bytes.size());
        char ack = 0;
        pollfd p{fd, POLLIN, 0};
        const bool acked = ::poll(&p, 1, 2000) > 0 && ::read(fd, &ack, 1) == 1;
        EXPECT_FALSE(acked) << "a bad frame was acknowledged";
        ::close(fd);
    };
    sendRaw("XXXX\0\0\0\0");                                    // wrong magic
    sendRaw(std::string("TVXH\xff\xff\xff\xff", 8));            // absurd count
    sendRaw(std::string("TVXH\x01\0\0\0\xff\xff\xff\x7f", 12)); // absurd length
    sendRaw(std::string("TVXH\x02\0\0\0\x01\0\0\0a", 13));      // cut short

    Helper good({"start", "/fine.txt"}, env);
    EXPECT_EQ(good.exitCode(), 0);
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, 5s, [&] { return !received.empty(); }));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].paths, std::vector<std::string>{"/fine.txt"});
}

TEST(SingleInstanceArguments, HandOverKeepsTheArgumentsAndNamesTheWorkingFolder)
{
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    const std::vector<std::string> arguments{"rel/a.txt", "/abs.txt", "", "\"q.txt\""};
    const HandOver handOver = handOverOf(arguments);
    EXPECT_EQ(handOver.paths, arguments);
    EXPECT_EQ(handOver.workingFolder, buffer);
}
