/*
 * Re-indents and respells script text line by line. PrettyPrintText drops each line's leading
 * blanks, respells a statement's first line through a per-run SpellCache when a spelling mode is
 * set, indents it by a level carried from line to line and appends the line's own break.
 * MapPrettyPrintPosition and PrettyPrintChanges pair the lines before and after by index, which
 * works because the transform keeps every line. PrettyPrinter::Run keeps its last output so that a
 * repeated run is skipped.
 */
#include "language/PrettyPrinter.h"

#include "language/Completion.h"
#include "language/ContinuedLine.h"
#include "language/helpcollect.h"
#include "language/TextScan.h"

#include <vector>

namespace tovix::language {
namespace {

constexpr int kIndentWidth = 2;

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// 1 for characters of code, 0 inside double-quoted strings and from a "//" outside strings.
void markCode(QStringView s, std::vector<char> &mask)
{
    // Everything starts as code, and a quote toggles the string state and is itself marked 0; for
    // a "x" // c the mask is 1 for a and the blanks, and 0 for "x" and from the slashes on.
    mask.assign(size_t(s.size()), 1);
    bool inString = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'"') {
            inString = !inString;
            mask[size_t(i)] = 0;
        } else if (inString) {
            mask[size_t(i)] = 0;
        } else if (s[i] == u'/' && i + 1 < s.size() && s[i + 1] == u'/') {
            std::fill(mask.begin() + i, mask.end(), char(0));
            return;
        }
    }
}

// Respells every occurrence of `lowerWord` (ASCII lower case) in code that follows a blank;
// `wordEnd` asks that no word character follows (for names ending in a letter or digit).
void respell(QString &line, const QString &lowerLine, const std::vector<char> &code, qsizetype from,
             QStringView lowerWord, QStringView spelling, bool wordEnd)
{
    if (lowerWord.isEmpty())
        return;
    // The lower-cased copy makes the match ignore case; each replacement must keep the length of
    // the matched text, or later indices into lowerLine and code would no longer fit line.
    for (qsizetype at = lowerLine.indexOf(lowerWord, from); at >= 0;
         at = lowerLine.indexOf(lowerWord, at + 1)) {
        if (at == 0 || !IsBlankChar(line[at - 1]) || !code[size_t(at)])
            continue;
        const qsizetype end = at + lowerWord.size();
        if (wordEnd && end < line.size() && isWordChar(line[end]))
            continue;
        if (QStringView(line).mid(at, lowerWord.size()) != spelling)
            line.replace(at, lowerWord.size(), spelling.toString());
    }
}

// lower is the search key; wordEnd is set when the option ends in a letter or digit, so that it
// does not match the start of a longer word.
struct OptionSpell
{
    QString lower;
    QString spelling;
    bool wordEnd = false;
};

// What one run needs per keyword, built on first use: the keyword's spelling and its
// options with their spelling in the run's mode.
struct KeywordSpell
{
    bool built = false;
    QString spelling;
    std::vector<OptionSpell> options;
};

// Holds one slot per keyword number, one more than KeywordCount; each slot is filled on its first
// lookup and reused by later lines of the same run.
class SpellCache
{
public:
    SpellCache(const helpcollect &catalogue, PrettyPrintMode mode)
        : m_catalogue(catalogue), m_mode(mode), m_keywords(size_t(catalogue.KeywordCount()) + 1)
    {}

    const KeywordSpell &at(int number, QStringView word)
    {
        KeywordSpell &k = m_keywords[size_t(number)];
        if (!k.built) {
            k.built = true;
            k.spelling = KeywordSpelling(word, m_mode, m_catalogue);
            for (int i = m_catalogue.OptionStart(number); i < m_catalogue.OptionEnd(number); ++i) {
                const QString option = m_catalogue.Option(i);
                if (option.size() < 2)
                    continue; // "=" has no spelling
                k.options.push_back({AsciiLowered(option), OptionSpelling(option, m_mode),
                                     option.back().isLetterOrNumber()});
            }
        }
        return k;
    }

private:
    const helpcollect &m_catalogue;
    PrettyPrintMode m_mode;
    std::vector<KeywordSpell> m_keywords;
};

