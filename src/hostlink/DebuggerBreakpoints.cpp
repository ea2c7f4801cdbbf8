/*
 * Keeps one script view's breakpoints as a flat list of entries, one per physical line. Toggle and
 * StatementLines work on whole statements that continue over several lines. Relocate moves the
 * entries to where the view's marks now stand and merges entries that land on the same path and
 * line. HasActive answers the stop check for a single line.
 */
#include "hostlink/DebuggerBreakpoints.h"

#include <algorithm>

namespace tovix::hostlink {

std::vector<int> BreakpointList::StatementLines(int line, int lineCount,
                                                const ContinuedLine &isContinued)
{
    std::vector<int> lines;
    if (line < 1 || line > lineCount)
        return lines;
    int first = line;
    while (first > 1 && isContinued(first - 1))
        --first;
    int last = line;
    while (last < lineCount && isContinued(last))
        ++last;
    for (int l = first; l <= last; ++l)
        lines.push_back(l);
    return lines;
}

void BreakpointList::Toggle(const std::u16string &path, int line, int lineCount,
                            const ContinuedLine &isContinued)
{
    const std::vector<int> lines = StatementLines(line, lineCount, isContinued);
    bool found = false;
    for (int l : lines) {
        // Entries match by line alone; their path is not compared here.
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->line == l) {
                it->active = !it->active;
                found = true;
                ++it;
            } else if (!it->active) {
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Only when no line of the statement had an entry does each line get a new active entry.
    if (!found) {
        for (int l : lines)
            m_entries.push_back({path, l, true});
    }
}

void BreakpointList::Relocate(const std::vector<int> &lines)
{
    std::vector<BreakpointEntry> kept;
    kept.reserve(m_entries.size());
    // Entry i takes lines[i] when it is positive; entries beyond the vector's size keep their
    // line.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        BreakpointEntry entry = m_entries[i];
        if (i < lines.size() && lines[i] > 0)
            entry.line = lines[i];
        const auto same = std::find_if(kept.begin(), kept.end(), [&](const BreakpointEntry &k) {
            return k.line == entry.line && k.path == entry.path;
        });
        // The first entry on a path and line survives, keeping its path and position in the list;
        // a later duplicate only adds its active flag.
        if (same == kept.end())
            kept.push_back(entry);
        else
            same->active = same->active || entry.active;
    }
    m_entries = std::move(kept);
}

bool BreakpointList::HasActive(int line) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [line](const BreakpointEntry &e) { return e.active && e.line == line; });
}

} // namespace tovix::hostlink
