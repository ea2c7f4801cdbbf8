// A window that takes the list-box messages the runtime sends to a trace view.
//
// The runtime appends its trace lines from its own process by sending "add string" with the
// line, clears with "reset content" and asks for the count. A ListSink answers these on the
// thread that created it and reports every change to a callback, which hands the lines to
// a widget. The number of lines is bounded; beyond it an added line is refused with the
// list box's "out of space" answer. On Windows the sink is a real (hidden) list box.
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
    static constexpr LResult kErrorSpace = -2;

    explicit ListSink(std::string_view title = {},
                      std::function<void(const ListSinkChange &)> onChange = {});
    ~ListSink();
    ListSink(const ListSink &) = delete;
    ListSink &operator=(const ListSink &) = delete;

    WindowHandle handle() const { return m_handle; }
    // Read on the owner thread only.
    const std::vector<std::u16string> &lines() const { return m_lines; }

private:
    friend struct ListSinkNative; // the Windows backend's list-box procedure
    LResult Handle(const WindowMessage &message);

    std::function<void(const ListSinkChange &)> m_onChange;
    std::vector<std::u16string> m_lines;
    WindowHandle m_handle = 0;
};

} // namespace tovix::platform
