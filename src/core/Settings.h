// The editor's settings as the running program holds them.
//
// Every value has a default; LoadSettings sets the defaults and then reads what the
// settings store holds, once, at start-up. Each change goes through WriteSetting, which
// changes the held value and writes that one value to the store at once; a store that
// cannot be written leaves the held value changed for this run and reports nothing.
// Value names compare without regard to case. Numbers are 32-bit; texts longer than
// kMaxSettingTextLength are written whole but not read back (the default applies).
//
// Main thread only; other threads read the held values while nobody writes.
#pragma once

#include "core/LocalizationManager.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <map>
#include <vector>

namespace tovix::platform {
class SettingsStore;
}

namespace tovix::core {

// Value names of the settings.
namespace setting {
inline constexpr QStringView kBackupfiles = u"Tovix Editor.Backupfiles";
inline constexpr QStringView kBackupDirectory = u"Tovix Editor.BackupDirectory";
inline constexpr QStringView kDeleteBeforeUpdate = u"Tovix Editor.DeleteBeforeUpdate";
inline constexpr QStringView kFilesaveEncoding = u"Tovix Editor.FilesaveEncoding";
inline constexpr QStringView kUtf8 = u"Tovix Editor.Utf8";
inline constexpr QStringView kShowLastActivatedTitle = u"Tovix Editor.ShowLastActivatedTitle";
inline constexpr QStringView kTemplateDirectory = u"Tovix Editor.TemplateDirectory";
inline constexpr QStringView kTovixSyntaxCheck = u"Tovix Editor.TovixSyntaxCheck";
inline constexpr QStringView kTovixSyntaxCheckOpenfile = u"Tovix Editor.TovixSyntaxCheckOpenfile";
inline constexpr QStringView kTovixFindReplaceFallback = u"Tovix Editor.TovixFindReplaceFallback";
inline constexpr QStringView kCompareToolParameters = u"Tovix Editor.CompareToolParameters";
inline constexpr QStringView kOptionShowBrowserHelp = u"Tovix Editor.OptionShowBrowserHelp";
inline constexpr QStringView kWysiwygInsertMode = u"Tovix Editor.WysiwygInsertMode";
inline constexpr QStringView kPrettyPrintMode = u"Tovix Editor.PrettyPrintMode";
inline constexpr QStringView kColoring = u"Tovix Editor.Coloring";
inline constexpr QStringView kColoringPreset = u"Tovix Editor.ColoringPreset";
inline constexpr QStringView kColorStandard = u"Tovix Editor.ColorStandard";
inline constexpr QStringView kColorQuotes = u"Tovix Editor.ColorQuotes";
inline constexpr QStringView kColorSquareBracket = u"Tovix Editor.ColorSquareBracket";
inline constexpr QStringView kColorRoundBracket = u"Tovix Editor.ColorRoundBracket";
inline constexpr QStringView kColorComment = u"Tovix Editor.ColorComment";
inline constexpr QStringView kColorKeyword = u"Tovix Editor.ColorKeyword";
inline constexpr QStringView kColorIf = u"Tovix Editor.ColorIf";
inline constexpr QStringView kColorScreen = u"Tovix Editor.ColorScreen";
inline constexpr QStringView kColorOption = u"Tovix Editor.ColorOption";
inline constexpr QStringView kFontFacename = u"Tovix Editor.FontFacename";
inline constexpr QStringView kFontWidth = u"Tovix Editor.FontWidth";
inline constexpr QStringView kFontHeight = u"Tovix Editor.FontHeight";
inline constexpr QStringView kFontWeight = u"Tovix Editor.FontWeight";
inline constexpr QStringView kFontItalic = u"Tovix Editor.FontItalic";
inline constexpr QStringView kDisplayLineNumbers = u"Tovix Editor.DisplayLineNumbers";
inline constexpr QStringView kWordWrapping = u"Tovix Editor.WordWrapping";
inline constexpr QStringView kSaveWindowStates = u"Tovix Editor.SaveWindowStates";
inline constexpr QStringView kAppLanguage = u"Tovix Editor.AppLanguage";
inline constexpr QStringView kHelpLanguage = u"Tovix Editor.HelpLanguage";
inline constexpr QStringView kInsertTechnicalName = u"Tovix Editor.InsertTechnicalName";
inline constexpr QStringView kInsertWithPosition = u"Tovix Editor.InsertWithPosition";
inline constexpr QStringView kInsertWithoutComment = u"Tovix Editor.InsertWithoutComment";
inline constexpr QStringView kIconPickTheme = u"Tovix Editor.IconPickTheme";
inline constexpr QStringView kAnsiCodePage = u"Tovix Editor.AnsiCodePage";
// 1: the scripts open when the editor last ended are opened again at start.
inline constexpr QStringView kRestoreSession = u"Tovix Editor.RestoreSession";
// Bytes one trace view holds at most (two per character of its lines); a line beyond them
// is refused until the trace is reset.
inline constexpr QStringView kTraceMaxBytes = u"Tovix Editor.TraceMaxBytes";
// Milliseconds the GUI waits for the runtime to answer one sent message.
inline constexpr QStringView kLinkSendTimeout = u"Tovix Editor.LinkSendTimeout";
// Base address of the keyword documentation; empty means the HTML manual shipped with the
// editor.
inline constexpr QStringView kDocumentationAddress = u"Tovix Editor.DocumentationAddress";
// The OData assistant's fetches: time-outs in milliseconds, the largest response in bytes,
// worker threads, seconds a finished request waits to be polled, a PEM file with the
// client certificate and key for single sign-on.
inline constexpr QStringView kODataResolveTimeout = u"Tovix Editor.ODataResolveTimeout";
inline constexpr QStringView kODataConnectTimeout = u"Tovix Editor.ODataConnectTimeout";
inline constexpr QStringView kODataSendTimeout = u"Tovix Editor.ODataSendTimeout";
inline constexpr QStringView kODataReceiveTimeout = u"Tovix Editor.ODataReceiveTimeout";
inline constexpr QStringView kODataMaxResponseBytes = u"Tovix Editor.ODataMaxResponseBytes";
inline constexpr QStringView kODataFetchWorkers = u"Tovix Editor.ODataFetchWorkers";
inline constexpr QStringView kODataKeepUnpolled = u"Tovix Editor.ODataKeepUnpolled";
inline constexpr QStringView kODataClientCertificate = u"Tovix Editor.ODataClientCertificate";
// 16 hexadecimal digits: the key that scrambles the assistant's cache and settings files.
inline constexpr QStringView kODataScrambleKey = u"Tovix Editor.ODataScrambleKey";
// Where the key sealing the assistant's credentials is kept: "keyring" or "file" (written
// by the editor when it first needs the key).
inline constexpr QStringView kODataKeyStore = u"Tovix Editor.ODataKeyStore";
// Origins (scheme://host[:port], https only, separated by blanks) whose pages in the help
// window may call the editor.
inline constexpr QStringView kHelpAllowedOrigins = u"Tovix Editor.HelpAllowedOrigins";
// The largest file, in MB, that the editor and its tools read (0: the default, 1024).
inline constexpr QStringView kMaxFileSizeMB = u"Tovix Editor.MaxFileSizeMB";
} // namespace setting

// Profile section of the tool windows' "WindowState.<name>" placements.
inline constexpr QStringView kProfileSection = u"Tovix Editor";

// Texts longer than this many UTF-16 code units are not read back.
inline constexpr int kMaxSettingTextLength = 255;

// A Windows colour value: red in the low byte, then green, then blue.
constexpr quint32 colorRef(quint32 red, quint32 green, quint32 blue)
{
    return red | (green << 8) | (blue << 16);
}

struct SettingDefinition
{
    enum class Kind { Number, Text };
    QStringView name;
    Kind kind;
    quint32 number = 0; // default of a number
    QString text;       // default of a text
};

// Every setting with its default. The language values take theirs from language.
std::vector<SettingDefinition> settingDefinitions(const DefaultLanguage &language);

// Values the backup before a save needs.
struct BackupSettings
{
    quint32 policy = 1;    // 0 none, 1 every time, 2 hourly, 3 daily
    quint32 directory = 1; // 1 beside the script, 2 its subfolder "backup"
    bool deleteBeforeUpdate = false;
};

class Settings
{
public:
    // store may be null: the settings then live in memory only. Not owned.
    explicit Settings(platform::SettingsStore *store = nullptr);

