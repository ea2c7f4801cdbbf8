/*
 * Gives every character of a statement, which may run over continued lines, a colour class, then
 * splits the result per line into runs and error underlines. ColourStatement joins the lines with
 * CR and paints Text everywhere. It then paints, in order, the keyword, round brackets,
 * square-bracket tokens, options, CallVB targets and strings, each pass overwriting the one
 * before; comments are painted per line last of all. ColourKeywords caches lower-cased keywords,
 * options and categories from the catalogue. CallDescriptionCache queues call texts it has no
 * answer for, so the caller can ask the runtime and store the answers.
 */
#include "language/Colouring.h"

#include "language/ContinuedLine.h"
#include "language/helpcollect.h"
#include "language/TextScan.h"

#include <QVarLengthArray>

namespace tovix::language {
namespace {

bool isWhite(QChar c)
{
    return IsBlankChar(c) || c.isSpace();
}

using Paint = QVarLengthArray<ColourClass, 256>;

// Clamps the range to the array, so out-of-range ends are harmless.
void paint(Paint &classes, qsizetype from, qsizetype to, ColourClass colour)
{
    from = std::max<qsizetype>(from, 0);
    to = std::min<qsizetype>(to, classes.size());
    for (qsizetype i = from; i < to; ++i)
        classes[i] = colour;
}

// Pairs each "(" with the next ")" and does not nest: in "(a(b)c)" only "(a(b)" is painted, and
// the search goes on after it. Only text after the keyword is searched.
void colourRoundBrackets(QStringView text, qsizetype from, Paint &classes)
{
    qsizetype p = from;
    while (true) {
        const qsizetype open = text.indexOf(u'(', p);
        if (open < 0)
            return;
        const qsizetype close = text.indexOf(u')', open + 1);
        if (close < 0)
            return;
        paint(classes, open, close + 1, ColourClass::RoundBracket);
        p = close + 1;
    }
}

// Widens each bracket pair to the surrounding run of non-white, non-quote characters, and paints
// that token only when it holds as many "[" as "]". For example, "x[a]y" is painted whole.
void colourSquareBrackets(QStringView text, Paint &classes)
{
    qsizetype p = 0;
    while (true) {
        const qsizetype open = text.indexOf(u'[', p);
        if (open < 0)
            return;
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            return;
        qsizetype start = open;
        while (start > 0 && !isWhite(text[start - 1]) && text[start - 1] != u'"')
            --start;
        qsizetype end = close + 1;
        while (end < text.size() && !isWhite(text[end]) && text[end] != u'"')
            ++end;
        const QStringView token = text.mid(start, end - start);
        if (token.count(u'[') == token.count(u']'))
            paint(classes, start, end, ColourClass::SquareBracket);
        p = end;
    }
}

// Every occurrence of word after from that is preceded by whitespace.
void colourWord(QStringView lower, QStringView word, qsizetype from, Paint &classes)
{
    if (word.isEmpty())
        return;
    qsizetype p = from;
    while ((p = lower.indexOf(word, p)) >= 0) {
        // Requiring p > 0 means a word at the very start is never painted. Stepping by 1 lets
        // matches overlap.
        if (p > 0 && isWhite(lower[p - 1]))
            paint(classes, p, p + word.size(), ColourClass::Option);
        p += 1;
    }
}

// When the cache has no answer yet, the text is queued and nothing is painted. The painted length
// depends on the answer: for "a.b.c", Known paints 5 characters, FirstPartKnown 1 and
// AllButLastPartKnown 3. A target without "." gives -1 and is not painted. Parameter names are
// painted as "name:=".
void colourCall(QStringView lower, QStringView original, qsizetype keywordEnd,
                CallDescriptionCache &calls, Paint &classes)
{
    const QString target = CallTargetOf(original);
    if (target.isEmpty())
        return;
    const CallDescription *d = calls.find(target);
    if (!d)
        return;
    const QString lowerTarget = AsciiLowered(target);
    const qsizetype at = lower.indexOf(lowerTarget, keywordEnd);
    if (at >= 0) {
        qsizetype length = -1;
        if (d->result == CallResult::Known)
            length = lowerTarget.size();
        else if (d->result == CallResult::FirstPartKnown)
            length = lowerTarget.indexOf(u'.');
        else if (d->result == CallResult::AllButLastPartKnown)
            length = lowerTarget.lastIndexOf(u'.');
        if (length > 0)
            paint(classes, at, at + length, ColourClass::Option);
    }
    for (const QString &name : d->parameters)
        colourWord(lower, AsciiLowered(name) + QStringLiteral(":="), keywordEnd, classes);
}

// Runs after the other passes, so quoted text overrides brackets and options. Only comments paint
// over it.
void colourStrings(QStringView text, Paint &classes)
{
    qsizetype p = 0;
    while (true) {
        const qsizetype open = text.indexOf(u'"', p);
        if (open < 0)
            return;
        const qsizetype close = text.indexOf(u'"', open + 1);
        if (close < 0)
            return; // an unpaired quote: what follows stays as it is
        paint(classes, open, close + 1, ColourClass::String);
        p = close + 1;
    }
}

ColourClass keywordColour(KeywordCategory category)
{
    switch (category) {
    case KeywordCategory::Screen:
        return ColourClass::Screen;
    case KeywordCategory::Condition:
        return ColourClass::If;
    case KeywordCategory::Ordinary:
        break;
    }
    return ColourClass::Keyword;
}

// Run-length encodes the classes: Text, Text, String, String, String gives {0,2,Text} and
// {2,3,String}.
std::vector<ColourSpan> toSpans(const ColourClass *classes, qsizetype size)
{
    std::vector<ColourSpan> spans;
    qsizetype i = 0;
    while (i < size) {
        qsizetype j = i + 1;
        while (j < size && classes[j] == classes[i])
            ++j;
        spans.push_back({int(i), int(j - i), classes[i]});
        i = j;
    }
    return spans;
}

} // namespace

ColourKeywords::ColourKeywords(const helpcollect &catalogue) : m_catalogue(catalogue)
{
    const int count = catalogue.KeywordCount();
    // Sized count + 1 so keyword numbers index directly; entry 0 is unused.
    m_lowerOptions.resize(count + 1);
    m_categories.resize(count + 1, KeywordCategory::Ordinary);
    m_lowerKeywords.resize(count + 1);
    for (int n = 1; n <= count; ++n) {
        m_categories[n] = catalogue.Category(n);
        m_lowerKeywords[n] = AsciiLowered(catalogue.Keyword(n));
        QStringList options = catalogue.Options(n);
        for (QString &o : options)
            o = AsciiLowered(o);
        // Duplicates are removed after lower-casing, so options that differ only in case are
        // painted once.
        options.removeDuplicates();
        m_lowerOptions[n] = options;
    }
}

int ColourKeywords::find(QStringView word) const
{
    // m_last caches the last keyword number found, so repeated lookups of the same word skip the
    // catalogue.
    if (m_last > 0 && AsciiEqualsLower(word, m_lowerKeywords[m_last])) {
        // The catalogue answers with the last equal keyword; the cache holds that one.
        return m_last;
    }
    const int n = m_catalogue.FindKeywordIndex(word);
    if (n > 0)
        m_last = n;
    return n;
}

KeywordCategory ColourKeywords::category(int number) const
{
    // Numbers out of range, including 0 and -1, count as Ordinary.
    return number > 0 && number < int(m_categories.size()) ? m_categories[number]
                                                           : KeywordCategory::Ordinary;
}

const QStringList &ColourKeywords::lowerOptions(int number) const
{
    static const QStringList kNone;
    return number > 0 && number < int(m_lowerOptions.size()) ? m_lowerOptions[number] : kNone;
}

const CallDescription *CallDescriptionCache::find(const QString &callText)
{
    if (auto it = m_answers.constFind(callText); it != m_answers.constEnd())
        return &*it;
    // Each unanswered text is queued only once until takeWanted empties the queue.
    if (!m_wantedSet.contains(callText)) {
        m_wantedSet.insert(callText);
        m_wanted.append(callText);
    }
    return nullptr;
}

void CallDescriptionCache::store(const QString &callText, const CallDescription &description)
{
    m_answers.insert(callText, description);
}

QStringList CallDescriptionCache::takeWanted()
{
    QStringList wanted;
    wanted.swap(m_wanted);
    m_wantedSet.clear();
    return wanted;
}

void CallDescriptionCache::clear()
{
    // Only the answers are dropped; texts still waiting in the queue stay.
    m_answers.clear();
}

// Splits on spaces and tabs. The target follows "CallVB r = " or "CallVB r= ", and otherwise it is
// the second token. For example, "CallVB r = Lib.Fn a:=1" gives tokens CallVB, r, =, Lib.Fn, a:=1,
// so i is 3 and the result is "Lib.Fn".
QString CallTargetOf(QStringView statement)
{
    const QList<QStringView> words = statement.split(u' ', Qt::SkipEmptyParts);
    QList<QStringView> tokens;
    for (QStringView w : words) {
        for (QStringView t : w.split(u'\t', Qt::SkipEmptyParts))
            tokens.append(t.trimmed());
    }
    if (tokens.size() < 2)
        return {};
    const QString keyword = AsciiLowered(tokens[0]);
    if (keyword != u"callvb" && keyword != u"callvbasync")
        return {};
    qsizetype i = 1;
    if (tokens.size() > 3 && tokens[2] == u"=")
        i = 3;
    else if (tokens[1].endsWith(u'=') && !tokens[1].endsWith(u":=") && tokens.size() > 2)
        i = 2;
    const QStringView target = tokens[i];
    if (target == u"_" || target.contains(u":=") || target.startsWith(u"//"))
        return {};
    return target.toString();
}

ColourSpan FindComment(QStringView line)
{
    // One pass with running counts of what stands before each "//"; a "//" that does not
    // start a comment is stepped over whole, as a search for the next "//" behind it would.
    const char16_t *d = line.utf16();
    const qsizetype n = line.size();
    qsizetype quotes = 0, opened = 0, closed = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i];
        if (c == u'/' && i + 1 < n && d[i + 1] == u'/') {
            // A "//" starts a comment only after an even number of quotes and with no "[" left
            // unclosed. In "\"a//b\" // c" the first "//" is skipped and the second starts the
            // comment.
            if (quotes % 2 == 0 && opened <= closed)
                return {int(i), int(n - i), ColourClass::Comment};
            ++i;
        } else if (c == u'"') {
            ++quotes;
        } else if (c == u'[') {
            ++opened;
        } else if (c == u']') {
            ++closed;
        }
    }
    // No comment gives an empty span at the line's end.
    return {int(n), 0, ColourClass::Comment};
}

