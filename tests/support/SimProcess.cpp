// The runtime simulator as a child process, the POSIX form: posix_spawn with pipes for its
// standard input and output; what both forms share is in SimProcessCommon.cpp.
#include "support/SimProcess.h"

#include "hostlink/BlockLayout.h"
#include "platform/posix/LinkRegistry.h"
#include "platform/SharedBlock.h"
#include "platform/WindowMessaging.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace tovix::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Wakes whoever waits in WaitUntil / WaitForLine on the main thread.
void wakeWaiters()
{
    tovix::platform::WakeMessageLoops();
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, new QEvent(QEvent::User));
}

// One round of waiting: handles this thread's link messages and Qt events, returning when
// something happened or after at most 50 ms.
void waitOnce()
{
    if (QCoreApplication::instance()) {
        tovix::platform::PumpMessages(0);
        QTimer fallback;
        fallback.setSingleShot(true);
        fallback.start(50);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        tovix::platform::PumpMessages(50);
    }
}

} // namespace

bool WaitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() >= end)
            return false;
        waitOnce();
    }
    return true;
}

SimProcess::~SimProcess()
{
    Terminate();
    if (!m_dir.empty())
        std::filesystem::remove_all(m_dir);
}

bool SimProcess::Start(const nlohmann::json &scenario, const std::string &ns, bool windowed)
{
    char dirTemplate[] = "/tmp/tovix-sim-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        m_error = "mkdtemp failed";
        return false;
    }
    m_dir = dirTemplate;
    const std::string scenarioPath = m_dir + "/scenario.json";
    std::ofstream(scenarioPath) << scenario.dump();

    int pipeFds[2], inFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) // later children must not inherit it
        return false;
    if (pipe2(inFds, O_CLOEXEC) != 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, inFds[0], 0);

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
    std::vector<std::string> args = {TOVIX_RUNTIME_SIM, "--record", record, scenarioPath};
    if (!windowed)
        args.insert(args.begin() + 1, "--headless");
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc =
        posix_spawn(&pid, TOVIX_RUNTIME_SIM, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    close(inFds[0]);
    m_in = inFds[1];
    const int out = pipeFds[0];
    if (rc != 0) {
        close(out);
        m_error = std::string("spawn failed: ") + std::strerror(rc);
        return false;
    }
    m_pid = pid;
    m_output = std::make_shared<SimOutputLines>();
    m_reader = std::thread([output = m_output, out] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(out, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            if (output->Append(buffer, std::size_t(n)))
                wakeWaiters();
        }
        close(out);
        output->Close();
        wakeWaiters();
    });
    return WaitReady();
}

bool SimProcess::WriteLine(const std::string &text)
{
    return m_in >= 0 && write(m_in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void SimProcess::Terminate()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }
    if (m_in >= 0) {
        close(m_in);
        m_in = -1;
    }
    if (m_reader.joinable())
        m_reader.join(); // the simulator's end closed its output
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

std::string ProcessNamespace()
{
    // One namespace for the whole process: the window messaging binds itself to the one it
    // sees first (a test that only asks IsWindow does that), so the namespace that the test
    // environment set must stay the one in use.
    static const std::string ns = [] {
        if (const char *set = std::getenv("TOVIX_LINK_NAMESPACE"); set && *set)
            return std::string(set);
        const std::string value = "hl" + std::to_string(getpid()) + "-";
        setenv("TOVIX_LINK_NAMESPACE", value.c_str(), 1);
        return value;
    }();
    return ns;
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
