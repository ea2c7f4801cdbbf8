/*
 * Builds the caption-bar text from the kind's localized key; a number of 3 appends " 3", and -1
 * appends nothing.
 */
#include "shell/base/StatusSink.h"

#include "core/UiText.h"

namespace tovix::shell {

void ReportSyntaxStatus(StatusSink &sink, StatusKind kind, int number)
{
    QString text = core::UiText(language::statusTextKey(kind));
    if (number >= 0)
        text += u' ' + QString::number(number);
    sink.ShowSyntaxMessage(text, kind);
}

} // namespace tovix::shell
