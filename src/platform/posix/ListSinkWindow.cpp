// A list sink as a window of the link: the list-box messages come as link messages.
#include "platform/ListSink.h"

namespace tovix::platform {

ListSink::ListSink(std::string_view title, std::function<void(const ListSinkChange &)> onChange)
    : m_onChange(std::move(onChange))
{
    m_handle =
        CreateMessageWindow("ListBox", title, [this](const WindowMessage &m) { return Handle(m); });
}

ListSink::~ListSink()
{
    if (m_handle)
        DestroyMessageWindow(m_handle);
}

} // namespace tovix::platform
