#include "CheckCommand.h"

#include "core/CommandExit.h"
#include "core/FileReading.h"
#include "core/LocalizationManager.h"
#include "core/ScriptFile.h"
#include "core/UiText.h"
#include "language/CheckerTexts.h"
#include "language/CheckReport.h"
#include "language/DocumentCheck.h"
#include "language/PrettyPrinterCommandLine.h"
#include "platform/CodePage.h"
#include "platform/FolderNames.h"
#include "tools/FolderWalk.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace tovix::check {
namespace {

using language::CheckRow;

void write(std::FILE *file, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
}

// The message texts for a language code ("en", "de", ... as in the text table's header):
// the text table in that language; an unknown code counts as English. Without a readable
// table (its message goes to stderr) the built-in English texts are used.
void installTexts(const QString &languageCode)
{
    int id = 1;
    for (const core::LanguageInfo &info : core::languageTable()) {
        if (languageCode == QStringView(info.code))
            id = info.id;
    }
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
    tools::FolderWalkOptions walk;
    walk.accept = tools::AcceptExtensions({QStringLiteral("txt")});
    const tools::FolderWalkResult here = tools::WalkFolder(folder, walk);
    QDir dir(folder);
    // Paths as the folder was named ("./a.txt"), not made absolute.
    const auto named = [&dir](const QString &path) {
        return dir.filePath(path.mid(path.lastIndexOf(u'/') + 1));
    };
    QStringList names;
    for (const QString &path : here.files)
        names.append(named(path));
    std::sort(names.begin(), names.end());
    files.append(names);
    for (const tools::SkippedEntry &entry : here.skipped)
        skipped.append(
            {entry.path == QFileInfo(folder).absoluteFilePath() ? folder : named(entry.path),
             entry.reason});
    if (!recursive || depth >= 64)
        return;
    QStringList folders =
        dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    std::sort(folders.begin(), folders.end());
    for (const QString &name : folders)
        collectFolder(dir.filePath(name), recursive, files, skipped, depth + 1);
    // Subfolders whose names are not UTF-8 are not listed above (the files among them the
    // walk reported already).
    for (const platform::RawFolderEntry &raw :
         platform::UndecodableEntries(core::NativePath(folder))) {
        if (raw.folder)
            skipped.append(
                {dir.filePath(QString::fromUtf8(raw.name)), tools::NameNotDecodableText()});
    }
}

QJsonObject rowJson(const CheckRow &row)
{
    return QJsonObject{
        {QStringLiteral("path"), row.path},
        {QStringLiteral("line"), row.line},
        {QStringLiteral("column"), row.column},
        // the physical line that column counts in (a continuation line of the statement)
        {QStringLiteral("columnLine"), row.columnLine},
        {QStringLiteral("message"), row.record.message},
        {QStringLiteral("messageKey"), row.record.messageKey},
        {QStringLiteral("detail"), row.record.detail},
        {QStringLiteral("code"), language::ErrorCodeNumber(row.record.code)},
        {QStringLiteral("found"), row.record.found},
        {QStringLiteral("suggestion"), row.record.suggestion},
    };
}

} // namespace

QString UsageText()
{
    static constexpr char kUsage[] = R"(Usage: tovix-check [options] PATH...
       tovix-check --pretty-print[=MODE] [--in-place | --check-format] [--code-page N]
                   [--allow-lossy] FILE...
       tovix-check --write-manual FOLDER
Checks the syntax of Tovix scripts. A file named here is always checked; in a folder
only files ending in .txt are checked.

Options:
  -r, --recursive       also check the subfolders of each folder
  --code-page N, --code-page=N
                        code page of files without a UTF-8 signature: 1250-1258, 932,
                        936, 949 or 950 (default %1, from the locale)
  --format text|json    output format (default text: path:line:column: message: detail,
                        the line being the one the column counts in)
  --lang CODE           language of the messages (default en)
  --max-size BYTES      files larger than this are not read, but reported (default
                        %2, 1024 MB)
  -h, --help            show this help
  --version             show the version
  --                    every later argument is a PATH

Pretty printing (the files as the editor would save them):
  --pretty-print[=MODE] pretty-print each FILE to standard output; MODE 0 indents only
                        (default), 1 keywords as in the manual, 2 capitalized, 3 lower case
  --in-place            rewrite the files instead (never one holding bytes that cannot be
                        decoded)
  --check-format        write nothing; list the files that would change
  --code-page N         as above
  --max-size BYTES      as above
  --allow-lossy         write an ANSI file even where its code page cannot hold every
                        character (they become "?"); without it such a file is not written

Keyword manual:
  --write-manual FOLDER write the pages of the keyword manual into FOLDER

Entries that are not checked (not a regular file such as a named pipe, a link that leads
nowhere, a folder that cannot be read, a name that is not UTF-8, a file over --max-size)
are reported on standard error and in the JSON "unreadable" list.
Exit status: 0 no errors, 1 syntax errors found, 2 bad usage or an entry not read (2 wins).
With --pretty-print: 0 done, 1 a file would change (--check-format) or held bytes that
cannot be decoded (written to standard output), 2 bad usage, a file error, or output
that would lose characters without --allow-lossy.
)";
    return QString::fromUtf8(kUsage)
        .arg(platform::defaultAnsiCodePage())
        .arg(platform::kDefaultMaxFileBytes);
}

