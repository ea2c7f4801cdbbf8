/*
 * Turns the tovix-check arguments into a run. RunCheckCommand parses them against every option the
 * program knows, hands --pretty-print and --write-manual to their own commands, fills Options and
 * calls RunCheck. RunCheck installs the message texts and expands each PATH into a list of files:
 * folders go through collectFolder and "-" is kept for standard input. It reports the entries it
 * cannot take, then reads and checks each file in turn, passing warnings, findings and unreadable
 * entries to one CheckPrinter. An ExitTracker collects the outcome of each entry and gives the
 * exit status, and the syntax patterns are prepared once and shared by all files.
 */
#include "CheckCommand.h"
#include "CheckPrinter.h"

#include "core/CommandExit.h"
#include "core/FileReading.h"
#include "core/LocalizationManager.h"
#include "core/ScriptFile.h"
#include "core/UiText.h"
#include "language/CheckerTexts.h"
#include "language/CheckReport.h"
#include "language/DocumentCheck.h"
#include "language/KeywordOptionsManual.h"
#include "language/PrettyPrinterCommandLine.h"
#include "platform/CodePage.h"
#include "platform/FolderNames.h"
#include "tools/FolderWalk.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tovix::check {
namespace {

using language::CheckRow;

// The program name that begins every usage error and error line this command writes.
const QString kProgram = QStringLiteral("tovix-check");

// The id of a language code ("en", "de", ... as in the text table's header); nullopt for a
// code that is none of them.
std::optional<int> languageId(const QString &code)
{
    // Compares with each entry of the language table in turn; the first entry whose code matches
    // exactly, case included, gives the id.
    for (const core::LanguageInfo &info : core::languageTable()) {
        if (code == QStringView(info.code))
            return info.id;
    }
    return std::nullopt;
}

// The codes in table order joined by ", ", as shown in the --lang help and in the unknown-language
// error.
QString languageCodes()
{
    QStringList codes;
    for (const core::LanguageInfo &info : core::languageTable())
        codes.append(QString::fromUtf16(info.code));
    return codes.join(QStringLiteral(", "));
}

// The message texts in the language of code (checked by the parser): the text table in that
// language. Without a readable table (its message goes to stderr) the built-in English texts
// are used.
void installTexts(const QString &languageCode)
{
    // A code with no table entry falls back to id 1; RunCheckCommand refuses unknown codes
    // earlier, so this fallback is reached only when RunCheck is called directly. The table is
    // loaded before the language is set; when loading fails, the language is never set and the
    // English provider is installed instead.
    const int id = languageId(languageCode).value_or(1);
    core::LocalizationManager &texts = core::LocalizationManager::Instance();
    if (!texts.LoadTable(QStringLiteral("ui.csv"))) {
        core::setUiTextProvider(language::CheckerEnglishText);
        return;
    }
    texts.SetLanguage(id);
}

// The script files of a folder in name order (plain code-unit order, not the locale's), each
// folder's files before its subfolders; what cannot be taken goes to skipped.
void collectFolder(const QString &folder, bool recursive, QStringList &files,
                   QList<tools::SkippedEntry> &skipped, int depth = 0)
{
    // Only files ending in .txt are accepted inside a folder; a file named on the command line is
    // appended by RunCheck whatever its name.
    tools::FolderWalkOptions walk;
    walk.accept = tools::AcceptExtensions({QStringLiteral("txt")});
    const tools::FolderWalkResult here = tools::WalkFolder(folder, walk);
    QDir dir(folder);
    // Paths as the folder was named ("./a.txt"), not made absolute.
    const auto named = [&dir](const QString &path) {
        // Each walked path is cut to its last segment and joined to the folder as given: for the
        // folder "scripts" and a walked path "/abs/scripts/a.txt" this gives "scripts/a.txt".
        return dir.filePath(path.mid(path.lastIndexOf(u'/') + 1));
    };
    QStringList names;
    for (const QString &path : here.files)
        names.append(named(path));
    // Sorting uses QString's operator<, which compares UTF-16 code units, so "B.txt" comes before
    // "a.txt" on every machine.
    std::sort(names.begin(), names.end());
    files.append(names);
    // A skip of the folder itself, reported by its absolute path, is named as the user gave it;
    // every other skipped entry is renamed like the files.
    for (const tools::SkippedEntry &entry : here.skipped)
        skipped.append(
            {entry.path == QFileInfo(folder).absoluteFilePath() ? folder : named(entry.path),
             entry.reason});
    // Recursion stops 64 levels below a folder named on the command line; folders deeper than that
    // are neither walked nor reported.
    if (!recursive || depth >= 64)
        return;
    // Hidden folders are entered as well; links to folders are left out, so a linked folder is not
    // walked through its link.
    QStringList folders =
        dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    // Subfolders are visited in sorted order and only after all of this folder's files, which
    // keeps the file list the same between runs.
    std::sort(folders.begin(), folders.end());
    for (const QString &name : folders)
        collectFolder(dir.filePath(name), recursive, files, skipped, depth + 1);
    // Subfolders whose names are not UTF-8 are not listed above (the files among them the
    // walk reported already).
    for (const platform::RawFolderEntry &raw :
         platform::UndecodableEntries(core::NativePath(folder))) {
        // Only folders are taken here: an undecodable file would otherwise be reported twice, once
        // from the walk and once from this list.
        if (raw.folder)
            skipped.append(
                {dir.filePath(QString::fromUtf8(raw.name)), tools::NameNotDecodableText()});
    }
}

// The script on standard input, read and decoded as a file is (a pipe, a redirected file;
// never a folder), within --max-size.
core::ScriptLoad loadStandardInput(const Options &options)
{
    std::string bytes;
    const platform::FileRead read = platform::ReadStandardInput(options.maxBytes, bytes);
    // A failed read is returned with status ReadError and nothing decoded; the caller describes
    // the failure from fileRead.
    if (!read.ok()) {
        core::ScriptLoad load;
        load.status = core::ScriptLoad::Status::ReadError;
        load.fileRead = read;
        return load;
    }
    // The bytes are decoded with the --code-page value, and fileRead is set afterwards so the
    // read's details travel with the loaded text.
    core::ScriptLoad load =
        core::decodeScriptBytes(QByteArray::fromStdString(bytes), options.codePage);
    load.fileRead = read;
    return load;
}

// The script on standard input checked as a file is.
language::FileCheck checkStandardInput(const Options &options,
                                       const language::SyntaxPatterns &patterns,
                                       const QString &name)
{
    const core::ScriptLoad script = loadStandardInput(options);
    language::FileCheck check;
    check.fileRead = script.fileRead;
    check.encoding = script.encoding;
    check.hadInvalidBytes = script.hadInvalidBytes;
    // Three outcomes: a loaded script is checked and gives records; a read that worked but did not
    // load gives a refusal, either its own message or "cannot be read"; a failed read leaves both
    // empty and RunCheck describes it from fileRead.
    if (script.status == core::ScriptLoad::Status::Loaded)
        check.records = language::CheckDocument(patterns, script.text, name, options.codePage);
    else if (check.fileRead.ok())
        check.refusal =
            script.messageText.isEmpty() ? QStringLiteral("cannot be read") : script.messageText;
    return check;
}

} // namespace

