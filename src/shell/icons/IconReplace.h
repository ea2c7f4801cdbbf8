// Putting a chosen icon into the statement under the caret (the picker's double-click and
// "Replace Icon"): `Pushbutton`, `Text` and `Comment` statements take the icon into their
// icon slot; any other statement does not, and the caller inserts the bare code instead.
//
// The rule works on the statement's first line (continued lines are not searched), with the
// keyword's lower-case spelling:
//   - an "@" after the keyword: the two characters after the first such "@" become the code;
//   - else a quoted text t after the keyword: t becomes "@xx\Qt@t" (the icon with t as its
//     quickinfo, t still the visible text); an unclosed quote changes nothing;
//   - else a ")" after the first character: " \"@xx\Qquickinfo@text\"" goes right after it;
//   - else " (row,column) \"@xx\Qquickinfo@text\"" goes right after the keyword.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tovix::shell {

class EditorView;

struct IconLineEdit
{
    bool took = false;              // the statement takes the icon (true also without a change)
    std::optional<QString> newLine; // the changed line, when something changed
};

// keyword: the statement's keyword in lower case ("pushbutton", "text", "comment", or any
// other word, which the statement does not take the icon for).
IconLineEdit ReplaceIconInLine(QStringView line, QStringView keyword, QStringView twoChars);

// On the view: finds the caret's statement (moving up over continued lines), puts the caret
// at its start and changes its first line as one undo step; the view gets the focus. Without
// a view or for another statement the selection is left as it was and the result is false.
bool ReplaceIcon(EditorView *view, QStringView twoChars);

} // namespace tovix::shell
