/*
 * Turns each script line into an ElementRecord: a keyword known to the catalogue, bracketed screen
 * elements, quoted values, a comment and parenthesized positions. ElementRecordOfLine places a
 * keyword in ElementCategories. ForEachElementRecord feeds records one line at a time from
 * ScriptLineReader, and ElementSearchFiles picks the files to read. listElements orders records as
 * in the tree and applies the filters, over a vector or over ElementRecordStore, which packs
 * records into UTF-16 blocks. ElementsXml and EscapeXml export a script's records.
 */
#include "tools/ElementRecords.h"

#include "language/helpcollect.h"
#include "tools/FolderWalk.h"
#include "tools/ScriptReading.h"

#include <QFileInfo>

namespace tovix::tools {
namespace {

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// Matching partners for every opener in one pass.
std::vector<qsizetype> partners(QStringView line, QChar opener, QChar closer)
{
    // Matches with a stack of open positions: in "a[b[c]]" the opener at 3 gets 5 and the one at 1
    // gets 6. An opener never closed keeps -1; a closer with nothing open is ignored.
    std::vector<qsizetype> match(size_t(line.size()), -1);
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == opener)
            open.push_back(i);
        else if (line[i] == closer && !open.empty()) {
            match[size_t(open.back())] = i;
            open.pop_back();
        }
    }
    return match;
}

} // namespace

const std::vector<ElementCategory> &ElementCategories()
{
    static const std::vector<ElementCategory> categories{
        {u"treeofelements_layout"_qs,
         {u"del"_qs, u"boxsize"_qs, u"buttonsize"_qs, u"comment"_qs, u"compress"_qs,
          u"fieldsize"_qs, u"listimage"_qs, u"image"_qs, u"mark"_qs, u"noscrollbar"_qs,
          u"nogroupbox"_qs, u"pos"_qs, u"text"_qs, u"textreplace"_qs, u"tip"_qs, u"title"_qs,
          u"windowsize"_qs}},
        {u"treeofelements_table_layout"_qs,
         {u"column"_qs, u"columnheader"_qs, u"columnorder"_qs, u"columnsize"_qs, u"columnwidth"_qs,
          u"gettableattribute"_qs, u"tablewidth"_qs}},
        {u"treeofelements_field_behaviour"_qs,
         {u"default"_qs, u"historyupdate"_qs, u"nodropdownlist"_qs, u"noinput"_qs,
          u"noleadingzeros"_qs, u"numerical"_qs, u"required"_qs, u"tab"_qs, u"uppercase"_qs}},
        {u"treeofelements_screen_elements"_qs,
         {u"box"_qs, u"checkbox"_qs, u"control"_qs, u"dropdownlist"_qs, u"inputfield"_qs,
          u"pushbutton"_qs, u"radiobutton"_qs, u"offset"_qs, u"textbox"_qs, u"view"_qs}},
        {u"treeofelements_flow_control"_qs,
         {u"goto"_qs, u"label"_qs, u"if"_qs, u"else"_qs, u"endif"_qs, u"include"_qs, u"leave"_qs,
          u"on"_qs, u"return"_qs, u"parameter"_qs, u"retry"_qs, u"returnvalues"_qs, u"screen"_qs,
          u"stop"_qs, u"using"_qs}},
        {u"treeofelements_actions"_qs,
         {u"applyguiscript"_qs, u"call"_qs, u"callvbs"_qs, u"callvbsasync"_qs, u"callsql"_qs,
          u"checkdate"_qs, u"comparetext"_qs, u"converttext"_qs, u"copytext"_qs, u"enter"_qs,
          u"link"_qs, u"message"_qs, u"playsound"_qs, u"replacetext"_qs, u"searchtext"_qs,
          u"set"_qs, u"setcursor"_qs, u"statusmessage"_qs, u"sort"_qs}},
        {u"treeofelements_file_handling"_qs,
         {u"appendfile"_qs, u"closefile"_qs, u"copyfile"_qs, u"openfile"_qs, u"readfile"_qs,
          u"removefile"_qs, u"renamefile"_qs}},
        {u"treeofelements_session_settings"_qs,
         {u"decimalseparator"_qs, u"file"_qs, u"globaltextreplace"_qs, u"titleprefix"_qs,
          u"processingoption"_qs, u"versionnumber"_qs}},
    };
    return categories;
}