// Two entries are copied by name from the pretty printer's table so the checker shows the same
// text and kind for them; a name not found there yields a default-constructed CommandOption.
core::OptionTable CheckOptions()
{
    using core::OptionKind;
    const core::OptionTable pretty = language::PrettyPrintOptions();
    const auto shared = [&pretty](const QString &name) {
        for (const core::CommandOption &option : pretty) {
            if (option.name == name)
                return option;
        }
        return core::CommandOption{};
    };
    return {
        {QStringLiteral("--recursive"),
         QStringLiteral("-r"),
         {},
         QStringLiteral("also check the subfolders of each folder")},
        shared(QStringLiteral("--code-page")),
        {QStringLiteral("--format"),
         {},
         QStringLiteral("text|json"),
         QStringLiteral("output format (default text: path:line:column: message: detail,\n"
                        "the line being the one the column counts in)"),
         OptionKind::Value},
        {QStringLiteral("--lang"),
         {},
         QStringLiteral("CODE"),
         QStringLiteral("language of the messages (default en):\n%1").arg(languageCodes()),
         OptionKind::Value},
        shared(QStringLiteral("--max-size")),
        {QStringLiteral("--stdin-name"),
         {},
         QStringLiteral("NAME"),
         QStringLiteral("the name of the script read from standard input (PATH -) in\n"
                        "messages (default <stdin>)"),
         OptionKind::Value},
        core::HelpOption(),
        core::VersionOption(),
    };
}

