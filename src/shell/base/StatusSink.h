// Where a feature reports to the user without knowing the main window: the caption bar's
// message by status kind (mirrored in the status bar while the caption bar is hidden) and
// the status bar's left pane. The main window implements it; tests may use their own.
#pragma once

#include "language/StatusKind.h"

#include <QString>

namespace tovix::shell {

using StatusKind = language::StatusKind;

class StatusSink
{
public:
    virtual ~StatusSink() = default;

    // The caption bar's message with its status kind (the kind picks the icon and the
    // button).
    virtual void ShowSyntaxMessage(const QString &text, StatusKind kind) = 0;
    // Removes the remembered message (the first edit after a check does this).
    virtual void ClearSyntaxMessage() = 0;
    // The message shown now; empty when there is none.
    virtual QString SyntaxMessage() const = 0;
    // A transient text in the status bar's left pane.
    virtual void showStatusText(const QString &text) = 0;
};

// The localized text of the kind, followed by a blank and number when one is given (>= 0),
// in the caption bar.
void ReportSyntaxStatus(StatusSink &sink, StatusKind kind, int number = -1);

} // namespace tovix::shell