std::vector<LineColours> ColourStatement(const QStringList &lines, int firstLine,
                                         const ColourContext &context)
{
    // The statement as one text, lines separated by CR as in the control.
    QString text = lines.join(u'\r');
    const QString lower = AsciiLowered(text);
    Paint classes(text.size());
    paint(classes, 0, text.size(), ColourClass::Text);

    // The first word: after leading whitespace up to the next whitespace.
    qsizetype wordStart = 0;
    while (wordStart < text.size() && isWhite(text[wordStart]))
        ++wordStart;
    qsizetype wordEnd = wordStart;
    while (wordEnd < text.size() && !isWhite(text[wordEnd]))
        ++wordEnd;
    qsizetype keywordEnd = 0;
    int number = -1;
    // A first word starting with "/" is not looked up as a keyword.
    if (wordEnd > wordStart && text[wordStart] != u'/') {
        number = context.keywords.find(QStringView(text).mid(wordStart, wordEnd - wordStart));
        if (number > 0) {
            paint(classes, wordStart, wordEnd, keywordColour(context.keywords.category(number)));
            keywordEnd = wordEnd;
        }
    }
    colourRoundBrackets(text, keywordEnd, classes);
    colourSquareBrackets(text, classes);
    if (number > 0) {
        for (const QString &option : context.keywords.lowerOptions(number))
            colourWord(lower, option, keywordEnd, classes);
        const QStringView keyword = QStringView(lower).mid(wordStart, wordEnd - wordStart);
        if (context.calls && (keyword == u"callvb" || keyword == u"callvbasync"))
            colourCall(lower, text, keywordEnd, *context.calls, classes);
    }
    colourStrings(text, classes);

    std::vector<LineColours> result;
    result.reserve(lines.size());
    qsizetype offset = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const qsizetype length = lines[i].size();
        ColourClass *lineClasses = classes.data() + offset;
        // Comment spans use positions within the line and overwrite every class painted before
        // them.
        const ColourSpan comment = FindComment(lines[i]);
        for (qsizetype c = comment.start; c < comment.start + comment.length; ++c)
            lineClasses[c] = ColourClass::Comment;
        result.push_back({firstLine + i, toSpans(lineClasses, length), {}});
        offset += length + 1;
    }

    // Wavy underline: the text of each error reported on the statement's line.
    if (context.errors) {
        for (const ErrorMark &mark : *context.errors) {
            // A mark counts only when its line equals firstLine + 1.
            if (mark.line != firstLine + 1 || mark.text.isEmpty())
                continue;
            // Only the first occurrence of the mark's text in the statement is underlined.
            const qsizetype at = lower.indexOf(mark.text.toLower());
            if (at < 0)
                continue;
            // Split the found range over the statement's lines.
            qsizetype lineStart = 0;
            for (int i = 0; i < lines.size(); ++i) {
                const qsizetype lineEnd = lineStart + lines[i].size();
                const qsizetype s = std::max(at, lineStart);
                const qsizetype e = std::min(at + mark.text.size(), lineEnd);
                if (e > s)
                    result[i].underlines.push_back({int(s - lineStart), int(e - s)});
                // The + 1 steps over the CR that joins the lines.
                lineStart = lineEnd + 1;
            }
        }
    }
    return result;
}

std::vector<LineColours> ColourLines(const std::function<QString(int)> &lineAt, int lineCount,
                                     int first, int last, const ColourContext &context)
{
    std::vector<LineColours> result;
    if (lineCount <= 0)
        return result;
    if (last < 0 || last >= lineCount)
        last = lineCount - 1;
    // Start at the beginning of the statement the line before the first belongs to.
    int line = StatementStart(lineAt, std::max(first - 1, 0));
    while (line <= last) {
        QStringList block{lineAt(line)};
        // Stops at the last line even when that line is still continued.
        while (IsContinuedLine(block.last()) && line + block.size() < lineCount)
            block.append(lineAt(line + int(block.size())));
        std::vector<LineColours> coloured = ColourStatement(block, line, context);
        for (LineColours &c : coloured)
            result.push_back(std::move(c));
        line += int(block.size());
    }
    return result;
}

} // namespace tovix::language
