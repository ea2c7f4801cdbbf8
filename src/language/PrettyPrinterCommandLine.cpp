/*
 * Runs the pretty printer from the command line. IsPrettyPrintInvocation spots the mode among the
 * arguments. ParsePrettyPrintCommand turns them into a PrettyPrintCommand through the option table
 * of PrettyPrintOptions. RunPrettyPrintCommand then takes the files one by one: it loads and
 * decodes each, pretty-prints it with one catalogue shared by the whole run, and then lists it
 * (check mode), refuses lossy ANSI output, writes the encoded bytes to standard output, or
 * rewrites the file. Each outcome is noted in an ExitTracker whose code is returned, and a failing
 * file never stops the files after it.
 */
#include "language/PrettyPrinterCommandLine.h"

#include "core/CommandExit.h"
#include "core/CommandOptions.h"
#include "core/ScriptFile.h"
#include "core/ScriptFileWriter.h"
#include "language/helpcollect.h"

#include <algorithm>

namespace tovix::language {

bool IsPrettyPrintInvocation(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        // Only the bare flag and the "=MODE" form count, so an argument such as "--pretty-printer"
        // matches neither test.
        if (a == u"--pretty-print" || a.startsWith(u"--pretty-print="))
            return true;
    }
    return false;
}

std::optional<int> ParseCodePageArgument(const QString &value, QString *error)
{
    bool ok = false;
    // toInt fails on empty or non-numeric text, so "" and "abc" are rejected, as is a number
    // outside the supported set such as 1249.
    const int codePage = value.toInt(&ok);
    if (ok && platform::isSupportedCodePage(codePage))
        return codePage;
    // The error pointer may be null; the caller then sees only the nullopt.
    if (error)
        *error = QStringLiteral("unsupported code page: %1 (use 1250-1258, 932, 936, 949 or 950)")
                     .arg(value);
    return std::nullopt;
}

core::OptionTable PrettyPrintOptions()
{
    using core::OptionKind;
    // The defaults shown in the help texts of --code-page and --max-size are filled in each time
    // the table is built, so the help shows the locale's code page.
    return {
        {QStringLiteral("--pretty-print"),
         {},
         QStringLiteral("MODE"),
         QStringLiteral("pretty-print each FILE to standard output; MODE 0 indents only\n"
                        "(default), 1 keywords as in the manual, 2 capitalized, 3 lower case"),
         OptionKind::OptionalValue},
        {QStringLiteral("--in-place"),
         {},
         {},
         QStringLiteral("rewrite the files instead (never one holding bytes that cannot be\n"
                        "decoded)")},
        {QStringLiteral("--check-format"),
         {},
         {},
         QStringLiteral("write nothing; list the files that would change")},
        {QStringLiteral("--allow-lossy"),
         {},
         {},
         QStringLiteral("write an ANSI file even where its code page cannot hold every\n"
                        "character (they become \"?\"); without it such a file is not written")},
        {QStringLiteral("--code-page"),
         {},
         QStringLiteral("N"),
         QStringLiteral("code page of files without a UTF-8 signature: 1250-1258, 932,\n"
                        "936, 949 or 950 (default %1, from the locale)")
             .arg(platform::defaultAnsiCodePage()),
         OptionKind::Value},
        {QStringLiteral("--max-size"),
         {},
         QStringLiteral("BYTES"),
         QStringLiteral("files larger than this are not read, but reported (default\n"
                        "%1, 1024 MB)")
             .arg(platform::kDefaultMaxFileBytes),
         OptionKind::Value},
    };
}

std::optional<PrettyPrintCommand> ParsePrettyPrintCommand(const QStringList &arguments,
                                                          QString *error)
{
    PrettyPrintCommand command;
    // Stores the text only when the caller passed an error pointer; the returned nullopt converts
    // to the function's optional return type.
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    const core::ParsedCommandLine parsed = core::ParseCommandLine(PrettyPrintOptions(), arguments);
    // An unknown option gets "(with --pretty-print)" appended, so the user sees which option set
    // rejected it.
    if (!parsed.error.isEmpty())
        return fail(parsed.error.startsWith(u"unknown option")
                        ? parsed.error + QStringLiteral(" (with --pretty-print)")
                        : parsed.error);
    if (!parsed.has(QStringLiteral("--pretty-print")))
        return fail(QStringLiteral("--pretty-print missing"));
    // An empty value (the bare flag) keeps the default IndentOnly; "=4", "=-1" or "=x" is refused.
    if (const QString mode = parsed.value(QStringLiteral("--pretty-print")); !mode.isEmpty()) {
        bool ok = false;
        const int value = mode.toInt(&ok);
        if (!ok || value < 0 || value > 3)
            return fail(QStringLiteral("--pretty-print: MODE must be 0, 1, 2 or 3"));
        command.mode = PrettyPrintMode(value);
    }
    command.inPlace = parsed.has(QStringLiteral("--in-place"));
    command.checkFormat = parsed.has(QStringLiteral("--check-format"));
    command.allowLossy = parsed.has(QStringLiteral("--allow-lossy"));
    // ParseCodePageArgument and ParseMaxSize set the error themselves, so their nullopt is passed
    // on without going through fail.
    if (parsed.has(QStringLiteral("--code-page"))) {
        const std::optional<int> codePage =
            ParseCodePageArgument(parsed.value(QStringLiteral("--code-page")), error);
        if (!codePage)
            return std::nullopt;
        command.codePage = *codePage;
    }
    if (parsed.has(QStringLiteral("--max-size"))) {
        const std::optional<std::uint64_t> bytes =
            core::ParseMaxSize(parsed.value(QStringLiteral("--max-size")), error);
        if (!bytes)
            return std::nullopt;
        command.maxBytes = *bytes;
    }
    // The conflict is checked only after every value has parsed, so a bad --code-page is reported
    // first.
    if (command.inPlace && command.checkFormat)
        return fail(QStringLiteral("--in-place and --check-format exclude each other"));
    command.files = parsed.operands;
    if (command.files.isEmpty())
        return fail(QStringLiteral("--pretty-print: no files given"));
    return command;
}

