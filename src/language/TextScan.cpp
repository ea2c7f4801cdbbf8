/*
 * Word-level scanning built on the inline helpers in TextScan.h: ASCII lowering and case-blind
 * comparison, the first and second words of a line, and matching a goto line to its label line or
 * back by scanning every line through a callback.
 */
#include "language/TextScan.h"

namespace tovix::language {

QString AsciiLowered(QStringView text)
{
    // Leaving the buffer uninitialized is fine because the loop below writes every one of its
    // size() code units.
    QString out(text.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    const char16_t *s = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        d[i] = AsciiLower(s[i]);
    return out;
}

bool AsciiEqualsLower(QStringView word, QStringView lower)
{
    if (word.size() != lower.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (AsciiLower(word[i].unicode()) != lower[i].unicode())
            return false;
    }
    return true;
}

QStringView FirstWord(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && IsBlankChar(line[i]))
        ++i;
    qsizetype j = i;
    while (j < line.size() && !IsBlankChar(line[j]))
        ++j;
    return line.sliced(i, j - i);
}

QStringView SecondWord(QStringView line)
{
    const QStringView first = FirstWord(line);
    // The rest of the line starts just past the first word, found from the word's offset inside
    // line; for "  goto end" it is " end", whose first word is "end".
    return FirstWord(line.sliced(first.data() - line.data() + first.size()));
}

int JumpTarget(const LineAt &lineAt, int lineCount, int line)
{
    if (line < 0 || line >= lineCount)
        return -1;
    // Kept as a QString because the word views taken below point into it and must not outlive it.
    const QString text = lineAt(line);
    const QStringView first = FirstWord(text);
    QStringView wanted;
    if (first.compare(u"goto", Qt::CaseInsensitive) == 0)
        wanted = u"label";
    else if (first.compare(u"label", Qt::CaseInsensitive) == 0)
        wanted = u"goto";
    else
        return -1;
    const QStringView name = SecondWord(text);
    for (int l = 0; l < lineCount; ++l) {
        const QString candidate = lineAt(l);
        if (FirstWord(candidate).compare(wanted, Qt::CaseInsensitive) == 0 &&
            SecondWord(candidate).compare(name, Qt::CaseInsensitive) == 0)
            return l;
    }
    return -1;
}

} // namespace tovix::language