ElementRecord ElementRecordOfLine(QStringView line, int number, const QString &file,
                                  const language::helpcollect &catalogue)
{
    ElementRecord record;
    record.file = file;
    record.line = number;
    // The first "//" anywhere in the line, even inside quotes, starts the comment; commented(at)
    // is true for anything after it.
    const qsizetype comment = line.indexOf(u"//");
    const auto commented = [&](qsizetype at) { return comment >= 0 && comment < at; };

    qsizetype letter = 0;
    // The keyword is the run from the first ASCII letter to the next blank, kept only when the
    // catalogue knows it; a letter after the comment gives no keyword.
    while (letter < line.size() && !isAsciiLetter(line[letter]))
        ++letter;
    if (letter < line.size() && !commented(letter)) {
        qsizetype end = letter;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        const QStringView word = line.mid(letter, end - letter).trimmed();
        if (catalogue.FindKeywordIndex(word) >= 0)
            record.keyword = word.toString();
    }

    const std::vector<qsizetype> squares = partners(line, u'[', u']');
    // A screen element is the character before a matched "[" through its "]". With "[" at 1 and
    // its partner at 6, mid(0, 7) of "F[Name]" gives the whole "F[Name]". Starting at 1 makes sure
    // a prefix character exists.
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line[i] != u'[' || squares[size_t(i)] < 0 || commented(i - 1))
            continue;
        record.screenElements.append(line.mid(i - 1, squares[size_t(i)] - i + 2).toString());
    }

    qsizetype quotes = 0;
    // Quotes are counted from index 1. Each odd-numbered one opens a value that runs to the next
    // quote, so x "a" "b" gives the values a and b.
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line[i] != u'"')
            continue;
        ++quotes;
        if (quotes % 2 == 1) {
            const qsizetype close = line.indexOf(u'"', i + 1);
            if (close >= 0 && !commented(i))
                record.values.append(line.mid(i + 1, close - i - 1).toString());
        }
    }

    if (comment >= 0) {
        record.hasComment = true;
        record.comment = line.mid(comment + 2).toString();
    }

    // Positions are taken only when the line's quotes pair up evenly. Each one is a matched
    // parenthesis pair with its brackets, such as "(3,10)" from pos (3,10).
    if (line.count(u'"') % 2 == 0) {
        const std::vector<qsizetype> rounds = partners(line, u'(', u')');
        for (qsizetype i = 1; i < line.size(); ++i) {
            if (line[i] != u'(' || rounds[size_t(i)] < 0 || commented(i))
                continue;
            record.positions.append(line.mid(i, rounds[size_t(i)] - i + 1).toString());
        }
    }

    if (!record.keyword.isEmpty()) {
        const auto &categories = ElementCategories();
        // The lower-cased keyword is looked for in tree order, and the loop ends at the first
        // category that lists it.
        for (int c = 0; c < int(categories.size()) && record.category < 0; ++c) {
            const qsizetype k = categories[size_t(c)].keywords.indexOf(record.keyword.toLower());
            if (k >= 0) {
                record.category = c;
                record.keywordIndex = int(k);
            }
        }
    }
    return record;
}

bool ReadElementRecords(const QString &path, int codePage, const language::helpcollect &catalogue,
                        std::vector<ElementRecord> &lines, QString *error, std::uint64_t maxBytes)
{
    // Collects every record into lines through the streaming reader, with no stop function.
    return ForEachElementRecord(
        path, codePage, catalogue,
        [&](ElementRecord &&record) { lines.push_back(std::move(record)); }, {}, error, maxBytes);
}

