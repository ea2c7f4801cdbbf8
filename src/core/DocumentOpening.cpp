/*
 * Decides how a requested script path is opened and prepares the file system for it.
 * resolveOpenDocumentFile checks the request, compares it with the open documents through
 * namesSameFile, and for a missing file asks through the DocumentOpeningUi before making one
 * folder level and then the file with createWithSignature. Each refusal shows its message first
 * and returns the default OpenDecision, whose action is Refused.
 */
#include "core/DocumentOpening.h"

#include "core/FilePaths.h"
#include "core/ScriptDocument.h"
#include "core/ScriptFileWriter.h"
#include "core/UiText.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tovix::core {
namespace {

using Icon = DocumentOpeningUi::Icon;

OpenDecision refused()
{
    return {};
}

QString quoted(const QString &folder)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(folder) + QLatin1Char('"');
}

// Creates path exclusively and writes the UTF-8 signature; 0 or the system's error code.
int createWithSignature(const QString &path)
{
    // Created only: never replaces a file that appeared meanwhile.
    platform::FileWriteOptions createOnly;
    createOnly.createOnly = true;
    const ScriptWriteResult created =
        writeFileSafely(path, QByteArrayLiteral("\xEF\xBB\xBF"), createOnly);
    // A failed write without an error code is reported as EIO, so a failure never comes back as 0.
    return created.ok ? 0 : (created.error ? created.error : EIO);
}

} // namespace

// Only the first "%s" is replaced; a format without one comes back unchanged, and other percent
// markers stay as written.
QString formatWithString(const QString &format, const QString &argument)
{
    QString out = format;
    const qsizetype at = out.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        out.replace(at, 2, argument);
    return out;
}

OpenDecision resolveOpenDocumentFile(const std::optional<QString> &requested,
                                     const QStringList &openPaths, DocumentOpeningUi &ui,
                                     const QString &workingFolder)
{
    // base resolves every relative text below, both for the bare-name check and for the absolute
    // paths compared and opened.
    const QDir base(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder);
    if (!requested) {
        ui.showMessage(
            QStringLiteral("Opening Document failed received null or bad pointer. Received: "),
            Icon::Error);
        return refused();
    }
    const QString &text = *requested;
    if (text.isEmpty()) {
        ui.showMessage(
            QStringLiteral("Opening Document failed invalid filename length. Received: ") + text,
            Icon::Error);
        return refused();
    }
    // A bare name without a folder must name an existing file; anything else may be created.
    const bool hasFolder = QDir::isAbsolutePath(text) || text.contains(QLatin1Char('/')) ||
                           text.contains(QLatin1Char('\\'));
    // Example: "notes.txt" with no such file in base is refused, while "sub/notes.txt" goes on and
    // may be created.
    if (!hasFolder && !QFileInfo::exists(base.filePath(text))) {
        ui.showMessage(QStringLiteral("Opening Document failed path invalid. Received: ") + text,
                       Icon::Error);
        return refused();
    }

    const QString requestedPath = pathRequestedForOpen(text);
    const QString compared =
        requestedPath.isEmpty() ? requestedPath : base.absoluteFilePath(requestedPath);
    // Empty entries are skipped; the first open document naming the same file is activated, and
    // its own stored path is returned.
    for (qsizetype i = 0; i < openPaths.size(); ++i) {
        if (!openPaths[i].isEmpty() && namesSameFile(compared, openPaths[i]))
            return {OpenDecision::Action::Activate, openPaths[i], static_cast<int>(i), false};
    }

    QString path = text;
    // Quotation marks are removed anywhere in the text; cleanPath then drops "." and ".." segments
    // lexically, without following links.
    path.remove(QLatin1Char('"'));
    path = QDir::cleanPath(base.absoluteFilePath(path));
    const QFileInfo info(path);
    if (info.exists())
        return {OpenDecision::Action::Open, path, -1, false};

    const QString folder = info.absolutePath();
    // Asked only when the folder is missing; declining shows an information message and refuses.
    if (!QFileInfo(folder).isDir()) {
        if (!ui.askYesNo(formatWithString(UiText(u"string_directory_missing"), quoted(folder)))) {
            ui.showMessage(formatWithString(UiText(u"string_file_not_created"), quoted(folder)),
                           Icon::Information);
            return refused();
        }
        std::error_code error;
        // One level only, as asked: a deeper missing folder is an error.
        if (!std::filesystem::create_directory(std::filesystem::path(folder.toStdU16String()),
                                               error) ||
            error) {
            ui.showMessage(
                formatWithString(UiText(u"string_directory_creation_failed"), quoted(folder)),
                Icon::Error);
            return refused();
        }
        ui.showMessage(formatWithString(UiText(u"string_directory_created"), quoted(folder)),
                       Icon::Information);
    }

    // Created only after all checks pass; the returned Open has created set so the caller knows
    // the file is new.
    if (const int error = createWithSignature(path)) {
        ui.showMessage(QStringLiteral("Error creating file: %1. Error code: %2")
                           .arg(QDir::toNativeSeparators(path))
                           .arg(error),
                       Icon::None);
        return refused();
    }
    return {OpenDecision::Action::Open, path, -1, true};
}

} // namespace tovix::core