ParseResult ParseArguments(const QStringList &arguments)
{
    ParseResult result;
    Options &o = result.options;
    bool onlyPaths = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        const auto value = [&](const QString &name) -> QString {
            const QString prefix = name + u'=';
            if (a.startsWith(prefix))
                return a.mid(prefix.size());
            if (i + 1 < arguments.size())
                return arguments[++i];
            result.error = QStringLiteral("option %1 needs a value").arg(name);
            return {};
        };
        if (onlyPaths || !a.startsWith(u'-') || a == u"-") {
            o.paths.append(a);
        } else if (a == u"--") {
            onlyPaths = true;
        } else if (a == u"-r" || a == u"--recursive") {
            o.recursive = true;
        } else if (a == u"-h" || a == u"--help") {
            o.help = true;
        } else if (a == u"--version") {
            o.version = true;
        } else if (a == u"--code-page" || a.startsWith(u"--code-page=")) {
            const QString text = value(QStringLiteral("--code-page"));
            if (result.error.isEmpty()) {
                if (const auto codePage = language::ParseCodePageArgument(text, &result.error))
                    o.codePage = *codePage;
            }
        } else if (a == u"--format" || a.startsWith(u"--format=")) {
            const QString text = value(QStringLiteral("--format"));
            if (text == u"json")
                o.json = true;
            else if (text != u"text" && result.error.isEmpty())
                result.error = QStringLiteral("unknown format: %1").arg(text);
        } else if (a == u"--max-size" || a.startsWith(u"--max-size=")) {
            const QString text = value(QStringLiteral("--max-size"));
            if (result.error.isEmpty()) {
                if (const auto bytes = core::ParseMaxSize(text, &result.error))
                    o.maxBytes = *bytes;
            }
        } else if (a == u"--lang" || a.startsWith(u"--lang=")) {
            o.language = value(QStringLiteral("--lang"));
        } else {
            result.error = QStringLiteral("unknown option: %1").arg(a);
        }
        if (!result.error.isEmpty())
            return result;
    }
    if (o.paths.isEmpty() && !o.help && !o.version)
        result.error = QStringLiteral("no PATH given");
    return result;
}

int RunCheck(const Options &options, std::FILE *out, std::FILE *err)
{
    if (options.help) {
        write(out, UsageText());
        return 0;
    }
    if (options.version) {
        write(out, QStringLiteral("tovix-check " TOVIX_CHECK_VERSION "\n"));
        return 0;
    }
    installTexts(options.language);

    core::ExitTracker exit;
    QJsonArray jsonRows, jsonWarnings, jsonFailures;
    const auto failure = [&](const QString &path, const QString &reason) {
        write(err, QStringLiteral("%1: error: %2\n").arg(path, reason));
        jsonFailures.append(
            QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("error"), reason}});
        exit.note(core::ExitStatus::Failure);
    };
    QStringList files;
    QList<tools::SkippedEntry> skipped;
    for (const QString &path : options.paths) {
        const QFileInfo info(path);
        if (info.isDir())
            collectFolder(path, options.recursive, files, skipped);
        else if (info.exists() || info.isSymLink())
            files.append(path); // the reader says why when it is no regular file
        else
            failure(path, QStringLiteral("no such file or folder"));
    }
    for (const tools::SkippedEntry &entry : skipped)
        failure(entry.path, entry.reason);

    const language::SyntaxPatterns patterns =
        language::PrepareSyntaxPatterns(language::CheckerCatalogue());
    for (const QString &file : files) {
        const core::ScriptLoad load =
            core::loadScriptFile(file, options.codePage, options.maxBytes);
        if (!load.ok()) {
            // A refusal by the reader in the command line's words (the cap in bytes).
            failure(file, !load.fileRead.ok()
                              ? QString::fromStdString(platform::DescribeFileRead(load.fileRead))
                          : load.messageText.isEmpty() ? QStringLiteral("cannot be read")
                                                       : load.messageText);
            continue;
        }
        if (load.hadInvalidBytes) {
            const QString warning =
                load.encoding == core::ScriptEncoding::Utf8
                    ? QStringLiteral("invalid UTF-8; the bad bytes were read as U+FFFD")
                    : QStringLiteral("bytes not valid in code page %1 were read as U+FFFD")
                          .arg(options.codePage);
            if (options.json)
                jsonWarnings.append(QJsonObject{{QStringLiteral("path"), file},
                                                {QStringLiteral("warning"), warning}});
            else
                write(out, QStringLiteral("%1:1:1: warning: %2\n").arg(file, warning));
        }
        const QList<CheckRow> rows = language::MakeCheckRows(
            language::CheckDocument(patterns, load.text, file, options.codePage), file);
        if (!rows.isEmpty())
            exit.note(core::ExitStatus::Findings);
        for (const CheckRow &row : rows) {
            if (options.json)
                jsonRows.append(rowJson(row));
            else
                write(out, language::FormatCheckRow(row) + u'\n');
        }
    }
    if (options.json) {
        const QJsonObject report{
            {QStringLiteral("files"), qsizetype(files.size())},
            {QStringLiteral("diagnostics"), jsonRows},
            {QStringLiteral("warnings"), jsonWarnings},
            {QStringLiteral("unreadable"), jsonFailures},
        };
        write(out, QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact)) + u'\n');
    }
    std::fflush(out);
    return exit.code();
}

} // namespace tovix::check
