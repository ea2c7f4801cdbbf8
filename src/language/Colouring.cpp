#include "language/Colouring.h"

#include "language/ContinuedLine.h"
#include "language/helpcollect.h"

#include <QVarLengthArray>

namespace tovix::language {
namespace {

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 9 && u <= 13);
}

bool isWhite(QChar c)
{
    return isBlank(c) || c.isSpace();
}

using Paint = QVarLengthArray<ColourClass, 256>;

void paint(Paint &classes, qsizetype from, qsizetype to, ColourClass colour)
{
    from = std::max<qsizetype>(from, 0);
    to = std::min<qsizetype>(to, classes.size());
    for (qsizetype i = from; i < to; ++i)
        classes[i] = colour;
}

// Lower-cases ASCII letters only: keywords and options are ASCII, and a one-to-one mapping
// keeps positions in the lowered text equal to those in the original.
QString asciiLower(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        d[i] = (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 32)) : text[i];
    }
    return out;
}

bool asciiEqualsLower(QStringView word, QStringView lower)
{
    if (word.size() != lower.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char16_t u = word[i].unicode();
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + 32);
        if (u != lower[i].unicode())
            return false;
    }
    return true;
}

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
        if (p > 0 && isWhite(lower[p - 1]))
            paint(classes, p, p + word.size(), ColourClass::Option);
        p += 1;
    }
}

void colourCall(QStringView lower, QStringView original, qsizetype keywordEnd,
                CallDescriptionCache &calls, Paint &classes)
{
    const QString target = CallTargetOf(original);
    if (target.isEmpty())
        return;
    const CallDescription *d = calls.find(target);
    if (!d)
        return;
    const QString lowerTarget = asciiLower(target);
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
        colourWord(lower, asciiLower(name) + QStringLiteral(":="), keywordEnd, classes);
}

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
    m_lowerOptions.resize(count + 1);
    m_categories.resize(count + 1, 0);
    m_lowerKeywords.resize(count + 1);
    for (int n = 1; n <= count; ++n) {
        m_categories[n] = int(catalogue.Category(n));
        m_lowerKeywords[n] = asciiLower(catalogue.Keyword(n));
        QStringList options = catalogue.Options(n);
        for (QString &o : options)
            o = asciiLower(o);
        options.removeDuplicates();
        m_lowerOptions[n] = options;
    }
}

int ColourKeywords::find(QStringView word) const
{
    if (m_last > 0 && asciiEqualsLower(word, m_lowerKeywords[m_last])) {
        // The catalogue answers with the last equal keyword; the cache holds that one.
        return m_last;
    }
    const int n = m_catalogue.FindKeywordIndex(word);
    if (n > 0)
        m_last = n;
    return n;
}

int ColourKeywords::category(int number) const
{
    return number > 0 && number < int(m_categories.size()) ? m_categories[number] : 0;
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
    m_answers.clear();
}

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
    const QString keyword = asciiLower(tokens[0]);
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
    qsizetype p = 0;
    while ((p = line.indexOf(u"//", p)) >= 0) {
        const QStringView before = line.left(p);
        if (before.count(u'"') % 2 == 0 && before.count(u'[') <= before.count(u']'))
            return {int(p), int(line.size() - p), ColourClass::Comment};
        p += 2;
    }
    return {int(line.size()), 0, ColourClass::Comment};
}

std::vector<LineColours> ColourStatement(const QStringList &lines, int firstLine,
                                         const ColourContext &context)
{
    // The statement as one text, lines separated by CR as in the control.
    QString text = lines.join(u'\r');
    const QString lower = asciiLower(text);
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
    if (wordEnd > wordStart && text[wordStart] != u'/') {
        number = context.keywords.find(QStringView(text).mid(wordStart, wordEnd - wordStart));
        if (number > 0) {
            const int category = context.keywords.category(number);
            paint(classes, wordStart, wordEnd,
                  category == 1   ? ColourClass::Screen
                  : category == 2 ? ColourClass::If
                                  : ColourClass::Keyword);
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
        const ColourSpan comment = FindComment(lines[i]);
        for (qsizetype c = comment.start; c < comment.start + comment.length; ++c)
            lineClasses[c] = ColourClass::Comment;
        result.push_back({firstLine + i, toSpans(lineClasses, length), {}});
        offset += length + 1;
    }

    // Wavy underline: the text of each error reported on the statement's line.
    if (context.errors) {
        for (const ErrorMark &mark : *context.errors) {
            if (mark.line != firstLine + 1 || mark.text.isEmpty())
                continue;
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
    int line = std::max(first - 1, 0);
    // Start at the beginning of the statement the first line belongs to.
    while (line > 0 && IsContinuedLine(lineAt(line - 1)))
        --line;
    while (line <= last) {
        QStringList block{lineAt(line)};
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
