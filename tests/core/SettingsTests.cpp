/*
 * Exercises Settings over a JSON SettingsStore in a temporary folder, and the options-dialog
 * helpers built on it. Each test opens the store, gives it to a Settings, calls LoadSettings and
 * then reads values with number or text, or changes them with WriteSetting. Reopening the store
 * afterwards shows what reached the file. LocaleScope sets LC_ALL around a load, since several
 * defaults, the ANSI code page among them, come from the locale. The SettingsOptions tests check
 * the row table, how a stored number is shown as text, how such text is parsed, and how
 * applyOptionRows writes it back.
 */
#include "core/Settings.h"
#include "core/SettingsOptions.h"
#include "core/UiText.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace tovix::core;
using tovix::platform::kSettingsSection;
using tovix::platform::openSettingsFile;
using tovix::platform::SettingsStore;

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    // Each call opens a new store on the same file in the fixture's folder. Reopening is how the
    // tests check what was persisted, not only what a Settings holds in memory.
    std::unique_ptr<SettingsStore> openStore() const
    {
        return openSettingsFile(dir.filePath(QStringLiteral("settings.json")).toStdString());
    }
    // Turns a setting name into a std::string, both for gtest failure messages and for the store
    // calls that take std::string names.
    static std::string name(QStringView v) { return v.toString().toStdString(); }

    // Removed with its contents when the fixture ends, so each test starts without a settings
    // file.
    QTemporaryDir dir;
};