// The first word is respelled at offset 0, and the rest of the line is scanned for that keyword's
// options and, on CallVB lines, for parameter names; a line whose first word is no keyword is left
// as it is.
void respellStatement(QString &line, PrettyPrintMode mode, helpcollect &catalogue,
                      SpellCache &cache, std::vector<char> &code)
{
    const QStringView first = FirstWord(line);
    if (first.isEmpty())
        return;
    const int number = catalogue.FindKeywordIndex(first);
    if (number < 0)
        return;
    const KeywordSpell &keyword = cache.at(number, first);
    if (!keyword.spelling.isEmpty() && keyword.spelling != first)
        line.replace(0, first.size(), keyword.spelling); // the line has no leading blanks here
    const qsizetype from = first.size();
    if (from == line.size())
        return;

    const QString lowerLine = AsciiLowered(line);
    markCode(line, code);
    const QStringView lowerKeyword = QStringView(lowerLine).left(from);
    if (lowerKeyword == u"callvb" || lowerKeyword == u"callvbasync") {
        const QString target = CallTargetOfStatement(line);
        if (!target.isEmpty() && catalogue.DescribeCall(target) > 0) {
            for (const QString &name : catalogue.CallParameters()) {
                // Parameter names are matched together with the following ":=", which is why no
                // word-end check is needed.
                const QString spelledName = OptionSpelling(name, mode) + QStringLiteral(":=");
                respell(line, lowerLine, code, from, AsciiLowered(name) + QStringLiteral(":="),
                        spelledName, false);
            }
        }
    }
    if (keyword.options.empty())
        return;
    // Every position in code after a blank may start an option.
    for (qsizetype at = from + 1; at < line.size(); ++at) {
        if (!code[size_t(at)] || !IsBlankChar(line[at - 1]))
            continue;
        const QStringView rest = QStringView(lowerLine).mid(at);
        for (const OptionSpell &option : keyword.options) {
            // The first-character test skips most options before startsWith runs; option.lower has
            // at least two characters and rest is not empty, so both indexes are in range.
            if (option.lower[0] != rest[0] || !rest.startsWith(option.lower))
                continue;
            const qsizetype end = at + option.lower.size();
            if (option.wordEnd && end < line.size() && isWordChar(line[end]))
                continue;
            if (QStringView(line).mid(at, option.lower.size()) != option.spelling)
                line.replace(at, option.lower.size(), option.spelling);
        }
    }
}

} // namespace

PrettyPrintMode PrettyPrintModeFromSetting(int value)
{
    return (value >= 0 && value <= 3) ? PrettyPrintMode(value) : PrettyPrintMode::IndentOnly;
}

QString KeywordSpelling(QStringView word, PrettyPrintMode mode, const helpcollect &catalogue)
{
    if (word.isEmpty() || catalogue.FindKeywordIndex(word) < 0)
        return {};
    switch (mode) {
    case PrettyPrintMode::IndentOnly:
        return word.toString();
    case PrettyPrintMode::AsInDocu:
        return catalogue.CanonicalKeyword(word);
    case PrettyPrintMode::Capitalized: {
        QString s = AsciiLowered(word);
        // In Capitalized mode these five keywords stay lower case; any other keyword gets only its
        // first letter upper-cased, so SCREEN gives Screen.
        if (s == u"if" || s == u"else" || s == u"endif" || s == u"pos" || s == u"del")
            return s;
        s[0] = s[0].toUpper();
        return s;
    }
    case PrettyPrintMode::LowerCase:
        return AsciiLowered(word);
    }
    return {};
}

QString OptionSpelling(QStringView option, PrettyPrintMode mode)
{
    if (mode != PrettyPrintMode::Capitalized && mode != PrettyPrintMode::LowerCase)
        return option.toString();
    QString s = AsciiLowered(option);
    if (mode == PrettyPrintMode::Capitalized && !s.isEmpty()) {
        // A leading minus is skipped, so -nowait becomes -Nowait; only ASCII a to z are changed.
        const qsizetype at = (s.startsWith(u'-') && s.size() > 1) ? 1 : 0;
        if (s[at] >= u'a' && s[at] <= u'z')
            s[at] = QChar(s[at].unicode() - 32);
    }
    return s;
}

QString PrettyPrintText(QStringView text, PrettyPrintMode mode, helpcollect &catalogue)
{
    const std::vector<LineSpan> spans = SplitScriptLines(text);
    // One string as wide as the deepest indentation; each line takes a prefix of it.
    const QString spaces(kMaxIndentLevel * kIndentWidth, u' ');
    QString out;
    out.reserve(text.size() + text.size() / 4);
    std::vector<char> code;
    SpellCache cache(catalogue, mode);
    QString line;
    int level = 0;
    bool previousContinues = false;
    const int count = int(spans.size());

    auto trimmedAt = [&](int i) {
        QStringView l = text.mid(spans[size_t(i)].start, spans[size_t(i)].length);
        qsizetype k = 0;
        while (k < l.size() && IsBlankChar(l[k]))
            ++k;
        return l.mid(k);
    };

    for (int i = 0; i < count; ++i) {
        const LineSpan &span = spans[size_t(i)];
        const QStringView raw = text.mid(span.start, span.length);
        const QStringView trimmed = trimmedAt(i);
        const bool continues = IsContinuedLine(raw);
        const bool statementStart = !previousContinues;

        // A comment line directly above a Screen line is pulled back to level 0.
        if (trimmed.startsWith(u"//") && i + 1 < count &&
            trimmedAt(i + 1).left(7).compare(u"screen ", Qt::CaseInsensitive) == 0)
            level = 0;

        line = trimmed.toString();
        if (statementStart && mode != PrettyPrintMode::IndentOnly && !line.isEmpty())
            respellStatement(line, mode, catalogue, cache, code);

        const QStringView first = FirstWord(line);
        // is matches only the first line of a statement, so a continuation line that starts with
        // if does not change the nesting.
        auto is = [&](QStringView word) { return statementStart && AsciiEqualsLower(first, word); };
        if (is(u"endif") || is(u"else"))
            level = qMax(0, level - 1);
        // The level is lowered before the indent is chosen, so that endif and else line up with
        // their if: if / a / endif gives indents 0, 2 spaces, 0.
        const int indent = is(u"screen") ? 0 : is(u"using") ? level + 1 : level;

        int next = indent;
        if (is(u"if") || is(u"else"))
            ++next;
        if (is(u"using"))
            --next;
        // The first line of a continued statement raises the level for its continuation lines, and
        // the line that ends the statement lowers it again; for a continued if the two raises add
        // up.
        if (continues && !previousContinues)
            ++next;
        if (!continues && previousContinues)
            --next;
        if (is(u"screen"))
            next = 1;
        level = qMax(0, next);
        previousContinues = continues;

        if (!line.isEmpty())
            out.append(QStringView(spaces).first(std::min(indent, kMaxIndentLevel) * kIndentWidth))
                .append(line);
        // The line break is appended even for an empty line, so the line count never changes.
        out.append(text.mid(span.end(), span.breakLength));
    }
    return out;
}

