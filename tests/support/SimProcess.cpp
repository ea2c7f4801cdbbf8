#include "support/SimProcess.h"

#include "hostlink/BlockLayout.h"
#include "platform/posix/LinkRegistry.h"
#include "platform/SharedBlock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace tovix::testing {

namespace {
constexpr int kReadyTimeoutMs = 60000; // generous: the machine may be loaded
}

SimProcess::~SimProcess()
{
    Terminate();
    if (!m_dir.empty())
        std::filesystem::remove_all(m_dir);
}

bool SimProcess::Start(const nlohmann::json &scenario, const std::string &ns)
{
    char dirTemplate[] = "/tmp/tovix-sim-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        m_error = "mkdtemp failed";
        return false;
    }
    m_dir = dirTemplate;
    const std::string scenarioPath = m_dir + "/scenario.json";
    std::ofstream(scenarioPath) << scenario.dump();

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) // later children must not inherit it
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);

    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "TOVIX_LINK_NAMESPACE=", 21) != 0)
            env.emplace_back(*e);
    env.push_back("TOVIX_LINK_NAMESPACE=" + ns);
    std::vector<char *> envp;
    for (auto &s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string record = m_dir + "/record.txt";
    std::vector<std::string> args = {TOVIX_RUNTIME_SIM, "--headless", "--record", record,
                                     scenarioPath};
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc =
        posix_spawn(&pid, TOVIX_RUNTIME_SIM, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    m_out = pipeFds[0];
    if (rc != 0) {
        m_error = std::string("spawn failed: ") + std::strerror(rc);
        return false;
    }
    m_pid = pid;
    std::string output;
    pollfd p{m_out, POLLIN, 0};
    while (output.find("ready\n") == std::string::npos) {
        if (poll(&p, 1, kReadyTimeoutMs) <= 0) {
            m_error = "simulator not ready in time";
            Kill();
            return false;
        }
        char buffer[256];
        const ssize_t n = read(m_out, buffer, sizeof buffer);
        if (n <= 0) {
            m_error = "simulator ended before it was ready";
            Kill();
            return false;
        }
        output.append(buffer, std::size_t(n));
    }
    return true;
}

void SimProcess::Terminate()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }
    if (m_out >= 0) {
        close(m_out);
        m_out = -1;
    }
}

void SimProcess::Kill()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }
    Terminate();
}

std::string SimProcess::Record() const
{
    std::ifstream in(m_dir + "/record.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ProcessNamespace()
{
    static const std::string ns = [] {
        const std::string value = "hl" + std::to_string(getpid()) + "-";
        setenv("TOVIX_LINK_NAMESPACE", value.c_str(), 1);
        return value;
    }();
    return ns;
}

void RemoveBlock(const std::string &ns)
{
    platform::SharedBlock::Remove(ns, hostlink::layout::kBlockName);
}

void RemoveNamespace(const std::string &ns)
{
    RemoveBlock(ns);
    std::filesystem::remove_all(platform::posix::LinkFolder(ns));
}

namespace {

class NamespaceCleanup : public ::testing::Environment
{
public:
    void TearDown() override { RemoveNamespace(ProcessNamespace()); }
};

const auto *g_cleanup = ::testing::AddGlobalTestEnvironment(new NamespaceCleanup);

} // namespace

} // namespace tovix::testing
