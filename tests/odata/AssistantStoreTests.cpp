// The assistant's stores on real files: cache rules, settings kept byte for byte,
// credentials sealed and without their password for the page, the key file's checks.
#include "odata/AssistantStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tovix::odata;

namespace {

class AssistantStoreTest : public ::testing::Test
{
protected:
    AssistantStore &store()
    {
        if (!m_store)
            m_store = std::make_unique<AssistantStore>(folders(), scrambleKey(), sealer);
        return *m_store;
    }
    StoreFolders folders() const { return {m_dir.path() + "/local", m_dir.path() + "/roaming"}; }
    static QByteArray scrambleKey() { return ScrambleKeyFromText(kDefaultScrambleKeyHex); }
    void reopen() { m_store.reset(); }
    void writeRaw(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readRaw(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QByteArray scrambled(QByteArray bytes)
    {
        const QByteArray key = scrambleKey();
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(bytes[i] ^ key[i % 8]);
        return bytes;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<const SecretSealer> sealer =
        std::make_shared<SecretSealer>(SecretSealer::RandomKey());
    std::unique_ptr<AssistantStore> m_store;
};

TEST_F(AssistantStoreTest, CacheRules)
{
    const QString empty = QStringLiteral(R"({"services":{},"version":1})");
    for (const QByteArray &content : {QByteArray("[1,2]"), QByteArray("not json"),
                                      QByteArray(R"({"services":[],"version":9})")}) {
        reopen();
        writeRaw(store().cachePath(), scrambled(content));
        reopen();
        EXPECT_EQ(store().LoadCache(), empty) << content.constData();
    }
    EXPECT_TRUE(store().UpdateCache("b", R"({"z":1, "a":"\u00e9"})"));
    EXPECT_TRUE(store().UpdateCache("a", "[1]"));
    const QString expected =
        QString::fromUtf8(R"({"services":{"a":[1],"b":{"a":"é","z":1}},"version":1})");
    EXPECT_EQ(store().LoadCache(), expected);
    const QByteArray onDisk = readRaw(store().cachePath());
    EXPECT_FALSE(onDisk.contains("services")) << "the file is scrambled";
    EXPECT_EQ(scrambled(onDisk), expected.toUtf8());

    EXPECT_FALSE(store().UpdateCache("c", "{broken"));
    EXPECT_FALSE(store().UpdateCache("", "1"));
    EXPECT_FALSE(store().UpdateCache("c", QString(1000, '[') + QString(1000, ']')));
    EXPECT_EQ(readRaw(store().cachePath()), onDisk) << "a refused update leaves the file";
    reopen();
    EXPECT_EQ(store().LoadCache(), expected) << "read back in a new run";

    EXPECT_TRUE(store().ClearCache());
    EXPECT_EQ(store().LoadCache(), empty);
    EXPECT_FALSE(QFile::exists(store().cachePath()));
    EXPECT_TRUE(store().ClearCache()) << "nothing to delete is fine";
}

TEST_F(AssistantStoreTest, SettingsKeptByteForByte)
{
    EXPECT_EQ(store().GetSettings(), "{}");
    const QString text =
        QStringLiteral("{ \"origin\" : \"https://sap.example.com\",\n \"tlsIgnore\": false }");
    EXPECT_TRUE(store().SetSettings(text));
    EXPECT_EQ(store().GetSettings(), text);
    EXPECT_EQ(store().settingsText(), text.toStdString());
    EXPECT_TRUE(store().settingsPath().startsWith(folders().roaming));
    EXPECT_FALSE(store().SetSettings(""));
    EXPECT_EQ(store().GetSettings(), text);
    EXPECT_TRUE(store().SetSettings("not json"));
    EXPECT_EQ(store().GetSettings(), "{}") << "stored unchecked, read back as {}";
    // scrambling is not tied to the user: a copied file reads normally
    writeRaw(store().settingsPath(), scrambled("{\"a\":1}"));
    EXPECT_EQ(store().GetSettings(), "{\"a\":1}");
}

TEST_F(AssistantStoreTest, CredentialsSealedAndWithoutPasswordForThePage)
{
    EXPECT_EQ(store().GetCredentials(), "{}");
    const QString secret = QStringLiteral("pa55-w\u00f6rd");
    EXPECT_TRUE(store().SetCredentials(
        QStringLiteral(R"({"username":"anna","password":"%1","authmode":"basic","extra":[1]})")
            .arg(secret)));
    EXPECT_EQ(store().GetCredentials(), R"({"authmode":"basic","extra":[1],"username":"anna"})");
    EXPECT_NE(store().credentialsText().find("pa55"), std::string::npos)
        << "the fetch engine gets it";
    const QByteArray onDisk = readRaw(store().credentialsPath());
    EXPECT_FALSE(onDisk.contains("pa55")) << "sealed on disk";
    EXPECT_FALSE(onDisk.contains("anna"));
    struct stat info
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(store().credentialsPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // sealed under another key (another user's, or a lost key): {}
    sealer = std::make_shared<SecretSealer>(SecretSealer::RandomKey());
    reopen();
    EXPECT_EQ(store().GetCredentials(), "{}");
    EXPECT_EQ(store().credentialsText(), "{}");
    // damaged, not an object, or no key at all
    for (const QByteArray &bytes : {onDisk.left(20), QByteArray("plain text")}) {
        writeRaw(store().credentialsPath(), bytes);
        EXPECT_EQ(store().GetCredentials(), "{}");
    }
    ASSERT_TRUE(store().SetCredentials("[1,2]"));
    EXPECT_EQ(store().GetCredentials(), "{}");
    sealer = nullptr;
    reopen();
    EXPECT_FALSE(store().SetCredentials(R"({"a":1})"));
    EXPECT_EQ(store().GetCredentials(), "{}");

    EXPECT_TRUE(store().ClearCredentials());
    EXPECT_FALSE(QFile::exists(store().credentialsPath()));
    EXPECT_TRUE(store().ClearCredentials());
    EXPECT_FALSE(store().SetCredentials(""));
}

TEST_F(AssistantStoreTest, KeyFileMadePrivateAndCheckedOnRead)
{
    const QString path = m_dir.path() + "/odata_key";
    EXPECT_FALSE(LoadKeyFile(path, KeyFileMode::ReadOnly)) << "read-only never creates";
    const auto made = LoadKeyFile(path, KeyFileMode::CreateIfMissing);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->size(), kSealingKeyBytes);
    struct stat info
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(LoadKeyFile(path, KeyFileMode::ReadOnly), made);
    EXPECT_EQ(LoadKeyFile(path, KeyFileMode::CreateIfMissing), made) << "kept, not replaced";

    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_FALSE(LoadKeyFile(path, KeyFileMode::ReadOnly)) << "readable by others: refused";
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0600), 0);
    writeRaw(path, "short");
    EXPECT_FALSE(LoadKeyFile(path, KeyFileMode::CreateIfMissing))
        << "a damaged key is not replaced";
    const QString link = m_dir.path() + "/link_key";
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_FALSE(LoadKeyFile(link, KeyFileMode::ReadOnly)) << "a symlink is refused";
}

TEST(ScrambleKey, FromTheSetting)
{
    EXPECT_EQ(ScrambleKeyFromText("0102030405060708"), QByteArray::fromHex("0102030405060708"));
    EXPECT_EQ(ScrambleKeyFromText("xyz"), QByteArray::fromHex(kDefaultScrambleKeyHex));
    EXPECT_EQ(ScrambleKeyFromText("010203040506070g"), QByteArray::fromHex(kDefaultScrambleKeyHex));
}

} // namespace
