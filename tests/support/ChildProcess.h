// A program started by a test as a child process: raw argument bytes, extra environment
// variables and a working folder; its standard input written and its standard output read
// line by line by the test, every wait bounded by a deadline. Plain C++ and POSIX.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tovix::testing {

class ChildProcess
{
public:
    // env adds to (or replaces in) this process's environment; an empty cwd keeps ours.
    ChildProcess(const std::string &program, std::vector<std::string> args,
                 const std::map<std::string, std::string> &env = {}, const std::string &cwd = {});
    ~ChildProcess(); // a child still running is killed
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    void signal(int number);
    // Writes line and a line break to the child's standard input; false when it cannot.
    bool send(const std::string &line);
    // The next line of output, or "<timeout>" / "<eof>".
    std::string line(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The rest of the output up to its end (or the time).
    std::string rest(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Exit code, 128 + the signal when a signal ended it, -1 when it did not end in time.
    int exitCode(std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    bool readMore(std::chrono::steady_clock::time_point deadline);

    int m_pid = -1;
    int m_out = -1;
    int m_in = -1;
    bool m_reaped = false;
    int m_exitCode = -1;
    std::string m_buffer;
};

} // namespace tovix::testing
