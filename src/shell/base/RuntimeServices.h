// What the running runtime knows, as the editor's features ask it: whether its SAP system is
// non-Unicode (save policy 4), call descriptions, the names it resolves for referenced files
// and the screen lists of the context menus. The runtime link answers them; without a
// runtime each answers "nothing" (the language services' "no runtime" implementations).
// The application builds one set and hands it to the features that ask.
#pragma once

#include <optional>

namespace tovix::language {
class CallDescriber;
class ReferencedFileRuntime;
class ScreenListSource;
} // namespace tovix::language

namespace tovix::shell {

// The runtime's facts that a document's save needs.
class RuntimeFacts
{
public:
    virtual ~RuntimeFacts() = default;
    // Whether the running runtime's SAP system is non-Unicode; nullopt without a runtime.
    virtual std::optional<bool> systemIsNonUnicode() = 0;
};

struct RuntimeServices
{
    RuntimeFacts &facts;
    language::CallDescriber &calls;
    language::ReferencedFileRuntime &referencedFiles;
    language::ScreenListSource &screenLists;
};

} // namespace tovix::shell