bool ForEachElementRecord(const QString &path, int codePage, const language::helpcollect &catalogue,
                          const std::function<void(ElementRecord &&)> &sink,
                          const std::function<bool()> &stop, QString *error, std::uint64_t maxBytes)
{
    // Line by line: a big script is never held whole.
    ScriptLineReader reader(codePage, stop);
    if (!reader.open(path, maxBytes)) {
        if (error)
            *error = reader.error();
        return false;
    }
    QStringView line;
    // Lines are numbered from 1. Each record is made and handed to sink before the next line is
    // read.
    for (int n = 1; reader.next(line); ++n)
        sink(ElementRecordOfLine(line, n, path, catalogue));
    // An error left on the reader after the loop means reading ended early. The records already
    // handed to sink stay with the caller, yet false is returned.
    if (!reader.error().isEmpty()) {
        if (error)
            *error = reader.error();
        return false;
    }
    return true;
}

QStringList ElementSearchFiles(const ElementSearchOptions &options,
                               const std::function<bool()> &stop, QList<SkippedEntry> *skipped)
{
    const QFileInfo info(options.file);
    if (!info.isFile())
        return {};
    // The chosen file comes first, as an absolute path. Any path from the walk equal to it as text
    // is skipped, so it is not listed twice.
    QStringList files{info.absoluteFilePath()};
    if (!options.sameFolder)
        return files;
    FolderWalkOptions walk;
    walk.recursive = options.subfolders;
    walk.accept = AcceptExtensions({u"txt"_qs});
    walk.stopRequested = stop;
    const FolderWalkResult walked = WalkFolder(info.absolutePath(), walk);
    for (const QString &path : walked.files) {
        if (path != files.front())
            files.append(path);
    }
    if (skipped)
        skipped->append(walked.skipped);
    return files;
}

QString ScreenElementColumn(const ElementRecord &record)
{
    QString text;
    // Each element is followed by a blank, the last one included, so two elements give "F[A] G[B]
    // ". The filters search this text and the one ValueColumn builds.
    for (const QString &e : record.screenElements)
        text += e + u' ';
    return text;
}

QString PositionColumn(const ElementRecord &record)
{
    // Joined with nothing between them: "(1,2)(3,4)".
    return record.positions.join(QString());
}

QString ValueColumn(const ElementRecord &record)
{
    QString text;
    for (const QString &v : record.values)
        text += u'"' + v + u"\" "_qs;
    return text;
}

namespace {

// The rows of ListElements over any list of records: count, the record at an index (made
// or referenced), its category and keyword.
template <class RecordAt, class KeyOf>
std::vector<int> listElements(int count, RecordAt recordAt, KeyOf keyOf,
                              const ElementSelection &selection, const ElementFilters &filters)
{
    const auto passes = [&](const ElementRecord &r) {
        return (filters.fileName.isEmpty() ||
                r.file.contains(filters.fileName, Qt::CaseInsensitive)) &&
               (filters.screenElement.isEmpty() ||
                ScreenElementColumn(r).contains(filters.screenElement, Qt::CaseInsensitive)) &&
               (filters.value.isEmpty() ||
                ValueColumn(r).contains(filters.value, Qt::CaseInsensitive));
    };
    // The filters are asked only when one of them is set, because for a store recordAt rebuilds
    // the whole record from its block.
    const bool filtered =
        !filters.fileName.isEmpty() || !filters.screenElement.isEmpty() || !filters.value.isEmpty();
    std::vector<int> rows;
    // A chosen record takes precedence over category and keyword. It is listed when its index is
    // in range and it passes the filters, whether or not it has a tree keyword.
    if (selection.record >= 0) {
        if (selection.record < count && passes(recordAt(selection.record)))
            rows.push_back(selection.record);
        return rows;
    }
    // Tree order: categories, their keywords, the records of each in file order.
    const auto &categories = ElementCategories();
    // Records are bucketed by category and keyword index, each bucket in ascending record order.
    // Records with category -1 are dropped here.
    std::vector<std::vector<std::vector<int>>> byKeyword(categories.size());
    for (size_t c = 0; c < categories.size(); ++c)
        byKeyword[c].resize(size_t(categories[c].keywords.size()));
    for (int i = 0; i < count; ++i) {
        const auto [category, keyword] = keyOf(i);
        if (category >= 0)
            byKeyword[size_t(category)][size_t(keyword)].push_back(i);
    }
    for (int c = 0; c < int(categories.size()); ++c) {
        if (selection.category >= 0 && c != selection.category)
            continue;
        for (int k = 0; k < int(byKeyword[size_t(c)].size()); ++k) {
            if (selection.keywordIndex >= 0 && k != selection.keywordIndex)
                continue;
            for (int i : byKeyword[size_t(c)][size_t(k)]) {
                if (!filtered || passes(recordAt(i)))
                    rows.push_back(i);
            }
        }
    }
    return rows;
}

} // namespace