namespace {

// Kept apart from CheckOptions so the help can list it under its own heading while allOptions
// still includes it in the parse.
core::CommandOption manualOption()
{
    return {QStringLiteral("--write-manual"),
            {},
            QStringLiteral("FOLDER"),
            QStringLiteral("write the pages of the keyword manual into FOLDER"),
            core::OptionKind::Value};
}

// The pretty printer's options that the checker does not share (--code-page, --max-size).
core::OptionTable prettyPrintOnlyOptions()
{
    // Any pretty printer option whose name is also in CheckOptions is dropped, so the shared
    // --code-page and --max-size appear once in the help; RunCheckCommand refuses the remaining
    // options unless --pretty-print is given.
    const core::OptionTable check = CheckOptions();
    core::OptionTable only;
    for (const core::CommandOption &option : language::PrettyPrintOptions()) {
        if (std::none_of(check.begin(), check.end(),
                         [&option](const auto &known) { return known.name == option.name; }))
            only.append(option);
    }
    return only;
}

// Every option the program knows: the checker's, the pretty printer's and the manual's.
core::OptionTable allOptions()
{
    // One table for all three modes, so a single parse recognizes any of their options before
    // RunCheckCommand picks the mode.
    return CheckOptions() + prettyPrintOnlyOptions() + core::OptionTable{manualOption()};
}

} // namespace

// Each section is formatted from the same tables the parser uses, so the help lists exactly the
// options allOptions accepts.
QString UsageText()
{
    return QStringLiteral(
               "Usage: tovix-check [options] PATH...\n"
               "  or:  tovix-check --pretty-print[=MODE] [options] FILE...\n"
               "  or:  tovix-check --write-manual FOLDER\n"
               "Checks the syntax of Tovix scripts. A file named here is always checked; in a\n"
               "folder only files ending in .txt are checked. The PATH - is a script read from\n"
               "standard input.\n"
               "\n"
               "Options:\n") +
           core::FormatOptionTable(CheckOptions()) +
           QStringLiteral("  --                    every later argument is a PATH\n"
                          "A value is given as --name VALUE or --name=VALUE.\n"
                          "\n"
                          "Pretty printing (the files as the editor would save them):\n") +
           core::FormatOptionTable(prettyPrintOnlyOptions()) +
           QStringLiteral("  --code-page, --max-size as above\n"
                          "\n"
                          "Keyword manual:\n") +
           core::FormatOptionTable({manualOption()}) +
           QStringLiteral(
               "\n"
               "Entries that are not checked (not a regular file such as a named pipe, a link\n"
               "that leads nowhere, a folder that cannot be read, a name that is not UTF-8, a\n"
               "file over --max-size) are reported on standard error and in the JSON\n"
               "\"unreadable\" list.\n"
               "\n"
               "Exit status:\n"
               "  0  no errors\n"
               "  1  syntax errors found\n"
               "  2  bad usage or an entry not read (2 wins)\n"
               "With --pretty-print: 0 done; 1 a file would change (--check-format) or held bytes\n"
               "that cannot be decoded (written to standard output); 2 bad usage, a file error,\n"
               "or output that would lose characters without --allow-lossy.\n");
}

