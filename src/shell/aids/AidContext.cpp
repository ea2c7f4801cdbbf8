#include "shell/aids/AidContext.h"

#include "shell/base/StatusSink.h"
#include "shell/check/DialogSyntaxcheck.h" // completes SyntaxCheckCommand.h
#include "shell/check/SyntaxCheckCommand.h"
#include "shell/link/LinkServices.h"

#include <QDesktopServices>

namespace tovix::shell {

AidContext::AidContext() : openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{}

language::ScreenListSource &AidContext::screens() const
{
    return screenLists ? *screenLists : LinkServices::screenLists();
}

language::CallDescriber &AidContext::describer() const
{
    return callDescriber ? *callDescriber : LinkServices::callDescriber();
}

language::ReferencedFileRuntime &AidContext::runtime() const
{
    return referencedFiles ? *referencedFiles : LinkServices::referencedFiles();
}

bool AidContext::refusedInWysiwyg(StatusSink &status) const
{
    if (!wysiwygMode())
        return false;
    ReportSyntaxStatus(status, StatusKind::RefusedInWysiwyg);
    return true;
}

} // namespace tovix::shell
