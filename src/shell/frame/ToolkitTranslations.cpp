/*
 * Chooses and installs the toolkit's own translation catalogue for an interface language.
 * toolkitLocaleName turns the language's code into a catalogue locale. installToolkitTranslations
 * swaps out whatever catalogue it installed on an earlier call, which it remembers in a
 * function-local guarded pointer.
 */
#include "shell/frame/ToolkitTranslations.h"

#include "core/LocalizationManager.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace tovix::shell {

QString toolkitLocaleName(int languageId)
{
    const QString code = QString::fromUtf16(core::languageById(languageId).code);
    if (code == u"pt")
        return QStringLiteral("pt_BR"); // the only Portuguese catalogue there is
    // Column codes name the territory in lower case ("zh_cn").
    const qsizetype underscore = code.indexOf(u'_');
    if (underscore < 0)
        return code;
    // Only the part after the first underscore is upper-cased: "zh_cn" becomes "zh_CN".
    return code.left(underscore + 1) + code.mid(underscore + 1).toUpper();
}

bool installToolkitTranslations(int languageId)
{
    static QPointer<QTranslator> installed;
    // The previous catalogue is dropped first, even when the new language is English or fails to
    // load, so the texts go back to the untranslated ones.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const QString locale = toolkitLocaleName(languageId);
    if (locale == u"en")
        return true;
    // Parented to the application so it outlives this call; the guarded pointer turns null if it
    // is deleted elsewhere.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + locale,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace tovix::shell
