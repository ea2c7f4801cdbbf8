/*
 * Builds the ordered list of folders that hold the editor's read-only resources, and returns the
 * first of them that has a given entry.
 */
#include "core/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tovix::core {
namespace {

// Folder of the running executable, also before a QCoreApplication exists; empty when it
// cannot be found.
QString executableFolder()
{
    // Once an application object exists, Qt supplies the folder; before that, on Linux, the
    // /proc/self/exe link is resolved instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
#ifdef Q_OS_LINUX
    const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!target.isEmpty())
        return QFileInfo(target).absolutePath();
#endif
    return {};
}

} // namespace

QStringList ResourceFolders()
{
    QStringList folders;
    const QString exe = executableFolder();
    if (!exe.isEmpty()) {
        folders << exe;
        folders << QDir::cleanPath(exe + QStringLiteral("/../share/tovix-editor"));
    }
#ifdef TOVIX_SOURCE_RESOURCE_DIR
    folders << QStringLiteral(TOVIX_SOURCE_RESOURCE_DIR);
#endif
    return folders;
}

QString ResourcePath(const QString &name)
{
    if (name.isEmpty())
        return {};
    for (const QString &folder : ResourceFolders()) {
        // Files and folders both count; the first match that exists wins and is returned as a
        // cleaned absolute path.
        const QFileInfo candidate(folder + QLatin1Char('/') + name);
        if (candidate.exists())
            return QDir::cleanPath(candidate.absoluteFilePath());
    }
    return {};
}

} // namespace tovix::core
