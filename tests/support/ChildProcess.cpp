/*
 * Starts a program as a forked child with pipes on its standard input and output. A test can then
 * write lines to it, read its output line by line or all at once, and collect its exit status,
 * each wait bounded by a deadline. The constructor builds argv and the merged environment, forks,
 * and keeps the parent's pipe ends in m_in and m_out. line and rest both draw on readMore, which
 * appends polled chunks to m_buffer, so bytes read past one line wait there for the next call.
 * exitCode records the reaped status in m_reaped and m_exitCode, which the destructor and signal
 * check before using the pid.
 */
#include "support/ChildProcess.h"

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tovix::testing {
namespace {

// Time left until deadline as a poll timeout, clamped to 0 once passed: 1.7 ms away gives 1 after
// the truncating cast, 3 ms past gives 0.
int millisecondsTo(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

ChildProcess::ChildProcess(const std::string &program, std::vector<std::string> args,
                           const std::map<std::string, std::string> &env, const std::string &cwd)
{
    // Everything the child needs is prepared before fork: it only redirects and execs.
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    // argv points into the strings of args, which are not changed afterwards, so the pointers stay
    // valid through fork and execve.
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    // An inherited variable is kept only when env does not name it, comparing the part before the
    // first '='. Then env's entries are appended: with env {PATH: /x}, the inherited PATH is
    // dropped and PATH=/x added once.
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

    // out carries the child's standard output to the parent, and in carries the parent's writes to
    // the child's standard input; index 0 is each pipe's read end.
    int out[2];
    int in[2];
    // On a pipe failure m_pid, m_out and m_in all stay -1, so send, line, rest and exitCode fail
    // without touching any process.
    if (::pipe(out) != 0)
        return;
    if (::pipe(in) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    m_pid = ::fork();
    // The child moves the pipe ends onto descriptors 1 and 0 and closes all four originals, so its
    // standard input sees end of file once the parent closes m_in.
    if (m_pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(in[0], 0);
        ::close(out[0]);
        ::close(out[1]);
        ::close(in[0]);
        ::close(in[1]);
        // A chdir failure exits with 99 and a failed execve with 98. _exit skips the atexit
        // handlers and stream flushing copied from the parent.
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0)
            ::_exit(99);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(98);
    }
    ::close(out[1]);
    ::close(in[0]);
    // Only the parent's ends remain open here; with out's write end closed, reading m_out returns
    // 0 once the child closes its output.
    m_out = out[0];
    m_in = in[1];
}

ChildProcess::~ChildProcess()
{
    // A child that exitCode never reaped is killed and waited for, so it does not stay a zombie; a
    // pid already reaped is left alone.
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0)
        ::close(m_out);
    if (m_in >= 0)
        ::close(m_in);
}

void ChildProcess::signal(int number)
{
    if (m_pid > 0 && !m_reaped)
        ::kill(m_pid, number);
}

bool ChildProcess::send(const std::string &line)
{
    const std::string bytes = line + "\n";
    ::signal(SIGPIPE, SIG_IGN); // a child that has gone makes the write fail, not kill us
    // The whole line must go out in one write; a short or failed write returns false.
    return m_in >= 0 &&
           ::write(m_in, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool ChildProcess::readMore(std::chrono::steady_clock::time_point deadline)
{
    // Waits at most until deadline. A timeout, a poll error or a closed descriptor returns false
    // with m_buffer unchanged, and a read of 0 means end of file.
    pollfd p{m_out, POLLIN, 0};
    if (m_out < 0 || ::poll(&p, 1, millisecondsTo(deadline)) <= 0)
        return false;
    char chunk[4096];
    const ssize_t n = ::read(m_out, chunk, sizeof chunk);
    if (n <= 0)
        return false;
    m_buffer.append(chunk, static_cast<size_t>(n));
    return true;
}

std::string ChildProcess::line(std::chrono::milliseconds timeout)
{
    // The deadline covers the whole call, not each read, so several partial chunks still finish
    // within timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Buffered lines are returned before any read; the line break is consumed and left out.
        if (const auto nl = m_buffer.find('\n'); nl != std::string::npos) {
            std::string l = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return l;
        }
        if (millisecondsTo(deadline) == 0)
            return "<timeout>";
        // If readMore fails with time left, that is end of file or an error, reported as "<eof>".
        // A last line without '\n' stays in m_buffer for rest.
        if (!readMore(deadline))
            return millisecondsTo(deadline) == 0 ? "<timeout>" : "<eof>";
    }
}

std::string ChildProcess::rest(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Reads until end of file, an error or the deadline. It then hands over everything buffered,
    // including lines that line had not returned, and leaves m_buffer empty.
    while (readMore(deadline)) {
    }
    std::string all;
    all.swap(m_buffer);
    return all;
}

int ChildProcess::exitCode(std::chrono::milliseconds timeout)
{
    // A cached status is returned again, because a second waitpid on a reaped child would fail.
    if (m_reaped)
        return m_exitCode;
    if (m_pid <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG lets the loop check the deadline between 5 ms polls.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            // A normal exit gives its code; death by a signal gives 128 plus the signal, so
            // SIGKILL (9) gives 137.
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_exitCode;
        }
        if (millisecondsTo(deadline) == 0)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // polling the child's end
    }
}

} // namespace tovix::testing