qsizetype MapPrettyPrintPosition(QStringView before, QStringView after, qsizetype position)
{
    const auto oldSpans = SplitScriptLines(before);
    const auto newSpans = SplitScriptLines(after);
    position = qBound<qsizetype>(0, position, before.size());
    size_t line = 0;
    while (line + 1 < oldSpans.size() && oldSpans[line + 1].start <= position)
        ++line;
    if (line >= newSpans.size())
        return after.size();
    auto indentOf = [](QStringView text, const LineSpan &s) {
        qsizetype k = 0;
        while (k < s.length && IsBlankChar(text[s.start + k]))
            ++k;
        return k == s.length ? qsizetype(0) : k; // a blank line has no indentation after
    };
    const LineSpan &o = oldSpans[line];
    const LineSpan &n = newSpans[line];
    const qsizetype column = qMin(position - o.start, o.length);
    const qsizetype oldIndent = o.length == 0 ? 0 : indentOf(before, o);
    const qsizetype newIndent = indentOf(after, n);
    // A column inside the old indentation is clamped to the new one, and a column in the text
    // moves by the change in indentation: column 6 with old indent 4 and new indent 2 maps to 4.
    const qsizetype mapped =
        column <= oldIndent ? qMin(column, newIndent) : column - oldIndent + newIndent;
    return n.start + qBound<qsizetype>(0, mapped, n.length);
}

std::vector<LineChange> PrettyPrintChanges(QStringView before, QStringView after)
{
    const auto oldSpans = SplitScriptLines(before);
    const auto newSpans = SplitScriptLines(after);
    std::vector<LineChange> changes;
    // Lines are paired by index, which relies on both texts having the same line count, as
    // PrettyPrintText keeps it.
    const size_t count = qMin(oldSpans.size(), newSpans.size());
    for (size_t i = 0; i < count; ++i) {
        const QStringView o = before.mid(oldSpans[i].start, oldSpans[i].length);
        const QStringView n = after.mid(newSpans[i].start, newSpans[i].length);
        if (o != n)
            changes.push_back({int(i), n.toString()});
    }
    return changes;
}

ScriptInsertion InsertIntoScript(QStringView text, qsizetype selectionStart, QStringView insert,
                                 bool reformat, PrettyPrintMode mode, helpcollect &catalogue)
{
    const TextEdit edit = InsertAtCaret(text, selectionStart, insert);
    ScriptInsertion result;
    result.text = ApplyTextEdit(text, edit);
    result.caret = edit.selectionStart;
    result.firstLine = edit.firstLine;
    result.lastLine = edit.lastLine;
    if (reformat) {
        const QString pretty = PrettyPrintText(result.text, mode, catalogue);
        // The caret is mapped before result.text is replaced, because the mapping needs both
        // texts.
        result.caret = MapPrettyPrintPosition(result.text, pretty, result.caret);
        result.text = pretty;
        result.firstLine = 0;
        result.lastLine = int(SplitScriptLines(pretty).size()) - 1;
    }
    return result;
}

std::optional<QString> PrettyPrinter::Run(QStringView text, PrettyPrintMode mode,
                                          helpcollect &catalogue)
{
    // The comparison is with the last output, not the last input, so a text is skipped only when
    // it is what the previous run produced in the same mode.
    if (m_remembered && m_mode == mode && *m_remembered == text)
        return std::nullopt;
    QString result = PrettyPrintText(text, mode, catalogue);
    m_remembered = result;
    m_mode = mode;
    return result;
}

} // namespace tovix::language
