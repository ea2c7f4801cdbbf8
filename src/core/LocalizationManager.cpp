/*
 * Holds the table of supported languages and loads the UI text table, a semicolon-separated file
 * with a "key" column and one column per language code, from which GetText answers. LoadTable
 * installs GetText as the UiText provider, finds the file among the resource folders and hands it
 * to LoadTableFromPath, which reads it through the bounded reader and fills m_languageColumns and
 * m_Localization. SetLanguage picks the column that later lookups use through languageById.
 * Failures go to report, which uses the message sink when one is set and standard error otherwise.
 */
#include "core/LocalizationManager.h"

#include "core/CommandIds.h"
#include "core/FileReading.h"
#include "core/Resources.h"
#include "core/UiText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdio>
#include <cstdlib>

namespace tovix::core {
namespace {

// The text table is a few hundred kilobytes; anything near this is not ours.
constexpr std::uint64_t kMaxTableBytes = 64u << 20;

// Entries are in id order starting at 1, which languageById relies on to index by id - 1; the menu
// commands run consecutively from cmd::SetLanguageFirst.
const std::array<LanguageInfo, kLanguageCount> kLanguages = {{
    {1, u"en", cmd::SetLanguageFirst + 0, "ID_SET_LANGUAGE_ENGLISH", u"English", 1},
    {2, u"de", cmd::SetLanguageFirst + 1, "ID_SET_LANGUAGE_GERMAN", u"Deutsch", 2},
    {3, u"fr", cmd::SetLanguageFirst + 2, "ID_SET_LANGUAGE_FRENCH", u"Fran\u00e7ais", 3},
    {4, u"pt", cmd::SetLanguageFirst + 3, "ID_SET_LANGUAGE_PORTUGUESE", u"Portugu\u00eas", 1},
    {5, u"ja", cmd::SetLanguageFirst + 4, "ID_SET_LANGUAGE_JAPANESE", u"\u65e5\u672c\u8a9e", 1},
    {6, u"es", cmd::SetLanguageFirst + 5, "ID_SET_LANGUAGE_SPANISH", u"Espa\u00f1ol", 1},
    {7, u"zh_cn", cmd::SetLanguageFirst + 6, "ID_SET_LANGUAGE_CHINESE_SIMPLIFIED",
     u"\u7b80\u4f53\u4e2d\u6587", 1},
    {8, u"zh_tw", cmd::SetLanguageFirst + 7, "ID_SET_LANGUAGE_CHINESE_TRADITIONAL",
     u"\u7e41\u9ad4\u4e2d\u6587", 1},
    {9, u"ko", cmd::SetLanguageFirst + 8, "ID_SET_LANGUAGE_KOREAN", u"\ud55c\uad6d\uc5b4", 1},
    {10, u"it", cmd::SetLanguageFirst + 9, "ID_SET_LANGUAGE_ITALIAN", u"Italiano", 1},
}};
// Keeps the menu command range and the table the same size, so languageByMenuCommand finds an
// entry for every command in the range.
static_assert(cmd::SetLanguageLast - cmd::SetLanguageFirst + 1 == kLanguageCount,
              "one language menu command per language");

} // namespace

const std::array<LanguageInfo, kLanguageCount> &languageTable()
{
    return kLanguages;
}

const LanguageInfo &languageById(int id)
{
    // Any id outside 1..kLanguageCount, such as 0 or 11, falls back to the first entry, English.
    if (id >= 1 && id <= kLanguageCount)
        return kLanguages[static_cast<size_t>(id - 1)];
    return kLanguages[0];
}

const LanguageInfo *languageByMenuCommand(int command)
{
    for (const LanguageInfo &info : kLanguages) {
        if (info.menuCommand == command)
            return &info;
    }
    return nullptr;
}

DefaultLanguage defaultLanguageForLocale(QStringView locale)
{
    // "ll_TT.codeset@modifier": the language and territory decide.
    qsizetype end = locale.size();
    // Example: "zh_TW.UTF-8" is cut at '.', giving name "zh_TW", language "zh" and territory "TW",
    // so the Traditional entry 8 is chosen; "de_DE@euro" is cut at '@' and gives "de".
    for (QChar stop : {QLatin1Char('.'), QLatin1Char('@')}) {
        const qsizetype at = locale.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    const QStringView name = locale.left(end);
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    // The case is normalised, so "DE" and "de" both match; a locale such as "C" or "POSIX" matches
    // no language and falls to English.
    const QString language =
        name.left(underscore < 0 ? name.size() : underscore).toString().toLower();
    const QString territory =
        underscore < 0 ? QString() : name.mid(underscore + 1).toString().toUpper();

    if (language == u"de")
        return {2, 2};
    if (language == u"fr")
        return {3, 3};
    if (language == u"es")
        return {6, 1};
    if (language == u"it")
        return {10, 1};
    if (language == u"ja")
        return {5, 1};
    if (language == u"ko")
        return {9, 1};
    if (language == u"pt")
        return {4, 1};
    if (language == u"zh") {
        // Taiwan, Hong Kong and Macau use Traditional characters; China, Singapore and
        // a locale that names no known territory get Simplified.
        if (territory == u"TW" || territory == u"HK" || territory == u"MO")
            return {8, 1};
        return {7, 1};
    }
    return {1, 1};
}

DefaultLanguage defaultLanguageFromEnvironment()
{
    // The first set, non-empty variable decides, in the POSIX order of precedence: LC_ALL over
    // LC_MESSAGES over LANG.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return defaultLanguageForLocale(QString::fromLocal8Bit(value));
    }
    return {};
}

LocalizationManager &LocalizationManager::Instance()
{
    // A function-local static, built on the first call; later calls return the same object.
    static LocalizationManager instance;
    return instance;
}

bool LocalizationManager::LoadTable(const QString &fileName)
{
    // Installed before any check, so UiText goes through this manager even when loading fails;
    // with no language columns GetText returns each key itself.
    setUiTextProvider([this](QStringView key) { return GetText(key); });

    const QStringList folders = ResourceFolders();
    if (folders.isEmpty()) {
        report(QStringLiteral("Path exceeds 260 characters please move installation to a "
                              "different directory"),
               LocalizationMessageSink::Icon::Error);
        return false;
    }
    // When ResourcePath's answer is an existing file it is loaded from there.
    if (const QString found = ResourcePath(fileName); QFileInfo(found).isFile())
        return LoadTableFromPath(found);
    // Not found anywhere: report the place it belongs, beside the executable.
    return LoadTableFromPath(folders.front() + QLatin1Char('/') + fileName);
}

bool LocalizationManager::LoadTableFromPath(const QString &path)
{
    // Read whole through the bounded reader: a named pipe or a device put in the table's
    // place is refused at once instead of holding the start.
    FileBytes table = ReadFileBytes(path, kMaxTableBytes);
    // The buffer reads from table.bytes, which must outlive it; both live to the end of this
    // function.
    QBuffer file(&table.bytes);
    if (!table.ok() || !file.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("Failed to load CSV file. Please check if CSV file is present in "
                              "the install directory or if it is corrupted. \nPath: ") +
                   QDir::toNativeSeparators(path),
               LocalizationMessageSink::Icon::None);
        // A failed read also drops any table loaded earlier, so lookups fall back to the keys.
        clear();
        return false;
    }