    // Sets every default, then reads every value of the table from the store. A value that
    // is missing, unreadable, of another type or (for a text) too long keeps its default.
    void LoadSettings(const DefaultLanguage &language = {});

    // The held value; 0 or an empty text for a name the program does not know.
    quint32 number(QStringView name) const;
    QString text(QStringView name) const;

    // Changes the held value and writes it to the store at once.
    void WriteSetting(QStringView name, quint32 value);
    void WriteSetting(QStringView name, const QString &value);

    BackupSettings backup() const;
    // The ANSI code page in use ("Tovix Editor.AnsiCodePage"): the stored value when the
    // program supports it, else the system's (the locale's language here, GetACP() on
    // Windows). The one place that decides it; documents keep the one they were read in.
    int ansiCodePage() const;

    // Listeners hear of every WriteSetting, after the held value changed, with the value's
    // name as the table spells it. The id removes the listener again.
    using ChangeListener = std::function<void(QStringView name)>;
    int addChangeListener(ChangeListener listener);
    void removeChangeListener(int id);

private:
    void notifyChanged(const QString &name);

    struct Held
    {
        QString name; // spelling of the table
        SettingDefinition::Kind kind = SettingDefinition::Kind::Number;
        quint32 number = 0;
        QString text;
    };
    Held &held(QStringView name, SettingDefinition::Kind kind);

    platform::SettingsStore *m_store;
    std::map<QString, Held> m_values; // key: name in lower case
    std::map<int, ChangeListener> m_listeners;
    int m_nextListener = 1;
};

} // namespace tovix::core
