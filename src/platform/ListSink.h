// A window that takes the list-box messages the runtime sends to a trace view.
//
// The runtime appends its trace lines from its own process by sending "add string" with the
// line, clears with "reset content" and asks for the count. A ListSink answers these on the
// thread that created it and reports every change to a callback, which hands the lines to
// a widget. The number of lines and the bytes they hold (two per UTF-16 code unit) are
// bounded; beyond either an added line is refused with the list box's "out of space"
// answer. A line itself may be up to platform::kMaxListLineText code units long and is kept
// whole. On Windows the sink is a real (hidden) list box.
#pragma once

#include "platform/WindowMessaging.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::platform {

struct ListSinkChange
{
    enum class Kind { Added, Reset } kind = Kind::Added;
    std::u16string_view text; // the added line (valid during the call only)
};

class ListSink
{
public:
    static constexpr std::size_t kMaxLines = 1000000;
    static constexpr std::size_t kDefaultMaxBytes = 64u << 20;
    static constexpr LResult kErrorSpace = -2;

    explicit ListSink(std::string_view title = {},
                      std::function<void(const ListSinkChange &)> onChange = {});
    ~ListSink();
    ListSink(const ListSink &) = delete;
    ListSink &operator=(const ListSink &) = delete;

    WindowHandle handle() const { return m_handle; }
    // Read on the owner thread only.
    const std::vector<std::u16string> &lines() const { return m_lines; }
    // The bytes the lines may hold in all (owner thread); lines already held stay.
    void SetMaxBytes(std::size_t bytes) { m_maxBytes = bytes; }
    std::size_t bytes() const { return m_bytes; }

private:
    friend struct ListSinkNative; // the Windows backend's list-box procedure
    LResult Handle(const WindowMessage &message);

    std::function<void(const ListSinkChange &)> m_onChange;
    std::vector<std::u16string> m_lines;
    std::size_t m_bytes = 0; // 2 per code unit of the lines held
    std::size_t m_maxBytes = kDefaultMaxBytes;
    WindowHandle m_handle = 0;
};

} // namespace tovix::platform
