// Where the editor's features find the services the runtime link answers: call
// descriptions, path resolution of referenced files and the screen lists of the context
// menus.
//
// The application installs the link's implementations at start-up (EditorLink does it);
// until then, and after they are removed, each getter answers with the "no runtime"
// implementation of the language services, so a feature never has to test for null.
#pragma once

namespace tovix::language {
class CallDescriber;
class ReferencedFileRuntime;
class ScreenListSource;
} // namespace tovix::language

namespace tovix::shell {

class LinkServices
{
public:
    static language::CallDescriber &callDescriber();
    static language::ReferencedFileRuntime &referencedFiles();
    static language::ScreenListSource &screenLists();

    // Not owned; null puts back the "no runtime" answer.
    static void install(language::CallDescriber *calls, language::ReferencedFileRuntime *files,
                        language::ScreenListSource *screens);
    static void uninstall() { install(nullptr, nullptr, nullptr); }
};

} // namespace tovix::shell
