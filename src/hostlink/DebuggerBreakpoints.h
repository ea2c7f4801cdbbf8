// The breakpoints of one script view: entries (script path, line, active flag), one per
// physical line of a statement that is continued over several lines.
//
// Toggling works on the whole statement around a line: its lines are collected (the line,
// the lines after it while the line before each is continued, the lines before it while
// each of them is continued); an entry on one of them flips its active flag, and inactive
// entries elsewhere are dropped on the way; when none of the lines had an entry, an active
// entry is added for each of them.
//
// Lines count from 1. Plain C++: no Qt.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tovix::hostlink {

struct BreakpointEntry
{
    std::u16string path;
    int line = 0; // 1-based
    bool active = true;
    bool operator==(const BreakpointEntry &) const = default;
};

class BreakpointList
{
public:
    // isContinued(line): whether that line (1-based) continues on the next one.
    using ContinuedLine = std::function<bool(int line)>;

    // The statement's lines around `line`, in ascending order; lines past lineCount are
    // not collected.
    static std::vector<int> StatementLines(int line, int lineCount,
                                           const ContinuedLine &isContinued);

    void Toggle(const std::u16string &path, int line, int lineCount,
                const ContinuedLine &isContinued);
    void Clear() { m_entries.clear(); }
    // The entries' lines as the script's marks now stand (one line per entry, in the order
    // of Entries(); 0 keeps the entry's line). Entries that end up on one line become one:
    // the first, active when any of them was.
    void Relocate(const std::vector<int> &lines);

    bool HasActive(int line) const;
    const std::vector<BreakpointEntry> &Entries() const { return m_entries; }

private:
    std::vector<BreakpointEntry> m_entries;
};

} // namespace tovix::hostlink
