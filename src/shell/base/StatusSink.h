// Where a feature reports to the user without knowing the main window: the caption bar's
// message by status kind (mirrored in the status bar while the caption bar is hidden) and
// the status bar's left pane. The main window implements it; tests may use their own.
#pragma once

#include <QString>

namespace tovix::shell {

class StatusSink
{
public:
    virtual ~StatusSink() = default;

    // The caption bar's message with its status code (the code picks the colour).
    virtual void ShowSyntaxMessage(const QString &text, int code) = 0;
    // Removes the remembered message (the first edit after a check does this).
    virtual void ClearSyntaxMessage() = 0;
    // A transient text in the status bar's left pane.
    virtual void showStatusText(const QString &text) = 0;
};

} // namespace tovix::shell
