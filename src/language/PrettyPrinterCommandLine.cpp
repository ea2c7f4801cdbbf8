#include "language/PrettyPrinterCommandLine.h"

#include "core/CommandExit.h"
#include "core/ScriptFile.h"
#include "core/ScriptFileWriter.h"
#include "language/helpcollect.h"

#include <algorithm>

namespace tovix::language {

bool IsPrettyPrintInvocation(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        if (a == u"--pretty-print" || a.startsWith(u"--pretty-print="))
            return true;
    }
    return false;
}

std::optional<int> ParseCodePageArgument(const QString &value, QString *error)
{
    bool ok = false;
    const int codePage = value.toInt(&ok);
    if (ok && platform::isSupportedCodePage(codePage))
        return codePage;
    if (error)
        *error = QStringLiteral("unsupported code page: %1 (use 1250-1258, 932, 936, 949 or 950)")
                     .arg(value);
    return std::nullopt;
}

std::optional<PrettyPrintCommand> ParsePrettyPrintCommand(const QStringList &arguments,
                                                          QString *error)
{
    PrettyPrintCommand command;
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    bool seen = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--pretty-print") {
            seen = true;
        } else if (a.startsWith(u"--pretty-print=")) {
            bool ok = false;
            const int mode = a.mid(15).toInt(&ok);
            if (!ok || mode < 0 || mode > 3)
                return fail(QStringLiteral("--pretty-print: MODE must be 0, 1, 2 or 3"));
            command.mode = PrettyPrintMode(mode);
            seen = true;
        } else if (a == u"--in-place") {
            command.inPlace = true;
        } else if (a == u"--check-format") {
            command.checkFormat = true;
        } else if (a == u"--allow-lossy") {
            command.allowLossy = true;
        } else if (a == u"--code-page" || a.startsWith(u"--code-page=")) {
            if (a == u"--code-page" && i + 1 == arguments.size())
                return fail(QStringLiteral("option --code-page needs a value"));
            const QString value = a == u"--code-page" ? arguments[++i] : a.mid(12);
            const std::optional<int> codePage = ParseCodePageArgument(value, error);
            if (!codePage)
                return std::nullopt;
            command.codePage = *codePage;
        } else if (a == u"--max-size" || a.startsWith(u"--max-size=")) {
            if (a == u"--max-size" && i + 1 == arguments.size())
                return fail(QStringLiteral("option --max-size needs a value"));
            const QString value = a == u"--max-size" ? arguments[++i] : a.mid(11);
            const std::optional<std::uint64_t> bytes = core::ParseMaxSize(value, error);
            if (!bytes)
                return std::nullopt;
            command.maxBytes = *bytes;
        } else if (a.startsWith(u"--")) {
            return fail(QStringLiteral("unknown option for --pretty-print: ") + a);
        } else {
            command.files << a;
        }
    }
    if (!seen)
        return fail(QStringLiteral("--pretty-print missing"));
    if (command.inPlace && command.checkFormat)
        return fail(QStringLiteral("--in-place and --check-format exclude each other"));
    if (command.files.isEmpty())
        return fail(QStringLiteral("--pretty-print: no files given"));
    return command;
}

int RunPrettyPrintCommand(const PrettyPrintCommand &command, std::FILE *out, std::FILE *err)
{
    helpcollect catalogue;
    int status = 0;
    bool changes = false;
    for (const QString &path : command.files) {
        const core::ScriptLoad load =
            core::loadScriptFile(path, command.codePage, command.maxBytes);
        if (!load.ok()) {
            const QString reason =
                !load.fileRead.ok()
                    ? QString::fromStdString(platform::DescribeFileRead(load.fileRead))
                : load.messageText.isEmpty() ? QStringLiteral("cannot be read")
                                             : load.messageText;
            std::fprintf(err, "%s: %s\n", qPrintable(path), qPrintable(reason));
            status = 2;
            continue;
        }
        const QString pretty = PrettyPrintText(load.text, command.mode, catalogue);
        const bool changed = pretty != load.text; // both have CR line ends
        if (command.checkFormat) {
            if (changed) {
                std::fprintf(out, "%s\n", qPrintable(path));
                changes = true;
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
                for (const char32_t c : loss.first)
                    shown << QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper();
                std::fprintf(err,
                             "%s: not written: code page %d cannot hold %zu characters (%s); "
                             "--allow-lossy writes them as \"?\"\n",
                             qPrintable(path), command.codePage, loss.count,
                             qPrintable(shown.join(QStringLiteral(", "))));
                status = 2;
                continue;
            }
        }
        // SaveAs keeps soft line breaks as they are: nothing but indentation and spelling moves.
        const QByteArray bytes =
            core::encodeScriptText(pretty, core::SaveKind::SaveAs, load.encoding, command.codePage);
        if (!command.inPlace) {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
            if (load.hadInvalidBytes) {
                std::fprintf(err,
                             "%s: warning: holds bytes that cannot be decoded; they were "
                             "written as replacement characters\n",
                             qPrintable(path));
                status = std::max(status, 1);
            }
            continue;
        }
        if (!changed)
            continue;
        if (load.hadInvalidBytes) {
            // Writing the decoded text back would replace the undecodable bytes for good.
            std::fprintf(err, "%s: not rewritten, it holds bytes that cannot be decoded\n",
                         qPrintable(path));
            status = 2;
            continue;
        }
        const core::ScriptWriteResult written = core::writeScriptFileSafely(path, bytes, false);
        if (!written.ok) {
            std::fprintf(err, "%s: %s\n", qPrintable(path), qPrintable(written.reason));
            status = 2;
        }
    }
    std::fflush(out);
    return std::max(status, changes ? 1 : 0);
}

} // namespace tovix::language
