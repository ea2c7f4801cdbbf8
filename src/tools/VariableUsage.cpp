/*
 * Finds where a script's lines write or read variables, and lists and sorts script files for
 * scanning. UsagesOfLine builds one LineParser per line. The parser lowercases the line once and
 * matches its brackets. It then runs fixed passes over V[...] and text[...] brackets, copytext,
 * comparetext, converttext and replacetext, and naming options; each pass appends VariableUsage
 * records unless they stand after a // comment. ScanScriptUsages feeds a file's lines through it
 * and stamps each usage with its line number and file name. MatchUsages filters usages by exact
 * name, and UsagesCsv writes them out as semicolon-separated rows.
 */
#include "tools/VariableUsage.h"

#include "core/FileReading.h"
#include "platform/FolderNames.h"
#include "tools/ScriptReading.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>

namespace tovix::tools {
namespace {

// Every stored name and value passes through here, so none is longer than kMaxUsageText
// characters.
QString capped(QStringView text)
{
    return text.left(kMaxUsageText).toString();
}

// The argument of an option at optionPos (its "=" at the end of the option text): when the
// argument begins with a double quote (blanks after the "=" allowed), the text up to the next
// double quote; else the text after "=" up to the first blank (at most 5000 characters). A
// quote further on belongs to a later option ("fromText=src toText="dst"" reads src).
QString optionArgument(QStringView line, qsizetype optionPos, qsizetype optionLength)
{
    const qsizetype after = optionPos + optionLength;
    qsizetype open = after;
    while (open < line.size() && IsBlank(line[open]))
        ++open;
    // With an opening quote but no closing one, this falls through to the unquoted reading:
    // toText="abc reads "abc with the quote, while toText= "abc reads nothing because a blank
    // follows the "=".
    if (open < line.size() && line[open] == u'"') {
        const qsizetype close = line.indexOf(u'"', open + 1);
        if (close >= 0)
            return capped(line.mid(open + 1, close - open - 1));
    }
    // The first "=" from optionPos is the option's own; when there is none, the argument starts
    // right after the option text.
    const qsizetype equals = line.indexOf(u'=', optionPos);
    qsizetype from = equals < 0 ? after : equals + 1;
    qsizetype end = from;
    // The 5000 limit ends the scan even on a line with no blanks at all.
    while (end < line.size() && end - from < 5000 && !IsBlank(line[end]))
        ++end;
    return capped(line.mid(from, end - from));
}

// The option with its argument up to the argument's closing double quote (or first blank).
QString optionWithArgument(QStringView line, qsizetype optionPos, qsizetype optionLength)
{
    // Unlike optionArgument, a quote counts only directly after the option text, and without a
    // closing quote the rest of the line is taken; fromFile="a b" x gives fromFile="a b".
    const qsizetype after = optionPos + optionLength;
    qsizetype end = after;
    if (after < line.size() && line[after] == u'"') {
        const qsizetype close = line.indexOf(u'"', after + 1);
        end = close < 0 ? line.size() : close + 1;
    } else {
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
    }
    return capped(line.mid(optionPos, end - optionPos));
}

qsizetype findFrom(QStringView lower, QStringView what, qsizetype from)
{
    return from < 0 ? -1 : lower.indexOf(what, from);
}

// Keeps views of the line, so the line passed in must outlive the parser; run moves the usage list
// out and so is meant to be called once.
class LineParser
{
public:
    explicit LineParser(QStringView line)
        : m_line(line), m_lowerText(LowerSameLength(line)), m_lower(m_lowerText)
    {
        // Only the first // counts, even inside quotes; every usage whose position lies after it
        // is dropped by commented.
        m_comment = m_lower.indexOf(u"//");
        m_firstBracket = m_line.indexOf(u'[');
        m_firstNonBlank = 0;
        while (m_firstNonBlank < m_line.size() && IsBlank(m_line[m_firstNonBlank]))
            ++m_firstNonBlank;
        // Positions found in m_lower are used in m_line, which relies on LowerSameLength keeping
        // the length unchanged.
        matchBrackets();
    }

