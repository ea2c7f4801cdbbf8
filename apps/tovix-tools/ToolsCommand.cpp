#include "ToolsCommand.h"

#include "core/CommandExit.h"
#include "core/FileReading.h"
#include "language/DocumentCheck.h"
#include "language/PrettyPrinterCommandLine.h"
#include "platform/CodePage.h"
#include "tools/BackupList.h"
#include "tools/ElementRecords.h"
#include "tools/IncludeScanner.h"
#include "tools/ScriptReading.h"
#include "tools/ScriptSearch.h"
#include "tools/VariableUsage.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace tovix::toolsapp {
namespace {

using namespace tovix::tools;

class Output
{
public:
    explicit Output(std::FILE *file) : m_file(file) {}
    ~Output() { flush(); }
    void write(const QString &text)
    {
        m_buffer += text.toUtf8();
        if (m_buffer.size() > 1 << 16)
            flush();
    }
    void line(const QString &text) { write(text + u'\n'); }
    void flush()
    {
        std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), m_file);
        m_buffer.clear();
        std::fflush(m_file);
    }

private:
    std::FILE *m_file;
    QByteArray m_buffer;
};

struct Parsed
{
    QString command;
    QStringList positional;
    std::map<QString, QString> values; // option -> value ("" for a switch)
    QString error;
    bool has(const QString &o) const { return values.count(o) > 0; }
    QString value(const QString &o) const
    {
        const auto it = values.find(o);
        return it == values.end() ? QString() : it->second;
    }
};

// Long names of each subcommand's options; true when the option takes a value. Short forms
// map to long ones.
const std::map<QString, std::map<QString, bool>> &knownOptions()
{
    static const std::map<QString, std::map<QString, bool>> options{
        {u"search"_qs,
         {{u"--recursive"_qs, false},
          {u"--match-case"_qs, false},
          {u"--whole-word"_qs, false},
          {u"--no-comments"_qs, false},
          {u"--types"_qs, true},
          {u"--name-pattern"_qs, true},
          {u"--from"_qs, true},
          {u"--until"_qs, true},
          {u"--count"_qs, false}}},
        {u"includes"_qs,
         {{u"--depth"_qs, true},
          {u"--listing"_qs, false},
          {u"--merge"_qs, true},
          {u"--copy"_qs, true}}},
        {u"variables"_qs, {{u"--in-folder"_qs, false}, {u"--csv"_qs, false}}},
        {u"elements"_qs,
         {{u"--same-folder"_qs, false},
          {u"--recursive"_qs, false},
          {u"--filter-element"_qs, true},
          {u"--filter-value"_qs, true},
          {u"--filter-file"_qs, true},
          {u"--xml"_qs, false}}},
        {u"backups"_qs, {{u"--backup-dir"_qs, true}}},
    };
    return options;
}

Parsed parse(const QStringList &arguments)
{
    Parsed p;
    if (arguments.isEmpty()) {
        p.error = u"no subcommand given"_qs;
        return p;
    }
    p.command = arguments[0];
    const auto known = knownOptions().find(p.command);
    if (known == knownOptions().end()) {
        p.error = u"unknown subcommand: "_qs + p.command;
        return p;
    }
    static const std::map<QString, QString> shortForms{{u"-r"_qs, u"--recursive"_qs},
                                                       {u"-s"_qs, u"--match-case"_qs},
                                                       {u"-w"_qs, u"--whole-word"_qs},
                                                       {u"-h"_qs, u"--help"_qs}};
    bool onlyPositional = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString a = arguments[i];
        if (onlyPositional || !a.startsWith(u'-') || a == u"-") {
            p.positional.append(a);
            continue;
        }
        if (a == u"--") {
            onlyPositional = true;
            continue;
        }
        QString inlineValue;
        bool hasInline = false;
        if (const qsizetype eq = a.indexOf(u'='); a.startsWith(u"--") && eq > 0) {
            inlineValue = a.mid(eq + 1);
            a = a.left(eq);
            hasInline = true;
        }
        if (const auto s = shortForms.find(a); s != shortForms.end())
            a = s->second;
        bool takesValue = false;
        if (a == u"--help") {
        } else if (a == u"--code-page" || a == u"--format" || a == u"--max-size") {
            takesValue = true;
        } else if (const auto o = known->second.find(a); o != known->second.end()) {
            takesValue = o->second;
        } else {
            p.error = u"unknown option for "_qs + p.command + u": "_qs + arguments[i];
            return p;
        }
        if (takesValue && !hasInline) {
            if (i + 1 >= arguments.size()) {
                p.error = u"option "_qs + a + u" needs a value"_qs;
                return p;
            }
            inlineValue = arguments[++i];
        } else if (!takesValue && hasInline) {
            p.error = u"option "_qs + a + u" takes no value"_qs;
            return p;
        }
        p.values[a] = inlineValue;
    }
    return p;
}

