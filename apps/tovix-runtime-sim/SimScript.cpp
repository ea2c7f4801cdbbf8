/*
 * Reads a small line-based screen script and applies it to a list of screen elements, returning
 * the changed elements, the title and one problem for each rejected statement. ApplyScript first
 * splits the text into statements: it strips "//" comments, joins continued lines and remembers
 * the line on which each statement starts. It then applies the statements in order with a Reader
 * cursor, matching keywords without regard to case, so each statement sees the effect of the
 * earlier ones. A rejected statement never stops the rest from being applied.
 */
#include "SimScript.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

namespace tovix::runtimesim {
namespace {

std::u16string wide(const std::string &s)
{
    std::u16string out;
    hostlink::Utf8ToUtf16(s, out);
    return out;
}

// Casts to unsigned char before std::tolower, because passing a negative char value to it is
// undefined.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// A cursor over one statement.
struct Reader
{
    // The statement is held by reference, so a Reader must not outlive it. Each successful read
    // moves i past what it consumed; a failed read has at most skipped leading blanks.
    const std::string &s;
    std::size_t i = 0;

    void blanks()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    }
    std::string word()
    {
        blanks();
        const std::size_t start = i;
        // A word is a run of letters, digits and underscores. It is empty when the statement
        // starts with any other character, and ApplyScript then reports it as not understood.
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
            ++i;
        return s.substr(start, i - start);
    }
    std::optional<std::pair<int, int>> position()
    {
        blanks();
        if (i >= s.size() || s[i] != '(')
            return std::nullopt;
        // Parses the text up to the first ')' with stream extraction, so blanks around the numbers
        // are allowed: "( 3 , 12 )" gives (3,12). "(3;12)" or "(3)" fails and leaves i at the '('.
        const std::size_t close = s.find(')', i);
        if (close == std::string::npos)
            return std::nullopt;
        const std::string inner = s.substr(i + 1, close - i - 1);
        int row = 0, column = 0;
        char comma = 0;
        std::istringstream in(inner);
        if (!(in >> row >> comma >> column) || comma != ',')
            return std::nullopt;
        i = close + 1;
        return std::make_pair(row, column);
    }
    std::optional<std::string> quoted()
    {
        blanks();
        if (i >= s.size() || s[i] != '"')
            return std::nullopt;
        std::string out;
        // A doubled quote stands for one quote character, so "say ""hi""" reads as say "hi". A
        // string with no closing quote fails.
        for (std::size_t j = i + 1; j < s.size(); ++j) {
            if (s[j] == '"') {
                if (j + 1 < s.size() && s[j + 1] == '"') {
                    out += '"';
                    ++j;
                    continue;
                }
                i = j + 1;
                return out;
            }
            out += s[j];
        }
        return std::nullopt;
    }
    // X[label]: the label.
    std::optional<std::string> element()
    {
        blanks();
        // The text before '[' must be one or more letters starting at the cursor. Those letters
        // are neither returned nor compared with any element type; only the label between the
        // brackets counts, so "F[Customer]" yields Customer.
        const std::size_t open = s.find('[', i);
        if (open == std::string::npos || open == i)
            return std::nullopt;
        for (std::size_t j = i; j < open; ++j) {
            if (!std::isalpha(static_cast<unsigned char>(s[j])))
                return std::nullopt;
        }
        const std::size_t close = s.find(']', open);
        if (close == std::string::npos)
            return std::nullopt;
        i = close + 1;
        return s.substr(open + 1, close - open - 1);
    }
    // name="x" among the options.
    std::string option(const std::string &name) const
    {
        // The option name is matched without regard to case anywhere from the cursor on, and the
        // cursor does not move. A quoted value runs to the next quote and an unquoted one to the
        // next blank, so both "Size=12" and "size=12" give "12". An absent option gives an empty
        // string.
        const std::string l = lower(s);
        const std::size_t at = l.find(lower(name) + "=", i);
        if (at == std::string::npos)
            return {};
        std::size_t j = at + name.size() + 1;
        if (j < s.size() && s[j] == '"') {
            const std::size_t end = s.find('"', j + 1);
            return s.substr(j + 1, end == std::string::npos ? std::string::npos : end - j - 1);
        }
        const std::size_t end = s.find_first_of(" \t", j);
        return s.substr(j, end == std::string::npos ? std::string::npos : end - j);
    }
};

// The statement without its comment ("//" outside a string).
std::string withoutComment(const std::string &line)
{
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Each quote flips the in-string state, so a "//" inside a quoted text is kept.
        if (line[i] == '"')
            inString = !inString;
        else if (!inString && line[i] == '/' && i + 1 < line.size() && line[i + 1] == '/')
            return line.substr(0, i);
    }
    return line;
}

