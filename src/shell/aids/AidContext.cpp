/*
 * Builds the context the editing aids share from the window's edit modes and runtime services, and
 * gives every aid one check for the WYSIWYG edit mode before it acts.
 */
#include "shell/aids/AidContext.h"

#include "shell/base/EditModes.h"
#include "shell/base/RuntimeServices.h"
#include "shell/base/StatusSink.h"
#include "shell/check/DialogSyntaxcheck.h" // completes SyntaxCheckCommand.h
#include "shell/check/SyntaxCheckCommand.h"

#include <QDesktopServices>

namespace tovix::shell {

// The three provider pointers point into the runtime services, so those services must outlive this
// context; openUrl starts as the desktop browser call and may be replaced later.
AidContext::AidContext(const EditModes &modes, const RuntimeServices &runtime)
    : modes(modes), openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); }),
      screenLists(&runtime.screenLists), callDescriber(&runtime.calls),
      referencedFiles(&runtime.referencedFiles)
{}

// The refusal is reported before true is returned, so a caller only has to return.
bool AidContext::refusedInWysiwyg(StatusSink &status) const
{
    if (!modes.wysiwyg())
        return false;
    ReportSyntaxStatus(status, StatusKind::RefusedInWysiwyg);
    return true;
}

} // namespace tovix::shell
