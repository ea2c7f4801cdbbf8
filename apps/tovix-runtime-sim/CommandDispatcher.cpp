/*
 * Implements the line protocol. Run splits a line with SplitCommandLine, looks up the first word
 * among the commands registered with Add, checks the argument count, calls the handler and formats
 * one reply line. StartReading creates a message window on the calling thread and starts a
 * detached reader thread. That thread queues each standard-input line in the shared inbox and
 * posts kLinesWaiting to the window. OnWake runs on the window's thread, drains the inbox and
 * prints each reply, so handlers and output stay on that thread.
 */
#include "CommandDispatcher.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <thread>

namespace tovix::runtimesim {
namespace {

// The message the reader thread posts after queuing a line; the window callback answers no other.
constexpr std::uint32_t kLinesWaiting = 0x0400 + 77; // private to the simulator's window

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::optional<std::vector<std::string>> SplitCommandLine(const std::string &line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (isBlank(line[i]) || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] != '"') {
            const std::size_t start = i;
            while (i < line.size() && !isBlank(line[i]) && line[i] != '\r')
                ++i;
            words.push_back(line.substr(start, i - start));
            continue;
        }
        // A JSON string: find its closing quote (a backslash escapes the next character).
        std::size_t end = i + 1;
        // Skips a backslash together with the character after it, so an escaped quote does not end
        // the string. A backslash as the last character runs past the end, and the line counts as
        // malformed.
        while (end < line.size() && line[end] != '"')
            end += line[end] == '\\' ? 2 : 1;
        if (end >= line.size())
            return std::nullopt;
        // The quoted span, quotes included, goes to the JSON parser. Escapes such as \n are
        // decoded, and an invalid escape makes the line malformed.
        const auto parsed =
            nlohmann::json::parse(line.substr(i, end + 1 - i), nullptr, /*exceptions=*/false);
        if (!parsed.is_string())
            return std::nullopt;
        words.push_back(parsed.get<std::string>());
        i = end + 1;
    }
    return words;
}

std::string QuoteText(const std::string &utf8)
{
    // Compact output with non-ASCII characters kept as UTF-8. Invalid UTF-8 bytes become U+FFFD
    // instead of throwing.
    return nlohmann::json(utf8).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<long long> NumberArgument(const std::string &word)
{
    if (word.empty())
        return std::nullopt;
    std::size_t used = 0;
    try {
        // Base 10, and every character must be used: "-12" gives -12, while "12x" and out-of-range
        // values give nothing.
        const long long value = std::stoll(word, &used, 10);
        if (used == word.size())
            return value;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

CommandDispatcher::CommandDispatcher() = default;

CommandDispatcher::~CommandDispatcher()
{
    if (m_window)
        platform::DestroyMessageWindow(m_window);
}

void CommandDispatcher::Add(const std::string &word, std::size_t minArgs, std::size_t maxArgs,
                            CommandHandler handler)
{
    // A second Add with the same word replaces the first.
    m_commands[word] = {minArgs, maxArgs, std::move(handler)};
}

std::string CommandDispatcher::Run(const std::string &line)
{
    const auto words = SplitCommandLine(line);
    if (!words) {
        // A line that cannot be split is named by its raw first blank-separated chunk, quotes and
        // all.
        const std::size_t end = line.find_first_of(" \t\r");
        return "error " + line.substr(0, end) + " malformed-line";
    }
    if (words->empty())
        return "error \"\" empty-line";
    const std::string &word = (*words)[0];
    const auto it = m_commands.find(word);
    if (it == m_commands.end())
        return "error " + word + " unknown-command";
    const std::vector<std::string> args(words->begin() + 1, words->end());
    if (args.size() < it->second.minArgs || args.size() > it->second.maxArgs)
        return "error " + word + " usage";
    CommandReply reply;
    try {
        // A handler's exception becomes an ordinary error reply: a throw of "boom" prints error
        // WORD failed "boom".
        reply = it->second.handler(args);
    } catch (const std::exception &e) {
        reply = CommandReply::Error("failed " + QuoteText(e.what()));
    }
    std::string out = (reply.ok ? "ok " : "error ") + word;
    for (const auto &r : reply.results)
        out += " " + r;
    return out;
}

void CommandDispatcher::Print(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool CommandDispatcher::StartReading(std::string &error)
{
    m_window = platform::CreateMessageWindow("TovixSimCommands", "",
                                             [this](const platform::WindowMessage &m) {
                                                 return m.message == kLinesWaiting ? OnWake() : 0;
                                             });
    if (!m_window) {
        error = "cannot create the command window: " + platform::MessagingError();
        return false;
    }
    const platform::WindowHandle window = m_window;
    // Detached: it may sit in a read of standard input when the simulator ends.
    std::thread([inbox = m_inbox, window] {
        std::string line;
        while (std::getline(std::cin, line)) {
            {
                std::lock_guard<std::mutex> lock(inbox->mutex);
                inbox->lines.push_back(line);
            }
            platform::Post(window, kLinesWaiting, 0, 0);
        }
    }).detach();
    return true;
}

platform::LResult CommandDispatcher::OnWake()
{
    // Drains every queued line on each wake, so several lines read before one wake all run. The
    // lock is released before Run, so the reader can keep queuing while a command runs.
    for (;;) {
        std::string line;
        {
            std::lock_guard<std::mutex> lock(m_inbox->mutex);
            if (m_inbox->lines.empty())
                return 0;
            line = std::move(m_inbox->lines.front());
            m_inbox->lines.pop_front();
        }
        Print(Run(line));
    }
}

} // namespace tovix::runtimesim
