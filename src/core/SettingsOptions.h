// The rows of the options dialog as data, and what the dialog's OK does with them.
//
// Each row names its text key (the description key is that key + "_text"), the setting it
// edits and either its choices or the kind of free value. A choice is shown as its number,
// a blank and its text; a held number that no choice matches is shown as "?", and a "?"
// (or any text that does not start with one of the row's numbers) leaves the held value as
// it is when the dialog is confirmed. The code page row reads the whole leading number,
// because its choices share their first digits; the other rows read the first character.
#pragma once

#include "core/Settings.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tovix::core {

struct OptionChoice
{
    quint32 number;
    QStringView textKey;   // localized text, or
    QStringView fixedText; // a name shown as it is (code page names)
};

struct OptionRow
{
    enum class Kind { Choice, Folder, Text };
    QStringView key;
    QStringView valueName;
    Kind kind;
    std::vector<OptionChoice> choices;
    bool wholeLeadingNumber = false;
};

// The fourteen rows in the dialog's order.
const std::vector<OptionRow> &optionRows();

// "<number> <text>" of a choice.
QString choiceText(const OptionChoice &choice);

// The text the dialog shows for the row's held value: the matching choice, "?" or the
// setting's text.
QString currentValueText(const OptionRow &row, const Settings &settings);

// The choice a value text selects, or nullopt when it selects none.
std::optional<quint32> parseChoice(const OptionRow &row, QStringView valueText);

// OK of the dialog: valueTexts holds one text per row, in the order of optionRows(). Every
// row is written (a choice row keeps its held number when its text selects nothing).
// Returns true when the pretty print mode changed.
bool applyOptionRows(Settings &settings, const std::vector<QString> &valueTexts);

} // namespace tovix::core
