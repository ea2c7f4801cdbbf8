// What the editing aids share besides the window's feature context: the edit modes that
// other features own (the WYSIWYG edit mode and the debugger), what the runtime knows
// (screen lists, call descriptions, the names the runtime resolves for referenced files)
// and how an address is opened in the default browser.
//
// The application hands in the window's edit modes and runtime services; tests may point
// the runtime's providers at their own.
#pragma once

#include "language/CallDescriber.h"
#include "language/ContextMenuModel.h"
#include "language/ReferencedFile.h"

#include <QUrl>

#include <functional>

namespace tovix::shell {

class EditModes;
class StatusSink;
struct RuntimeServices;

struct AidContext
{
    AidContext(const EditModes &modes, const RuntimeServices &runtime);

    const EditModes &modes;
    // Opens an address in the default browser; false when no browser could be started.
    // Default: QDesktopServices::openUrl.
    std::function<bool(const QUrl &)> openUrl;

    // Not owned.
    language::ScreenListSource *screenLists = nullptr;
    language::CallDescriber *callDescriber = nullptr;
    language::ReferencedFileRuntime *referencedFiles = nullptr;

    language::ScreenListSource &screens() const { return *screenLists; }
    language::CallDescriber &describer() const { return *callDescriber; }
    language::ReferencedFileRuntime &runtime() const { return *referencedFiles; }

    // In the WYSIWYG edit mode an editing aid reports status 13 and does nothing: true then.
    bool refusedInWysiwyg(StatusSink &status) const;
};

} // namespace tovix::shell
