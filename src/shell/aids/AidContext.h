// What the editing aids share besides the window's feature context: the modes that other
// features own (the WYSIWYG edit mode and the debugger, both off until those features set
// them), what the runtime knows (screen lists, call descriptions, the names the runtime
// resolves for referenced files) and how an address is opened in the default browser.
//
// The runtime's providers default to those the runtime link installed (LinkServices), which
// answer "nothing" without a runtime; tests set their own.
#pragma once

#include "language/CallDescriber.h"
#include "language/ContextMenuModel.h"
#include "language/ReferencedFile.h"

#include <QUrl>

#include <functional>

namespace tovix::shell {

class StatusSink;

struct AidContext
{
    std::function<bool()> wysiwygMode = [] { return false; };
    std::function<bool()> debugMode = [] { return false; };
    // The debugger's watch of a variable (kind and name) chosen in the debugger menu.
    std::function<void(const QString &kind, const QString &name)> addWatch;
    // Opens an address in the default browser; false when no browser could be started.
    // Default: QDesktopServices::openUrl.
    std::function<bool(const QUrl &)> openUrl;

    // Not owned; null means the runtime link's.
    language::ScreenListSource *screenLists = nullptr;
    language::CallDescriber *callDescriber = nullptr;
    language::ReferencedFileRuntime *referencedFiles = nullptr;

    AidContext();
    language::ScreenListSource &screens() const;
    language::CallDescriber &describer() const;
    language::ReferencedFileRuntime &runtime() const;

    // In the WYSIWYG edit mode an editing aid reports status 13 and does nothing: true then.
    bool refusedInWysiwyg(StatusSink &status) const;
};

} // namespace tovix::shell
