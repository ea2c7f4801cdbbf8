// The simulator's reading of an InputScript: statements with their first line, and the few
// statements the simulator understands. A stand-in for the runtime's interpreter, not the
// real thing: README.md lists what it understands.
//
// A statement is a line with text that is not a "//" comment, joined with the lines that
// follow while a line ends in a blank and an underscore. Lines count from 1. Texts are
// UTF-8.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovix::runtimesim {

struct InputStatement
{
    int line = 0;        // first physical line, 1-based
    std::string text;    // the joined statement, trimmed
    std::string keyword; // first word, lower case ("set", "if", "enter" ...)
};

// Reads a script file (UTF-8, an optional byte-order mark); nothing when it cannot be read.
std::optional<std::vector<InputStatement>> ReadInputScript(const std::string &path);
std::vector<InputStatement> ParseInputScript(const std::string &text);

using Variables = std::map<std::string, std::string>;

// "&V[name]" in a text replaced by the variable's value (empty for an unknown one).
std::string Substitute(const std::string &text, const Variables &vars);

// Set V[name] value: the variable and its new value (quoted text, a variable, or a sum or
// difference of two whole numbers). Nothing for another form.
std::optional<std::pair<std::string, std::string>> EvaluateSet(const std::string &statement,
                                                               const Variables &vars);
// if [not] V[name] / V[name=value] / V[name>value] / V[name<value]: false for a form the
// simulator does not know.
bool EvaluateCondition(const std::string &statement, const Variables &vars);
// The value of an option such as process="file.txt" (quotes removed), or nothing.
std::optional<std::string> OptionValue(const std::string &statement, const std::string &option);
// The first double-quoted text of a statement (Message "text"), or nothing.
std::optional<std::string> QuotedText(const std::string &statement);
// The word after the keyword (goto NAME, label NAME).
std::string SecondWord(const std::string &statement);

} // namespace tovix::runtimesim