std::string trimmed(const std::string &s)
{
    const std::size_t a = s.find_first_not_of(" \t\r\v\f");
    if (a == std::string::npos)
        return {};
    const std::size_t b = s.find_last_not_of(" \t\r\v\f");
    return s.substr(a, b - a + 1);
}

hostlink::ScreenElement make(const char16_t *type, const std::string &text, std::pair<int, int> at,
                             const std::string &name = {})
{
    hostlink::ScreenElement e;
    e.type = type;
    e.text = wide(text);
    e.name = wide(name);
    e.row = at.first;
    e.column = at.second;
    return e;
}

} // namespace

std::string ScreenScriptName(const std::string &program, const std::string &language,
                             const std::string &screen)
{
    return program + "." + language + screen + ".txt";
}

SimScreenState ApplyScript(std::vector<hostlink::ScreenElement> elements, std::string title,
                           const std::string &scriptUtf8)
{
    SimScreenState state{std::move(elements), std::move(title), {}};
    std::vector<std::pair<int, std::string>> statements; // first line, text
    {
        std::istringstream in(scriptUtf8);
        std::string raw, pending;
        int line = 0, first = 0;
        while (std::getline(in, raw)) {
            ++line;
            if (line == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0)
                raw.erase(0, 3);
            const std::string code = trimmed(withoutComment(raw));
            // first records where a statement begins; problems in a continued statement report
            // that line.
            if (pending.empty())
                first = line;
            // A continuation needs a blank or a tab before the final underscore. The underscore is
            // dropped and the blank is kept, so "Text (1,1) _" followed by "\"Name\"" becomes Text
            // (1,1) "Name".
            if (code.size() >= 2 && code.back() == '_' &&
                (code[code.size() - 2] == ' ' || code[code.size() - 2] == '\t')) {
                pending += code.substr(0, code.size() - 1);
                continue;
            }
            pending += code;
            if (!trimmed(pending).empty())
                statements.emplace_back(first, trimmed(pending));
            pending.clear();
        }
        // A continuation on the last line still produces its statement.
        if (!trimmed(pending).empty())
            statements.emplace_back(first, trimmed(pending));
    }

    // Returns the first element whose text or name equals the label exactly, with case counting.
    auto find = [&state](const std::string &label) {
        const std::u16string w = wide(label);
        return std::find_if(
            state.elements.begin(), state.elements.end(),
            [&w](const hostlink::ScreenElement &e) { return e.text == w || e.name == w; });
    };
    for (const auto &[line, text] : statements) {
        Reader r{text};
        const std::string keyword = r.word();
        const std::string k = lower(keyword);
        // shortText falls back to the first 20 characters of the statement when no keyword could
        // be read.
        auto problem = [&, line = line](const std::string &message) {
            state.problems.push_back(
                {line, message, keyword.empty() ? text.substr(0, 20) : keyword});
        };
        if (k == "del" || k == "pos") {
            const auto label = r.element();
            if (!label) {
                problem("the simulator expects X[label] after " + keyword);
                continue;
            }
            const auto it = find(*label);
            if (it == state.elements.end()) {
                problem("no element \"" + *label + "\" on the simulated screen");
                continue;
            }
            // A label takes the fields of its row (to its right) along, as on a SAP screen.
            const hostlink::ScreenElement found = *it;
            // Only a text ("T") takes along the input fields ("F") on its row at larger columns.
            // Any other type is moved or deleted alone.
            auto together = [&found](const hostlink::ScreenElement &e) {
                return e == found || (found.type == u"T" && e.type == u"F" && e.row == found.row &&
                                      e.column > found.column);
            };
            if (k == "del") {
                std::erase_if(state.elements, together);
                continue;
            }
            const auto at = r.position();
            if (!at) {
                problem("pos needs (row,column)");
                continue;
            }
            const std::string width = r.option("width"), height = r.option("height");
            for (hostlink::ScreenElement &e : state.elements) {
                if (!together(e))
                    continue;
                const bool self = e == found;
                // Every element in the group shifts by the same offset. A label at (5,2) moved to
                // (7,4) moves its field at (5,20) to (7,22).
                e.row += at->first - found.row;
                e.column += at->second - found.column;
                // A size: an input field's width; a box's width and height (its corner).
                if (!self)
                    continue;
                if (!width.empty() && (e.type == u"F" || e.type == u"I"))
                    e.second2 = std::max(1, std::atoi(width.c_str()));
                if (e.type == u"B") {
                    // Box sizes are counted from the row and column already moved, so pos B[Box]
                    // (3,5) width=20 sets the corner column to 25. Zero, negative or non-numeric
                    // sizes become 1.
                    if (!width.empty())
                        e.second2 = e.column + std::max(1, std::atoi(width.c_str()));
                    if (!height.empty())
                        e.second1 = e.row + std::max(1, std::atoi(height.c_str()));
                }
            }
        } else if (k == "text" || k == "pushbutton") {
            r.blanks();
            // r.i stands just past the blanks after the keyword, so "(toolbar)" must come right
            // after it; case does not matter.
            if (k == "pushbutton" && lower(text.substr(r.i, 9)) == "(toolbar)")
                continue; // toolbar buttons are not drawn
            const auto at = r.position();
            // The text is only read once a position was read, so a statement that lacks parts
            // gives a single problem.
            const auto label = at ? r.quoted() : std::nullopt;
            if (!label) {
                problem(keyword + " needs (row,column) \"text\"");
                continue;
            }
            state.elements.push_back(make(k == "text" ? u"T" : u"P", *label, *at));
        } else if (k == "inputfield") {
            const auto at = r.position();
            const auto label = at ? r.quoted() : std::nullopt;
            if (!label) {
                problem("InputField needs (row,column) \"label\"");
                continue;
            }
            const auto fieldAt = r.position();
            const std::string name = r.option("name");
            // With a second position, the label becomes its own text element and the field gets
            // empty text at fieldAt. Without one, the label is the field's own text.
            if (fieldAt) {
                state.elements.push_back(make(u"T", *label, *at));
                state.elements.push_back(make(u"F", "", *fieldAt, name));
            } else {
                state.elements.push_back(make(u"F", *label, *at, name));
            }
            const std::string size = r.option("size");
            // The size goes to the last element pushed, which is the field in both cases. Without
            // size= it is 10; a non-numeric size gives 0.
            state.elements.back().second2 = size.empty() ? 10 : std::atoi(size.c_str());
        } else if (k == "box") {
            const auto from = r.position();
            const auto to = from ? r.position() : std::nullopt;
            const auto boxTitle = to ? r.quoted() : std::nullopt;
            if (!boxTitle) {
                problem("Box needs (row,column) (row,column) \"title\"");
                continue;
            }
            hostlink::ScreenElement e = make(u"B", *boxTitle, *from);
            // A box keeps its bottom-right cell in second1 (row) and second2 (column), which is
            // where ElementPixels reads it.
            e.second1 = to->first;
            e.second2 = to->second;
            state.elements.push_back(e);
        } else if (k == "title") {
            const auto t = r.quoted();
            if (!t) {
                problem("Title needs \"text\"");
                continue;
            }
            state.title = *t;
        } else {
            problem("the simulator does not understand \"" + keyword + "\"");
        }
    }
    return state;
}

} // namespace tovix::runtimesim
