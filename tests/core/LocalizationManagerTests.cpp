#include "core/LocalizationManager.h"
#include "core/UiText.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

using namespace tovix::core;

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(TOVIX_TEST_DATA_DIR "/localization/") + QString::fromLatin1(name);
}

struct RecordingSink : LocalizationMessageSink
{
    std::vector<std::pair<QString, Icon>> messages;
    void showMessage(const QString &text, Icon icon) override { messages.emplace_back(text, icon); }
};

class LocalizationManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { manager.setMessageSink(&sink); }

    RecordingSink sink;
    LocalizationManager manager;
};

struct LookupCase
{
    int language;
    const char *key;
    const char16_t *expected;
};

} // namespace

// table.csv: key in the third column, languages before and after it, a repeated "de"
// column, CR LF line ends, a line too short for the key column.
TEST_F(LocalizationManagerTest, LooksUpTheCurrentLanguagesColumn)
{
    ASSERT_TRUE(manager.LoadTableFromPath(fixture("table.csv")));

    const LookupCase cases[] = {
        {1, "hello", u"Hello; world"},            // quoted semicolon kept, quotes dropped
        {2, "hello", u"Hallo"},                   // first "de" column counts, not the repeated one
        {3, "hello", u"Bonjour"},                 // column before the key column
        {6, "hello", u"Hola"},                    // column after it
        {1, "percent", u"100%"},                  // %% becomes %
        {6, "percent", u"%d%"},                   // ... also inside quotes
        {2, "escapes", u"Zeile\nZwei"},           // \n is a line break
        {3, "escapes", u"a\tb"},                  // \t a tab
        {1, "escapes", u"Say \"hi\" \\n"},        // \" a quotation mark, \\ one backslash
        {6, "escapes", u"back\\slash \\q end\\"}, // unknown escape and trailing backslash stay
        {1, "dup", u"First"},                     // first line of a key wins
        {6, "dup", u"Primero"},
        {1, "empty", u""}, // empty text stays empty, no fallback to the key
        {6, "empty", u"Vacio"},
        {2, "short", u"Nur"},
        {1, "short", u"short"},        // line shorter than the header: key itself
        {1, "missing", u"missing"},    // unknown key
        {10, "hello", u"hello"},       // no "it" column
        {4, "hello", u"hello"},        // no "pt" column
        {77, "hello", u"Hello; world"} // unknown id counts as English
    };
    for (const LookupCase &c : cases) {
        manager.SetLanguage(c.language);
        EXPECT_EQ(manager.GetText(QString::fromLatin1(c.key)), QString::fromUtf16(c.expected))
            << "language " << c.language << " key " << c.key;
    }
}

TEST_F(LocalizationManagerTest, ShortLineIsReportedAndSkipped)
{
    ASSERT_TRUE(manager.LoadTableFromPath(fixture("table.csv")));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(sink.messages[0].first.startsWith(
        u"Failed to fill m_Localization, Check if CSV is corrupted. Error Line: Kurz;Court\n"))
        << sink.messages[0].first.toStdString();
    EXPECT_EQ(sink.messages[0].second, LocalizationMessageSink::Icon::Error);
    manager.SetLanguage(1);
    EXPECT_EQ(manager.GetText(u"Court"), u"Court");
    EXPECT_EQ(manager.GetText(u"empty"), u""); // lines after it were still loaded
}

// A damaged file with many short lines: a few are named (a long one cut), the rest counted
// in one message; the good lines around them load.
TEST_F(LocalizationManagerTest, ManyShortLinesGiveAFewMessages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ui.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("en;de;key\r\nHello;Hallo;hello\r\n");
    file.write(QByteArray(100000, 'x') + "\r\n");
    for (int i = 0; i < 10000; ++i)
        file.write("only;two\r\n");
    file.write("Bye;Tschuess;bye\r\n");
    file.close();

    ASSERT_TRUE(manager.LoadTableFromPath(path));
    ASSERT_EQ(sink.messages.size(), 6u);
    EXPECT_LT(sink.messages[0].first.size(), 400) << "a long line is shown cut";
    EXPECT_TRUE(sink.messages[0].first.contains(u"xxx..."));
    EXPECT_EQ(sink.messages[5].first,
              u"9996 more lines of the CSV have no field in the key column; they were skipped.");
    manager.SetLanguage(2);
    EXPECT_EQ(manager.GetText(u"hello"), u"Hallo");
    EXPECT_EQ(manager.GetText(u"bye"), u"Tschuess");
}

