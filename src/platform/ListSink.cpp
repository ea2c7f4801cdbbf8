/*
 * Answers the list-box messages that add, clear and count trace lines, keeping the lines and their
 * byte total and reporting each change to the callback.
 */
#include "platform/ListSink.h"

namespace tovix::platform {

LResult ListSink::Handle(const WindowMessage &message)
{
    switch (message.message) {
    case kLbAddString:
        // A line is refused once a million lines are held or when its two bytes per code unit
        // would pass m_maxBytes; nothing changes then.
        if (m_lines.size() >= kMaxLines || m_bytes + 2 * message.text.size() > m_maxBytes)
            return kErrorSpace;
        m_lines.push_back(message.text);
        m_bytes += 2 * message.text.size();
        if (m_onChange)
            m_onChange({ListSinkChange::Kind::Added, message.text});
        // The new line's index is returned, as a list box answers an added string.
        return static_cast<LResult>(m_lines.size() - 1);
    case kLbResetContent:
        m_lines.clear();
        m_bytes = 0;
        if (m_onChange)
            m_onChange({ListSinkChange::Kind::Reset, {}});
        return 0;
    case kLbGetCount:
        return static_cast<LResult>(m_lines.size());
    default:
        return 0;
    }
}

} // namespace tovix::platform
