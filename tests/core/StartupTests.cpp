/*
 * Checks startCoreServices, which loads Settings, takes the language from the store or else from
 * the locale pair it is given, and loads a text table into a LocalizationManager, reporting
 * failures through a message sink. Also checks chooseLanguage for the language menu, and
 * commandLinePath for turning raw argument bytes into paths.
 */
#include "core/Startup.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace tovix::core;
using tovix::platform::kSettingsSection;

namespace {

// A small test table whose hello key reads Hallo in language 2.
const QString kTable = QStringLiteral(TOVIX_TEST_DATA_DIR "/localization/table.csv");

class StartupTest : public ::testing::Test
{
protected:
    std::unique_ptr<tovix::platform::SettingsStore> store() const
    {
        return tovix::platform::openSettingsFile(
            dir.filePath(QStringLiteral("settings.json")).toStdString());
    }

    QTemporaryDir dir;
    LocalizationManager texts;
    std::vector<QString> messages;
    // Collects every message startCoreServices reports, so tests can count them and compare their
    // text.
    std::function<void(const QString &)> sink = [this](const QString &m) { messages.push_back(m); };
};

} // namespace

TEST_F(StartupTest, StoredLanguageWinsOverTheLocale)
{
    // Written through a store that is discarded at once, so the value is seen only through the
    // newly opened store below.
    store()->writeNumber(kSettingsSection, "Tovix Editor.AppLanguage", 2);
    auto settingsStore = store();
    Settings settings(settingsStore.get());
    // The locale pair {3, 3} loses to the stored 2 for the app language but still supplies the
    // help language.
    const StartupResult result = startCoreServices(texts, settings, {3, 3}, kTable, sink);
    EXPECT_TRUE(result.tableLoaded);
    EXPECT_EQ(result.language, 2);
    EXPECT_EQ(texts.language(), 2);
    EXPECT_EQ(texts.GetText(u"hello"), u"Hallo");
    EXPECT_EQ(settings.number(setting::kHelpLanguage), 3u); // not stored: the locale's
    EXPECT_TRUE(messages.empty());
}

TEST_F(StartupTest, FirstStartTakesTheLocaleAndAMissingTableIsReported)
{
    auto settingsStore = store();
    Settings settings(settingsStore.get());
    // With nothing stored, the pair {6, 1} gives language 6. The missing table is reported once
    // but does not stop startup.
    const StartupResult result = startCoreServices(
        texts, settings, {6, 1}, dir.filePath(QStringLiteral("absent.csv")), sink);
    EXPECT_FALSE(result.tableLoaded);
    EXPECT_EQ(result.language, 6);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u"Failed to instantiate LocalizationManager, Verify if CSVs are not "
                           u"present or corrupted");
    EXPECT_EQ(texts.GetText(u"hello"), u"hello"); // the editor runs with keys as texts
}

TEST_F(StartupTest, LanguageMenuStoresLanguageAndHelpLanguage)
{
    auto settingsStore = store();
    Settings settings(settingsStore.get());
    settings.LoadSettings({1, 1});
    // Each case gives a menu command and the app and help languages it stores; 35804 and 35809
    // pair their language with help language 1.
    const std::tuple<int, quint32, quint32> cases[] = {
        {35801, 2, 2}, {35802, 3, 3}, {35804, 5, 1}, {35809, 10, 1}, {35800, 1, 1}};
    for (const auto &[command, app, help] : cases) {
        ASSERT_TRUE(chooseLanguage(settings, command));
        auto reread = store();
        EXPECT_EQ(reread->readNumber(kSettingsSection, "Tovix Editor.AppLanguage"), app);
        EXPECT_EQ(reread->readNumber(kSettingsSection, "Tovix Editor.HelpLanguage"), help);
    }
    // A command outside the menu is refused and changes nothing, so the last stored choice, 1,
    // stays.
    EXPECT_FALSE(chooseLanguage(settings, 35810));
    EXPECT_EQ(settings.number(setting::kAppLanguage), 1u);
}

// Command-line paths come from the raw bytes: a name that is not UTF-8 is unreadable, never
// replaced by a look-alike (which the opening would then create as a new empty file).
TEST(StartupCommandLine, PathsAreTakenFromTheRawBytes)
{
    // Valid UTF-8 and quotes pass through unchanged, and an empty argument gives an empty path.
    // Bytes that are not valid UTF-8, whether alone or cut off at the end, give no path at all.
    EXPECT_EQ(commandLinePath("/tmp/pl\xc3\xa4in.txt"), QString::fromUtf8("/tmp/pl\xc3\xa4in.txt"));
    EXPECT_EQ(commandLinePath("\"quoted.txt\""), QStringLiteral("\"quoted.txt\""));
    EXPECT_EQ(commandLinePath(""), QString());
    EXPECT_EQ(commandLinePath("/tmp/l\xe4t1.txt"), std::nullopt);
    EXPECT_EQ(commandLinePath("/tmp/cut\xc3"), std::nullopt);
}