// The kind as written in the listing and in JSON, in the order of IncludeEntryKind.
QString kindName(IncludeEntryKind kind)
{
    static const char16_t *const kNames[] = {u"external-script", u"inputscript",     u"root",
                                             u"vbscript",        u"activex-control", u"other-file"};
    const auto index = size_t(kind);
    return index < std::size(kNames) ? QString::fromUtf16(kNames[index]) : QString();
}

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

struct Common
{
    int codePage = platform::defaultAnsiCodePage();
    std::uint64_t maxBytes = platform::kDefaultMaxFileBytes; // --max-size
    bool json = false;
};

// A readable script, or false with the reason on err. Opens it without waiting (a named
// pipe is refused, not read).
bool requireFile(const QString &path, const Common &c, Output &err)
{
    platform::BoundedFile file;
    const platform::FileRead opened = file.open(core::NativePath(path), c.maxBytes);
    if (!opened.ok()) {
        err.line(u"tovix-tools: "_qs + path + u": "_qs + core::FileReadReason(opened));
        return false;
    }
    return true;
}

int runSearch(const Parsed &p, const Common &c, Output &out, Output &err)
{
    if (p.positional.size() != 2) {
        err.line(u"tovix-tools: search needs TEXT and FOLDER"_qs);
        return 2;
    }
    SearchOptions o;
    o.text = p.positional[0];
    o.folder = p.positional[1];
    o.subfolders = p.has(u"--recursive"_qs);
    o.matchCase = p.has(u"--match-case"_qs);
    o.wholeWord = p.has(u"--whole-word"_qs);
    o.skipComments = p.has(u"--no-comments"_qs);
    o.codePage = c.codePage;
    o.maxFileBytes = c.maxBytes;
    o.threads = 2; // both cores; the output stays in file order
    o.namePattern = p.value(u"--name-pattern"_qs);
    if (p.has(u"--types"_qs)) {
        o.types.clear();
        for (const QString &t : p.value(u"--types"_qs).split(u',', Qt::SkipEmptyParts)) {
            const QString type = t.trimmed().toLower();
            if (type == u"all")
                o.allFiles = true;
            else if (std::ranges::any_of(
                         core::setting_default::kSearchFileTypes,
                         [&](std::u16string_view known) { return QStringView(known) == type; }))
                o.types.append(type);
            else {
                err.line(u"tovix-tools: unknown type: "_qs + t);
                return 2;
            }
        }
    }
    for (const QString &name : {u"--from"_qs, u"--until"_qs}) {
        if (!p.has(name))
            continue;
        const QDate date = QDate::fromString(p.value(name), u"yyyy-MM-dd"_qs);
        if (!date.isValid()) {
            err.line(u"tovix-tools: "_qs + name + u" needs a date YYYY-MM-DD"_qs);
            return 2;
        }
        (name == u"--from" ? o.from : o.until) = date;
    }
    if (const QString problem = ValidateSearch(o); !problem.isEmpty()) {
        err.line(u"tovix-tools: "_qs + (o.text.isEmpty() ? u"empty search text"_qs : problem));
        return 2;
    }
    if (!QFileInfo(o.folder).isDir()) {
        err.line(u"tovix-tools: "_qs + o.folder + u": no such folder"_qs);
        return 2;
    }
    const bool onlyCount = p.has(u"--count"_qs);
    core::ExitTracker exit;
    QJsonArray rows, errors;
    const auto sink = [&](SearchRow &&row) {
        if (row.line == 0) {
            exit.note(core::ExitStatus::Failure);
            err.line(row.fullPath + u": error: "_qs + row.text);
            errors.append(QJsonObject{{u"path"_qs, row.fullPath}, {u"error"_qs, row.text}});
            return;
        }
        if (c.json)
            rows.append(QJsonObject{{u"path"_qs, row.fullPath},
                                    {u"line"_qs, row.line},
                                    {u"column"_qs, row.column},
                                    {u"text"_qs, row.text},
                                    {u"lastModified"_qs, row.lastModified}});
        else
            out.line(row.fullPath + u':' + QString::number(row.line) + u':' +
                     QString::number(row.column) + u": "_qs + row.text);
    };
    const SearchCounts counts = RunSearch(
        o, sink, [] { return false; }, {}, onlyCount);
    if (counts.rowLimitReached)
        err.line(QStringLiteral("tovix-tools: the search stopped at %1 rows").arg(kMaxRows));
    if (c.json) {
        QJsonObject report{{u"occurrences"_qs, counts.occurrences},
                           {u"filesWithOccurrences"_qs, counts.filesWithHits},
                           {u"filesSearched"_qs, counts.filesSearched},
                           {u"errors"_qs, errors}};
        if (!onlyCount)
            report.insert(u"rows"_qs, rows);
        out.line(compact(report));
    } else if (onlyCount) {
        out.line(QString::number(counts.occurrences));
    } else {
        out.line(SearchSummary(counts));
    }
    // Nothing found is 1; an entry not searched is 2 whatever was found.
    exit.note(counts.occurrences > 0 ? core::ExitStatus::Ok : core::ExitStatus::Findings);
    return exit.code();
}

