// The tree of elements: for each statement line of a script its keyword, screen elements
// (F[Name]), double-quoted values, comment and parenthesized positions, grouped by eight
// categories of screen-changing keywords.
//
// Records are kept as plain structs. The XML form of a script's records (ElementsXml) is
// written only where a store or an export is wanted; it escapes the five XML characters and
// writes characters that XML cannot hold (control characters other than tab) as "?", so a
// control character in a script never loses the script's other records.
#pragma once

#include "platform/BoundedRead.h"
#include "tools/FolderWalk.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace tovix::language {
class helpcollect;
}

namespace tovix::tools {

struct ElementRecord
{
    QString file;
    QString keyword; // as written in the line; empty when the line has none
    int line = 0;    // from 1
    QStringList screenElements;
    QStringList values;
    bool hasComment = false;
    QString comment;
    QStringList positions;
    int category = -1;     // index into ElementCategories(); -1: not a tree keyword
    int keywordIndex = -1; // index into that category's keywords
    // Set when the file could not be read (or was skipped): the record then stands for the
    // file, not for a line, and says why.
    QString error;
};

struct ElementCategory
{
    QString key; // the localized text key of the category's label
    QStringList keywords;
};
// The eight categories in tree order.
const std::vector<ElementCategory> &ElementCategories();

// The record of one line (numbered from 1) of file.
ElementRecord ElementRecordOfLine(QStringView line, int number, const QString &file,
                                  const language::helpcollect &catalogue);

// The records of every line of a script (read as the tools read scripts); false when the file
// cannot be read (error, when given, then says why).
bool ReadElementRecords(const QString &path, int codePage, const language::helpcollect &catalogue,
                        std::vector<ElementRecord> &lines, QString *error = nullptr,
                        std::uint64_t maxBytes = platform::kDefaultMaxFileBytes);

// The same one record at a time, each handed to sink as its line is read (the file is never
// held whole); the stop is asked between chunks of the file.
bool ForEachElementRecord(const QString &path, int codePage, const language::helpcollect &catalogue,
                          const std::function<void(ElementRecord &&)> &sink,
                          const std::function<bool()> &stop = {}, QString *error = nullptr,
                          std::uint64_t maxBytes = platform::kDefaultMaxFileBytes);

struct ElementSearchOptions
{
    // codePage: the ANSI code page of files without a signature (no default: the caller
    // names the one in use).
    explicit ElementSearchOptions(int codePage) : codePage(codePage) {}

    QString file;
    bool sameFolder = false;
    bool subfolders = false;
    int codePage;
    std::uint64_t maxFileBytes = platform::kDefaultMaxFileBytes;
};
// The scripts a search reads: the file, then (with sameFolder) every other ".txt" of its
// folder (subfolders depth first); nothing when the file does not exist. What the walk could
// not take goes to skipped.
QStringList ElementSearchFiles(const ElementSearchOptions &options,
                               const std::function<bool()> &stop = {},
                               QList<SkippedEntry> *skipped = nullptr);

// What the list shows: everything (category -1), one category, one keyword of it, or one
// record (its index into records).
struct ElementSelection
{
    int category = -1;
    int keywordIndex = -1;
    int record = -1;
};

struct ElementFilters
{
    QString screenElement;
    QString value;
    QString fileName;
};

// The column texts of a row.
QString ScreenElementColumn(const ElementRecord &record); // each element and a blank
QString PositionColumn(const ElementRecord &record);      // joined
QString ValueColumn(const ElementRecord &record);         // each value quoted, and a blank

// The records (indexes into records, tree keywords only) below the selection, in tree order,
// that pass the filters (contained, ignoring case; empty filters pass everything).
std::vector<int> ListElements(const std::vector<ElementRecord> &records,
                              const ElementSelection &selection, const ElementFilters &filters);

// Records kept compactly, for the list of a whole big script: the texts of a record lie one
// after the other in blocks of a shared text (no allocation per text), and a record is made
// whole again when it is asked for. Nothing is moved as the store grows.
class ElementRecordStore
{
public:
    void add(const ElementRecord &record);
    qsizetype size() const { return qsizetype(m_entries.size()); }
    ElementRecord at(qsizetype index) const;
    int category(qsizetype index) const { return m_entries[size_t(index)].category; }
    int keywordIndex(qsizetype index) const { return m_entries[size_t(index)].keywordIndex; }

private:
    struct Entry
    {
        qint64 offset = 0; // of the record's texts
        qint32 line = 0;
        qint32 file = 0; // index into m_files
        qint16 category = -1;
        qint16 keywordIndex = -1;
    };
    static constexpr qsizetype kBlock = qsizetype(1) << 20; // characters
    void put(QStringView text);
    void putNumber(quint32 n);
    std::deque<Entry> m_entries;
    QStringList m_files;
    std::deque<std::u16string> m_blocks; // each at most kBlock long (a longer record alone)
};

// ListElements over a store.
std::vector<int> ListElements(const ElementRecordStore &records, const ElementSelection &selection,
                              const ElementFilters &filters);

// The store of one script's records: the XML text.
QString ElementsXml(const QString &path, const std::vector<ElementRecord> &lines);
// XML escaping of a text ("&" first, then "<", ">", double quote, apostrophe).
QString EscapeXml(QStringView text);

} // namespace tovix::tools