// LC_ALL set to a locale while it lives, then put back as it was.
class LocaleScope
{
public:
    // Records whether LC_ALL was set, and its old value, before overwriting it. The destructor can
    // then tell an empty value from an unset one.
    explicit LocaleScope(const char *locale)
        : m_had(qEnvironmentVariableIsSet("LC_ALL")), m_old(qgetenv("LC_ALL"))
    {
        qputenv("LC_ALL", locale);
    }
    ~LocaleScope()
    {
        // Unsetting matters when the variable was not there before: setting it to an empty value
        // would leave a different environment for the next test.
        if (m_had)
            qputenv("LC_ALL", m_old);
        else
            qunsetenv("LC_ALL");
    }

private:
    // Whether LC_ALL existed before; m_old alone cannot tell an empty value from a missing one.
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST_F(SettingsTest, FirstStartYieldsTheDefaults)
{
    // The C locale fixes the locale-dependent defaults, such as the 1252 code page expected below.
    const LocaleScope locale("C");
    auto store = openStore();
    Settings settings(store.get());
    // The pair given to LoadSettings supplies the language defaults: with nothing stored,
    // AppLanguage and HelpLanguage both come out as 2 here.
    settings.LoadSettings({2, 2});
    const std::pair<QStringView, quint32> numbers[] = {
        {setting::kBackupfiles, 1},
        {setting::kBackupDirectory, 1},
        {setting::kDeleteBeforeUpdate, 0},
        {setting::kFilesaveEncoding, 1},
        {setting::kUtf8, 0},
        {setting::kShowLastActivatedTitle, 0},
        {setting::kTovixSyntaxCheck, 1},
        {setting::kTovixSyntaxCheckOpenfile, 1},
        {setting::kTovixFindReplaceFallback, 0},
        {setting::kOptionShowBrowserHelp, 2},
        {setting::kWysiwygInsertMode, 1},
        {setting::kPrettyPrintMode, 0},
        {setting::kColoring, 1},
        {setting::kColoringPreset, 2},
        {setting::kColorStandard, 0x7878B4},
        {setting::kColorQuotes, 0x787878},
        {setting::kColorSquareBracket, 0xC86464},
        {setting::kColorRoundBracket, 0x327832},
        {setting::kColorComment, 0x329632},
        {setting::kColorKeyword, 0x4141F5},
        {setting::kColorScreen, 0xFA0032},
        {setting::kColorIf, 0x000096},
        {setting::kColorOption, 0x4A4AFF},
        {setting::kFontWidth, 0},
        {setting::kFontHeight, 16},
        {setting::kFontWeight, 400},
        {setting::kFontItalic, 0},
        {setting::kDisplayLineNumbers, 1},
        {setting::kWordWrapping, 0},
        {setting::kSaveWindowStates, 1},
        {setting::kAppLanguage, 2},
        {setting::kHelpLanguage, 2},
        {setting::kInsertTechnicalName, 0},
        {setting::kInsertWithPosition, 0},
        {setting::kInsertWithoutComment, 0},
        {setting::kIconPickTheme, 0},
        {setting::kAnsiCodePage, 1252},
        {setting::kLinkSendTimeout, 10000},
    };
    // Each default is compared by name, and the name is attached so that a failure says which
    // setting differs.
    for (const auto &[valueName, expected] : numbers)
        EXPECT_EQ(settings.number(valueName), expected) << name(valueName);
    EXPECT_EQ(settings.text(setting::kFontFacename), u"Courier New");
    EXPECT_TRUE(settings.text(setting::kTemplateDirectory).endsWith(u"/tovix-editor/mytemplates/"));
    EXPECT_TRUE(settings.text(setting::kCompareToolParameters).contains(u"%1 %2"));
    // An empty section after loading shows that defaults live only in memory until WriteSetting
    // stores them.
    EXPECT_TRUE(store->valueNames(kSettingsSection).empty()); // loading writes nothing
}

// Until the user chooses one, the ANSI code page is the one of the locale's language.
TEST_F(SettingsTest, AnsiCodePageFollowsTheLocaleUntilTheUserSetsIt)
{
    auto store = openStore();
    // Each locale's language picks its code page: Japanese gives 932, Polish 1250 and English
    // 1252.
    const std::pair<const char *, quint32> cases[] = {
        {"ja_JP.UTF-8", 932u}, {"pl_PL.UTF-8", 1250u}, {"en_GB.UTF-8", 1252u}};
    // The same empty store is reloaded under each locale, so no stored value interferes with the
    // locale's choice.
    for (const auto &[locale, codePage] : cases) {
        const LocaleScope scope(locale);
        Settings settings(store.get());
        settings.LoadSettings();
        EXPECT_EQ(settings.number(setting::kAnsiCodePage), codePage) << locale;
    }
    const LocaleScope japanese("ja_JP.UTF-8");
    // A temporary Settings is enough because WriteSetting reaches the store at once. A new
    // Settings loaded under the Japanese locale then reads the stored 1252 instead of 932.
    Settings(store.get()).WriteSetting(setting::kAnsiCodePage, 1252u);
    Settings settings(store.get());
    settings.LoadSettings();
    EXPECT_EQ(settings.number(setting::kAnsiCodePage), 1252u);
}

// The code page in use is the stored one only where the program supports it; anything else
// (437, UTF-8's 65001, 0, a value past int) is the locale's, never a fixed 1252.
TEST_F(SettingsTest, AnsiCodePageInUseIsTheStoredOneOnlyWhenSupported)
{
    auto store = openStore();
    // Each case gives the locale, the value written to the store and the code page ansiCodePage
    // must report.
    const struct
    {
        const char *locale;
        quint32 stored;
        int inUse;
    } cases[] = {
        {"ja_JP.UTF-8", 437u, 932},        {"ja_JP.UTF-8", 65001u, 932}, {"ja_JP.UTF-8", 0u, 932},
        {"ja_JP.UTF-8", 0xFFFFFFFFu, 932}, {"ja_JP.UTF-8", 1250u, 1250}, {"ja_JP.UTF-8", 936u, 936},
        {"C.UTF-8", 437u, 1252},           {"pl_PL.UTF-8", 437u, 1250},
    };
    for (const auto &c : cases) {
        // Adds the locale and the stored value to any failure inside this iteration.
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.stored));
        const LocaleScope scope(c.locale);
        Settings settings(store.get());
        settings.LoadSettings();
        // Written after loading, as a user's choice would be. ansiCodePage checks it against the
        // supported set, so 437 under ja_JP reports 932 and under pl_PL reports 1250, while number
        // returns the stored value unchanged.
        settings.WriteSetting(setting::kAnsiCodePage, c.stored);
        EXPECT_EQ(settings.ansiCodePage(), c.inUse);
        EXPECT_EQ(settings.number(setting::kAnsiCodePage), c.stored) << "the stored value stays";
    }
}

TEST_F(SettingsTest, StoredValuesWinWhateverTheCaseOfTheirNames)
{
    {
        // The inner block closes this store before the same file is opened again below.
        auto store = openStore();
        // The three names differ from the table's names only in case, one per spelling: all upper,
        // all lower and mixed.
        store->writeNumber(kSettingsSection, "TOVIX EDITOR.COLORROUNDBRACKET", 0x123456);
        store->writeText(kSettingsSection, "tovix editor.fontfacename", "DejaVu Sans Mono");
        store->writeNumber(kSettingsSection, "Tovix Editor.AppLanguage", 9);
    }
    auto store = openStore();
    Settings settings(store.get());
    settings.LoadSettings({2, 2});
    // Lookups match names regardless of case, whether through the setting constant or through a
    // literal with different casing.
    EXPECT_EQ(settings.number(u"Tovix Editor.ColorRoundbracket"), 0x123456u);
    EXPECT_EQ(settings.number(setting::kColorRoundBracket), 0x123456u);
    EXPECT_EQ(settings.text(u"TOVIX EDITOR.FONTFACENAME"), u"DejaVu Sans Mono");
    EXPECT_EQ(settings.number(setting::kAppLanguage), 9u);  // stored language wins
    EXPECT_EQ(settings.number(setting::kHelpLanguage), 2u); // not stored: from the locale

    // Writing under yet another spelling updates the existing entry, so the store still holds
    // three names afterwards.
    settings.WriteSetting(u"tovix editor.colorROUNDbracket", 7u);
    EXPECT_EQ(settings.number(setting::kColorRoundBracket), 7u);
    EXPECT_EQ(openStore()->valueNames(kSettingsSection).size(), 3u); // same value, not a new one
}

