// The language services' call descriptions, answered by the running runtime.
//
// A CallVB / CallVBasync target is described by the runtime through the link's text query.
// Without a live runtime the answer is "unknown" (result code -1, no names) and nothing is
// sent.
#pragma once

#include "hostlink/HostLink.h"
#include "language/CallDescriber.h"

namespace tovix::hostlink {

class HostLinkCallDescriber final : public language::CallDescriber
{
public:
    explicit HostLinkCallDescriber(HostLink &link) : m_link(link) {}
    language::CallDescription DescribeCall(const QString &callText) override;

private:
    HostLink &m_link;
};

} // namespace tovix::hostlink