    std::vector<VariableUsage> run()
    {
        // The order of these passes is the order of the returned usages.
        bracketUsages(false);
        bracketUsages(true);
        copyText();
        compareText();
        convertText(u"converttext");
        convertText(u"replacetext");
        namingOptions();
        return std::move(m_usages);
    }

private:
    bool commented(qsizetype position) const { return m_comment >= 0 && m_comment < position; }

    void add(QString name, QString value, VariableKind kind, qsizetype position)
    {
        if (commented(position))
            return;
        VariableUsage usage;
        usage.name = std::move(name);
        usage.value = std::move(value);
        usage.kind = kind;
        m_usages.push_back(std::move(usage));
    }

    // The closing bracket of every "[" (nested brackets counted), -1 when unmatched.
    void matchBrackets()
    {
        // A ']' without an open '[' is ignored; in V[a[b]] the '[' at 1 maps to 6 and the '[' at 3
        // maps to 5.
        m_match.assign(size_t(m_line.size()), -1);
        std::vector<qsizetype> open;
        for (qsizetype i = 0; i < m_line.size(); ++i) {
            if (m_line[i] == u'[') {
                open.push_back(i);
            } else if (m_line[i] == u']' && !open.empty()) {
                m_match[size_t(open.back())] = i;
                open.pop_back();
            }
        }
    }

    bool startsWithWord(qsizetype end, QStringView word) const
    {
        // Tells set, link and if lines apart by the line's leading command, counted only when it
        // begins before end.
        return m_firstNonBlank < end &&
               m_lower.mid(m_firstNonBlank, end - m_firstNonBlank).startsWith(word);
    }

    // Where every occurrence of a character or text stands in the line, ascending: each
    // variable of a line looks for the next quote, comment, bracket or option after it, and
    // a long line with many variables must not be searched again for each of them.
    struct Occurrences
    {
        // nameCuts holds '<', '>' and '=' in that order, slashes holds the start of every "//"
        // pair, and stops has one list per kStops entry in the same order.
        std::vector<qsizetype> quotes, amps, slashes, closings, nameCuts[3];
        std::vector<qsizetype> stops[10];
    };

    static const QStringView kStops[10];

    static qsizetype nextAt(const std::vector<qsizetype> &at, qsizetype from)
    {
        // Binary search works because every list is filled while walking the line in ascending
        // order.
        const auto it = std::lower_bound(at.begin(), at.end(), from);
        return it == at.end() ? -1 : *it;
    }

    const Occurrences &occurrences() const
    {
        // Built on first use and kept in the mutable member, so a line without variables never
        // pays for the scan.
        if (m_occurrences)
            return *m_occurrences;
        m_occurrences.emplace();
        Occurrences &o = *m_occurrences;
        for (qsizetype i = 0; i < m_line.size(); ++i) {
            switch (m_line[i].unicode()) {
            case u'"':
                o.quotes.push_back(i);
                break;
            case u'&':
                o.amps.push_back(i);
                break;
            case u']':
                o.closings.push_back(i);
                break;
            case u'/':
                if (i + 1 < m_line.size() && m_line[i + 1] == u'/')
                    o.slashes.push_back(i);
                break;
            case u'<':
                o.nameCuts[0].push_back(i);
                break;
            case u'>':
                o.nameCuts[1].push_back(i);
                break;
            case u'=':
                o.nameCuts[2].push_back(i);
                break;
            default:
                break;
            }
        }
        for (size_t k = 0; k < std::size(kStops); ++k) {
            // Searched in m_line, not m_lower, so a stop matches only when written as in kStops;
            // each search restarts one past the last hit.
            for (qsizetype at = m_line.indexOf(kStops[k]); at >= 0;
                 at = m_line.indexOf(kStops[k], at + 1))
                o.stops[k].push_back(at);
        }
        return o;
    }

    // The text after a variable's closing bracket, without leading blanks, starts here.
    qsizetype afterBracket(qsizetype closing) const
    {
        // An unmatched bracket (closing is -1) starts past the line's end, so the value comes out
        // empty.
        qsizetype from = closing < 0 ? m_line.size() : closing + 1;
        while (from < m_line.size() && IsBlank(m_line[from]))
            ++from;
        return from;
    }

