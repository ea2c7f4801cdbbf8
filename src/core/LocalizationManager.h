// The table of user-interface texts in ten languages, loaded once from "ui.csv".
//
// Every text the user sees is looked up by key; a key the table lacks is shown as itself.
// The table is filled once at start-up on the main thread and only read afterwards, so
// lookups from worker threads need no lock. Loading problems are reported through a
// message sink (the GUI shows them in message boxes; without a sink they go to stderr).
//
// ui.csv is UTF-8 without byte-order mark, ";" separated, with a header naming the "key"
// column and one column per language code. A quotation mark toggles quoting and is dropped;
// \" keeps a quotation mark. "%%" becomes "%" at load; the escapes \" \\ \n \r \t are
// resolved when a text is looked up.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <atomic>
#include <map>

namespace tovix::core {

// One of the ten interface languages and its entry in the language menu.
struct LanguageInfo
{
    int id;                  // 1 to 10, the value of "Tovix Editor.AppLanguage"
    const char16_t *code;    // column code in ui.csv
    int menuCommand;         // command id of the language menu entry
    const char *commandName; // symbolic name of that command
    const char16_t *menuText;
    int helpLanguage; // value stored in "Tovix Editor.HelpLanguage": 1 en, 2 de, 3 fr
};

inline constexpr int kLanguageCount = 10;
const std::array<LanguageInfo, kLanguageCount> &languageTable();

// The language with this id; any other id counts as English (id 1).
const LanguageInfo &languageById(int id);

// The language whose menu command is command, or nullptr.
const LanguageInfo *languageByMenuCommand(int command);

struct DefaultLanguage
{
    int appLanguage = 1;
    int helpLanguage = 1;
};

// Default languages for a POSIX locale name such as "de_DE.UTF-8" or "zh_TW".
// Chinese: territories CN and SG give Simplified (7), TW, HK and MO Traditional (8), and a
// locale without a territory or with another one Simplified (7).
DefaultLanguage defaultLanguageForLocale(QStringView locale);

// Default languages from the user's locale: the first set of LC_ALL, LC_MESSAGES, LANG.
DefaultLanguage defaultLanguageFromEnvironment();

// Receives the messages of loading the table.
class LocalizationMessageSink
{
public:
    enum class Icon { None, Error };
    virtual ~LocalizationMessageSink() = default;
    virtual void showMessage(const QString &text, Icon icon) = 0;
};

class LocalizationManager
{
public:
    // The one manager of the process, created on first use.
    static LocalizationManager &Instance();

    LocalizationManager() = default;
    LocalizationManager(const LocalizationManager &) = delete;
    LocalizationManager &operator=(const LocalizationManager &) = delete;

    // Loads fileName from the program's resource folder: beside the executable, then
    // ../share/tovix-editor/ relative to it, then the source tree's resources/ (builds run
    // from the build tree). Installs this manager as the UiText provider.
    bool LoadTable(const QString &fileName);

    // Loads the table from exactly this path (tests, tools).
    bool LoadTableFromPath(const QString &path);

    void SetLanguage(int id);
    int language() const { return m_language.load(); }

    // Text of key in the current language with its escapes resolved, or key itself.
    QString GetText(QStringView key) const;
    // Every key of the table, in order.
    QStringList keys() const;

    // The sink receives loading messages; nullptr sends them to stderr. Not owned.
    void setMessageSink(LocalizationMessageSink *sink) { m_sink = sink; }

    bool isEmpty() const { return m_Localization.empty(); }

private:
    void report(const QString &text, LocalizationMessageSink::Icon icon) const;
    void clear();

    std::map<QString, QStringList> m_Localization;
    std::map<QString, int> m_languageColumns; // language code -> 0-based index into the texts
    // Read by worker threads (the language server's checks) while the GUI or protocol
    // thread may switch it.
    std::atomic<int> m_language{1};
    LocalizationMessageSink *m_sink = nullptr;
};

// Splits one line of ui.csv into fields (quotes toggle and are dropped, \" and \\ are kept
// as written for the lookup to resolve).
QStringList splitUiCsvLine(QStringView line);

// Resolves \" \\ \n \r \t; a backslash before anything else or at the end stays.
QString resolveUiTextEscapes(QStringView text);

} // namespace tovix::core