std::vector<int> ListElements(const std::vector<ElementRecord> &records,
                              const ElementSelection &selection, const ElementFilters &filters)
{
    return listElements(
        int(records.size()), [&](int i) -> const ElementRecord & { return records[size_t(i)]; },
        [&](int i) {
            return std::pair(records[size_t(i)].category, records[size_t(i)].keywordIndex);
        },
        selection, filters);
}

std::vector<int> ListElements(const ElementRecordStore &records, const ElementSelection &selection,
                              const ElementFilters &filters)
{
    // Each record tested against the filters is decoded from the store, while category and keyword
    // index come straight from its entry.
    return listElements(
        int(records.size()), [&](int i) { return records.at(i); },
        [&](int i) { return std::pair(records.category(i), records.keywordIndex(i)); }, selection,
        filters);
}

void ElementRecordStore::putNumber(quint32 n)
{
    // One character below 0xFFFF, else 0xFFFF and two halves.
    std::u16string &block = m_blocks.back();
    // For example, 5 is one unit 5 and 70000 (0x11170) is 0xFFFF, 0x0001, 0x1170. 0xFFFF itself
    // takes the three-unit form, so a single unit 0xFFFF always marks the long form.
    if (n < 0xFFFF) {
        block += char16_t(n);
    } else {
        block += char16_t(0xFFFF);
        block += char16_t(n >> 16);
        block += char16_t(n & 0xFFFF);
    }
}

