#include "language/LineChecks.h"

#include "core/UiText.h"
#include "language/TextScan.h"

namespace tovix::language {

using core::UiText;

namespace {

// Per-thread scratch strings: the checks run on the GUI thread and on folder-check workers.
thread_local QString t_spaced;
thread_local QString t_unquoted;

bool isBracketOrBrace(char16_t c)
{
    return c == u'[' || c == u']' || c == u'{' || c == u'}' || c == u'(' || c == u')';
}

bool isLetter(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

qsizetype endOfWord(QStringView line, qsizetype from)
{
    while (from < line.size() && !IsBlankChar(line[from].unicode()))
        ++from;
    return from;
}

// The words that PlainKeywordLine accepts as a line's first word besides the catalogue's.
bool isPlainKeyword(QStringView word)
{
    static constexpr QStringView kWords[] = {
        u"del",  u"breakpoint",  u"if",         u"endif",  u"leave",    u"stop",         u"enter",
        u"else", u"noscrollbar", u"nogroupbox", u"return", u"compress", u"noarearesize", u"screen",
    };
    for (QStringView w : kWords) {
        if (w == word)
            return true;
    }
    return false;
}

void fillOptionError(const helpcollect &catalogue, int keyword, QStringView token,
                     QStringView arrow, QStringView question, SyntaxErrorRecord &record)
{
    const int option = catalogue.SuggestOption(keyword, token);
    const QString spelling = catalogue.Option(option);
    record.found = token.toString();
    record.suggestion = spelling;
    record.detail = record.found;
    record.detail.append(arrow).append(AsciiLowered(spelling)).append(question);
}

// True when the line's first letter stands behind a "//".
bool commentBeforeFirstLetter(QStringView text, qsizetype firstLetter)
{
    const char16_t *d = text.utf16();
    for (qsizetype i = 0; i + 1 < firstLetter; ++i) {
        if (d[i] == u'/' && d[i + 1] == u'/')
            return true;
    }
    return false;
}

// Copies line without its double-quoted strings (each quote up to the next one, both
// included); an unpaired last quote and the text after it stay.
QStringView withoutQuotedStrings(QStringView line)
{
    qsizetype quotes = 0;
    for (QChar c : line)
        quotes += c == u'"';
    QString &out = t_unquoted;
    out.resize(line.size());
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    qsizetype k = 0;
    qsizetype seen = 0;
    bool inside = false;
    for (QChar ch : line) {
        const char16_t c = ch.unicode();
        if (c == u'"') {
            ++seen;
            if (inside)
                inside = false;
            else if (seen == quotes && quotes % 2 == 1)
                d[k++] = c;
            else
                inside = true;
            continue;
        }
        if (!inside)
            d[k++] = c;
    }
    return QStringView(out).first(k);
}

// The length of line once a comment is cut: at the first "//" that no ":" directly
// precedes, the line ends before the "//". (The character in front of the "//" stays:
// dropping it would turn "(1)// note" into an unbalanced bracket.)
qsizetype lengthBeforeComment(QStringView line)
{
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (line[i] == u'/' && line[i + 1] == u'/' && !(i > 0 && line[i - 1] == u':'))
            return i;
    }
    return line.size();
}

// Walks the brackets open/close in order; fills record and returns true when unbalanced.
bool checkBalance(QStringView text, char16_t open, char16_t close, SyntaxErrorRecord &record)
{
    int depth = 0;
    for (QChar c : text) {
        if (c == open) {
            ++depth;
        } else if (c == close && --depth < 0) {
            record.detail = QString(QChar(open)) + u' ' + UiText(u"ismissing");
            break;
        }
    }
    if (depth == 0)
        return false;
    if (depth > 0)
        record.detail = QString(QChar(close)) + u' ' + UiText(u"ismissing");
    record.code = SyntaxErrorCode::MissingQuoteOrBracket;
    record.messageKey = QStringLiteral("ismissing");
    record.message = record.detail;
    return true;
}

} // namespace

bool IsWrongQuotationChar(char16_t c)
{
    if (c < 0x2018)
        return c == 0x0027;
    switch (c) {
    case 0x0027:
    case 0x201E:
    case 0x201C:
    case 0x201F:
    case 0x201D:
    case 0x2019:
    case 0x275D:
    case 0x275E:
    case 0x301D:
    case 0x301E:
    case 0x301F:
    case 0x2018:
    case 0x201B:
    case 0x275B:
    case 0x275C:
        return true;
    default:
        return false;
    }
}

bool CheckLine(const SyntaxPatterns &patterns, QStringView line, SyntaxErrorRecord &record,
               int firstLetter)
{
    const helpcollect &catalogue = patterns.Catalogue();
    QString &spaced = t_spaced;
    spaced.resize(0);
    spaced.append(line);
    spaced.append(u' ');
    const QStringView text(spaced);
    const qsizetype n = text.size(); // the last character is the appended space
    if (firstLetter >= n)
        firstLetter = -1;

    // Recognise the line.
    const bool blank = SyntaxPatterns::BlankLineMatches(text);
    bool recognised = blank || patterns.KeywordLineFound(text);
    if (!recognised && firstLetter >= 0 && SyntaxPatterns::PlainKeywordLineFound(text)) {
        const QStringView word =
            text.sliced(firstLetter, endOfWord(text, firstLetter) - firstLetter);
        recognised = catalogue.FindLowerKeyword(word) > 0 || isPlainKeyword(word);
    }
    if (!recognised) {
        // The first word, read in the copy where characters below U+0020 are spaces.
        qsizetype start = 0;
        while (start < n && (text[start].unicode() <= u' '))
            ++start;
        qsizetype end = start;
        while (end < n && text[end].unicode() > u' ')
            ++end;
        const QStringView found = text.sliced(start, end - start);
        const int keyword = catalogue.SuggestKeyword(found);
        record.code = SyntaxErrorCode::UnknownKeyword;
        record.messageKey = QStringLiteral("keywordnotfound");
        record.message = UiText(u"keywordnotfound");
        record.found = found.toString();
        record.suggestion = catalogue.Keyword(keyword);
        record.detail = record.found + QStringLiteral("   ->   ") +
                        AsciiLowered(record.suggestion) + QStringLiteral("   ?");
        if (end > start) { // the word is what a fix replaces
            record.startPos = int(start);
            record.endPos = int(end);
        }
        return true;
    }

    // The rest is one pass over the line that notes the first wrong quotation mark, the
    // first bad value option and the first bad flag option; they are reported in that order.
    // Option tokens are skipped after a "//", after an odd number of double quotes and
    // where fewer "]" than "[" stand before them.
    const bool optionsChecked =
        !blank && firstLetter >= 0 && !commentBeforeFirstLetter(text, firstLetter);
    int keyword = -1;
    if (optionsChecked) {
        qsizetype keywordEnd = firstLetter;
        while (keywordEnd < n && isLetter(text[keywordEnd].unicode()))
            ++keywordEnd;
        const QStringView keywordText = text.sliced(firstLetter, keywordEnd - firstLetter);
        keyword = catalogue.FindLowerKeyword(keywordText);
    }
    bool checkValues = optionsChecked && !patterns.SkipsOptionChecks(keyword);
    bool checkFlags = checkValues;
    qsizetype valueStart = -1, valueEnd = -1; // the first bad value option
    bool valueEmpty = false;
    qsizetype flagStart = -1, flagEnd = -1; // the first bad flag option

    int quotes = 0, opens = 0, closes = 0;
    bool comment = false; // a "//" stands wholly before the current character
    qsizetype lastBlank = -1, lastBad = -1, lastColonEquals = -1, lastTerminator = -1;
    const char16_t *d = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i];
        if (i >= 2 && d[i - 2] == u'/' && d[i - 1] == u'/')
            comment = true;
        const bool open = !comment && quotes % 2 == 0 && closes >= opens;
        if (open && IsWrongQuotationChar(c)) {
            const qsizetype end = endOfWord(text, i);
            record.code = SyntaxErrorCode::WrongQuotationMark;
            record.messageKey = QStringLiteral("wrongquotationchar");
            record.message = UiText(u"wrongquotationchar");
            record.found = text.sliced(i, end - i).toString();
            record.detail = record.found;
            record.startPos = int(i);
            record.endPos = int(end);
            return true;
        }
        if (c == u'=' && checkValues && i >= 1) {
            // The token runs from the blank before the "=" up to and including the "=".
            if (d[i - 1] == u':')
                lastColonEquals = i - 1;
            const qsizetype start = lastBlank + 1;
            const QStringView token = text.sliced(start, i + 1 - start);
            if (open && lastBad < start && lastColonEquals < start &&
                !SyntaxPatterns::NegativeNumberFound(token)) {
                const bool valid = catalogue.HasLowerOption(keyword, token) ||
                                   (lastTerminator < start &&
                                    SyntaxPatterns::OptionPatternPrefixMatches(token, true));
                const bool empty = valid && !(token.size() == 1) && IsBlankChar(d[i + 1]);
                if (!valid || empty) {
                    valueStart = start;
                    valueEnd = i + 1;
                    valueEmpty = valid;
                    checkValues = false;
                    checkFlags = false; // a value option error comes first anyway
                }
            }
        } else if (c == u'-' && checkFlags && i >= 1 && open && IsBlankChar(d[i - 1])) {
            // The token runs from the "-" up to the next blank.
            const qsizetype end = endOfWord(text, i);
            const QStringView token = text.sliced(i, end - i);
            bool bad = false;
            for (QChar t : token)
                bad = bad || isBracketOrBrace(t.unicode()) || t == u'"';
            if (!bad && !SyntaxPatterns::NegativeNumberFound(token) &&
                !catalogue.HasLowerOption(keyword, token) &&
                !SyntaxPatterns::FlagOptionPatternMatches(token)) {
                flagStart = i;
                flagEnd = end;
                checkFlags = false;
            }
        }
        if (IsBlankChar(c))
            lastBlank = i;
        else if (isBracketOrBrace(c) || c == u'"')
            lastBad = i;
        else if (c == 0x2028 || c == 0x2029)
            lastTerminator = i; // "." of the option pattern does not match these
        quotes += c == u'"';
        opens += c == u'[';
        closes += c == u']';
    }

    if (valueStart >= 0) {
        const QStringView token = text.sliced(valueStart, valueEnd - valueStart);
        record.code = SyntaxErrorCode::UnknownValueOption;
        if (valueEmpty) {
            record.messageKey = QStringLiteral("optionisempty");
            record.message = UiText(u"optionisempty");
        } else {
            record.messageKey = QStringLiteral("optionnotfound");
            record.message = UiText(u"optionnotfound");
            record.message.append(u": ").append(token);
        }
        fillOptionError(catalogue, keyword, token, u"   ->   ", u"   ?", record);
        record.startPos = int(valueStart);
        record.endPos = int(valueEnd);
        return true;
    }
    if (flagStart >= 0) {
        const QStringView token = text.sliced(flagStart, flagEnd - flagStart);
        record.code = SyntaxErrorCode::UnknownFlagOption;
        record.messageKey = QStringLiteral("optionnotfound");
        record.message = UiText(u"optionnotfound");
        record.message.append(u": ").append(token);
        fillOptionError(catalogue, keyword, token, u" -> ", u" ?", record);
        record.startPos = int(flagStart);
        record.endPos = int(flagEnd);
        return true;
    }
    return false;
}