int runIncludes(const Parsed &p, const Common &c, Output &out, Output &err)
{
    if (p.positional.size() != 1) {
        err.line(u"tovix-tools: includes needs one SCRIPT"_qs);
        return 2;
    }
    const QString script = QFileInfo(p.positional[0]).absoluteFilePath();
    if (!requireFile(script, c, err))
        return 2;
    IncludeScanOptions o;
    o.codePage = c.codePage;
    if (p.has(u"--depth"_qs)) {
        bool ok = false;
        o.depthLimit = p.value(u"--depth"_qs).toInt(&ok);
        if (!ok || o.depthLimit < 0) {
            err.line(u"tovix-tools: --depth needs a number"_qs);
            return 2;
        }
    }
    const ScriptText text = ReadScriptText(script, c.codePage, c.maxBytes);
    if (!text.ok) {
        err.line(u"tovix-tools: "_qs + script + u": "_qs + text.error);
        return 2;
    }
    const IncludeTree tree = ScanIncludes(script, SplitScriptLines(text.text), o);
    bool missing = false;
    QJsonArray entries;
    for (size_t i = 0; i < tree.entries.size(); ++i) {
        const IncludeEntry &e = tree.entries[i];
        const QString path = ResolveEntryPath(tree, int(i));
        const EntryDetails details = DetailsOfPath(path);
        if (!details.exists && !IsUrlName(path) && e.kind != IncludeEntryKind::ActiveXControl)
            missing = true;
        if (c.json) {
            entries.append(QJsonObject{{u"text"_qs, e.text},
                                       {u"path"_qs, path},
                                       {u"kind"_qs, kindName(e.kind)},
                                       {u"depth"_qs, e.depth},
                                       {u"parent"_qs, e.parent},
                                       {u"exists"_qs, details.exists},
                                       {u"encoding"_qs, details.encoding}});
        } else {
            out.line(QString(e.depth * 2, u' ') + e.text + u'\t' + kindName(e.kind) + u'\t' +
                     (details.exists ? u"yes"_qs : u"no"_qs) + u'\t' + details.encoding);
        }
    }
    if (tree.truncated)
        err.line(QStringLiteral("tovix-tools: the tree stopped at %1 entries").arg(o.maxEntries));
    int status = missing ? 1 : 0;
    if (p.has(u"--listing"_qs) && !c.json)
        out.write(tree.scanListing);
    QJsonObject report{{u"entries"_qs, entries}};
    if (p.has(u"--listing"_qs))
        report.insert(u"listing"_qs, tree.scanListing);
    if (p.has(u"--merge"_qs)) {
        QString error;
        const QString target = p.value(u"--merge"_qs);
        if (MergeIncludedFiles(tree, target, false, o, &error))
            err.line(target + u" written"_qs);
        else {
            err.line(u"tovix-tools: "_qs + target + u": "_qs + error);
            status = 2;
        }
    }
    if (p.has(u"--copy"_qs)) {
        const QString target = p.value(u"--copy"_qs);
        const CopyOutcome copy = CopyIncludedFiles(tree, target, false);
        if (!copy.targetOk) {
            err.line(u"tovix-tools: "_qs + target + u": not an existing folder"_qs);
            status = 2;
        } else {
            err.line(QStringLiteral("copied files: %1, failed to copy: %2")
                         .arg(copy.copied)
                         .arg(copy.failed));
            report.insert(u"copied"_qs, copy.copied);
            report.insert(u"failedToCopy"_qs, copy.failed);
        }
    }
    if (c.json)
        out.line(compact(report));
    return status;
}