// Steps run in order: standard options, then the two other modes, then the options that need
// --pretty-print, then each value, then the PATHs; the first problem ends the run with a usage
// error.
int RunCheckCommand(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    const core::ParsedCommandLine parsed = core::ParseCommandLine(allOptions(), arguments);
    // A status comes back when the command line was answered here; nullopt means the run goes on.
    if (const auto status =
            core::AnswerStandardOptions(parsed, out, err, kProgram, UsageText()))
        return *status;
    // The pretty printer and the manual generator have options of their own.
    if (parsed.has(QStringLiteral("--pretty-print"))) {
        QString error;
        // The raw arguments are parsed again by the pretty printer's own parser; the table parse
        // above only chose the mode.
        const auto command = language::ParsePrettyPrintCommand(arguments, &error);
        if (!command)
            return core::UsageError(err, kProgram, error);
        return language::RunPrettyPrintCommand(*command, out, err);
    }
    if (parsed.has(QStringLiteral("--write-manual"))) {
        // More than one entry in parsed.values, or any PATH, is refused, so the manual mode cannot
        // be combined with checker options.
        if (parsed.values.size() != 1 || !parsed.operands.isEmpty())
            return core::UsageError(err, kProgram,
                                    QStringLiteral("--write-manual takes only a FOLDER"));
        QString error;
        const int pages =
            language::WriteManual(parsed.value(QStringLiteral("--write-manual")), &error);
        // A negative page count means the manual could not be written; error then holds the
        // reason, and the status is 2.
        if (pages < 0) {
            core::WriteText(err, kProgram + QStringLiteral(": ") + error + u'\n');
            return 2;
        }
        core::WriteText(out, QStringLiteral("%1 pages written\n").arg(pages));
        return 0;
    }
    // --pretty-print is absent at this point, so any option that belongs only to it is a usage
    // error that names that option.
    for (const core::CommandOption &option : prettyPrintOnlyOptions()) {
        if (parsed.has(option.name))
            return core::UsageError(err, kProgram,
                                    QStringLiteral("%1 needs --pretty-print").arg(option.name));
    }

    Options options;
    options.paths = parsed.operands;
    options.recursive = parsed.has(QStringLiteral("--recursive"));
    QString error;
    // Each value has its own parser, which fills error on failure; one error string serves all of
    // them because the run ends at the first failure.
    if (parsed.has(QStringLiteral("--code-page"))) {
        const auto codePage =
            language::ParseCodePageArgument(parsed.value(QStringLiteral("--code-page")), &error);
        if (!codePage)
            return core::UsageError(err, kProgram, error);
        options.codePage = *codePage;
    }
    if (parsed.has(QStringLiteral("--max-size"))) {
        const auto bytes = core::ParseMaxSize(parsed.value(QStringLiteral("--max-size")), &error);
        if (!bytes)
            return core::UsageError(err, kProgram, error);
        options.maxBytes = *bytes;
    }
    if (parsed.has(QStringLiteral("--format"))) {
        const auto format =
            core::ParseOutputFormat(parsed.value(QStringLiteral("--format")), &error);
        if (!format)
            return core::UsageError(err, kProgram, error);
        options.format = *format;
    }
    if (parsed.has(QStringLiteral("--lang"))) {
        options.language = parsed.value(QStringLiteral("--lang"));
        // An unknown --lang is refused here with the list of known codes.
        if (!languageId(options.language))
            return core::UsageError(err, kProgram,
                                    QStringLiteral("unknown language: %1 (use %2)")
                                        .arg(options.language, languageCodes()));
    }
    if (parsed.has(QStringLiteral("--stdin-name")))
        options.stdinName = parsed.value(QStringLiteral("--stdin-name"));
    // PATHs are checked after the options, so a bad option is reported even when no PATH is given.
    if (options.paths.isEmpty())
        return core::UsageError(err, kProgram, QStringLiteral("no PATH given"));
    // Standard input can be consumed only once, so a second "-" is refused rather than read again.
    if (options.paths.count(QStringLiteral("-")) > 1)
        return core::UsageError(err, kProgram,
                                QStringLiteral("standard input (-) can be named only once"));
    return RunCheck(options, out, err);
}

