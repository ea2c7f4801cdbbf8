// The kinds of the status line that the caption bar shows after a check, an activation or a
// refused command. Each kind has its text in the table ("syntaxerror_<kind>", for the
// WYSIWYG kinds "statustext_<kind>") and picks the caption bar's icon; some callers show a
// text of their own with a kind (the runtime's problems as errors with kind 1).
#pragma once

#include <QString>

namespace tovix::language {

enum class StatusKind : int {
    SyntaxCorrect = 0,
    KeywordNotFound = 1, // also: a problem with the runtime, shown as an error
    OptionNotFound = 2,
    QuoteOrBracketMissing = 3,
    EndifWithoutIf = 4,
    ActivatedWithErrors = 5, // with the button that shows the error list
    ActivatedCorrect = 6,
    NoScriptOpen = 10,
    FileCreated = 11,
    WysiwygMode = 12, // the WYSIWYG edit mode was switched
    RefusedInWysiwyg = 13,
    Cancelled = 14,
    WysiwygLineReplaced = 31,
    WysiwygTextAppended = 32,
    WysiwygLineInserted = 33,
    WysiwygLineRemoved = 34,
    ErrorsFound = 99, // with the button that shows the error list
};

// The number written in status keys and messages.
constexpr int statusNumber(StatusKind kind)
{
    return static_cast<int>(kind);
}

// Key of the kind's text in the table.
inline QString statusTextKey(StatusKind kind)
{
    const int n = statusNumber(kind);
    return (n >= statusNumber(StatusKind::WysiwygLineReplaced) &&
                    n <= statusNumber(StatusKind::WysiwygLineRemoved)
                ? QStringLiteral("statustext_%1")
                : QStringLiteral("syntaxerror_%1"))
        .arg(n);
}

} // namespace tovix::language
