/*
 * Finds the file a script line names, and opens it. ReferencedFileOfLine joins the line with its
 * continuations (LogicalLineAt), takes out the name as written (ReferencedFileName), and lets the
 * runtime resolve it where it answers. It then resolves the name locally against the runtime's
 * script directories or the active script's folder. OpenReferencedFile opens the resulting path
 * through the UI; a missing folder is created after asking, and a missing file is created holding
 * only the UTF-8 byte-order mark. Off Windows, backslashes become slashes in the helpers, so names
 * written with either separator work.
 */
#include "language/ReferencedFile.h"

#include "core/FilePaths.h"
#include "core/ScriptFileWriter.h"
#include "core/UiText.h"
#include "language/Completion.h"
#include "language/ContinuedLine.h"
#include "language/TextScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovix::language {
namespace {

QStringView trimmedLeft(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && IsBlankChar(s[i]))
        ++i;
    return s.mid(i);
}

// A quoted argument runs to the next quote (empty without one); otherwise to the first blank.
QString argumentName(QStringView s)
{
    // Examples: "\"a b.txt\" x" gives "a b.txt", "\"abc" gives an empty name, and "name.txt rest"
    // gives "name.txt".
    if (s.startsWith(u'"')) {
        const qsizetype close = s.indexOf(u'"', 1);
        return close < 0 ? QString() : s.mid(1, close - 1).toString();
    }
    qsizetype i = 0;
    while (i < s.size() && !IsBlankChar(s[i]))
        ++i;
    return s.left(i).toString();
}

QString processStatementName(QStringView line)
{
    // mid(8) skips "process" and the character after it. Example: `process "dir\abc"` yields the
    // word `dir\abc`, which becomes `dir\process_abc.txt`; `process abc` becomes
    // `process_abc.txt`.
    QStringView rest = trimmedLeft(trimmedLeft(line).mid(8));
    const qsizetype eq = rest.indexOf(u'=');
    const qsizetype quote = rest.indexOf(u'"');
    // An '=' counts only before any quote, so an '=' inside a quoted name stays part of it.
    if (eq >= 0 && (quote < 0 || eq < quote))
        rest = trimmedLeft(rest.mid(eq + 1));
    qsizetype i = 0;
    while (i < rest.size() && !IsBlankChar(rest[i]))
        ++i;
    QString name = rest.left(i).toString();
    name.remove(u'"');
    if (name.isEmpty())
        return {};
    // Without a separator, slash is -1 and the prefix goes at position 0.
    const qsizetype slash = qMax(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
    name.insert(slash + 1, QStringLiteral("process_"));
    return name + QStringLiteral(".txt");
}

QString unquoted(QString name)
{
    // Drops a leading quote and everything from the next quote on, e.g. `"a.txt" x` becomes
    // `a.txt`.
    if (name.startsWith(u'"'))
        name.remove(0, 1);
    const qsizetype quote = name.indexOf(u'"');
    if (quote >= 0)
        name.truncate(quote);
    return name;
}

QString toLocalSeparators(QString path)
{
#ifndef Q_OS_WIN
    path.replace(u'\\', u'/');
#endif
    return path;
}

QString joinPath(const QString &dir, const QString &name)
{
    QString d = toLocalSeparators(dir);
    // A slash is added unless the folder is empty or already ends in a separator; an empty folder
    // leaves the name alone, still relative.
    if (!d.isEmpty() && !d.endsWith(u'/') && !d.endsWith(u'\\'))
        d += u'/';
    return d + toLocalSeparators(name);
}

bool isFinalName(const QString &name)
{
    // A drive letter ("C:x", at least three characters), a name starting with "//", or an absolute
    // path is used as it stands.
    return (name.size() >= 3 && name[1] == u':') || name.startsWith(u"//") ||
           QDir::isAbsolutePath(toLocalSeparators(name));
}

QString resolveLocally(QString name, const QString &activeScriptPath,
                       const std::optional<RuntimeScriptDirectories> &dirs)
{
    name = unquoted(name);
    if (isFinalName(name))
        return toLocalSeparators(name);
    if (dirs) {
        // One test for all slots: the second set replaces the first in every slot whenever its
        // slot-1 entry is not empty.
        const bool useSecond = !dirs->secondSet[0].isEmpty();
        if (dirs->directoryMode) {
            auto dirText = [&](int k) {
                return useSecond ? dirs->secondSet[k] : dirs->firstSet[k];
            };
            // Slots are tried from 4 down to 1, so slot 4 wins when several hold the file.
            for (int k = 3; k >= 0; --k) {
                if (dirs->inUse[k] && !dirText(k).isEmpty() &&
                    QFileInfo::exists(joinPath(dirText(k), name)))
                    return joinPath(dirText(k), name);
            }
            // When no slot holds the file, the path still points into the highest in-use slot with
            // a folder.
            for (int k = 3; k >= 0; --k) {
                if (dirs->inUse[k] && !dirText(k).isEmpty())
                    return joinPath(dirText(k), name);
            }
        }
        // Outside directory mode, a first-set folder that contains the active script is used,
        // again the highest slot first.
        const QString script = toLocalSeparators(activeScriptPath);
        for (int k = 3; k >= 0; --k) {
            const QString &dir = dirs->firstSet[k];
            if (dirs->inUse[k] && !dir.isEmpty() &&
                core::isInsideFolder(script, toLocalSeparators(dir)))
                return joinPath(dir, name);
        }
    }
    // With no active script path, the folder is empty and the name comes back unchanged apart from
    // its separators.
    const QString folder = QFileInfo(activeScriptPath).path();
    return joinPath(activeScriptPath.isEmpty() ? QString() : folder, name);
}

} // namespace