int RunCheck(const Options &options, std::FILE *out, std::FILE *err)
{
    // Texts are installed first so every message produced by the checks below is in the chosen
    // language.
    installTexts(options.language);

    const std::unique_ptr<CheckPrinter> printer = MakeCheckPrinter(options.format, out);
    core::ExitTracker exit;
    // Every entry that is not checked goes through here: it is named on stderr whatever the
    // format, added to the printer's unreadable list, and noted as a failure for the exit status.
    const auto failure = [&](const QString &path, const QString &reason) {
        core::WriteText(err, QStringLiteral("%1: error: %2\n").arg(path, reason));
        printer->unreadable(path, reason);
        exit.note(core::ExitStatus::Failure);
    };
    QStringList files;
    QList<tools::SkippedEntry> skipped;
    for (const QString &path : options.paths) {
        const QFileInfo info(path);
        // PATHs are taken in command-line order; "-" is tested before QFileInfo so it is kept as
        // the standard input marker and read later.
        if (path == u"-")
            files.append(path);
        else if (info.isDir())
            collectFolder(path, options.recursive, files, skipped);
        else if (info.exists() || info.isSymLink())
            files.append(path); // the reader says why when it is no regular file
        else
            failure(path, QStringLiteral("no such file or folder"));
    }
    // Skipped folder entries are reported only after every PATH has been expanded, so their
    // messages follow those of missing PATHs.
    for (const tools::SkippedEntry &entry : skipped)
        failure(entry.path, entry.reason);

    // The patterns are built once from the catalogue and reused for every file.
    const language::SyntaxPatterns patterns =
        language::PrepareSyntaxPatterns(language::CheckerCatalogue());
    for (const QString &path : files) {
        const bool fromStdin = path == u"-";
        // Standard input is named by --stdin-name in warnings and rows; every other file keeps the
        // path as collected.
        const QString file = fromStdin ? options.stdinName : path;
        // A file is read, decoded and checked a piece at a time (never the whole file at
        // once); standard input is read whole within --max-size.
        const language::FileCheck load =
            fromStdin ? checkStandardInput(options, patterns, file)
                      : language::CheckScriptFile(patterns, path, file, options.codePage,
                                                  options.maxBytes);
        // A failed read is described from fileRead; otherwise the refusal holds the reason. Either
        // way the file gets no warning or rows, and the loop goes on with the next file.
        if (!load.ok()) {
            // A refusal by the reader in the command line's words (the cap in bytes).
            failure(file, !load.fileRead.ok()
                              ? QString::fromStdString(platform::DescribeFileRead(load.fileRead))
                              : load.refusal);
            continue;
        }
        // Bad bytes do not stop the check: the file gets one warning naming UTF-8 or the code page
        // in use, then its findings as usual.
        if (load.hadInvalidBytes) {
            printer->warning(
                file, load.encoding == core::ScriptEncoding::Utf8
                          ? QStringLiteral("invalid UTF-8; the bad bytes were read as U+FFFD")
                          : QStringLiteral("bytes not valid in code page %1 were read as U+FFFD")
                                .arg(options.codePage));
        }
        const QList<CheckRow> rows = language::MakeCheckRows(load.records, file);
        // Any row at all makes the status Findings; a file without rows adds nothing.
        if (!rows.isEmpty())
            exit.note(core::ExitStatus::Findings);
        for (const CheckRow &row : rows)
            printer->diagnostic(row);
    }
    // finish gets the number of collected files; the JSON printer writes its whole report only at
    // this call.
    printer->finish(files.size());
    // Flushing here puts the report on out before the caller receives the status.
    std::fflush(out);
    return exit.code();
}

} // namespace tovix::check