    auto readLine = [&file](QString &line) {
        if (file.atEnd())
            return false;
        QByteArray bytes = file.readLine();
        // The '\n' and then the '\r' are cut, so LF and CRLF line ends give the same text.
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        // A byte-order mark stays a character: it belongs to the first header name.
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        line = decode(bytes);
        return true;
    };

    QString line;
    QStringList header;
    if (readLine(line))
        header = splitUiCsvLine(line);
    const qsizetype keyColumn = header.indexOf(QStringLiteral("key"));
    if (keyColumn < 0) {
        report(QStringLiteral("CSV missing 'key' column in header."),
               LocalizationMessageSink::Icon::None);
        return false;
    }
    // Removing the key name makes the language indices match the fields left after
    // takeAt(keyColumn) below. Example: header "key;en;de" gives en 0 and de 1, and line
    // "save;Save;Speichern" stores "save" with the fields Save and Speichern.
    header.removeAt(keyColumn);
    for (qsizetype i = 0; i < header.size(); ++i)
        m_languageColumns.try_emplace(header[i], static_cast<int>(i)); // first one counts

    // Each line too short for the key column is named in a message of its own, up to a few:
    // a damaged file must not stop the start with a message box per line.
    constexpr int kNamedShortLines = 5;
    constexpr qsizetype kShownLineChars = 200;
    int shortLines = 0;
    while (readLine(line)) {
        if (line.isEmpty())
            continue; // a blank line holds no key
        QStringList fields = splitUiCsvLine(line);
        // splitUiCsvLine returns at least one field, so a line can be short only when the key
        // column is not the first.
        if (fields.size() <= keyColumn) {
            if (++shortLines <= kNamedShortLines) {
                // Example: a 250-character line is shown as its first 200 characters and "...".
                const QString shown = line.size() > kShownLineChars
                                          ? line.left(kShownLineChars) + QStringLiteral("...")
                                          : line;
                report(QStringLiteral("Failed to fill m_Localization, Check if CSV is corrupted. "
                                      "Error Line: ") +
                           shown + QLatin1Char('\n') +
                           QStringLiteral("The line has no field in the key column."),
                       LocalizationMessageSink::Icon::Error);
            }
            continue;
        }
        QString key = fields.takeAt(keyColumn);
        for (QString &text : fields)
            text.replace(QStringLiteral("%%"), QStringLiteral("%"));
        m_Localization.try_emplace(std::move(key), std::move(fields)); // first line wins
    }
    // Example: 8 short lines give 5 messages naming them and one saying that 3 more were skipped.
    if (shortLines > kNamedShortLines)
        report(QStringLiteral("%1 more lines of the CSV have no field in the key column; they "
                              "were skipped.")
                   .arg(shortLines - kNamedShortLines),
               LocalizationMessageSink::Icon::Error);
    return true;
}