TEST_F(SettingsTest, UnusableStoredValuesKeepTheirDefaults)
{
    // A text of exactly kMaxSettingTextLength characters, which a later load takes back.
    const QString text255(kMaxSettingTextLength, QLatin1Char('x'));
    // The quoted path and its trailing space are 28 characters, so the padding brings the total to
    // 300, as the assertion checks.
    const QString text300 =
        QStringLiteral("\"/opt/compare tool/bin/cmp\" ") + QString(300 - 28, QLatin1Char('p'));
    ASSERT_EQ(text300.size(), 300);
    {
        auto store = openStore();
        Settings settings(store.get());
        settings.LoadSettings();
        settings.WriteSetting(setting::kCompareToolParameters, text300);
        EXPECT_EQ(settings.text(setting::kCompareToolParameters), text300); // held for this run
        settings.WriteSetting(setting::kFontFacename, text255);
        // Stores a text where Backupfiles expects a number, so the next load falls back to the
        // default 1.
        store->writeText(kSettingsSection, name(setting::kBackupfiles), "3"); // wrong type
    }
    // The long text is on disk whole ...
    EXPECT_EQ(openStore()->readText(kSettingsSection, name(setting::kCompareToolParameters)),
              text300.toStdString());
    // ... but the next start does not take it.
    auto store = openStore();
    Settings settings(store.get());
    settings.LoadSettings();
    // A Settings without a store gives the built-in default to compare against.
    EXPECT_EQ(settings.text(setting::kCompareToolParameters),
              Settings().text(setting::kCompareToolParameters));
    EXPECT_EQ(settings.text(setting::kFontFacename), text255);
    EXPECT_EQ(settings.number(setting::kBackupfiles), 1u);
}

TEST_F(SettingsTest, WriteSettingIsPersistedAtOnceAndHeldWhenTheStoreFails)
{
    auto store = openStore();
    Settings settings(store.get());
    settings.LoadSettings();
    settings.WriteSetting(setting::kWordWrapping, 1u);
    settings.WriteSetting(u"Tovix Editor.SomethingNew", 5u); // names outside the table work too
    // A fresh store reads both values back, so each WriteSetting reached the file without any
    // separate save call.
    EXPECT_EQ(openStore()->readNumber(kSettingsSection, name(setting::kWordWrapping)), 1u);
    EXPECT_EQ(openStore()->readNumber(kSettingsSection, "Tovix Editor.SomethingNew"), 5u);

    // A store whose folder is a file: nothing is written, the held value changes all the same.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    // An ordinary file named blocker stands where the store's folder would have to be, so the
    // store cannot create its file.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto broken =
        openSettingsFile(dir.filePath(QStringLiteral("blocker/settings.json")).toStdString());
    // Although every write fails, number returns the new value for the rest of the run.
    Settings held(broken.get());
    held.LoadSettings();
    held.WriteSetting(setting::kWordWrapping, 1u);
    EXPECT_EQ(held.number(setting::kWordWrapping), 1u);
}

TEST(SettingsOptions, RowsAreTheDialogsFourteenRowsInOrder)
{
    const std::vector<OptionRow> &rows = optionRows();
    const QStringView keys[] = {u"delete_before_save",
                                u"backup_on_save",
                                u"backup_directory",
                                u"file_encoding",
                                u"show_last_activated_in_title",
                                u"set_template_dir",
                                u"tovix_syntax_check",
                                u"tovix_syntax_check_open_file",
                                u"find_replace_dialog_fallback",
                                u"compare_tool_property",
                                u"option_browser_help",
                                u"wysiwyg_insert_mode_property",
                                u"pretty_print_mode_property",
                                u"ansi_code_page"};
    // ASSERT stops the test before the loop if the row count differs, so the index checks below
    // stay in range.
    ASSERT_EQ(rows.size(), std::size(keys));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].key, keys[i]) << i;
    EXPECT_EQ(rows[0].valueName, setting::kDeleteBeforeUpdate);
    // Row 5 and row 9 take free input rather than a list of choices: a folder and a text.
    EXPECT_EQ(rows[5].kind, OptionRow::Kind::Folder);
    EXPECT_EQ(rows[9].kind, OptionRow::Kind::Text);
    EXPECT_EQ(rows[13].valueName, setting::kAnsiCodePage);
    // The code-page row offers thirteen choices.
    EXPECT_EQ(rows[13].choices.size(), 13u);
}