    // Where a set or link value begins in the text from `from`: at its first double quote or
    // ampersand (at `from` when it has neither).
    qsizetype valueStart(qsizetype from) const
    {
        const Occurrences &o = occurrences();
        const qsizetype quote = nextAt(o.quotes, from);
        const qsizetype amp = nextAt(o.amps, from);
        // In set V[x] = &V[y] the value starts at the "&"; in set V[x] = "a" it starts at the
        // quote.
        if (quote >= 0 && (amp < 0 || quote < amp))
            return quote;
        return amp >= 0 ? amp : from;
    }

    // The value runs from valueStart to the earliest of a //, a kStops option and, for V variables
    // only, the character after the first quoted pair. For set V[x] = "ab" search=c with closing
    // at 7, start is 11 and end is 15, giving "ab" with its quotes; a text variable would run up
    // to the blank before search=.
    QString setValue(qsizetype closing, bool textVariable) const
    {
        const qsizetype from = afterBracket(closing);
        const qsizetype start = valueStart(from);
        const Occurrences &o = occurrences();
        qsizetype end = m_line.size();
        const auto earlier = [&](qsizetype p) {
            if (p >= 0)
                end = std::min(end, p);
        };
        earlier(nextAt(o.slashes, from));
        if (!textVariable) {
            const qsizetype open = nextAt(o.quotes, from);
            const qsizetype close = open < 0 ? -1 : nextAt(o.quotes, open + 1);
            if (close >= 0)
                earlier(close + 1);
        }
        for (const std::vector<qsizetype> &stop : o.stops)
            earlier(nextAt(stop, from));
        // A stop standing between the bracket and the value's start leaves end at or before start.
        if (end <= start)
            return {};
        return capped(m_line.mid(start, end - start));
    }

    QString linkValue(qsizetype closing) const
    {
        // For link V[a] V[b] with closing at 8, start is 10 and the next ']' is 13, so the value
        // is &V[b]. A // before that ']' instead gives the bare text up to it, without the "&".
        const qsizetype start = valueStart(afterBracket(closing));
        const Occurrences &o = occurrences();
        const qsizetype bracket = nextAt(o.closings, start);
        const qsizetype slashes = nextAt(o.slashes, start);
        if (slashes >= 0 && (bracket < 0 || slashes < bracket))
            return capped(m_line.mid(start, slashes - start));
        QString value = u"&"_qs;
        value += capped(bracket < 0 ? m_line.mid(start) : m_line.mid(start, bracket + 1 - start));
        return value;
    }

    void bracketUsages(bool textVariables)
    {
        for (qsizetype i = m_line.indexOf(u'['); i >= 0; i = m_line.indexOf(u'[', i + 1)) {
            qsizetype start; // where "V" or "text" begins
            if (textVariables) {
                // m_lower is used here, so Text[ and TEXT[ count too.
                if (i < 4 || m_lower.mid(i - 4, 4) != u"text")
                    continue;
                start = i - 4;
            } else {
                if (i < 1 || m_lower[i - 1] != u'v')
                    continue;
                start = i - 1;
            }
            const qsizetype closing = m_match[size_t(i)];
            const qsizetype nameEnd = closing < 0 ? m_line.size() : closing;
            QStringView name = m_line.mid(i + 1, nameEnd - i - 1);
            // A '&' directly before V or text marks a read, as in &V[x].
            bool read = start > 0 && m_line[start - 1] == u'&';
            // The first "<", ">" and "=" of the name count when they are not its first
            // character.
            qsizetype cut = -1;
            for (const std::vector<qsizetype> &cuts : occurrences().nameCuts) {
                const qsizetype at = nextAt(cuts, i + 1);
                if (at < 0 || at >= nameEnd)
                    continue;
                const qsizetype inName = at - (i + 1);
                if (inName >= 1 && (cut < 0 || inName < cut))
                    cut = inName;
            }
            // For V[a<5], the '<' is at name index 1, so the name becomes a and the usage a read;
            // a name whose first character is '=' is not cut.
            if (cut >= 1) {
                name = name.left(cut);
                read = true;
            }
            // The second bracket of "link V[a] V[b]" is the link's target.
            if (startsWithWord(start, u"link ") && m_firstBracket >= 0 && m_firstBracket < start)
                continue;
            QString value;
            if (startsWithWord(start, u"set")) {
                // Only set and link lines give a value, and only to writes or text variables,
                // while an if line makes every bracket a read.
                if (!read || textVariables)
                    value = setValue(closing, textVariables);
            } else if (startsWithWord(start, u"link")) {
                if (!read || textVariables)
                    value = linkValue(closing);
            } else if (startsWithWord(start, u"if")) {
                read = true;
            }
            // So a V read never keeps a value, while a text read on a set or link line keeps the
            // one found above.
            if (read && !textVariables)
                value.clear();
            const VariableKind kind = textVariables
                                          ? (read ? VariableKind::TRead : VariableKind::TWrite)
                                          : (read ? VariableKind::VRead : VariableKind::VWrite);
            // The check against the comment uses start, the position of V or text.
            add(capped(name), value, kind, start);
        }
    }

