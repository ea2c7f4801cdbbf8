/*
 * Holds one process-wide set of three service pointers, which install replaces together. Each
 * getter hands its service out by reference and falls back to a function-local null implementation
 * when its pointer is null.
 */
#include "shell/link/LinkServices.h"

#include "language/CallDescriber.h"
#include "language/ContextMenuModel.h"
#include "language/ReferencedFile.h"

namespace tovix::shell {
namespace {

struct Installed
{
    language::CallDescriber *calls = nullptr;
    language::ReferencedFileRuntime *files = nullptr;
    language::ScreenListSource *screens = nullptr;
};

Installed &installed()
{
    // A function-local static, so it is built on first use and its pointers start null.
    static Installed services;
    return services;
}

} // namespace

language::CallDescriber &LinkServices::callDescriber()
{
    static language::NullCallDescriber none;
    return installed().calls ? *installed().calls : none;
}

language::ReferencedFileRuntime &LinkServices::referencedFiles()
{
    static language::NullReferencedFileRuntime none;
    return installed().files ? *installed().files : none;
}

language::ScreenListSource &LinkServices::screenLists()
{
    static language::NullScreenListSource none;
    return installed().screens ? *installed().screens : none;
}

void LinkServices::install(language::CallDescriber *calls, language::ReferencedFileRuntime *files,
                           language::ScreenListSource *screens)
{
    // All three are replaced at once, so passing null for one puts back its fallback even if it
    // was installed before.
    installed() = {calls, files, screens};
}

} // namespace tovix::shell
