// The runtime simulator's standard output as lines, handed from the thread that reads it to
// the test's thread, and what a test looks for in it: the "ready" line, a command's answer,
// an event. Plain C++, shared by both forms of SimProcess (POSIX and Windows).
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace tovix::testing {

// The simulator's answer to one command.
struct SimAnswer
{
    bool answered = false; // false: no answer in time, or the simulator ended
    bool ok = false;       // "ok" rather than "error"
    std::string rest;      // what follows "ok WORD " / "error WORD ": results or reason
};

class SimOutputLines
{
public:
    // Bytes as read from the simulator. Each complete line is kept without its "\n" (and a
    // "\r" before it). True when at least one line was completed.
    bool Append(const char *data, std::size_t size);
    void Close(); // the output ended: nothing more comes
    bool Closed() const;

    // Each Take looks through the lines kept so far and removes what it takes.
    // The "ready" line and everything before it.
    bool TakeReady();
    // The first "ok WORD ..." or "error WORD ..." line of the command word.
    bool TakeAnswer(const std::string &word, SimAnswer &answer);
    // The first "event ..." line that contains the text; event gets it without "event ".
    bool TakeEvent(const std::string &contains, std::string &event);

private:
    mutable std::mutex m_mutex;
    std::deque<std::string> m_lines;
    std::string m_pending; // an incomplete last line
    bool m_closed = false;
};

} // namespace tovix::testing
