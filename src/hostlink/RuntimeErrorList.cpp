/*
 * Keeps reported errors in arrival order up to kMaxEntries and removes them by path and starting
 * line.
 */
#include "hostlink/RuntimeErrorList.h"

#include <algorithm>

namespace tovix::hostlink {

bool RuntimeErrorList::Add(RuntimeError entry)
{
    if (m_entries.size() >= kMaxEntries)
        return false;
    if (!entry.path.empty())
        m_lastPath = entry.path;
    m_entries.push_back(std::move(entry));
    return true;
}

void RuntimeErrorList::Clear()
{
    m_entries.clear();
}

void RuntimeErrorList::DropFromLine(const std::u16string &path, std::int32_t line1)
{
    // Only exact path matches at or after line1 go; survivors keep their order.
    std::erase_if(m_entries,
                  [&](const RuntimeError &e) { return e.line >= line1 && e.path == path; });
}

} // namespace tovix::hostlink