int runVariables(const Parsed &p, const Common &c, Output &out, Output &err)
{
    if (p.positional.size() != 1) {
        err.line(u"tovix-tools: variables needs one SCRIPT"_qs);
        return 2;
    }
    const QString script = QFileInfo(p.positional[0]).absoluteFilePath();
    if (!requireFile(script, c, err))
        return 2;
    const ScriptUsages own = ScanScriptUsages(script, c.codePage, {}, c.maxBytes);
    if (!own.read) {
        err.line(u"tovix-tools: "_qs + script + u": "_qs + own.error);
        return 2;
    }
    std::vector<VariableUsage> rows = own.usages;
    bool unreadable = false;
    QJsonArray errors;
    if (p.has(u"--in-folder"_qs)) {
        std::vector<ScriptUsages> kept;
        for (const QString &path : FolderScripts(QFileInfo(script).absolutePath())) {
            if (path == script)
                continue;
            ScriptUsages usages = ScanScriptUsages(path, c.codePage, {}, c.maxBytes);
            if (!usages.read) {
                unreadable = true;
                err.line(path + u": error: "_qs + usages.error);
                errors.append(QJsonObject{{u"path"_qs, path}, {u"error"_qs, usages.error}});
                continue;
            }
            kept.push_back(std::move(usages));
        }
        QStringList names;
        for (const VariableUsage &u : own.usages)
            names.append(u.name);
        for (VariableUsage &u : MatchUsages(kept, names))
            rows.push_back(std::move(u));
    }
    if (p.has(u"--csv"_qs)) {
        out.write(UsagesCsv(u"name;value;line;filename"_qs, rows, true));
        return unreadable ? 2 : 0;
    }
    QJsonArray json;
    for (const VariableUsage &u : rows) {
        if (c.json)
            json.append(QJsonObject{{u"name"_qs, u.name},
                                    {u"kind"_qs, VariableKindName(u.kind)},
                                    {u"value"_qs, u.value},
                                    {u"line"_qs, u.line},
                                    {u"file"_qs, u.fileName}});
        else
            out.line(u.name + u'\t' + VariableKindName(u.kind) + u'\t' + u.value + u'\t' +
                     QString::number(u.line) + u'\t' + u.fileName);
    }
    if (c.json)
        out.line(compact(QJsonObject{{u"usages"_qs, json}, {u"errors"_qs, errors}}));
    return unreadable ? 2 : 0;
}