    void copyText()
    {
        // Only the first copytext on the line is handled.
        const qsizetype keyword = m_lower.indexOf(u"copytext");
        if (keyword < 0)
            return;
        const qsizetype after = keyword + 8;
        // The source: the earliest of the options.
        static const char16_t *const kSources[] = {
            u"fromtext=",   u"fromscreen=",    u"fromfile=",       u"fromtemplate=",
            u"fromstring=", u"-fromclipboard", u"fromsharedtext=", u"fromdirectory="};
        qsizetype sourcePos = -1;
        QStringView source;
        for (const char16_t *option : kSources) {
            // The earliest source option wins; in copytext fromFile=a fromText=b it is fromFile=,
            // so no TRead is added.
            const qsizetype at = m_lower.indexOf(QStringView(option), after);
            if (at >= 0 && (sourcePos < 0 || at < sourcePos)) {
                sourcePos = at;
                source = QStringView(option);
            }
        }
        QString sourceValue;
        if (sourcePos >= 0) {
            // -fromClipboard takes no argument, so the option text alone is the value.
            sourceValue = source == u"-fromclipboard"
                              ? m_line.mid(sourcePos, source.size()).toString()
                              : optionWithArgument(m_line, sourcePos, source.size());
        }
        qsizetype target = m_lower.indexOf(u"totext=", after);
        qsizetype targetLength = 7;
        // toText= is preferred to toSharedText= wherever each of them stands.
        if (target < 0) {
            target = m_lower.indexOf(u"tosharedtext=", after);
            targetLength = 13;
        }
        if (target >= 0)
            add(optionArgument(m_line, target, targetLength), sourceValue, VariableKind::TWrite,
                target);
        if (source == u"fromtext=")
            add(optionArgument(m_line, sourcePos, source.size()), {}, VariableKind::TRead,
                sourcePos);
    }

    void compareText()
    {
        const qsizetype keyword = m_lower.indexOf(u"comparetext");
        if (keyword < 0)
            return;
        // Without text1= or tosharedtext= after the keyword nothing is recorded; otherwise text1=
        // and text2= each give a TRead, so comparetext text1=a text2="b c" reads a and b c.
        if (findFrom(m_lower, u"text1=", keyword) < 0 &&
            findFrom(m_lower, u"tosharedtext=", keyword) < 0)
            return;
        for (QStringView option : {QStringView(u"text1="), QStringView(u"text2=")}) {
            const qsizetype at = m_lower.indexOf(option, keyword);
            if (at >= 0)
                add(optionArgument(m_line, at, option.size()), {}, VariableKind::TRead, at);
        }
    }

    void convertText(QStringView keyword)
    {
        const qsizetype at = m_lower.indexOf(keyword);
        if (at < 0)
            return;
        QString name;
        // The name is found from the line's third character on, not from the keyword: the first
        // quoted text, else the run of non-blanks. It is then recorded as both read and written.
        const qsizetype open = m_line.indexOf(u'"', 2);
        const qsizetype close = open < 0 ? -1 : m_line.indexOf(u'"', open + 1);
        if (close >= 0) {
            name = capped(m_line.mid(open + 1, close - open - 1));
        } else {
            // min keeps the start inside a line shorter than two characters.
            qsizetype end = std::min<qsizetype>(2, m_line.size());
            while (end < m_line.size() && !IsBlank(m_line[end]))
                ++end;
            name = capped(m_line.mid(std::min<qsizetype>(2, m_line.size()),
                                     end - std::min<qsizetype>(2, m_line.size())));
        }
        add(name, {}, VariableKind::TRead, at);
        add(name, {}, VariableKind::TWrite, at);
    }