QString ReferencedFileName(QStringView logicalLine)
{
    const QStringView line = trimmedLeft(logicalLine);
    const QString keyword = FirstWord(line).toString().toLower();
    QString name;
    if (keyword == u"include") {
        // mid(8) and mid(6) skip the keyword and the one character after it.
        name = argumentName(line.mid(8).trimmed());
    } else if (keyword == u"process") {
        name = processStatementName(line);
    } else if (keyword == u"start") {
        name = argumentName(trimmedLeft(line.mid(6)));
    } else if (keyword == u"applyguiscript") {
        QStringView rest = line.mid(QStringView(u"applyguiscript").size() + 1).trimmed();
        if (rest.startsWith(u"template=", Qt::CaseInsensitive))
            rest = rest.mid(9);
        name = argumentName(rest);
    }
    // Options that name a file win over the statement's own argument, the last found first.
    // They are found without regard to case; the name keeps its letters as written, since
    // file names are case-sensitive here.
    const QString lower = logicalLine.toString().toLower();
    // Lowering can change the length for some characters. Only when it does not can offsets found
    // in the lowered copy index the original; otherwise the name is cut from the lowered text and
    // loses its case.
    const bool sameLength = lower.size() == logicalLine.size();
    // Only the first occurrence of each option is looked at. A line with fromtemplate= also
    // matches template= at the same end, which gives the same name.
    for (QStringView option : {u"process=", u"fromfile=", u"fromtemplate=", u"template="}) {
        const qsizetype at = lower.indexOf(option);
        if (at < 0)
            continue;
        const qsizetype from = at + option.size();
        name = sameLength ? argumentName(logicalLine.mid(from))
                          : argumentName(QStringView(lower).mid(from));
    }
    return name;
}

QString LogicalLineAt(QStringView text, int line)
{
    const auto spans = SplitScriptLines(text);
    // A line outside the text gives an empty string.
    if (line < 0 || line >= int(spans.size()))
        return {};
    auto lineText = [&](int i) {
        return text.mid(spans[size_t(i)].start, spans[size_t(i)].length);
    };
    QString joined = lineText(line).toString();
    int i = line;
    // Example: "a _" followed by "  b" becomes "a " and then "a b".
    while (IsContinuedLine(joined) && i + 1 < int(spans.size())) {
        joined.truncate(joined.lastIndexOf(u'_'));
        joined += trimmedLeft(lineText(++i));
    }
    return joined;
}

std::optional<QString> ReferencedFileOfLine(QStringView text, int line,
                                            const QString &activeScriptPath,
                                            ReferencedFileRuntime &runtime)
{
    QString name = ReferencedFileName(LogicalLineAt(text, line));
    if (name.isEmpty())
        return std::nullopt;
    // A runtime that resolves names completely gets the unquoted name as request 10. Its answer is
    // returned without local resolution; without an answer, the name falls through to local
    // resolution.
    if (runtime.ResolvesNames()) {
        if (auto answer = runtime.ResolveName(unquoted(name), 10))
            return *answer;
    } else {
        const QString lower = name.toLower();
        // Older runtimes: a remote name (sapmr:, sapwr:, http:, ftp:, in any case) first goes
        // through request 10. Every name then goes through request 9, and the result is resolved
        // locally.
        for (QStringView scheme : {u"sapmr:", u"sapwr:", u"http:", u"ftp:"}) {
            if (lower.startsWith(scheme)) {
                if (auto answer = runtime.ResolveName(name, 10))
                    name = *answer;
                break;
            }
        }
        if (auto answer = runtime.ResolveName(name, 9))
            name = *answer;
    }
    return resolveLocally(name, activeScriptPath, runtime.ScriptDirectories());
}

namespace {

QString filled(QStringView key, const QString &value)
{
    QString text = core::UiText(key);
    // Every "%s" in the table text is replaced by the value.
    text.replace(QStringLiteral("%s"), value);
    return text;
}

} // namespace

bool OpenReferencedFile(const QString &name, const QString &activeDocumentPath,
                        ReferencedFileUi &ui)
{
    QString path = toLocalSeparators(name);
    // A relative name is taken from the active document's folder. An absolute name, or a call with
    // no active document, uses the path as it stands.
    if (!QDir::isAbsolutePath(path) && !activeDocumentPath.isEmpty())
        path = joinPath(QFileInfo(activeDocumentPath).path(), path);
    const QFileInfo info(path);
    if (info.exists()) {
        ui.OpenDocument(path);
        return true;
    }
    const QString folder = info.path();
    if (!QFileInfo(folder).isDir()) {
        // Declining the question, or a failed mkpath, shows a message and opens nothing.
        if (!ui.AskYesNo(filled(u"string_directory_missing", folder))) {
            ui.ShowMessage(filled(u"string_file_not_created", folder));
            return false;
        }
        if (!QDir().mkpath(folder)) {
            ui.ShowMessage(filled(u"string_directory_creation_failed", folder));
            return false;
        }
        ui.ShowMessage(filled(u"string_directory_created", folder));
    }
    // A new script holds the UTF-8 byte-order mark only; an existing file is never touched.
    platform::FileWriteOptions createOnly;
    createOnly.createOnly = true;
    const core::ScriptWriteResult created =
        core::writeFileSafely(path, QByteArrayLiteral("\xEF\xBB\xBF"), createOnly);
    // A failed creation shows the writer's error text and opens no document.
    if (!created.ok) {
        ui.ShowMessage(created.errorText);
        return false;
    }
    ui.ReportStatus(StatusKind::FileCreated);
    ui.OpenDocument(path);
    return true;
}

} // namespace tovix::language
