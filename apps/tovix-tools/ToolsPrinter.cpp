/*
 * Implements the output side of tovix-tools: a UTF-8 byte buffer over a C stream, and two printers
 * that turn each subcommand's records into text lines or into one JSON report. MakeToolsPrinter
 * picks the printer from the format. Both printers keep a reference to the caller's
 * BufferedOutput, which must outlive them. The text printer writes each record as soon as it
 * arrives. The JSON printer only collects records into named arrays and report fields, so nothing
 * reaches the output until finish() is called. Text is flushed to the stream once it passes 64 KB,
 * on an explicit flush(), and in the buffer's destructor.
 */
#include "ToolsPrinter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>
#include <map>

namespace tovix::toolsapp {

using namespace tovix::tools;

void BufferedOutput::write(const QString &text)
{
    // Text is converted to UTF-8 before being buffered, so the limit counts bytes, not characters.
    m_buffer += text.toUtf8();
    // The flush happens only after the buffer passes 65,536 bytes. A single long text, such as an
    // include listing, therefore goes out whole in one fwrite rather than being split.
    if (m_buffer.size() > 1 << 16)
        flush();
}

void BufferedOutput::flush()
{
    // An empty buffer still reaches fflush, so flush() also pushes whatever the C stream itself is
    // holding.
    std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), m_file);
    m_buffer.clear();
    std::fflush(m_file);
}

QString IncludeKindName(IncludeEntryKind kind)
{
    // In the order of IncludeEntryKind.
    static const char16_t *const kNames[] = {u"external-script", u"inputscript",     u"root",
                                             u"vbscript",        u"activex-control", u"other-file"};
    // The cast relies on the enum values running 0, 1, 2 in the order of kNames.
    const auto index = size_t(kind);
    // A kind outside the table, for example value 6 with six names, yields an empty string rather
    // than reading past the array.
    return index < std::size(kNames) ? QString::fromUtf16(kNames[index]) : QString();
}

