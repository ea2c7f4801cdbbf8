// Resolution of the files that script lines refer to, answered by the running runtime.
//
// The runtime resolves names of its SAP and web repositories to local files (request 10),
// older runtimes resolve local names too (request 9), and the block publishes its script
// directories. Without a live runtime nothing is sent and every question is unanswered, so
// names resolve against the active script's folder.
#pragma once

#include "language/ReferencedFile.h"

#include <functional>

namespace tovix::hostlink {
class HostLink;
}

namespace tovix::shell {

class LinkReferencedFiles final : public language::ReferencedFileRuntime
{
public:
    explicit LinkReferencedFiles(std::function<hostlink::HostLink &()> link);

    bool ResolvesNames() override;
    std::optional<QString> ResolveName(const QString &name, int requestKind) override;
    std::optional<language::RuntimeScriptDirectories> ScriptDirectories() override;

private:
    std::function<hostlink::HostLink &()> m_link;
};

} // namespace tovix::shell
