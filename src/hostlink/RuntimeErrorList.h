// The syntax errors the runtime reported, in the order they arrived.
//
// The runtime reports errors one at a time (query 14 of its syntax-check messages); the
// list keeps at most kMaxEntries of them and refuses the rest until it is cleared (by an
// activation or the editor's own check). Runs accumulate: reporting never clears. The
// path last reported (not empty) is remembered for the finish step. Views drop entries of
// their script as lines are edited and when they close. Paths compare exactly here: they
// are the runtime's texts, kept as received.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovix::hostlink {

struct RuntimeError
{
    std::u16string path;
    std::u16string message;
    std::u16string shortText;
    std::int32_t line = 0; // 1-based as the runtime reports it (may be out of range)
};

class RuntimeErrorList
{
public:
    static constexpr std::size_t kMaxEntries = 1000;

    // False (nothing added, last path unchanged) while the list is full.
    bool Add(RuntimeError entry);
    void Clear();
    // Drops the entries of path from line1 on.
    void DropFromLine(const std::u16string &path, std::int32_t line1);
    void DropPath(const std::u16string &path) { DropFromLine(path, INT32_MIN); }
    // Drops the entries for which drop(entry) is true.
    template <class Predicate> void DropIf(Predicate drop) { std::erase_if(m_entries, drop); }

    const std::vector<RuntimeError> &entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    const std::u16string &lastPath() const { return m_lastPath; }

private:
    std::vector<RuntimeError> m_entries;
    std::u16string m_lastPath;
};

} // namespace tovix::hostlink