namespace {

class TextPrinter final : public ToolsPrinter
{
public:
    explicit TextPrinter(BufferedOutput &out) : m_out(out) {}
    void searchRow(const SearchRow &row) override
    {
        // Produces "path:line:column: text", for example "a.txt:12:5: Set V[x]".
        m_out.line(row.fullPath + u':' + QString::number(row.line) + u':' +
                   QString::number(row.column) + QStringLiteral(": ") + row.text);
    }
    void searchSummary(const SearchCounts &counts, bool onlyCount) override
    {
        m_out.line(onlyCount ? QString::number(counts.occurrences) : SearchSummary(counts));
    }
    void includeEntry(const IncludeEntry &entry, const QString &,
                      const EntryDetails &details) override
    {
        // Indents by two spaces per level, so depth 2 gives four spaces. The tab-separated columns
        // are entry text, kind name, whether the resolved path exists, and its encoding. The
        // resolved path itself is not printed in text mode.
        m_out.line(QString(entry.depth * 2, u' ') + entry.text + u'\t' +
                   IncludeKindName(entry.kind) + u'\t' +
                   (details.exists ? QStringLiteral("yes") : QStringLiteral("no")) + u'\t' +
                   details.encoding);
    }
    void includeListing(const QString &listing) override { m_out.write(listing); }
    void includeCopy(int, int) override {} // said on standard error
    void variableUsage(const VariableUsage &u) override
    {
        m_out.line(u.name + u'\t' + VariableKindName(u.kind) + u'\t' + u.value + u'\t' +
                   QString::number(u.line) + u'\t' + u.fileName);
    }
    void element(const ElementRecord &r) override
    {
        m_out.line(r.file + u':' + QString::number(r.line) + u'\t' + r.keyword + u'\t' +
                   ScreenElementColumn(r) + u'\t' + PositionColumn(r) + u'\t' + ValueColumn(r));
    }
    void backup(const BackupRow &row) override
    {
        m_out.line(row.sizeText + u'\t' + row.timeText + u'\t' + row.name);
    }
    // Unreadable entries print nothing here, because their message has already gone to standard
    // error.
    void unreadable(const QString &, const QString &) override {}
    void finish() override {}

private:
    BufferedOutput &m_out;
};

class JsonPrinter final : public ToolsPrinter
{
public:
    JsonPrinter(const QString &subcommand, BufferedOutput &out) : m_out(out)
    {
        // The lists named for a subcommand are created up front, so the report holds them as empty
        // arrays even when no record arrives. An unknown subcommand gets no preset lists.
        static const std::map<QString, QStringList> kLists{
            {QStringLiteral("search"), {QStringLiteral("errors")}},
            {QStringLiteral("includes"), {QStringLiteral("entries")}},
            {QStringLiteral("variables"), {QStringLiteral("usages"), QStringLiteral("errors")}},
            {QStringLiteral("elements"), {QStringLiteral("elements"), QStringLiteral("errors")}},
            {QStringLiteral("backups"), {QStringLiteral("backups")}},
        };
        if (const auto lists = kLists.find(subcommand); lists != kLists.end()) {
            // Indexing the map default-constructs an empty QJsonArray under that name.
            for (const QString &name : lists->second)
                m_lists[name];
        }
    }
    void searchRow(const SearchRow &row) override
    {
        m_lists[QStringLiteral("rows")].append(
            QJsonObject{{QStringLiteral("path"), row.fullPath},
                        {QStringLiteral("line"), row.line},
                        {QStringLiteral("column"), row.column},
                        {QStringLiteral("text"), row.text},
                        {QStringLiteral("lastModified"), row.lastModified}});
    }
    void searchSummary(const SearchCounts &counts, bool onlyCount) override
    {
        m_report.insert(QStringLiteral("occurrences"), counts.occurrences);
        m_report.insert(QStringLiteral("filesWithOccurrences"), counts.filesWithHits);
        m_report.insert(QStringLiteral("filesSearched"), counts.filesSearched);
        // With onlyCount the "rows" list is removed even if rows were added, leaving only the
        // three counts. Otherwise "rows" is created if absent, so an empty search still reports an
        // empty array.
        if (onlyCount)
            m_lists.erase(QStringLiteral("rows"));
        else
            m_lists[QStringLiteral("rows")]; // present when nothing was found
    }
    void includeEntry(const IncludeEntry &e, const QString &path,
                      const EntryDetails &details) override
    {
        m_lists[QStringLiteral("entries")].append(
            QJsonObject{{QStringLiteral("text"), e.text},
                        {QStringLiteral("path"), path},
                        {QStringLiteral("kind"), IncludeKindName(e.kind)},
                        {QStringLiteral("depth"), e.depth},
                        {QStringLiteral("parent"), e.parent},
                        {QStringLiteral("exists"), details.exists},
                        {QStringLiteral("encoding"), details.encoding}});
    }
    void includeListing(const QString &listing) override
    {
        m_report.insert(QStringLiteral("listing"), listing);
    }
    void includeCopy(int copied, int failed) override
    {
        m_report.insert(QStringLiteral("copied"), copied);
        m_report.insert(QStringLiteral("failedToCopy"), failed);
    }
    void variableUsage(const VariableUsage &u) override
    {
        m_lists[QStringLiteral("usages")].append(
            QJsonObject{{QStringLiteral("name"), u.name},
                        {QStringLiteral("kind"), VariableKindName(u.kind)},
                        {QStringLiteral("value"), u.value},
                        {QStringLiteral("line"), u.line},
                        {QStringLiteral("file"), u.fileName}});
    }
    void element(const ElementRecord &r) override
    {
        m_lists[QStringLiteral("elements")].append(QJsonObject{
            {QStringLiteral("file"), r.file},
            {QStringLiteral("line"), r.line},
            {QStringLiteral("keyword"), r.keyword},
            {QStringLiteral("screenElements"), QJsonArray::fromStringList(r.screenElements)},
            {QStringLiteral("positions"), QJsonArray::fromStringList(r.positions)},
            {QStringLiteral("values"), QJsonArray::fromStringList(r.values)},
            {QStringLiteral("comment"), r.comment}});
    }
    void backup(const BackupRow &row) override
    {
        m_lists[QStringLiteral("backups")].append(
            QJsonObject{{QStringLiteral("size"), row.sizeText},
                        {QStringLiteral("created"), row.timeText},
                        {QStringLiteral("backup"), row.name},
                        {QStringLiteral("path"), row.path}});
    }
    void unreadable(const QString &path, const QString &reason) override
    {
        m_lists[QStringLiteral("errors")].append(
            QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("error"), reason}});
    }
    // Must be the last call on a JSON printer. Records handed in afterwards would never be
    // written, and without this call nothing is written at all.
    void finish() override
    {
        // Each list is inserted under its own name. A list would replace a report field of the
        // same name, since QJsonObject::insert overwrites.
        for (const auto &[name, list] : m_lists)
            m_report.insert(name, list);
        // The whole report goes out as one compact JSON document followed by a newline.
        m_out.line(QString::fromUtf8(QJsonDocument(m_report).toJson(QJsonDocument::Compact)));
    }

private:
    BufferedOutput &m_out;
    QJsonObject m_report;
    std::map<QString, QJsonArray> m_lists;
};

} // namespace

std::unique_ptr<ToolsPrinter> MakeToolsPrinter(core::OutputFormat format, const QString &subcommand,
                                               BufferedOutput &out)
{
    // Every format other than Json falls back to the text printer.
    if (format == core::OutputFormat::Json)
        return std::make_unique<JsonPrinter>(subcommand, out);
    return std::make_unique<TextPrinter>(out);
}

} // namespace tovix::toolsapp