int runElements(const Parsed &p, const Common &c, Output &out, Output &err)
{
    if (p.positional.size() != 1) {
        err.line(u"tovix-tools: elements needs one SCRIPT"_qs);
        return 2;
    }
    ElementSearchOptions o;
    o.file = QFileInfo(p.positional[0]).absoluteFilePath();
    o.sameFolder = p.has(u"--same-folder"_qs);
    o.subfolders = o.sameFolder && p.has(u"--recursive"_qs);
    o.codePage = c.codePage;
    o.maxFileBytes = c.maxBytes;
    if (!requireFile(o.file, c, err))
        return 2;
    const language::helpcollect &catalogue = language::CheckerCatalogue();
    std::vector<ElementRecord> records;
    bool unreadable = false;
    QJsonArray errors;
    const auto failed = [&](const QString &path, const QString &reason) {
        err.line(path + u": error: "_qs + reason);
        errors.append(QJsonObject{{u"path"_qs, path}, {u"error"_qs, reason}});
        unreadable = true;
    };
    QList<SkippedEntry> skipped;
    const QStringList files = ElementSearchFiles(o, {}, &skipped);
    for (const SkippedEntry &entry : skipped)
        failed(entry.path, entry.reason);
    for (const QString &file : files) {
        std::vector<ElementRecord> lines;
        QString error;
        if (!ReadElementRecords(file, c.codePage, catalogue, lines, &error, c.maxBytes)) {
            failed(file, error);
            continue;
        }
        if (p.has(u"--xml"_qs))
            out.line(ElementsXml(file, lines));
        records.insert(records.end(), lines.begin(), lines.end());
    }
    if (p.has(u"--xml"_qs))
        return unreadable ? 2 : 0;
    const ElementFilters filters{p.value(u"--filter-element"_qs), p.value(u"--filter-value"_qs),
                                 p.value(u"--filter-file"_qs)};
    QJsonArray json;
    for (int i : ListElements(records, {}, filters)) {
        const ElementRecord &r = records[size_t(i)];
        if (c.json)
            json.append(
                QJsonObject{{u"file"_qs, r.file},
                            {u"line"_qs, r.line},
                            {u"keyword"_qs, r.keyword},
                            {u"screenElements"_qs, QJsonArray::fromStringList(r.screenElements)},
                            {u"positions"_qs, QJsonArray::fromStringList(r.positions)},
                            {u"values"_qs, QJsonArray::fromStringList(r.values)},
                            {u"comment"_qs, r.comment}});
        else
            out.line(r.file + u':' + QString::number(r.line) + u'\t' + r.keyword + u'\t' +
                     ScreenElementColumn(r) + u'\t' + PositionColumn(r) + u'\t' + ValueColumn(r));
    }
    if (c.json)
        out.line(compact(QJsonObject{{u"elements"_qs, json}, {u"errors"_qs, errors}}));
    return unreadable ? 2 : 0;
}

int runBackups(const Parsed &p, const Common &c, Output &out, Output &err)
{
    if (p.positional.size() != 1) {
        err.line(u"tovix-tools: backups needs one SCRIPT"_qs);
        return 2;
    }
    BackupFolder folder = BackupFolder::Beside;
    if (p.has(u"--backup-dir"_qs)) {
        const QString v = p.value(u"--backup-dir"_qs);
        if (v == u"subfolder")
            folder = BackupFolder::Subfolder;
        else if (v != u"beside") {
            err.line(u"tovix-tools: --backup-dir is beside or subfolder"_qs);
            return 2;
        }
    }
    const QString script = QFileInfo(p.positional[0]).absoluteFilePath();
    QJsonArray json;
    for (const BackupRow &row : ListBackups(script, folder)) {
        if (c.json)
            json.append(QJsonObject{{u"size"_qs, row.sizeText},
                                    {u"created"_qs, row.timeText},
                                    {u"backup"_qs, row.name},
                                    {u"path"_qs, row.path}});
        else
            out.line(row.sizeText + u'\t' + row.timeText + u'\t' + row.name);
    }
    if (c.json)
        out.line(compact(QJsonObject{{u"backups"_qs, json}}));
    return 0;
}

} // namespace

