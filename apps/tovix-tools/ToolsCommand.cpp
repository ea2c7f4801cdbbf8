/*
 * Implements the tovix-tools command line. RunTools first handles help and version, then looks up
 * the subcommand and parses the remaining arguments against its options plus the common ones. It
 * then validates the code page, the size limit and the output format before building a Run and
 * handing it to one of five runners. The subcommand table drives both the parser and UsageText, so
 * the help always lists exactly what is accepted. Each runner takes its operands and options from
 * the Run, prints through the shared ToolsPrinter, writes diagnostics to err, and returns the code
 * its ExitTracker has collected. The raw --csv and --xml outputs go straight to out and bypass the
 * printer.
 */
#include "ToolsCommand.h"
#include "ToolsPrinter.h"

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

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string_view>

namespace tovix::toolsapp {
namespace {

using namespace tovix::tools;

// The prefix of every fail and problem message, also passed into the help, version and usage
// texts.
const QString kProgram = QStringLiteral("tovix-tools");

using core::OptionKind;

// One row of the table that drives both parsing and the help text.
struct Subcommand
{
    QString name;
    QString operands;     // as the help shows them: "TEXT FOLDER"
    // RunTools compares the parsed operand count with this value for equality, so no subcommand
    // has optional operands.
    int operandCount = 1; // exactly this many
    QString description;  // the help's paragraph, lines without indent
    core::OptionTable options;
};

// Builds an option that takes a value and has no short form. The fields are, in order: name, short
// name, value name, help and kind.
core::CommandOption valueOption(const char *name, const char *valueName, const char *help)
{
    return {QString::fromUtf8(name),
            {},
            QString::fromUtf8(valueName),
            QString::fromUtf8(help),
            OptionKind::Value};
}

// Builds an option without a value. The short name may be empty, as it is for --no-comments.
core::CommandOption switchOption(const char *name, const char *shortName, const char *help)
{
    return {QString::fromUtf8(name),
            QString::fromUtf8(shortName),
            {},
            QString::fromUtf8(help),
            OptionKind::Switch};
}

const QList<Subcommand> &subcommands()
{
    // Built once, on the first call. findSubcommand returns pointers into this table, and they
    // stay valid for the whole run. The order here is also the order of the help's sections.
    static const QList<Subcommand> table{
        {QStringLiteral("search"),
         QStringLiteral("TEXT FOLDER"),
         2,
         QStringLiteral(
             "One line per occurrence, PATH:LINE:COLUMN: TEXT (line and column from 1, the column\n"
             "in characters), then the summary. Exit 0 found, 1 nothing found.\n"
             "json: "
             "{\"rows\":[{\"path\",\"line\",\"column\",\"text\",\"lastModified\"}],\"occurrences\","
             "\n"
             "\"filesWithOccurrences\",\"filesSearched\",\"errors\":[{\"path\",\"error\"}]}"),
         {switchOption("--recursive", "-r", "also search the subfolders"),
          switchOption("--match-case", "-s", "upper and lower case differ"),
          switchOption("--whole-word", "-w", "only whole words"),
          switchOption("--no-comments", "", "skip comment lines"),
          valueOption("--types", "LIST",
                      "file types, comma-separated: txt, vbs, bak, js, vb or all\n(default txt)"),
          valueOption("--name-pattern", "RE",
                      "a regular expression the file name without extension\nmust contain"),
          valueOption("--from", "YYYY-MM-DD", "files changed on or after this day"),
          valueOption("--until", "YYYY-MM-DD", "files changed on or before this day"),
          switchOption("--count", "", "print only the number of occurrences")}},
        {QStringLiteral("includes"),
         QStringLiteral("SCRIPT"),
         1,
         QStringLiteral(
             "The tree of referenced files, one entry per line indented by depth:\n"
             "TEXT<tab>KIND<tab>EXISTS(yes/no)<tab>ENCODING. KIND is root, external-script,\n"
             "inputscript, vbscript, activex-control or other-file.\n"
             "Exit 1 when a local referenced file is missing.\n"
             "json: "
             "{\"entries\":[{\"text\",\"path\",\"kind\",\"depth\",\"parent\",\"exists\","
             "\"encoding\"}],\n"
             "\"listing\",\"copied\",\"failedToCopy\"}"),
         {valueOption("--depth", "N", "how deep to follow the references (default 4)"),
          switchOption("--listing", "", "also print the scan's listing"),
          valueOption("--merge", "FILE", "write the script with its includes merged into FILE"),
          valueOption("--copy", "DIR", "copy the referenced files into the folder DIR")}},
        {QStringLiteral("variables"),
         QStringLiteral("SCRIPT"),
         1,
         QStringLiteral(
             "NAME<tab>KIND<tab>VALUE<tab>LINE<tab>FILE, KIND v_read, v_write, t_read, t_write.\n"
             "json: "
             "{\"usages\":[{\"name\",\"kind\",\"value\",\"line\",\"file\"}],\"errors\":[{\"path\","
             "\"error\"}]}"),
         {switchOption("--in-folder", "", "add the same variables in the folder's other scripts"),
          switchOption("--csv", "", "write CSV (name;value;line;filename) instead")}},
        {QStringLiteral("elements"),
         QStringLiteral("SCRIPT"),
         1,
         QStringLiteral("FILE:LINE<tab>KEYWORD<tab>SCREENELEMENTS<tab>POSITIONS<tab>VALUES.\n"
                        "json: "
                        "{\"elements\":[{\"file\",\"line\",\"keyword\",\"screenElements\","
                        "\"positions\",\"values\",\n"
                        "\"comment\"}],\"errors\":[{\"path\",\"error\"}]}"),
         {switchOption("--same-folder", "", "all scripts of the script's folder"),
          switchOption("--recursive", "-r", "with --same-folder: its subfolders too"),
          valueOption("--filter-element", "T", "only elements whose name contains T"),
          valueOption("--filter-value", "T", "only elements whose value contains T"),
          valueOption("--filter-file", "T", "only files whose name contains T"),
          switchOption("--xml", "", "write each script's record store instead")}},
        {QStringLiteral("backups"),
         QStringLiteral("SCRIPT"),
         1,
         QStringLiteral("SIZE<tab>CREATED<tab>BACKUP, oldest first.\n"
                        "json: {\"backups\":[{\"size\",\"created\",\"backup\",\"path\"}]}"),
         {valueOption("--backup-dir", "WHERE",
                      "beside or subfolder: where the backups are (default beside)")}},
    };
    return table;
}

// The options every subcommand takes.
core::OptionTable commonOptions()
{
    // The code-page and max-size entries are spelled out rather than built with valueOption
    // because their help text is filled in with the current platform defaults.
    return {
        {QStringLiteral("--code-page"),
         {},
         QStringLiteral("N"),
         QStringLiteral("code page of files without a signature: 1250-1258, 932, 936,\n"
                        "949 or 950 (default %1, from the locale)")
             .arg(platform::defaultAnsiCodePage()),
         OptionKind::Value},
        valueOption("--format", "text|json", "output format (default text)"),
        {QStringLiteral("--max-size"),
         {},
         QStringLiteral("BYTES"),
         QStringLiteral("larger files are not read but reported (default\n%1, 1024 MB)")
             .arg(platform::kDefaultMaxFileBytes),
         OptionKind::Value},
        core::HelpOption(),
        core::VersionOption(),
    };
}

const Subcommand *findSubcommand(const QString &name)
{
    // An exact, case-sensitive comparison of names. An unknown name gives nullptr, which RunTools
    // turns into a usage error.
    for (const Subcommand &command : subcommands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

// One run of a subcommand: its options, the common ones, its streams and printer.
struct Run
{
    // Every reference member points at something owned by RunTools, so a Run must not outlive that
    // call.
    const core::ParsedCommandLine &p;
    // RunTools replaces these defaults with the values it has already validated when it builds the
    // Run.
    int codePage = platform::defaultAnsiCodePage();
    std::uint64_t maxBytes = platform::kDefaultMaxFileBytes; // --max-size
    BufferedOutput &out;                                     // for the raw outputs (--csv, --xml)
    BufferedOutput &err;
    ToolsPrinter &printer;
    // Collects the statuses noted during the run. Every runner except runBackups returns its
    // code().
    core::ExitTracker exit;

    bool has(const char *name) const { return p.has(QString::fromUtf8(name)); }
    QString value(const char *name) const { return p.value(QString::fromUtf8(name)); }
    // A problem that ends the subcommand: status 2.
    int fail(const QString &text)
    {
        // Only writes the message. It returns 2 so that a runner can simply write return
        // run.fail(...).
        err.line(kProgram + QStringLiteral(": ") + text);
        return 2;
    }
    // A problem after which the subcommand goes on: status 2 at the end.
    void problem(const QString &text)
    {
        // Unlike fail, this does not end the runner; the failure only shows in exit.code() at the
        // end.
        err.line(kProgram + QStringLiteral(": ") + text);
        exit.note(core::ExitStatus::Failure);
    }
    // An entry not read: named on standard error and in the report; status 2 at the end.
    void unreadable(const QString &path, const QString &reason)
    {
        err.line(path + QStringLiteral(": error: ") + reason);
        // Reported through the printer as well, so that JSON output lists the entry under
        // "errors".
        printer.unreadable(path, reason);
        exit.note(core::ExitStatus::Failure);
    }
};

// A readable script, or false with the reason on err. Opens it without waiting (a named
// pipe is refused, not read).
bool requireFile(const QString &path, Run &run)
{
    platform::BoundedFile file;
    // The open is bounded by --max-size. The file is closed again when the function returns, so
    // this only tests that the script can be opened.
    const platform::FileRead opened = file.open(core::NativePath(path), run.maxBytes);
    if (!opened.ok()) {
        run.fail(path + QStringLiteral(": ") + core::FileReadReason(opened));
        return false;
    }
    return true;
}

int runSearch(Run &run)
{
    SearchOptions o(run.codePage);
    o.text = run.p.operands[0];
    o.folder = run.p.operands[1];
    o.subfolders = run.has("--recursive");
    o.matchCase = run.has("--match-case");
    o.wholeWord = run.has("--whole-word");
    o.skipComments = run.has("--no-comments");
    o.maxFileBytes = run.maxBytes;
    o.threads = 2; // both cores; the output stays in file order
    o.namePattern = run.value("--name-pattern");
    // A --types value replaces the default list instead of adding to it. Each item is trimmed and
    // lower-cased, so "TXT, vbs" gives txt and vbs. "all" sets allFiles instead. An unknown type
    // ends the run with status 2. Empty items are dropped, so "--types ," leaves the list empty.
    if (run.has("--types")) {
        o.types.clear();
        for (const QString &t : run.value("--types").split(u',', Qt::SkipEmptyParts)) {
            const QString type = t.trimmed().toLower();
            if (type == u"all")
                o.allFiles = true;
            else if (std::ranges::any_of(
                         core::setting_default::kSearchFileTypes,
                         [&](std::u16string_view known) { return QStringView(known) == type; }))
                o.types.append(type);
            else
                return run.fail(u"unknown type: "_qs + t);
        }
    }
    // --from and --until share one parser, and the ternary picks which field receives the date. A
    // value not in yyyy-MM-dd form, or an impossible day, ends the run with status 2.
    for (const char *name : {"--from", "--until"}) {
        if (!run.has(name))
            continue;
        const QDate date = QDate::fromString(run.value(name), u"yyyy-MM-dd"_qs);
        if (!date.isValid())
            return run.fail(QString::fromUtf8(name) + u" needs a date YYYY-MM-DD"_qs);
        (name == std::string_view("--from") ? o.from : o.until) = date;
    }
    if (const QString problem = ValidateSearch(o); !problem.isEmpty())
        return run.fail(o.text.isEmpty() ? u"empty search text"_qs : problem);
    if (!QFileInfo(o.folder).isDir())
        return run.fail(o.folder + u": no such folder"_qs);
    const bool onlyCount = run.has("--count");
    const auto sink = [&run](SearchRow &&row) {
        if (row.line == 0)
            run.unreadable(row.fullPath, row.text);
        else
            run.printer.searchRow(row);
    };
    // The cancel callback always answers false, so the search runs until it finishes or reaches
    // the row limit.
    const SearchCounts counts = RunSearch(
        o, sink, [] { return false; }, {}, onlyCount);
    // Reaching the row limit is reported on err only; it does not change the exit status.
    if (counts.rowLimitReached)
        run.err.line(
            QStringLiteral("%1: the search stopped at %2 rows").arg(kProgram).arg(kMaxRows));
    run.printer.searchSummary(counts, onlyCount);
    run.printer.finish();
    // Nothing found is 1; an entry not searched is 2 whatever was found.
    run.exit.note(counts.occurrences > 0 ? core::ExitStatus::Ok : core::ExitStatus::Findings);
    return run.exit.code();
}

int runIncludes(Run &run)
{
    // Made absolute before the check and the scan, so every message names the full path.
    const QString script = QFileInfo(run.p.operands[0]).absoluteFilePath();
    if (!requireFile(script, run))
        return 2;
    IncludeScanOptions o(run.codePage);
    if (run.has("--depth")) {
        bool ok = false;
        // toInt rejects non-numbers and the next line rejects negative values. A depth of 0 is
        // accepted.
        o.depthLimit = run.value("--depth").toInt(&ok);
        if (!ok || o.depthLimit < 0)
            return run.fail(u"--depth needs a number"_qs);
    }
    IncludeTree tree;
    QString readError;
    if (!ScanIncludesOfFile(script, o, tree, &readError, run.maxBytes))
        return run.fail(script + u": "_qs + readError);
    for (size_t i = 0; i < tree.entries.size(); ++i) {
        const IncludeEntry &e = tree.entries[i];
        const QString path = ResolveEntryPath(tree, int(i));
        const EntryDetails details = DetailsOfPath(path);
        // A missing entry counts as a finding (exit 1) only if it is local and not an ActiveX
        // control. URL names and controls are printed but never counted as missing.
        if (!details.exists && !IsUrlName(path) && e.kind != IncludeEntryKind::ActiveXControl)
            run.exit.note(core::ExitStatus::Findings);
        run.printer.includeEntry(e, path, details);
    }
    if (tree.truncated)
        run.err.line(
            QStringLiteral("%1: the tree stopped at %2 entries").arg(kProgram).arg(o.maxEntries));
    if (run.has("--listing"))
        run.printer.includeListing(tree.scanListing);
    // A failed merge or copy is a problem, not a fail: the other option still runs and the printer
    // still finishes, with status 2 at the end.
    if (run.has("--merge")) {
        QString error;
        const QString target = run.value("--merge");
        if (MergeIncludedFiles(tree, target, false, o, &error))
            run.err.line(target + u" written"_qs);
        else
            run.problem(target + u": "_qs + error);
    }
    if (run.has("--copy")) {
        const QString target = run.value("--copy");
        const CopyOutcome copy = CopyIncludedFiles(tree, target, false);
        // When the target is not an existing folder, nothing is counted or printed for the copy.
        if (!copy.targetOk) {
            run.problem(target + u": not an existing folder"_qs);
        } else {
            run.err.line(QStringLiteral("copied files: %1, failed to copy: %2")
                             .arg(copy.copied)
                             .arg(copy.failed));
            run.printer.includeCopy(copy.copied, copy.failed);
        }
    }
    run.printer.finish();
    return run.exit.code();
}

int runVariables(Run &run)
{
    const QString script = QFileInfo(run.p.operands[0]).absoluteFilePath();
    if (!requireFile(script, run))
        return 2;
    ScriptUsages own = ScanScriptUsages(script, run.codePage, {}, run.maxBytes);
    if (!own.read)
        return run.fail(script + u": "_qs + own.error);
    // The names are collected before the usages are moved into rows, because matching the folder's
    // scripts needs them afterwards.
    QStringList names;
    for (const VariableUsage &u : own.usages)
        names.append(u.name);
    std::vector<VariableUsage> rows = std::move(own.usages); // not a second copy of them all
    if (run.has("--in-folder")) {
        std::vector<ScriptUsages> kept;
        // The script itself is skipped by comparing its path. A script that cannot be read is
        // reported and skipped, and the rest are still scanned.
        for (const QString &path : FolderScripts(QFileInfo(script).absolutePath())) {
            if (path == script)
                continue;
            ScriptUsages usages = ScanScriptUsages(path, run.codePage, {}, run.maxBytes);
            if (!usages.read) {
                run.unreadable(path, usages.error);
                continue;
            }
            kept.push_back(std::move(usages));
        }
        // Usages matched in the other scripts are appended after the script's own rows.
        for (VariableUsage &u : MatchUsages(kept, names))
            rows.push_back(std::move(u));
    }
    // The CSV goes straight to out and the function returns before the printer is used or
    // finished, so --format does not affect it.
    if (run.has("--csv")) {
        run.out.write(UsagesCsv(u"name;value;line;filename"_qs, rows, true));
        return run.exit.code();
    }
    for (const VariableUsage &u : rows)
        run.printer.variableUsage(u);
    run.printer.finish();
    return run.exit.code();
}

int runElements(Run &run)
{
    ElementSearchOptions o(run.codePage);
    o.file = QFileInfo(run.p.operands[0]).absoluteFilePath();
    o.sameFolder = run.has("--same-folder");
    // Without --same-folder, --recursive is ignored.
    o.subfolders = o.sameFolder && run.has("--recursive");
    o.maxFileBytes = run.maxBytes;
    // Only the named script is checked here. The other files of the folder are checked as
    // ElementSearchFiles lists them.
    if (!requireFile(o.file, run))
        return 2;
    const bool xml = run.has("--xml");
    const language::helpcollect &catalogue = language::CheckerCatalogue();
    ElementRecordStore records; // the listed ones (tree keywords), compactly
    QList<SkippedEntry> skipped;
    // Entries that could not be listed are reported as unreadable, and the remaining files are
    // still read.
    const QStringList files = ElementSearchFiles(o, {}, &skipped);
    for (const SkippedEntry &entry : skipped)
        run.unreadable(entry.path, entry.reason);
    for (const QString &file : files) {
        std::vector<ElementRecord> lines;
        QString error;
        if (!ForEachElementRecord(
                file, run.codePage, catalogue,
                [&](ElementRecord &&r) {
                    // With --xml every record of the file is kept, for that file's XML. Otherwise
                    // only records with a category of 0 or more go into the shared store.
                    if (xml)
                        lines.push_back(std::move(r));
                    else if (r.category >= 0)
                        records.add(r);
                },
                {}, &error, run.maxBytes)) {
            run.unreadable(file, error);
            continue;
        }
        // Each file's XML is written once its records are complete. A file that failed to read
        // contributes nothing.
        if (xml)
            run.out.line(ElementsXml(file, lines));
    }
    // --xml ends here: the filters and the printer are not used.
    if (xml)
        return run.exit.code();
    const ElementFilters filters{run.value("--filter-element"), run.value("--filter-value"),
                                 run.value("--filter-file")};
    // ListElements returns indices into records, in the order they are printed.
    for (int i : ListElements(records, {}, filters))
        run.printer.element(records.at(i));
    run.printer.finish();
    return run.exit.code();
}

int runBackups(Run &run)
{
    BackupFolder folder = BackupFolder::Beside;
    // Only "beside" and "subfolder" are accepted; any other value ends the run with status 2.
    if (run.has("--backup-dir")) {
        const QString v = run.value("--backup-dir");
        if (v == u"subfolder")
            folder = BackupFolder::Subfolder;
        else if (v != u"beside")
            return run.fail(u"--backup-dir is beside or subfolder"_qs);
    }
    const QString script = QFileInfo(run.p.operands[0]).absoluteFilePath();
    for (const BackupRow &row : ListBackups(script, folder))
        run.printer.backup(row);
    run.printer.finish();
    // Returns 0 whether or not any backups are listed, and the script itself is never checked.
    return 0;
}

} // namespace

QString UsageText()
{
    QString help = QStringLiteral("Usage: %1 SUBCOMMAND [options] ARGS...\n"
                                  "The folder tools of the Tovix script editor: search, includes,\n"
                                  "variables, elements, backups.\n"
                                  "\n")
                       .arg(kProgram);
    // Each subcommand a heading of its own (a section of the man page).
    for (const Subcommand &command : subcommands()) {
        // Each subcommand gets a heading line, then its description indented by two spaces, then
        // its option table.
        help += command.name + u' ' + command.operands + QStringLiteral(" [options]:\n");
        for (const QString &line : command.description.split(u'\n'))
            help += QStringLiteral("  ") + line + u'\n';
        help += u'\n' + core::FormatOptionTable(command.options) + u'\n';
    }
    // The common options come last, once, after every subcommand's section.
    help += QStringLiteral("Common options:\n") + core::FormatOptionTable(commonOptions()) +
            QStringLiteral(
                "A value is given as --name VALUE or --name=VALUE.\n"
                "\n"
                "Entries that are not read (not a regular file such as a named pipe, a link that\n"
                "leads nowhere, a folder that cannot be read, a name that is not UTF-8, a file\n"
                "over --max-size) are reported on standard error, in JSON in \"errors\", and give\n"
                "exit status 2.\n"
                "\n"
                "Exit status:\n"
                "  0  done or found\n"
                "  1  nothing found (search) or a referenced file missing (includes)\n"
                "  2  bad usage or an input not read (reported after the rest; 2 wins)\n"
                "The folder syntax check is tovix-check -r.\n");
    return help;
}

int RunTools(const QStringList &arguments, std::FILE *outFile, std::FILE *errFile)
{
    // Output is buffered; diagnostics also pass through err. core::UsageError, however, takes the
    // raw errFile.
    BufferedOutput out(outFile);
    BufferedOutput err(errFile);
    if (arguments.isEmpty())
        return core::UsageError(errFile, kProgram, QStringLiteral("no subcommand given"));
    const QString &first = arguments[0];
    // Help and version given as the first argument are handled before the subcommand lookup, and
    // print the whole help or the version text.
    if (first == u"-h" || first == u"--help") {
        out.write(UsageText());
        return 0;
    }
    if (first == u"--version") {
        out.write(core::VersionText(kProgram));
        return 0;
    }
    const Subcommand *command = findSubcommand(first);
    // An unknown first argument that starts with '-' is reported as an option, so "-x" gives
    // "unknown option: -x".
    if (!command)
        return core::UsageError(errFile, kProgram,
                                first.startsWith(u'-')
                                    ? QStringLiteral("unknown option: %1").arg(first)
                                    : QStringLiteral("unknown subcommand: %1").arg(first));
    const core::ParsedCommandLine parsed =
        core::ParseCommandLine(command->options + commonOptions(), arguments.mid(1));
    if (!parsed.error.isEmpty())
        return core::UsageError(errFile, kProgram, first + QStringLiteral(": ") + parsed.error);
    // --help after a subcommand prints the full help, not just that subcommand's section. It is
    // checked before the operand count, so "search --help" works without operands.
    if (parsed.has(QStringLiteral("--help"))) {
        out.write(UsageText());
        return 0;
    }
    if (parsed.has(QStringLiteral("--version"))) {
        out.write(core::VersionText(kProgram));
        return 0;
    }
    if (parsed.operands.size() != command->operandCount)
        return core::UsageError(errFile, kProgram,
                                QStringLiteral("%1 needs %2").arg(first, command->operands));
    QString error;
    // The code page, size limit and format are validated here, so a bad value is a usage error
    // before any file is read.
    int codePage = platform::defaultAnsiCodePage();
    if (parsed.has(QStringLiteral("--code-page"))) {
        const auto value =
            language::ParseCodePageArgument(parsed.value(QStringLiteral("--code-page")), &error);
        if (!value)
            return core::UsageError(errFile, kProgram, error);
        codePage = *value;
    }
    std::uint64_t maxBytes = platform::kDefaultMaxFileBytes;
    if (parsed.has(QStringLiteral("--max-size"))) {
        const auto bytes = core::ParseMaxSize(parsed.value(QStringLiteral("--max-size")), &error);
        if (!bytes)
            return core::UsageError(errFile, kProgram, error);
        maxBytes = *bytes;
    }
    core::OutputFormat format = core::OutputFormat::Text;
    if (parsed.has(QStringLiteral("--format"))) {
        const auto value =
            core::ParseOutputFormat(parsed.value(QStringLiteral("--format")), &error);
        if (!value)
            return core::UsageError(errFile, kProgram, error);
        format = *value;
    }
    // The printer depends on both the format and the subcommand name, and all output of the run
    // goes through this one printer.
    const std::unique_ptr<ToolsPrinter> printer = MakeToolsPrinter(format, first, out);
    Run run{parsed, codePage, maxBytes, out, err, *printer, {}};
    if (first == u"search")
        return runSearch(run);
    if (first == u"includes")
        return runIncludes(run);
    if (first == u"variables")
        return runVariables(run);
    if (first == u"elements")
        return runElements(run);
    // Any other name reaching this point can only be "backups", because findSubcommand has already
    // rejected names that are not in the table.
    return runBackups(run);
}

} // namespace tovix::toolsapp