bool CheckQuotes(QStringView line, SyntaxErrorRecord &record)
{
    // Cut a trailing comment at the first "//" (no ":" directly before it) that has an even
    // number of quotes between the second character and the "//".
    qsizetype length = line.size();
    int quotesBefore = 0; // quotes at indexes 1 .. i-1
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (i - 1 >= 1 && line[i - 1] == u'"')
            ++quotesBefore;
        if (line[i] == u'/' && line[i + 1] == u'/' && !(i > 0 && line[i - 1] == u':') &&
            quotesBefore % 2 == 0) {
            length = i;
            break;
        }
    }
    int quotes = 0;
    for (qsizetype i = 1; i < length; ++i)
        quotes += line[i] == u'"';
    if (quotes % 2 == 0)
        return false;
    record.code = SyntaxErrorCode::MissingQuoteOrBracket;
    record.messageKey = QStringLiteral("ismissing");
    record.detail = QStringLiteral("\" ") + UiText(u"ismissing");
    record.message = record.detail;
    return true;
}

bool CheckSquareBrackets(QStringView line, SyntaxErrorRecord &record)
{
    if (!line.contains(u'[') && !line.contains(u']'))
        return false; // cutting strings and comments only removes characters
    const QStringView text = withoutQuotedStrings(line);
    // Cut a comment at the first "//" (no ":" directly before it) whose text before it
    // holds as many "[" as "]".
    qsizetype length = text.size();
    int opens = 0, closes = 0; // within indexes 0 .. i-1
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (i >= 1) {
            opens += text[i - 1] == u'[';
            closes += text[i - 1] == u']';
        }
        if (text[i] == u'/' && text[i + 1] == u'/' && !(i > 0 && text[i - 1] == u':') &&
            opens == closes) {
            length = i;
            break;
        }
    }
    return checkBalance(text.first(length), u'[', u']', record);
}

bool CheckRoundBrackets(QStringView line, SyntaxErrorRecord &record)
{
    if (!line.contains(u'(') && !line.contains(u')'))
        return false;
    const QStringView text = withoutQuotedStrings(line.first(lengthBeforeComment(line)));
    return checkBalance(text, u'(', u')', record);
}

} // namespace tovix::language
