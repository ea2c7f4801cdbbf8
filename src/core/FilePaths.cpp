/*
 * Resolves paths to one comparable form and compares them under the platform's letter-case rule.
 * namesSameFile and isInsideFolder both go through resolvedPath, so each call resolves again and
 * reads the file system.
 */
#include "core/FilePaths.h"

#include <QDir>
#include <QFileInfo>

namespace tovix::core {

Qt::CaseSensitivity fileNameCase()
{
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

QString resolvedPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A missing file: resolve the folder it would be in, when that exists.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return QDir::cleanPath(folder + QLatin1Char('/') + info.fileName());
    // Neither the file nor its folder exists: the cleaned absolute path, with no links followed.
    return QDir::cleanPath(info.absoluteFilePath());
}

bool namesSameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return resolvedPath(a).compare(resolvedPath(b), fileNameCase()) == 0;
}

bool isInsideFolder(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString file = resolvedPath(path);
    QString base = resolvedPath(folder);
    if (file.compare(base, fileNameCase()) == 0)
        return true;
    // The added slash keeps "/a/bc" from counting as inside "/a/b".
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return file.startsWith(base, fileNameCase());
}

} // namespace tovix::core