QString UsageText()
{
    static constexpr char kUsage[] = R"(Usage: tovix-tools SUBCOMMAND [options] ARGS...
The folder tools of the Tovix script editor.

  search TEXT FOLDER [-r] [-s|--match-case] [-w|--whole-word] [--no-comments]
         [--types txt,vbs,bak,js,vb,all] [--name-pattern RE] [--from YYYY-MM-DD]
         [--until YYYY-MM-DD] [--count]
      One line per occurrence, PATH:LINE:COLUMN: TEXT (line and column from 1, the column
      in characters), then the summary. --types defaults to txt; --name-pattern is a
      regular expression the file name without extension must contain. --count prints
      only the number of occurrences. Exit 0 found, 1 nothing found.
      json: {"rows":[{"path","line","column","text","lastModified"}],"occurrences",
             "filesWithOccurrences","filesSearched","errors":[{"path","error"}]}
  includes SCRIPT [--depth N] [--listing] [--merge FILE] [--copy DIR]
      The tree of referenced files, one entry per line indented by depth:
      TEXT<tab>KIND<tab>EXISTS(yes/no)<tab>ENCODING. KIND is root, external-script,
      inputscript, vbscript, activex-control or other-file. --depth defaults to 4.
      Exit 1 when a local referenced file is missing.
      json: {"entries":[{"text","path","kind","depth","parent","exists","encoding"}],
             "listing","copied","failedToCopy"}
  variables SCRIPT [--in-folder] [--csv]
      NAME<tab>KIND<tab>VALUE<tab>LINE<tab>FILE, KIND v_read, v_write, t_read, t_write;
      --in-folder adds the same variables in the folder's other scripts.
      json: {"usages":[{"name","kind","value","line","file"}],"errors":[{"path","error"}]}
  elements SCRIPT [--same-folder] [-r] [--filter-element T] [--filter-value T]
           [--filter-file T] [--xml]
      FILE:LINE<tab>KEYWORD<tab>SCREENELEMENTS<tab>POSITIONS<tab>VALUES; --xml writes
      each script's record store instead.
      json: {"elements":[{"file","line","keyword","screenElements","positions","values",
             "comment"}],"errors":[{"path","error"}]}
  backups SCRIPT [--backup-dir beside|subfolder]
      SIZE<tab>CREATED<tab>BACKUP, oldest first.
      json: {"backups":[{"size","created","backup","path"}]}

Common options:
  --code-page N         code page of files without a signature: 1250-1258, 932, 936,
                        949 or 950 (default %1, from the locale)
  --format text|json    output format (default text)
  --max-size BYTES      larger files are not read but reported (default %2, 1024 MB)
  -h, --help            show this help

Entries that are not read (not a regular file such as a named pipe, a link that leads
nowhere, a folder that cannot be read, a name that is not UTF-8, a file over --max-size)
are reported on standard error, in JSON in "errors", and give exit status 2.
Exit status: 0 done or found, 1 nothing found (search) or a referenced file missing
(includes), 2 bad usage or an input not read (reported after the rest; 2 wins).
The folder syntax check is tovix-check -r.
)";
    return QString::fromUtf8(kUsage)
        .arg(platform::defaultAnsiCodePage())
        .arg(platform::kDefaultMaxFileBytes);
}

int RunTools(const QStringList &arguments, std::FILE *outFile, std::FILE *errFile)
{
    Output out(outFile);
    Output err(errFile);
    if (arguments.isEmpty() || arguments[0] == u"-h" || arguments[0] == u"--help") {
        out.write(UsageText());
        return arguments.isEmpty() ? 2 : 0;
    }
    const Parsed p = parse(arguments);
    if (!p.error.isEmpty()) {
        err.line(u"tovix-tools: "_qs + p.error);
        err.write(UsageText());
        return 2;
    }
    if (p.has(u"--help"_qs)) {
        out.write(UsageText());
        return 0;
    }
    Common common;
    if (p.has(u"--code-page"_qs)) {
        QString error;
        const auto codePage = language::ParseCodePageArgument(p.value(u"--code-page"_qs), &error);
        if (!codePage) {
            err.line(u"tovix-tools: "_qs + error);
            return 2;
        }
        common.codePage = *codePage;
    }
    if (p.has(u"--max-size"_qs)) {
        QString error;
        const auto bytes = core::ParseMaxSize(p.value(u"--max-size"_qs), &error);
        if (!bytes) {
            err.line(u"tovix-tools: "_qs + error);
            return 2;
        }
        common.maxBytes = *bytes;
    }
    if (p.has(u"--format"_qs)) {
        const QString f = p.value(u"--format"_qs);
        if (f != u"json" && f != u"text") {
            err.line(u"tovix-tools: unknown format: "_qs + f);
            return 2;
        }
        common.json = f == u"json";
    }
    if (p.command == u"search")
        return runSearch(p, common, out, err);
    if (p.command == u"includes")
        return runIncludes(p, common, out, err);
    if (p.command == u"variables")
        return runVariables(p, common, out, err);
    if (p.command == u"elements")
        return runElements(p, common, out, err);
    return runBackups(p, common, out, err);
}

} // namespace tovix::toolsapp
