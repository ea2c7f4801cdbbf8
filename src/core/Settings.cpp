/*
 * Builds the table of every setting with its default and keeps the held values in a map keyed by
 * the lower-cased name, so lookups ignore case while each entry keeps the table's spelling. The
 * constructor fills in defaults only. LoadSettings rebuilds the map from the table, laying stored
 * values over the defaults. WriteSetting updates the held entry, then the store, then the
 * listeners, and backup and ansiCodePage derive typed values through number.
 */
#include "core/Settings.h"

#include "core/SettingsDefaults.h"

#include "platform/BoundedRead.h"
#include "platform/CodePage.h"
#include "platform/Environment.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>

namespace tovix::core {
namespace {

using Kind = SettingDefinition::Kind;

// Store keys are the name in UTF-8. WriteSetting passes the held entry's name, so a known setting
// is stored under the table's spelling whatever case the caller used.
std::string storeName(QStringView name)
{
    return name.toUtf8().toStdString();
}

SettingDefinition numberSetting(QStringView name, quint32 value)
{
    return {name, Kind::Number, value, {}};
}

SettingDefinition textSetting(QStringView name, QString value)
{
    return {name, Kind::Text, 0, std::move(value)};
}

} // namespace

// The template folder lies under the user data folder. The compare command differs between Windows
// and other systems and leaves %1 and %2 for the two files. The size cap is kDefaultMaxFileBytes
// shifted right by 20, which is whole MB rounded down.
std::vector<SettingDefinition> settingDefinitions(const DefaultLanguage &language)
{
    using namespace setting;
    const QString templates =
        QString::fromStdString(platform::userDataDir()) + QStringLiteral("/mytemplates/");
#ifdef _WIN32
    const QString compare = QLatin1Char('"') +
                            QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) +
                            QStringLiteral("\\WinMergeU.exe\" /x %1 %2");
#else
    const QString compare = QStringLiteral("\"meld\" %1 %2");
#endif
    return {
        numberSetting(kBackupfiles, 1),
        numberSetting(kBackupDirectory, 1),
        numberSetting(kDeleteBeforeUpdate, 0),
        numberSetting(kFilesaveEncoding, 1),
        numberSetting(kUtf8, 0),
        numberSetting(kShowLastActivatedTitle, 0),
        textSetting(kTemplateDirectory, templates),
        numberSetting(kTovixSyntaxCheck, 1),
        numberSetting(kTovixSyntaxCheckOpenfile, 1),
        numberSetting(kTovixFindReplaceFallback, 0),
        textSetting(kCompareToolParameters, compare),
        numberSetting(kOptionShowBrowserHelp, 2),
        numberSetting(kWysiwygInsertMode, 1),
        numberSetting(kPrettyPrintMode, 0),
        numberSetting(kColoring, 1),
        numberSetting(kColoringPreset, 2),
        numberSetting(kColorStandard, colorRef(180, 120, 120)),
        numberSetting(kColorQuotes, colorRef(120, 120, 120)),
        numberSetting(kColorSquareBracket, colorRef(100, 100, 200)),
        numberSetting(kColorRoundBracket, colorRef(50, 120, 50)),
        numberSetting(kColorComment, colorRef(50, 150, 50)),
        numberSetting(kColorKeyword, colorRef(245, 65, 65)),
        numberSetting(kColorScreen, colorRef(50, 0, 250)),
        numberSetting(kColorIf, colorRef(150, 0, 0)),
        numberSetting(kColorOption, colorRef(255, 74, 74)),
        textSetting(kFontFacename, QStringLiteral("Courier New")),
        numberSetting(kFontWidth, 0),
        numberSetting(kFontHeight, 16),
        numberSetting(kFontWeight, 400),
        numberSetting(kFontItalic, 0),
        numberSetting(kDisplayLineNumbers, 1),
        numberSetting(kWordWrapping, 0),
        numberSetting(kSaveWindowStates, 1),
        numberSetting(kAppLanguage, static_cast<quint32>(language.appLanguage)),
        numberSetting(kHelpLanguage, static_cast<quint32>(language.helpLanguage)),
        numberSetting(kInsertTechnicalName, 0),
        numberSetting(kInsertWithPosition, 0),
        numberSetting(kInsertWithoutComment, 0),
        numberSetting(kIconPickTheme, 0),
        numberSetting(kAnsiCodePage, quint32(platform::defaultAnsiCodePage())),
        numberSetting(kLinkSendTimeout, setting_default::kLinkSendTimeoutMs),
        numberSetting(kMaxFileSizeMB, quint32(platform::kDefaultMaxFileBytes >> 20)),
        numberSetting(kTraceMaxBytes, 64u << 20),
        numberSetting(kRestoreSession, 1),
        textSetting(kDocumentationAddress, QString()),
        numberSetting(kODataResolveTimeout, setting_default::kODataResolveTimeoutMs),
        numberSetting(kODataConnectTimeout, setting_default::kODataConnectTimeoutMs),
        numberSetting(kODataSendTimeout, setting_default::kODataSendTimeoutMs),
        numberSetting(kODataReceiveTimeout, setting_default::kODataReceiveTimeoutMs),
        numberSetting(kODataMaxResponseBytes, 32 * 1024 * 1024),
        numberSetting(kODataFetchWorkers, 8),
        numberSetting(kODataKeepUnpolled, 600),
        textSetting(kODataClientCertificate, QString()),
        textSetting(kODataScrambleKey, QStringLiteral("5A3C96E1B7240F8D")),
        textSetting(kODataKeyStore, QString()),
        textSetting(kHelpAllowedOrigins,
                    QStringLiteral("https://docs.tovix-editor.org https://www.tovix-editor.org")),
    };
}

