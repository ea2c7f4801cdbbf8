/*
 * Parses a line-based script into statements and evaluates parts of them against a map of
 * variables. ParseInputScript splits the text on CR, LF or CR LF and skips blank and // lines. It
 * joins lines that end in a blank and an underscore. For each statement it keeps the first line
 * number, the trimmed text without its trailing comment, and the lowercased first word. The
 * remaining functions each read one statement: Substitute replaces &V[name] references,
 * EvaluateSet and EvaluateCondition handle assignments and conditions, and OptionValue, QuotedText
 * and SecondWord pick out parts.
 */
#include "InputScript.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tovix::runtimesim {
namespace {

// CR and LF are not blanks here; the text is already split into lines.
bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string trim(const std::string &s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && blank(s[a]))
        ++a;
    while (b > a && blank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The line without a trailing comment, for the continuation test (strings may hold "//").
std::string withoutComment(const std::string &line)
{
    // A quote toggles the quoted state, so Set V[x] "a//b" // note keeps everything before the
    // second //.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (!quoted && line.compare(i, 2, "//") == 0)
            return line.substr(0, i);
    }
    return line;
}

bool continues(const std::string &line)
{
    const std::string t = trim(withoutComment(line));
    // A blank must come before the underscore: "x _" continues, "x_" does not.
    return t.size() >= 2 && t.back() == '_' && blank(t[t.size() - 2]);
}

std::optional<long long> wholeNumber(const std::string &s)
{
    const std::string t = trim(s);
    if (t.empty())
        return std::nullopt;
    std::size_t used = 0;
    try {
        // The whole trimmed text must be used: " 12 " gives 12, while "1.5" and out-of-range
        // values give nothing.
        const long long v = std::stoll(t, &used);
        if (used == t.size())
            return v;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

// A plain value: a quoted text or a bare word, with its variables substituted.
std::string valueOf(const std::string &raw, const Variables &vars)
{
    std::string t = trim(raw);
    // Only one pair of surrounding quotes is removed, and substitution runs afterwards, so quotes
    // that come from a variable's value stay.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
        t = t.substr(1, t.size() - 2);
    return Substitute(t, vars);
}

} // namespace

std::vector<InputStatement> ParseInputScript(const std::string &text)
{
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    // A final line with no line end is kept; an empty one is not, and empty lines are skipped
    // anyway.
    if (!current.empty())
        lines.push_back(current);

    std::vector<InputStatement> statements;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string first = trim(lines[i]);
        if (first.empty() || first.starts_with("//"))
            continue;
        InputStatement s;
        // The 1-based number of the statement's first physical line; it stays the same while
        // continuation lines are consumed.
        s.line = int(i) + 1;
        std::string joined = lines[i];
        // Each pass cuts the comment and everything from the last underscore on, keeping the blank
        // before it: "Set V[a] _" followed by "1" gives "Set V[a] 1". An underscore on the text's
        // last line stays in the statement.
        while (continues(lines[i]) && i + 1 < lines.size()) {
            const std::string cut = withoutComment(joined);
            joined = cut.substr(0, cut.rfind('_')) + lines[++i];
        }
        s.text = trim(withoutComment(joined));
        // The first word, lowercased; a statement with no blank is its own keyword.
        s.keyword = lower(s.text.substr(0, s.text.find_first_of(" \t")));
        statements.push_back(std::move(s));
    }
    return statements;
}

std::optional<std::vector<InputStatement>> ReadInputScript(const std::string &path)
{
    // Binary mode keeps the CR bytes for the line splitter. Nothing is returned only when the file
    // cannot be opened.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // A leading UTF-8 byte order mark is dropped so it does not become part of the first keyword.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    return ParseInputScript(text);
}

std::string Substitute(const std::string &text, const Variables &vars)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // With n = 3, "a&V[n]b&V[m]" gives "a3b", because an unknown name gives nothing. An
        // unclosed "&V[" is copied as it stands, and substituted values are not scanned again.
        if (text.compare(i, 3, "&V[") == 0) {
            const std::size_t close = text.find(']', i + 3);
            if (close != std::string::npos) {
                const auto it = vars.find(text.substr(i + 3, close - i - 3));
                out += it != vars.end() ? it->second : std::string();
                i = close + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::optional<std::pair<std::string, std::string>> EvaluateSet(const std::string &statement,
                                                               const Variables &vars)
{
    // Set V[name] rest
    const std::size_t open = statement.find("V[");
    // The name runs from the first V[ to the next ]; if either is missing, the statement is not a
    // Set.
    const std::size_t close = statement.find(']', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos)
        return std::nullopt;
    const std::string name = statement.substr(open + 2, close - open - 2);
    const std::string rest = trim(statement.substr(close + 1));
    // The first operator found in the raw rest is used when both sides, after substitution, are
    // whole numbers: with n = 4, Set V[n] &V[n] + 1 gives ("n", "5"). Otherwise the rest is kept
    // as text, so "a + b" stays as it is.
    for (const char *op : {" + ", " - "}) {
        const std::size_t at = rest.find(op);
        if (at == std::string::npos)
            continue;
        const auto a = wholeNumber(valueOf(rest.substr(0, at), vars));
        const auto b = wholeNumber(valueOf(rest.substr(at + 3), vars));
        if (a && b)
            return std::make_pair(name, std::to_string(op[1] == '+' ? *a + *b : *a - *b));
    }
    return std::make_pair(name, valueOf(rest, vars));
}

bool EvaluateCondition(const std::string &statement, const Variables &vars)
{
    // The first two characters are dropped as the keyword, then an optional case-insensitive "not
    // " is taken off.
    std::string rest = trim(statement.substr(std::min(statement.size(), std::size_t(2))));
    bool negate = false;
    if (lower(rest.substr(0, 4)) == "not ") {
        negate = true;
        rest = trim(rest.substr(4));
    }
    // A condition not of the form V[...] is false, even after not.
    if (!rest.starts_with("V[") || rest.find(']') == std::string::npos)
        return false;
    const std::string inner = rest.substr(2, rest.find(']') - 2);
    const std::size_t op = inner.find_first_of("=<>");
    bool result = false;
    // A bare name is true when the variable exists and is non-empty.
    if (op == std::string::npos) {
        const auto it = vars.find(inner);
        result = it != vars.end() && !it->second.empty();
    } else {
        const auto it = vars.find(inner.substr(0, op));
        const std::string have = it != vars.end() ? it->second : std::string();
        const std::string want = valueOf(inner.substr(op + 1), vars);
        const auto a = wholeNumber(have), b = wholeNumber(want);
        // = compares texts exactly. < and > compare numerically and are false, before negation,
        // unless both sides are whole numbers: with n = "10", V[n>9] is true even though "10"
        // sorts below "9" as text.
        if (inner[op] == '=')
            result = have == want;
        else if (a && b)
            result = inner[op] == '<' ? *a < *b : *a > *b;
    }
    return result != negate;
}

std::optional<std::string> OptionValue(const std::string &statement, const std::string &option)
{
    const std::string lowered = lower(statement);
    // Case-insensitive search for NAME=. Lowercasing keeps the length the same, so the offset
    // found in lowered also applies to statement.
    const std::size_t at = lowered.find(lower(option) + "=");
    if (at == std::string::npos)
        return std::nullopt;
    std::size_t from = at + option.size() + 1;
    // A quoted value runs to the next quote, or to the end if the quote is unclosed; an unquoted
    // value runs to the next blank or the end.
    if (from < statement.size() && statement[from] == '"') {
        const std::size_t end = statement.find('"', from + 1);
        return statement.substr(from + 1,
                                end == std::string::npos ? std::string::npos : end - from - 1);
    }
    const std::size_t end = statement.find_first_of(" \t", from);
    return statement.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::optional<std::string> QuotedText(const std::string &statement)
{
    // The first quoted span; an unclosed quote runs to the end.
    const std::size_t open = statement.find('"');
    if (open == std::string::npos)
        return std::nullopt;
    const std::size_t close = statement.find('"', open + 1);
    return statement.substr(open + 1,
                            close == std::string::npos ? std::string::npos : close - open - 1);
}

std::string SecondWord(const std::string &statement)
{
    // Empty when the statement is a single word.
    const std::size_t gap = statement.find_first_of(" \t");
    if (gap == std::string::npos)
        return {};
    const std::string rest = trim(statement.substr(gap));
    return rest.substr(0, rest.find_first_of(" \t"));
}

} // namespace tovix::runtimesim
