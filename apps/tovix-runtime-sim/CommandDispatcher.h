// The simulator's command protocol on standard input and output.
//
// One UTF-8 command per line: a command word, then arguments separated by blanks; an
// argument that holds blanks or tabs (or is empty) is written as a JSON string. Every
// command, once its last message exchange has finished, prints exactly one line:
//   ok WORD [RESULT...]      or      error WORD REASON
// with text results written as JSON strings. Lines the simulator prints unprompted begin
// with "event". The features register their commands here, one file each.
//
// Threads: a reader thread takes the lines from standard input and hands them to the
// thread that owns the simulator's windows through a window of its own, so commands run
// between the messages that thread answers (headless: the platform's message loop;
// windowed: the Qt loop through the message pump). Output is written by that thread only.
#pragma once

#include "platform/WindowMessaging.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovix::runtimesim {

struct CommandReply
{
    bool ok = true;
    std::vector<std::string> results; // ok: the results, already formatted; error: reason
    static CommandReply Ok(std::vector<std::string> results = {}) { return {true, results}; }
    static CommandReply Error(std::string reason) { return {false, {std::move(reason)}}; }
};

using CommandHandler = std::function<CommandReply(const std::vector<std::string> &args)>;

// Splits a command line into words; a word starting with '"' is a JSON string. Nothing on
// a malformed line (an unterminated or invalid string).
std::optional<std::vector<std::string>> SplitCommandLine(const std::string &line);
// A text result or event field: a JSON string.
std::string QuoteText(const std::string &utf8);
// A number argument; nothing when the word is not a whole decimal number.
std::optional<long long> NumberArgument(const std::string &word);

class CommandDispatcher
{
public:
    CommandDispatcher();
    ~CommandDispatcher();
    CommandDispatcher(const CommandDispatcher &) = delete;
    CommandDispatcher &operator=(const CommandDispatcher &) = delete;

    // minArgs..maxArgs arguments; a call with another count answers "error WORD usage".
    void Add(const std::string &word, std::size_t minArgs, std::size_t maxArgs,
             CommandHandler handler);

    // Runs one line and returns the line to print (no line end).
    std::string Run(const std::string &line);

    // Starts reading standard input; must be called on the thread that runs the commands.
    bool StartReading(std::string &error);
    // Prints one line (and flushes): the answers, "ready" and events.
    static void Print(const std::string &line);
    static void Event(const std::string &text) { Print("event " + text); }

private:
    struct Command
    {
        std::size_t minArgs = 0, maxArgs = 0;
        CommandHandler handler;
    };
    platform::LResult OnWake();

    // Lines read but not yet run; shared with the reader thread, which may outlive us.
    struct Inbox
    {
        std::mutex mutex;
        std::deque<std::string> lines;
    };

    std::map<std::string, Command> m_commands;
    platform::WindowHandle m_window = 0;
    std::shared_ptr<Inbox> m_inbox = std::make_shared<Inbox>();
};

} // namespace tovix::runtimesim