Settings::Settings(platform::SettingsStore *store) : m_store(store)
{
    // Defaults here come from an empty DefaultLanguage, and the store is not read, so every value
    // read before LoadSettings is a default.
    for (const SettingDefinition &def : settingDefinitions({}))
        m_values[def.name.toString().toLower()] = {def.name.toString(), def.kind, def.number,
                                                   def.text};
}

void Settings::LoadSettings(const DefaultLanguage &language)
{
    // Clearing first drops any name that WriteSetting added outside the table.
    m_values.clear();
    for (const SettingDefinition &def : settingDefinitions(language)) {
        Held value{def.name.toString(), def.kind, def.number, def.text};
        if (m_store) {
            const std::string name = storeName(def.name);
            if (def.kind == Kind::Number) {
                if (auto stored = m_store->readNumber(platform::kSettingsSection, name))
                    value.number = *stored;
            } else if (auto stored = m_store->readText(platform::kSettingsSection, name)) {
                const QString text =
                    QString::fromUtf8(stored->data(), static_cast<qsizetype>(stored->size()));
                // A stored text replaces the default only when it is at most kMaxSettingTextLength
                // UTF-16 units long, so a 256-unit text keeps the default.
                if (text.size() <= kMaxSettingTextLength)
                    value.text = text;
            }
        }
        m_values[def.name.toString().toLower()] = std::move(value);
    }
}

quint32 Settings::number(QStringView name) const
{
    // Lower-casing lets "tovix editor.utf8" find the same entry as the table's "Tovix
    // Editor.Utf8". An unknown name gives 0 here and an empty text in text().
    const auto it = m_values.find(name.toString().toLower());
    return it == m_values.end() ? 0 : it->second.number;
}

QString Settings::text(QStringView name) const
{
    const auto it = m_values.find(name.toString().toLower());
    return it == m_values.end() ? QString() : it->second.text;
}

// Returns the entry for name. An unknown name gets a new entry with a zero or empty value and the
// caller's spelling and kind. For an existing entry, kind is ignored and the table's kind stays.
Settings::Held &Settings::held(QStringView name, SettingDefinition::Kind kind)
{
    const QString key = name.toString().toLower();
    auto it = m_values.find(key);
    if (it == m_values.end())
        it = m_values.emplace(key, Held{name.toString(), kind, 0, {}}).first;
    return it->second;
}

void Settings::WriteSetting(QStringView name, quint32 value)
{
    Held &h = held(name, Kind::Number);
    // The held value changes before the store write, and listeners run after both, so a listener
    // reading number(name) sees the new value whether or not the store accepted it.
    h.number = value;
    if (m_store)
        m_store->writeNumber(platform::kSettingsSection, storeName(h.name), value);
    notifyChanged(h.name);
}

void Settings::WriteSetting(QStringView name, const QString &value)
{
    Held &h = held(name, Kind::Text);
    h.text = value;
    // The text goes to the store as UTF-8, matching the fromUtf8 in LoadSettings.
    if (m_store)
        m_store->writeText(platform::kSettingsSection, storeName(h.name), value.toStdString());
    notifyChanged(h.name);
}

int Settings::addChangeListener(ChangeListener listener)
{
    // Ids count up from 1 and are not reused, so removing one id never removes a listener added
    // later.
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void Settings::removeChangeListener(int id)
{
    m_listeners.erase(id);
}

void Settings::notifyChanged(const QString &name)
{
    // A listener may add or remove listeners: call a copy.
    const std::map<int, ChangeListener> listeners = m_listeners;
    for (const auto &[id, listener] : listeners) {
        if (listener)
            listener(name);
    }
}

BackupSettings Settings::backup() const
{
    // deleteBeforeUpdate is on only for the stored value 1; any other number, such as 2, counts as
    // off.
    return {number(setting::kBackupfiles), number(setting::kBackupDirectory),
            number(setting::kDeleteBeforeUpdate) == 1};
}

int Settings::ansiCodePage() const
{
    const quint32 stored = number(setting::kAnsiCodePage);
    // A stored number above INT32_MAX would turn negative in the int cast, so it is refused before
    // the support check. For example, 4294967295 falls back to the system's code page.
    return stored <= quint32(INT32_MAX) && platform::isSupportedCodePage(int(stored))
               ? int(stored)
               : platform::defaultAnsiCodePage();
}

} // namespace tovix::core
