/*
 * Runs the start-up steps that need no GUI, and provides small helpers for the language menu,
 * preset names and command-line arguments. startCoreServices loads the text table first. It then
 * sets the locale's language, loads the stored settings and finally switches to the stored
 * language. The argument helpers read the wide command line as UTF-8 on Windows. Elsewhere they
 * decode argv's raw bytes.
 */
#include "core/Startup.h"

#include "platform/Environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace tovix::core {

StartupResult startCoreServices(LocalizationManager &texts, Settings &settings,
                                const DefaultLanguage &localeDefault, const QString &tableFile,
                                const std::function<void(const QString &)> &showMessage)
{
    StartupResult result;
    result.localeDefault = localeDefault;

    // An absolute path is loaded directly, and any other name goes through LoadTable. A failure is
    // reported only when showMessage is set; the start continues either way.
    result.tableLoaded = QDir::isAbsolutePath(tableFile) ? texts.LoadTableFromPath(tableFile)
                                                         : texts.LoadTable(tableFile);
    if (!result.tableLoaded && showMessage) {
        showMessage(QStringLiteral("Failed to instantiate LocalizationManager, Verify if CSVs "
                                   "are not present or corrupted"));
    }
    // The locale's language is in use until the stored settings are read; the stored language
    // replaces it below.
    texts.SetLanguage(localeDefault.appLanguage);

    settings.LoadSettings(localeDefault);
    // result.language reports the language actually set from now on, taken from the loaded
    // settings.
    result.language = static_cast<int>(settings.number(setting::kAppLanguage));
    texts.SetLanguage(result.language);
    return result;
}

bool chooseLanguage(Settings &settings, int menuCommand)
{
    const LanguageInfo *language = languageByMenuCommand(menuCommand);
    // An unknown menu command writes nothing.
    if (!language)
        return false;
    // The language and its help language come from the same LanguageInfo, so the two settings stay
    // consistent.
    settings.WriteSetting(setting::kAppLanguage, static_cast<quint32>(language->id));
    settings.WriteSetting(setting::kHelpLanguage, static_cast<quint32>(language->helpLanguage));
    return true;
}

std::optional<QStringView> presetNameKey(quint32 preset)
{
    // Only presets 0 to 2 have a name key; any other number gives nullopt.
    switch (preset) {
    case 0:
        return QStringView(u"preset_standard");
    case 1:
        return QStringView(u"preset_presentation");
    case 2:
        return QStringView(u"preset_user");
    default:
        return std::nullopt;
    }
}

std::optional<QString> commandLinePath(const QByteArray &raw)
{
#ifdef Q_OS_WIN
    QString path = QString::fromUtf8(raw);
    // Round trip check: the bytes are decoded and encoded again, and any difference refuses the
    // argument. On Windows this catches invalid UTF-8; elsewhere it catches bytes the file-name
    // codec cannot represent.
    if (path.toUtf8() != raw)
        return std::nullopt;
#else
    QString path = QFile::decodeName(raw);
    if (QFile::encodeName(path) != raw)
        return std::nullopt;
#endif
    return path;
}

std::vector<std::string> editorArguments(int argc, char **argv)
{
#ifdef Q_OS_WIN
    // Qt reads the wide command line itself and leaves out the options it took.
    (void)argc;
    (void)argv;
    std::vector<std::string> arguments;
    const QStringList all = QCoreApplication::arguments();
    // Index 0 is the program name and is skipped; argc and argv go unused on Windows.
    for (qsizetype i = 1; i < all.size(); ++i)
        arguments.push_back(all[i].toStdString());
    return arguments;
#else
    return platform::programArguments(argc, argv);
#endif
}

QStringList programArguments(int argc, char **argv)
{
    QStringList arguments;
    for (const std::string &raw : platform::programArguments(argc, argv)) {
#ifdef Q_OS_WIN
        // On Windows the strings are UTF-8, which is how QString::fromStdString reads a
        // std::string.
        arguments.append(QString::fromStdString(raw));
#else
        // Elsewhere the raw bytes are decoded with the locale's 8-bit encoding.
        arguments.append(QString::fromLocal8Bit(raw.data(), qsizetype(raw.size())));
#endif
    }
    return arguments;
}

} // namespace tovix::core
