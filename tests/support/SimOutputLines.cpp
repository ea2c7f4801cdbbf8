/*
 * A mutex-guarded line store between two threads: the reader thread calls Append and Close, and
 * the test thread polls Closed and the Take methods. Append splits incoming bytes into complete
 * lines and keeps a trailing partial line for the next call. TakeAnswer and TakeEvent remove only
 * the line they match. TakeReady also drops every line before "ready".
 */
#include "support/SimOutputLines.h"

namespace tovix::testing {

bool SimOutputLines::Append(const char *data, std::size_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.append(data, size);
    bool any = false;
    std::size_t end;
    // One chunk may complete several lines or none: "ok a\r\nok b\npar" stores "ok a" and "ok b"
    // and keeps "par" pending.
    while ((end = m_pending.find('\n')) != std::string::npos) {
        std::string line = m_pending.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_lines.push_back(std::move(line));
        m_pending.erase(0, end + 1);
        any = true;
    }
    return any;
}

void SimOutputLines::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
}

bool SimOutputLines::Closed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

bool SimOutputLines::TakeReady()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_lines.begin(); it != m_lines.end(); ++it)
        if (*it == "ready") {
            // Lines before "ready" go with it, so later Takes only see output after it.
            m_lines.erase(m_lines.begin(), it + 1);
            return true;
        }
    return false;
}

bool SimOutputLines::TakeAnswer(const std::string &word, SimAnswer &answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_lines.begin(); it != m_lines.end(); ++it) {
        for (const char *kind : {"ok ", "error "}) {
            const std::string head = kind + word;
            // A line matches only when WORD is followed by a space or ends the line. For word
            // "get", "ok get x" and "ok get" match, but "ok getter" does not.
            if (it->rfind(head, 0) != 0 || (it->size() > head.size() && (*it)[head.size()] != ' '))
                continue;
            answer.answered = true;
            answer.ok = kind[0] == 'o';
            // rest is the text after the separating space; a bare "ok get" gives an empty rest.
            answer.rest = it->size() > head.size() ? it->substr(head.size() + 1) : "";
            m_lines.erase(it);
            return true;
        }
    }
    return false;
}

bool SimOutputLines::TakeEvent(const std::string &contains, std::string &event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_lines.begin(); it != m_lines.end(); ++it)
        if (it->rfind("event ", 0) == 0 && it->find(contains, 6) != std::string::npos) {
            event = it->substr(6);
            m_lines.erase(it);
            return true;
        }
    return false;
}

} // namespace tovix::testing