TEST(SettingsOptions, ChoiceTextsAndTheQuestionMark)
{
    // Replaces each text with its key in angle brackets, so the expected strings show which key
    // each value used.
    setUiTextProvider([](QStringView key) { return QStringLiteral("<%1>").arg(key); });
    Settings settings;
    const OptionRow &backup = optionRows()[1];
    // A value is shown as the number, a space and its choice's text. Here backup value 1 uses
    // backup_on_save_option_1, and delete value 0 uses the shared no text.
    EXPECT_EQ(currentValueText(backup, settings), u"1 <backup_on_save_option_1>");
    EXPECT_EQ(currentValueText(optionRows()[0], settings), u"0 <no>");
    // A code-page choice shows an encoding name directly rather than a looked-up text, since no
    // angle brackets appear.
    EXPECT_EQ(currentValueText(optionRows()[13], settings), u"1252 windows-1252");
    settings.WriteSetting(setting::kBackupfiles, 7u);
    // A number that matches no choice is shown as a lone question mark.
    EXPECT_EQ(currentValueText(backup, settings), u"?");
    // Clears the provider again so that it does not carry over into later tests.
    setUiTextProvider({});
}

TEST(SettingsOptions, ParseChoice)
{
    const OptionRow &backup = optionRows()[1];
    const OptionRow &codePage = optionRows()[13];
    struct Case
    {
        const OptionRow *row;
        QStringView text;
        std::optional<quint32> expected;
    };
    // Backup choices are read from the first character only, so 12 parses as 1 and 9 fails because
    // there is no such choice. Code pages need the whole leading number, so 125 and 1 fail. A
    // question mark, empty text and a row without choices give no value.
    const Case cases[] = {
        {&backup, u"3 Once a day", 3u},
        {&backup, u"0", 0u},
        {&backup, u"12 first character decides", 1u},
        {&backup, u"9 not a choice", std::nullopt},
        {&backup, u"?", std::nullopt},
        {&backup, u"", std::nullopt},
        {&codePage, u"1252 windows-1252", 1252u},
        {&codePage, u"1258 windows-1258", 1258u},
        {&codePage, u"932 Shift_JIS", 932u},
        {&codePage, u"950", 950u},
        {&codePage, u"125 too short", std::nullopt},
        {&codePage, u"1", std::nullopt},
        {&codePage, u"?", std::nullopt},
        {&optionRows()[5], u"1 a folder row has no choices", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseChoice(*c.row, c.text), c.expected) << c.text.toString().toStdString();
}

TEST_F(SettingsTest, OkWritesEveryRowAndKeepsAnUnmatchedNumber)
{
    auto store = openStore();
    Settings settings(store.get());
    settings.LoadSettings();
    settings.WriteSetting(setting::kBackupfiles, 7u); // no choice matches 7
    settings.WriteSetting(setting::kAnsiCodePage, 1250u);

    // The dialog confirmed unchanged: every row shows what currentValueText gave it.
    std::vector<QString> texts;
    for (const OptionRow &row : optionRows())
        texts.push_back(currentValueText(row, settings));
    EXPECT_EQ(texts[1], u"?");
    // With nothing changed, applyOptionRows returns false. The question mark leaves the unmatched
    // 7 stored rather than resetting it.
    EXPECT_FALSE(applyOptionRows(settings, texts));
    EXPECT_EQ(settings.number(setting::kBackupfiles), 7u);
    EXPECT_EQ(settings.number(setting::kAnsiCodePage), 1250u);
    // Even unchanged, every row is written, which gives one stored name per row.
    EXPECT_EQ(openStore()->valueNames(kSettingsSection).size(), optionRows().size());

    // Changing three rows (a choice, a code page and a free text) makes applyOptionRows report a
    // change and store each new value.
    texts[12] = QStringLiteral("2 Keyword always capitalized");
    texts[13] = QStringLiteral("936 GBK");
    texts[9] = QStringLiteral("\"kdiff3\" %1 %2");
    EXPECT_TRUE(applyOptionRows(settings, texts));
    auto reopened = openStore();
    EXPECT_EQ(reopened->readNumber(kSettingsSection, name(setting::kPrettyPrintMode)), 2u);
    EXPECT_EQ(reopened->readNumber(kSettingsSection, name(setting::kAnsiCodePage)), 936u);
    EXPECT_EQ(reopened->readText(kSettingsSection, name(setting::kCompareToolParameters)),
              "\"kdiff3\" %1 %2");
}