void LocalizationManager::SetLanguage(int id)
{
    // Not checked here: an id outside the table makes GetText use the first entry through
    // languageById.
    m_language = id;
}

QStringList LocalizationManager::keys() const
{
    QStringList result;
    for (const auto &entry : m_Localization)
        result.append(entry.first);
    return result;
}

// Returns the key itself when the language has no column, the key has no row, or its row has fewer
// fields than the column's index; otherwise the text with its escapes resolved.
QString LocalizationManager::GetText(QStringView key) const
{
    const QString code = QString::fromUtf16(languageById(m_language).code);
    const auto column = m_languageColumns.find(code);
    if (column == m_languageColumns.end())
        return key.toString();
    const auto texts = m_Localization.find(key.toString());
    if (texts == m_Localization.end())
        return key.toString();
    if (column->second >= texts->second.size())
        return key.toString();
    return resolveUiTextEscapes(texts->second[column->second]);
}

void LocalizationManager::report(const QString &text, LocalizationMessageSink::Icon icon) const
{
    if (m_sink) {
        m_sink->showMessage(text, icon);
        return;
    }
    // Without a sink the message goes to standard error in the local 8-bit encoding.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

void LocalizationManager::clear()
{
    m_Localization.clear();
    m_languageColumns.clear();
}

// Example: the line a;"b;c";d\"e gives the fields a, b;c and d\"e: quotation marks are dropped and
// keep their semicolons inside the field, and an escaped mark is kept with its backslash. An empty
// line gives one empty field.
QStringList splitUiCsvLine(QStringView line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\\') && i + 1 < line.size() &&
            (line[i + 1] == QLatin1Char('"') || line[i + 1] == QLatin1Char('\\'))) {
            // An escape the lookup resolves; its quotation mark does not toggle quoting.
            field += c;
            field += line[++i];
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(';') && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

QString resolveUiTextEscapes(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash as the last character is copied as it is.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        // Example: a backslash followed by n becomes a line break, and both characters are
        // consumed.
        switch (text[i + 1].unicode()) {
        case u'"':
            out += QLatin1Char('"');
            break;
        case u'\\':
            out += QLatin1Char('\\');
            break;
        case u'n':
            out += QLatin1Char('\n');
            break;
        case u'r':
            out += QLatin1Char('\r');
            break;
        case u't':
            out += QLatin1Char('\t');
            break;
        default:
            out += c; // stays as written; the next character is copied on its own
            continue;
        }
        ++i;
    }
    return out;
}

} // namespace tovix::core