int RunPrettyPrintCommand(const PrettyPrintCommand &command, std::FILE *out, std::FILE *err)
{
    // One catalogue serves every file of the run.
    helpcollect catalogue;
    core::ExitTracker exit;
    for (const QString &path : command.files) {
        const core::ScriptLoad load =
            core::loadScriptFile(path, command.codePage, command.maxBytes);
        if (!load.ok()) {
            // A failed read (too large, not a regular file, unreadable) is described by the
            // platform; otherwise the loader's own message is used, or a generic text when it gave
            // none.
            const QString reason =
                !load.fileRead.ok()
                    ? QString::fromStdString(platform::DescribeFileRead(load.fileRead))
                : load.messageText.isEmpty() ? QStringLiteral("cannot be read")
                                             : load.messageText;
            std::fprintf(err, "%s: %s\n", qPrintable(path), qPrintable(reason));
            exit.note(core::ExitStatus::Failure);
            continue;
        }
        const QString pretty = PrettyPrintText(load.text, command.mode, catalogue);
        // The comparison is made on decoded text, before any encoding, so it does not depend on
        // the bytes that would be written.
        const bool changed = pretty != load.text; // both have CR line ends
        // Check mode only prints the paths of files that would change and notes Findings; it
        // encodes and writes nothing.
        if (command.checkFormat) {
            if (changed) {
                std::fprintf(out, "%s\n", qPrintable(path));
                exit.note(core::ExitStatus::Findings);
            }
            continue;
        }
        // An ANSI file is written in its code page; what it cannot hold is not given up
        // unasked (bytes that could not be decoded come back as U+FFFD, which is one of them).
        if (load.encoding == core::ScriptEncoding::Ansi && !command.allowLossy &&
            (!command.inPlace || changed)) {
            const platform::EncodeLoss loss =
                platform::findUnencodable(pretty.toStdU16String(), command.codePage);
            if (!loss.lossless()) {
                QStringList shown;
                // Each listed character is shown as "U+" and at least four upper-case hex digits,
                // e.g. 0xE9 becomes "U+00E9".
                for (const char32_t c : loss.first)
                    shown << QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper();
                std::fprintf(err,
                             "%s: not written: code page %d cannot hold %zu characters (%s); "
                             "--allow-lossy writes them as \"?\"\n",
                             qPrintable(path), command.codePage, loss.count,
                             qPrintable(shown.join(QStringLiteral(", "))));
                exit.note(core::ExitStatus::Failure);
                continue;
            }
        }
        // SaveAs keeps soft line breaks as they are: nothing but indentation and spelling moves.
        const QByteArray bytes =
            core::encodeScriptText(pretty, core::SaveKind::SaveAs, load.encoding, command.codePage);
        if (!command.inPlace) {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
            // On standard output undecodable bytes do not stop the file: it is written with
            // replacement characters, a warning follows, and the note is Findings rather than
            // Failure.
            if (load.hadInvalidBytes) {
                std::fprintf(err,
                             "%s: warning: holds bytes that cannot be decoded; they were "
                             "written as replacement characters\n",
                             qPrintable(path));
                exit.note(core::ExitStatus::Findings);
            }
            continue;
        }
        // An in-place run leaves an already formatted file as it is.
        if (!changed)
            continue;
        // This refusal comes after the unchanged test, so an unchanged file with undecodable bytes
        // passes without a message.
        if (load.hadInvalidBytes) {
            // Writing the decoded text back would replace the undecodable bytes for good.
            std::fprintf(err, "%s: not rewritten, it holds bytes that cannot be decoded\n",
                         qPrintable(path));
            exit.note(core::ExitStatus::Failure);
            continue;
        }
        const core::ScriptWriteResult written = core::writeScriptFileSafely(path, bytes, false);
        if (!written.ok) {
            std::fprintf(err, "%s: %s\n", qPrintable(path), qPrintable(written.reason));
            exit.note(core::ExitStatus::Failure);
        }
    }
    // Flushed so that all of standard output is out before the exit code is returned.
    std::fflush(out);
    return exit.code();
}

} // namespace tovix::language
