/*
 * Checks what a browser window needs before it opens: the engine's helper program and a writable
 * data folder. Each failure is turned into user text. It also keeps one browser profile per data
 * folder in a static map, creating each on first request and deleting them all from a post routine
 * registered with the first one.
 */
#include "shell/odata/BrowserStart.h"

#include "core/UiText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QWebEngineProfile>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace tovix::shell {
namespace {

const QString kHelperName = QStringLiteral("QtWebEngineProcess");

bool helperProgramFound()
{
    const QString named = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    // A missing named file counts as a failure even when the default folders hold a copy.
    if (!named.isEmpty())
        return QFileInfo(named).isFile(); // the engine looks nowhere else then
    for (const QString &folder : {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath),
                                  QCoreApplication::applicationDirPath()}) {
        if (QFileInfo(folder + QLatin1Char('/') + kHelperName).isFile())
            return true;
    }
    return false;
}

// Makes folder with its parents; 0 or the system's error number.
int makeFolder(const QString &folder)
{
    std::error_code error;
    const std::filesystem::path path(folder.toStdString());
    std::filesystem::create_directories(path, error);
    if (error)
        return error.value() ? error.value() : EIO;
    // create_directories reports no error when the path already exists, so an existing non-folder
    // there is caught here as ENOTDIR.
    if (!std::filesystem::is_directory(path, error))
        return ENOTDIR;
    return 0;
}

} // namespace

QString BrowserFailureText(QStringView key, quint32 code)
{
    QString text = core::UiText(key);
    // Code 31 becomes 0000001F: eight hex digits, zero-filled, upper case.
    const QString number =
        QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper();
    // The table writes the placeholder as a printf format; a "%%" left unloaded counts too.
    text.replace(QStringLiteral("%%08X"), number);
    // Runs after the %% form so that form is not left as a stray % before the number.
    text.replace(QStringLiteral("%08X"), number);
    return text;
}

QString DataFolderFailureText(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return core::UiText(u"webview2_not_found_or_restricted");
    case EACCES:
    case EPERM:
        return core::UiText(u"webview2_denied");
    default:
        // Other error numbers appear in hexadecimal, for example 5 as 00000005.
        return BrowserFailureText(u"webview2_failed_to_init", quint32(error));
    }
}

BrowserStart PrepareBrowserStart()
{
    BrowserStart start;
    if (!helperProgramFound()) {
        start.failure = core::UiText(u"webview2loader_not_found");
        return start;
    }
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        start.failure = core::UiText(u"webview2_not_found_or_restricted");
        return start;
    }
    start.dataFolder = base + QStringLiteral("/tovix-editor/webengine");
    // dataFolder stays filled even when making it failed; the early returns above leave it empty.
    if (const int error = makeFolder(start.dataFolder))
        start.failure = DataFolderFailureText(error);
    return start;
}

namespace {

QHash<QString, QWebEngineProfile *> &profiles()
{
    static QHash<QString, QWebEngineProfile *> all;
    return all;
}

// Runs when the application object goes, before the engine itself is taken down (the engine
// registered its own clean-up earlier, and these run last first).
void releaseProfiles()
{
    qDeleteAll(profiles());
    profiles().clear();
}

} // namespace

QWebEngineProfile *BrowserProfile(const QString &dataFolder)
{
    // operator[] inserts a null entry for a new folder, which the branch below then fills.
    QWebEngineProfile *&profile = profiles()[dataFolder];
    if (!profile) {
        profile = new QWebEngineProfile(QStringLiteral("tovix-editor"));
        profile->setPersistentStoragePath(dataFolder);
        profile->setCachePath(dataFolder + QStringLiteral("/cache"));
        // Initialized once, so releaseProfiles is registered only when the first profile is made.
        static const bool registered = (qAddPostRoutine(releaseProfiles), true);
        Q_UNUSED(registered);
    }
    return profile;
}

} // namespace tovix::shell