void ElementRecordStore::put(QStringView text)
{
    // A text is its length number followed by its UTF-16 units, appended to the last block, where
    // add has already made room.
    putNumber(quint32(text.size()));
    m_blocks.back().append(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}

void ElementRecordStore::add(const ElementRecord &record)
{
    // This is an upper bound on the record's size. Each number takes at most 3 units, the record's
    // own numbers (keyword length, three counts, comment flag, comment and error lengths) take at
    // most 19, which is within 32, and each list text adds 3 for its length.
    qsizetype length = 32 + record.keyword.size() + record.comment.size() + record.error.size();
    for (const QStringList *list : {&record.screenElements, &record.values, &record.positions})
        for (const QString &text : *list)
            length += 3 + text.size();
    // A record never spans two blocks; a block is never grown past its size (no copy).
    if (m_blocks.empty() || qsizetype(m_blocks.back().size()) + length > kBlock) {
        m_blocks.emplace_back();
        // A record longer than kBlock gets a block reserved to its own size, so it lies alone in
        // that block.
        m_blocks.back().reserve(size_t(std::max(kBlock, length)));
    }
    // A name is added only when the file differs from the previous record's, so the records of one
    // file read in sequence share one index.
    if (m_files.isEmpty() || m_files.back() != record.file)
        m_files.append(record.file);
    Entry entry;
    // The high 32 bits hold the block index and the low 32 the position in that block: block 2,
    // position 1000 gives (2 << 32) | 1000.
    entry.offset = qint64(m_blocks.size() - 1) << 32 | qint64(m_blocks.back().size());
    entry.line = record.line;
    entry.file = qint32(m_files.size() - 1);
    entry.category = qint16(record.category);
    entry.keywordIndex = qint16(record.keywordIndex);
    m_entries.push_back(entry);
    // The write order is keyword, then the three lists as a count followed by texts, then comment
    // flag, comment and error. at() reads back in this same order, so both must change together.
    put(record.keyword);
    for (const QStringList *list : {&record.screenElements, &record.values, &record.positions}) {
        putNumber(quint32(list->size()));
        for (const QString &text : *list)
            put(text);
    }
    putNumber(record.hasComment ? 1 : 0);
    put(record.comment);
    put(record.error);
}

ElementRecord ElementRecordStore::at(qsizetype index) const
{
    const Entry &entry = m_entries[size_t(index)];
    const std::u16string &block = m_blocks[size_t(entry.offset >> 32)];
    size_t at = size_t(entry.offset & 0xFFFFFFFF);
    const auto number = [&] {
        // Reads one number as putNumber wrote it: a unit other than 0xFFFF is the value, otherwise
        // the next two units are its high and low halves.
        quint32 n = block[at++];
        if (n == 0xFFFF) {
            n = quint32(block[at]) << 16 | block[at + 1];
            at += 2;
        }
        return n;
    };
    const auto text = [&] {
        const quint32 n = number();
        QString t = QString::fromUtf16(block.data() + at, qsizetype(n));
        at += n;
        return t;
    };
    ElementRecord record;
    record.file = m_files[entry.file];
    record.line = entry.line;
    record.category = entry.category;
    record.keywordIndex = entry.keywordIndex;
    record.keyword = text();
    for (QStringList *list : {&record.screenElements, &record.values, &record.positions}) {
        const quint32 count = number();
        list->reserve(qsizetype(count));
        for (quint32 i = 0; i < count; ++i)
            list->append(text());
    }
    record.hasComment = number() != 0;
    record.comment = text();
    record.error = text();
    return record;
}

QString EscapeXml(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const char16_t *entity = u == u'&'    ? u"&amp;"
                                 : u == u'<'  ? u"&lt;"
                                 : u == u'>'  ? u"&gt;"
                                 : u == u'"'  ? u"&quot;"
                                 : u == u'\'' ? u"&apos;"
                                              : nullptr;
        // For example, "a<b" becomes "a&lt;b". Control characters other than tab, line breaks
        // included, and U+FFFE and U+FFFF become "?".
        if (entity)
            out += QStringView(entity);
        else if ((u < 0x20 && u != u'\t') || u == 0xFFFE || u == 0xFFFF)
            out += u'?'; // not allowed in XML 1.0
        else
            out += c;
    }
    return out;
}

QString ElementsXml(const QString &path, const std::vector<ElementRecord> &lines)
{
    QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                  u"<script>  <filename>"_qs;
    xml += EscapeXml(path) + u"</filename><content>"_qs;
    // Every record is written, with or without a tree keyword. Comment tags appear only when
    // hasComment is set, even for an empty comment, and the error field is not written.
    for (const ElementRecord &r : lines) {
        xml += u"<element>"_qs;
        if (!r.keyword.isEmpty())
            xml += u"<keyword>"_qs + EscapeXml(r.keyword) + u"</keyword>"_qs;
        for (const QString &e : r.screenElements)
            xml += u"<screenelement>"_qs + EscapeXml(e) + u"</screenelement>"_qs;
        for (const QString &v : r.values)
            xml += u"<value>"_qs + EscapeXml(v) + u"</value>"_qs;
        if (r.hasComment)
            xml += u"<comment>"_qs + EscapeXml(r.comment) + u"</comment>"_qs;
        for (const QString &p : r.positions)
            xml += u"<position>"_qs + EscapeXml(p) + u"</position>"_qs;
        xml += u"<line>"_qs + QString::number(r.line) + u"</line></element>"_qs;
    }
    xml += u"</content></script>"_qs;
    return xml;
}

} // namespace tovix::tools