    void namingOptions()
    {
        struct Pair
        {
            const char16_t *keyword;
            const char16_t *option;
            VariableKind kind;
        };
        static const Pair kPairs[] = {
            {u"connecthtml", u"listelements=", VariableKind::TWrite},
            {u"selectfile", u"name=", VariableKind::VWrite},
            {u"column", u"name=", VariableKind::VWrite},
            {u"control", u"name=", VariableKind::VWrite},
            {u"getfieldattribute", u"row=", VariableKind::VWrite},
            {u"getfieldattribute", u"column=", VariableKind::VWrite},
            {u"getfieldattribute", u"textrow=", VariableKind::VWrite},
            {u"getfieldattribute", u"textcolumn=", VariableKind::VWrite},
            {u"getfieldattribute", u"text=", VariableKind::VWrite},
            {u"getfieldattribute", u"size=", VariableKind::VWrite},
            {u"getfieldattribute", u"techname=", VariableKind::VWrite},
            {u"getfieldattribute", u"header=", VariableKind::VWrite},
            {u"getfieldattribute", u"columnnumber=", VariableKind::VWrite},
            {u"getfieldattribute", u"displaycolumnnumber=", VariableKind::VWrite},
            {u"getfieldattribute", u"width=", VariableKind::VWrite},
            {u"getfieldattribute", u"height=", VariableKind::VWrite},
            {u"getfieldattribute", u"buttontext=", VariableKind::VWrite},
            {u"getfieldattribute", u"buttonicon=", VariableKind::VWrite},
            {u"getfieldattribute", u"buttontooltip=", VariableKind::VWrite},
            {u"getfieldattribute", u"protected=", VariableKind::VWrite},
            {u"gettableattribute", u"firstvisiblerow=", VariableKind::VWrite},
            {u"gettableattribute", u"lastvisiblerow=", VariableKind::VWrite},
            {u"gettableattribute", u"lastrow=", VariableKind::VWrite},
            {u"ignorewarning", u"totext=", VariableKind::TWrite},
            {u"statusmessage", u"totext=", VariableKind::TWrite},
            {u"textbox", u"name=", VariableKind::TWrite},
            {u"on", u"control=", VariableKind::VWrite},
            {u"selectdirectory", u"name=", VariableKind::VWrite},
            {u"selectfile", u"name=", VariableKind::VWrite},
            {u"inputfield", u"name=", VariableKind::VWrite},
        };
        // For each pair, the first keyword anywhere in the line, then the first option after it;
        // that option's argument becomes the name.
        for (const Pair &pair : kPairs) {
            const QStringView keyword(pair.keyword);
            const qsizetype at = m_lower.indexOf(keyword);
            if (at < 0)
                continue;
            const QStringView option(pair.option);
            const qsizetype opt = m_lower.indexOf(option, at + keyword.size());
            if (opt < 0)
                continue;
            QString name = optionArgument(m_line, opt, option.size());
            if (keyword == u"on")
                name.prepend(u'_');
            add(name, {}, pair.kind, opt);
        }
    }