TEST_F(LocalizationManagerTest, HeaderWithoutKeyColumnIsRefused)
{
    for (const char *name : {"bom.csv", "nokey.csv"}) {
        sink.messages.clear();
        EXPECT_FALSE(manager.LoadTableFromPath(fixture(name)));
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].first, u"CSV missing 'key' column in header.");
        EXPECT_EQ(manager.GetText(u"hello"), u"hello");
    }
}

TEST_F(LocalizationManagerTest, MissingFileEmptiesTheTableAndNamesThePath)
{
    ASSERT_TRUE(manager.LoadTableFromPath(fixture("table.csv")));
    sink.messages.clear();
    const QString path = fixture("no-such-table.csv");
    EXPECT_FALSE(manager.LoadTableFromPath(path));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].first,
              QStringLiteral("Failed to load CSV file. Please check if CSV file is present in the "
                             "install directory or if it is corrupted. \nPath: ") +
                  path);
    EXPECT_TRUE(manager.isEmpty());
    EXPECT_EQ(manager.GetText(u"hello"), u"hello");
}

TEST_F(LocalizationManagerTest, LoadTableSearchesBesideTheExecutableAndServesUiText)
{
    EXPECT_FALSE(manager.LoadTable(QStringLiteral("no-such-table-anywhere.csv")));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(sink.messages[0].first.endsWith(
        QStringLiteral(TOVIX_BIN_DIR "/no-such-table-anywhere.csv")))
        << sink.messages[0].first.toStdString();

    ASSERT_TRUE(manager.LoadTableFromPath(fixture("table.csv")));
    manager.SetLanguage(2);
    EXPECT_EQ(UiText(u"hello"), u"Hallo"); // LoadTable installed the manager as provider
    setUiTextProvider({});
    EXPECT_EQ(UiText(u"hello"), u"hello");
}

TEST(LocalizationDefaults, LanguageFromLocale)
{
    const std::pair<const char16_t *, DefaultLanguage> cases[] = {
        {u"de_DE.UTF-8", {2, 2}}, {u"de_AT", {2, 2}},       {u"fr_CA.UTF-8", {3, 3}},
        {u"es_ES", {6, 1}},       {u"it_IT@euro", {10, 1}}, {u"ja_JP.eucJP", {5, 1}},
        {u"ko_KR.UTF-8", {9, 1}}, {u"pt_BR", {4, 1}},       {u"zh_CN.UTF-8", {7, 1}},
        {u"zh_SG", {7, 1}},       {u"zh_TW.Big5", {8, 1}},  {u"zh_HK.UTF-8", {8, 1}},
        {u"zh_MO", {8, 1}},       {u"zh", {7, 1}},          {u"en_US.UTF-8", {1, 1}},
        {u"C", {1, 1}},           {u"POSIX", {1, 1}},       {u"", {1, 1}},
        {u"nl_NL", {1, 1}},
    };
    for (const auto &[locale, expected] : cases) {
        const DefaultLanguage got = defaultLanguageForLocale(QString::fromUtf16(locale));
        EXPECT_EQ(got.appLanguage, expected.appLanguage)
            << QString::fromUtf16(locale).toStdString();
        EXPECT_EQ(got.helpLanguage, expected.helpLanguage)
            << QString::fromUtf16(locale).toStdString();
    }
}

TEST(LocalizationDefaults, EnvironmentPrecedence)
{
    setenv("LANG", "fr_FR.UTF-8", 1);
    setenv("LC_MESSAGES", "ko_KR.UTF-8", 1);
    setenv("LC_ALL", "zh_TW.UTF-8", 1);
    EXPECT_EQ(defaultLanguageFromEnvironment().appLanguage, 8);
    unsetenv("LC_ALL");
    EXPECT_EQ(defaultLanguageFromEnvironment().appLanguage, 9);
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(defaultLanguageFromEnvironment().appLanguage, 3);
    unsetenv("LANG");
    EXPECT_EQ(defaultLanguageFromEnvironment().appLanguage, 1);
}

TEST(LocalizationDefaults, LanguageTable)
{
    EXPECT_EQ(languageById(0).id, 1);
    EXPECT_EQ(languageById(11).id, 1);
    EXPECT_EQ(QString::fromUtf16(languageById(8).code), u"zh_tw");
    const LanguageInfo *simplified = languageByMenuCommand(35806);
    ASSERT_NE(simplified, nullptr);
    EXPECT_EQ(simplified->id, 7);
    EXPECT_EQ(languageByMenuCommand(35810), nullptr);
    for (const LanguageInfo &info : languageTable())
        EXPECT_EQ(info.menuCommand, 35799 + info.id);
}
