/*
 * Turns a call text into a CallDescription by asking the runtime through HostLink::QueryText and
 * copying its result code, message and answer fields as QString values.
 */
#include "hostlink/HostLinkCallDescriber.h"

namespace tovix::hostlink {

language::CallDescription HostLinkCallDescriber::DescribeCall(const QString &callText)
{
    const TextAnswer answer = m_link.QueryText(callText.toStdU16String());
    language::CallDescription d;
    d.result = answer.result;
    d.message = QString::fromStdU16String(answer.message);
    for (const auto &field : answer.fields)
        d.parameters << QString::fromStdU16String(field);
    return d;
}

} // namespace tovix::hostlink