    QStringView m_line;
    QString m_lowerText;
    // Views m_lowerText, which is declared just before it and so is built first; reordering these
    // members would leave this view dangling.
    QStringView m_lower;
    // Position of the first "//", or -1 when there is none.
    qsizetype m_comment = -1;
    qsizetype m_firstBracket = -1;
    qsizetype m_firstNonBlank = 0;
    // For each index, the matching ']' of a '[' standing there, else -1.
    std::vector<qsizetype> m_match;
    mutable std::optional<Occurrences> m_occurrences; // built at the first variable
    std::vector<VariableUsage> m_usages;
};

// Options that end a set value; their order matches Occurrences::stops.
const QStringView LineParser::kStops[10] = {
    u"search=",           u"-uppercase",      u"-lowercase", u"-unpack",       u"decimals=",
    u"decimalseparator=", u"groupseparator=", u"pattern=",   u"-stringlength", u"-charcount"};

std::optional<qint64> leadingNumber(const QString &name)
{
    qsizetype end = 0;
    // At most 18 digits always fit in qint64. No digits or a value of zero gives nullopt, so 012a
    // gives 12 and 0x gives nothing.
    while (end < name.size() && name[end].isDigit() && end < 18)
        ++end;
    if (end == 0)
        return std::nullopt;
    const qint64 value = name.left(end).toLongLong();
    if (value == 0)
        return std::nullopt;
    return value;
}

} // namespace

QString VariableKindName(VariableKind kind)
{
    static const char16_t *const kNames[] = {u"v_read", u"v_write", u"t_read", u"t_write"};
    const auto index = size_t(kind) - 1; // the kinds count from 1, as their list images
    // A kind of 0 wraps around to a huge index and, like any value past the four names, gives an
    // empty string.
    return index < std::size(kNames) ? QString::fromUtf16(kNames[index]) : QString();
}

std::vector<VariableUsage> UsagesOfLine(QStringView line)
{
    return LineParser(line).run();
}

ScriptUsages ScanScriptUsages(const QString &path, int codePage, const std::function<bool()> &stop,
                              std::uint64_t maxBytes)
{
    ScriptUsages result;
    result.path = path;
    // Line by line: a big script is never held whole.
    ScriptLineReader reader(codePage, stop);
    if (!reader.open(path, maxBytes)) {
        result.error = reader.error();
        return result;
    }
    // From here on a stop keeps read true and the usages found so far; a reader error raised while
    // not stopped drops them all.
    result.read = true;
    const QString fileName = QFileInfo(path).fileName();
    QStringView line;
    // Line numbers count from 1.
    for (int n = 1; reader.next(line); ++n) {
        if (stop && stop())
            break;
        for (VariableUsage &usage : UsagesOfLine(line)) {
            usage.line = n;
            usage.fileName = fileName;
            result.usages.push_back(std::move(usage));
        }
    }
    if (!reader.error().isEmpty() && !reader.stopped()) {
        result.read = false;
        result.error = reader.error();
        result.usages.clear();
    }
    return result;
}

bool ScriptNameLess(const QString &a, const QString &b)
{
    const std::optional<qint64> na = leadingNumber(a);
    const std::optional<qint64> nb = leadingNumber(b);
    // Differing leading numbers sort numerically, so 2a.txt comes before 10a.txt; equal numbers or
    // a name without one fall back to case-insensitive text order.
    if (na && nb && *na != *nb)
        return *na < *nb;
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

QStringList FolderScripts(const QString &folder)
{
    QDir dir(folder);
    QStringList names;
    // Hidden and system files are listed too; only the .txt ending, in any case, is checked.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.endsWith(u".txt"_qs, Qt::CaseInsensitive))
            names.append(name);
    }
    // A name that is not UTF-8 is not listed above; taken as far as it decodes, reading it
    // fails and says so.
    for (const platform::RawFolderEntry &raw :
         platform::UndecodableEntries(core::NativePath(folder))) {
        const QString name = QString::fromUtf8(raw.name);
        if (!raw.folder && name.endsWith(u".txt"_qs, Qt::CaseInsensitive))
            names.append(name);
    }
    // A stable sort keeps the listing order of names that compare equal.
    std::stable_sort(names.begin(), names.end(), ScriptNameLess);
    QStringList paths;
    for (const QString &name : names)
        paths.append(dir.filePath(name));
    return paths;
}

std::vector<VariableUsage> MatchUsages(const std::vector<ScriptUsages> &kept,
                                       const QStringList &names)
{
    // Results follow the order of kept, then each file's line order; names must match exactly,
    // case included.
    std::vector<VariableUsage> matched;
    const QSet<QString> wanted(names.begin(), names.end()); // not a list walk per usage
    for (const ScriptUsages &file : kept) {
        for (const VariableUsage &usage : file.usages) {
            if (wanted.contains(usage.name))
                matched.push_back(usage);
        }
    }
    return matched;
}

QString UsagesCsv(const QString &header, const std::vector<VariableUsage> &rows, bool withFile)
{
    // Each row is name;value;line, plus ;file when withFile is set, with every field written as it
    // stands.
    QString csv = header + u'\n';
    for (const VariableUsage &row : rows) {
        csv += row.name + u';' + row.value + u';' + QString::number(row.line);
        if (withFile)
            csv += u';' + row.fileName;
        csv += u'\n';
    }
    return csv;
}

} // namespace tovix::tools
